// Deleting a run or an experiment subtree, with the deleted runs' artifact
// directories. Once the database delete succeeded the rest cannot fail: the
// directory removals and the refreshes that follow are best effort.
#include <algorithm>

#include "app/app_state.h"
#include "app/artifact_dirs.h"

namespace quillet {

void AppState::ask_delete_experiment(const Experiment& experiment) {
    const Result<bool> has_contents = db.experiment_has_contents(experiment.id);
    const bool with_descendants = !has_contents || *has_contents;
    delete_confirm = DeleteConfirmState{DeleteKind::Experiment, experiment.id, experiment.name, with_descendants};
}

Status AppState::delete_run(const std::string& id) {
    QTRY_STATUS(Db::delete_run(db_path(), id));
    (void)remove_run_artifact_dir(store_dir, id);
    unmark_run(id);
    clamp_baseline();
    refresh_marked_experiments();
    // Another selected run stays selected through the reload. When the shown run itself
    // went, the selection keeps its place in the list: the run that followed it, or the
    // last run.
    const Run* shown = current_run();
    const bool shown_deleted = shown != nullptr && shown->id == id;
    const std::size_t shown_at = selected_run.value_or(0);
    (void)refresh_runs();
    if (runs.empty()) {
        clear_run_selection();
    } else if (shown_deleted) {
        (void)select_run(std::min(shown_at, runs.size() - 1), RunLoad::LatestMetrics);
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
    clear_selection();
    return {};
}

}  // namespace quillet
