#pragma once
// The page shown in place of a selection's summary when the store could not be read for
// it: the selected experiment's name (or the tracker's title, with nothing selected) and
// one line saying its data could not be read, with the error's message. Nothing of an
// earlier selection is drawn with it.
#include "app/frame_measures.h"
#include "app/selection_summary.h"
#include "tui/frame.h"
#include "ui/common/theme.h"

namespace quillet {

// Draws the page from the top of `area`: an empty row, the title, an empty row, then the
// message line in `error`, wrapped at the area's width; rows below the area are not drawn.
// It stands in the summary's place and does not scroll: it measures itself as the summary,
// drawn from its first row, so the summary's scroll keys find nothing to move.
void render_unreadable_summary(tui::Frame& frame, tui::Rect area, const Theme& theme,
                               const SelectionSummary::Unreadable& unreadable, FrameMeasures& measured);

}  // namespace quillet
