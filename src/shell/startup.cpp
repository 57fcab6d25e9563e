#include "shell/startup.h"

#include <algorithm>

namespace quillet {

DetailTab restored_detail_tab(const Session& session) {
    return session.detail_tab == "info" ? DetailTab::Info : DetailTab::Summary;
}

void restore_selection(AppState& state, const Session& session) {
    if (!session.experiment_path) return;
    const auto found = std::find_if(state.experiments.begin(), state.experiments.end(),
                                    [&](const Experiment& e) { return e.path == *session.experiment_path; });
    if (found == state.experiments.end()) return;
    const std::size_t index = static_cast<std::size_t>(found - state.experiments.begin());
    const std::string experiment_id = found->id;

    state.selected_experiment = index;
    (void)state.refresh_runs();
    (void)state.refresh_selection_summary();

    if (!state.has_loaded_children(experiment_id)) {
        state.summary_scroll = 0;
        state.info_scroll = 0;
        (void)state.reload_leaf_preview_data();
    }

    if (session.run_id) {
        const auto run = std::find_if(state.runs.begin(), state.runs.end(),
                                      [&](const Run& r) { return r.id == *session.run_id; });
        if (run != state.runs.end()) {
            const std::size_t run_index = static_cast<std::size_t>(run - state.runs.begin());
            const std::string run_id = run->id;
            state.selected_run = run_index;
            state.summary_scroll = 0;
            state.info_scroll = 0;
            (void)state.reload_run_preview_data(run_index);
            Result<std::vector<ScalarMetric>> latest = state.db.get_latest_metrics(run_id);
            state.latest_metrics = latest.ok() ? std::move(latest).value() : std::vector<ScalarMetric>{};
        }
    }

    if (session.focus == "detail") state.focus = Focus::Detail;
}

}  // namespace quillet
