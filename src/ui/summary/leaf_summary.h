#pragma once
// The summary of a leaf experiment as the detail panel's Summary tab and the dashboard's
// leaf page both draw it, from the loaded selection summary and preview.
#include <cstddef>
#include <optional>

#include "app/app_state.h"
#include "tui/frame.h"
#include "ui/summary/summary.h"

namespace quillet {

// Draws the leaf's summary into `area` from summary_scroll (at most from its last page) and
// measures its content and viewport heights, against which the scroll keys clamp, and the
// offset drawn from. `reference_selection` picks the run whose declared steps the
// header shows (none: the leaf's own choice).
void render_leaf_summary(const SummaryRenderer& renderer, tui::Frame& frame, tui::Rect area, const AppState& state,
                         const SelectionSummary::Leaf& leaf, std::optional<std::size_t> reference_selection,
                         FrameMeasures& measured);

}  // namespace quillet
