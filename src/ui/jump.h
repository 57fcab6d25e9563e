#pragma once
// Jumps from a search hit or a model to an experiment and a run anywhere in the store: the
// experiment is selected when it is loaded, the tree is asked to open its ancestors and
// select it on the next frame, and the run is selected (with its preview) only when it is
// among that experiment's runs. The selection summary and latest metrics are not reloaded.
#include <string>

#include "app/app_state.h"

namespace quillet {

// False, nothing changed, when the experiment is not loaded. When the run is not listed
// (an archived run while archived runs are hidden) no run is selected.
bool jump_to_run(AppState& state, const std::string& experiment_id, const std::string& run_id);

// Selects the experiment and its last (most recently started) run. False, nothing
// changed, when the experiment is not loaded; an experiment without runs is selected with
// no run.
bool jump_to_experiment(AppState& state, const std::string& experiment_id);

}  // namespace quillet
