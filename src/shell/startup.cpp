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
    state.follow_tree_selection(found->id);
    // A saved run that is no longer among the experiment's runs leaves no run selected.
    if (session.run_id) (void)state.select_run_by_id(*session.run_id, RunLoad::PreviewAndLatestMetrics);
}

}  // namespace quillet
