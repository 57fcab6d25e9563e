// The selection operations: every view that changes the selected experiment or run
// calls these, so that a selection always comes with the runs, metrics, summary and
// preview that belong to it.
#include "app/app_state.h"
#include "app/read_snapshot.h"

namespace quillet {

bool AppState::select_experiment(const std::string& id) {
    const auto index = index_of_id(experiments, id);
    if (!index) return false;
    clear_run_selection();
    selected_experiment_ = *index;
    (void)refresh_runs();
    return true;
}

void AppState::follow_tree_selection(const std::optional<std::string>& id) {
    const Experiment* before = current_experiment();
    const bool moves = id ? index_of_id(experiments, *id) && (!before || before->id != *id) : before != nullptr;
    if (moves) summary_scroll = 0;
    if (!id) {
        clear_selection();
        (void)refresh_selection_summary();
        return;
    }
    if (select_experiment_with_summary(*id)) preview_leaf_without_run();
}

bool AppState::select_experiment_with_summary(const std::string& id) {
    if (!select_experiment(id)) return false;
    (void)refresh_selection_summary();
    return true;
}

void AppState::preview_leaf_without_run() {
    const Experiment* experiment = current_experiment();
    if (selected_run_ || !experiment || has_loaded_children(experiment->id)) return;
    summary_scroll = 0;
    info_scroll = 0;
    (void)reload_leaf_preview_data();
}

bool AppState::select_run(std::size_t index, RunLoad load) {
    if (index >= runs.size()) {
        clear_run_selection();
        return false;
    }
    selected_run_ = index;
    // The preview and the latest metrics in one read state, so that the store cache the
    // preview synced holds for the latest metrics too.
    ReadSnapshot snapshot(db);
    summary_scroll = 0;
    info_scroll = 0;
    (void)reload_run_preview_data(index);  // syncs the store cache
    if (load == RunLoad::PreviewAndLatestMetrics) {
        auto latest = latest_metrics_of(runs[index].id);
        latest_metrics = latest ? std::move(latest).value() : std::vector<ScalarMetric>{};
    }
    return true;
}

bool AppState::select_run_by_id(const std::string& id, RunLoad load) {
    const auto index = index_of_id(runs, id);
    if (!index) {
        clear_run_selection();
        return false;
    }
    return select_run(*index, load);
}

bool AppState::select_jump_target(const std::string& experiment_id) {
    // As a move in the tree: the summary follows the selection, and the caller selects a
    // run or shows the leaf's preview, so that nothing of the experiment selected before the
    // jump stays on screen.
    if (!select_experiment_with_summary(experiment_id)) return false;
    pending_select = experiment_id;
    return true;
}

bool AppState::jump_to_run(const std::string& experiment_id, const std::string& run_id) {
    if (!select_jump_target(experiment_id)) return false;
    if (!select_run_by_id(run_id, RunLoad::Preview)) preview_leaf_without_run();
    return true;
}

bool AppState::jump_to_experiment(const std::string& experiment_id) {
    if (!select_jump_target(experiment_id)) return false;
    if (runs.empty()) {
        preview_leaf_without_run();
    } else {
        (void)select_run(runs.size() - 1, RunLoad::Preview);
    }
    return true;
}

bool AppState::open_run_in_explorer(const std::string& run_id) {
    auto run = db.get_run(run_id);
    if (!run.ok() || !run->has_value()) return false;
    // The read run's own ids: run_id may belong to a list the jump replaces.
    (void)jump_to_run((*run)->experiment_id, (*run)->id);
    view_ = ViewMode::Explorer;
    focus_ = Focus::Detail;
    return true;
}

void AppState::focus_detail() {
    if (!selected_run_ && !runs.empty()) (void)select_run(runs.size() - 1, RunLoad::Preview);
    focus_ = Focus::Detail;
}

void AppState::clear_run_selection() {
    selected_run_.reset();
    latest_metrics.clear();
}

void AppState::clear_selection() {
    selected_experiment_.reset();
    clear_run_selection();
    runs.clear();
    runs_of_.reset();
    runs_read_error_.reset();
}

}  // namespace quillet
