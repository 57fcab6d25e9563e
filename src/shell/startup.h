#pragma once
// Restoring the place saved in session.json once the state is built.
#include "app/app_state.h"
#include "app/session.h"

namespace quillet {

// "info" gives the Info tab; any other text (also "Info") the Summary tab.
DetailTab restored_detail_tab(const Session& session);

// Selects the saved experiment when its path is among the loaded experiments, loads its
// runs, summary and preview, then selects the saved run when it is one of those runs.
// Load errors are dropped: what failed stays as it was.
void restore_selection(AppState& state, const Session& session);

}  // namespace quillet
