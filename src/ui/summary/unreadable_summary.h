#pragma once
// The page shown in place of a selection's summary when the store could not be read for
// it: the selected experiment's name (or the tracker's title, with nothing selected) and
// one line saying its data could not be read, with the error's message. Nothing of an
// earlier selection is drawn with it.
#include "app/app_state.h"
#include "app/frame_measures.h"
#include "app/selection_summary.h"
#include "tui/frame.h"
#include "ui/common/theme.h"

namespace quillet {

// Draws the page in `area`: an empty row, the title, an empty row, then the message line in
// `error`, wrapped at the area's width. It stands in the summary's place and scrolls as the
// summary does: from summary_scroll, at most from the page that puts its last row above the
// selection window, and it measures itself as the summary.
void render_unreadable_summary(tui::Frame& frame, tui::Rect area, const AppState& state, const Theme& theme,
                               const SelectionSummary::Unreadable& unreadable, FrameMeasures& measured);

}  // namespace quillet
