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

void AppState::unmark_gone_runs() {
    std::vector<std::string> gone;
    for (const std::string& id : marked_runs) {
        if (!record_is_stored(EditTable::Runs, id)) gone.push_back(id);
    }
    if (!gone.empty()) unmark_run(gone);
}

// Whether the delete wrote or failed, the screen reloads: the selection stays on the shown
// record, or moves to what takes the place of a deleted one (or of one gone meanwhile), and
// compare drops a deleted run. A delete that failed, most often because its record was gone
// already, still lets go of the marks of the runs the store no longer holds: the reload
// drops them.
Status AppState::delete_run(const std::string& id) {
    const Status deleted = Db::delete_run(db_path(), id);
    if (deleted) {
        (void)remove_run_artifact_dir(store_dir, id);
        unmark_run(id);
    }
    refresh_after_edit();
    return deleted;
}

Status AppState::delete_experiment(const std::string& id) {
    auto deleted = Db::delete_experiment(db_path(), id);
    if (deleted) {
        for (const std::string& run_id : *deleted) (void)remove_run_artifact_dir(store_dir, run_id);
        unmark_run(*deleted);
    }
    refresh_after_edit();
    if (!deleted) return std::move(deleted).error();
    return {};
}

}  // namespace quillet
