/*
 * Moves the selection to an experiment and possibly one of its runs. Both jumps go through
 * select_and_show_in_tree, which selects the experiment, records it in pending_select, and makes
 * the jump return false when selection fails.
 */
#include "ui/jump.h"

namespace quillet {

namespace {

bool select_and_show_in_tree(AppState& state, const std::string& experiment_id) {
    if (!state.select_experiment(experiment_id)) return false;
    state.pending_select = experiment_id;
    return true;
}

}  // namespace

bool jump_to_run(AppState& state, const std::string& experiment_id, const std::string& run_id) {
    if (!select_and_show_in_tree(state, experiment_id)) return false;
    (void)state.select_run_by_id(run_id, RunLoad::Preview);
    return true;
}

bool jump_to_experiment(AppState& state, const std::string& experiment_id) {
    if (!select_and_show_in_tree(state, experiment_id)) return false;
    if (!state.runs.empty()) (void)state.select_run(state.runs.size() - 1, RunLoad::Preview);
    return true;
}

}  // namespace quillet
