// Deleting a run or an experiment subtree, with the deleted runs' artifact
// directories. Once the database delete succeeded the rest cannot fail: the
// directory removals and the refreshes that follow are best effort.
#include "app/app_state.h"
#include "app/artifact_dirs.h"

namespace quillet {

Status AppState::delete_run(const std::string& id) {
    QTRY_STATUS(Db::delete_run(db_path(), id));
    (void)remove_run_artifact_dir(store_dir, id);
    unmark_run(id);
    clamp_baseline();
    refresh_marked_experiments();
    (void)refresh_runs();
    if (runs.empty()) {
        selected_run.reset();
    } else if (selected_run && *selected_run >= runs.size()) {
        selected_run = runs.size() - 1;
    }
    return {};
}

Status AppState::delete_experiment(const std::string& id) {
    QTRY(std::vector<std::string> deleted_runs, Db::delete_experiment(db_path(), id));
    for (const std::string& run_id : deleted_runs) (void)remove_run_artifact_dir(store_dir, run_id);
    unmark_run(deleted_runs);
    clamp_baseline();
    refresh_marked_experiments();
    (void)refresh_experiments();
    selected_experiment.reset();
    selected_run.reset();
    runs.clear();
    latest_metrics.clear();
    return {};
}

}  // namespace quillet
