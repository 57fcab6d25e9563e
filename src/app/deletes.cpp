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
    // The reload keeps the selection on the shown run, or, when that run itself went, on
    // the run that takes its place.
    (void)refresh_runs();
    return {};
}

Status AppState::delete_experiment(const std::string& id) {
    QTRY(std::vector<std::string> deleted_runs, Db::delete_experiment(db_path(), id));
    for (const std::string& run_id : deleted_runs) (void)remove_run_artifact_dir(store_dir, run_id);
    unmark_run(deleted_runs);
    // The selection stays on its experiment, or moves to what takes the place of a
    // deleted one, as after any reload.
    (void)refresh_experiments();
    return {};
}

}  // namespace quillet
