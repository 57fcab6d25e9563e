#pragma once
// A scrolling body as one frame shows it: its rectangle on the screen and the rows at its
// end that the selection window covers. The layout settles where the window stands before
// anything is drawn (AppState::selection_window); a view takes the body it scrolls through
// scroll_body, and every text or list measured through a ScrollBody ends in as many empty
// rows as the window covers of it. So at its last page its last line stands whole above the
// window, the keys clamp against that, and the step up from there moves at once. This is
// the one place that counts the window's rows: no view pads for it on its own.
#include <cstdint>

#include "app/frame_measures.h"
#include "tui/buffer.h"
#include "tui/geometry.h"
#include "tui/paragraph.h"

namespace quillet {

class AppState;

struct ScrollBody {
    tui::Rect area;
    // The rows of `area` from the window's top row down to its end; 0 when the window lies
    // beside it or is not drawn.
    std::uint16_t covered = 0;

    // A text of `content` rows drawn from the row `wanted`: its offset is kept at most at
    // the page that shows its last row on the last row above the window.
    ScrollMeasure measure(std::uint64_t wanted, std::uint64_t content) const;
    // The rows above the window, which the reader sees whole.
    std::uint16_t clear_rows() const { return tui::sat_sub(area.height, covered); }
};

// `area` as this frame shows it, with what the selection window covers of it.
ScrollBody scroll_body(const AppState& state, tui::Rect area);

// Draws `paragraph` (wrapped or not) in the body from its row `wanted`, or from its last page
// when that is past it; returns what it measured, its rows counted as drawn.
ScrollMeasure draw_scrolled(tui::Paragraph& paragraph, const ScrollBody& body, std::uint64_t wanted, tui::Buffer& buf);

}  // namespace quillet
