#pragma once
// FrameMeasures: what one frame measured while it drew, handed back to the state in one
// step once the frame is drawn (AppState::apply_frame). The views draw from a const
// AppState and fill this instead of writing the state, so a frame changes nothing it
// reads while it draws; the keys of the next event clamp against what it recorded.
//
// A member left absent was not drawn this frame and leaves the state as it was: a view
// not on screen keeps the heights its last frame measured.
//
// The selection window's room is not measured here: it decides which panel holds the
// focus, which every panel of the frame draws, so it is settled before drawing
// (AppState::set_selection_window_drawn).
#include <cstdint>
#include <optional>

#include "app/popups.h"

namespace quillet {

// A scrolling text as drawn: all of its rows and the rows its area shows.
struct ScrollMeasure {
    std::uint64_t content_rows = 0;
    std::uint64_t viewport_rows = 0;
    friend bool operator==(const ScrollMeasure&, const ScrollMeasure&) = default;
};

struct FrameMeasures {
    // A leaf's summary (the detail panel's Summary tab or the dashboard's leaf page):
    // summary_content_height and summary_viewport_height.
    std::optional<ScrollMeasure> summary;
    // The detail panel's Info tab: info_content_height (rows after wrapping) and
    // info_viewport_height.
    std::optional<ScrollMeasure> info;
    // The compare or diff body: the compare data's total_lines and viewport_height.
    std::optional<ScrollMeasure> compare;
    // The help overlay: help_content_height and help_viewport_height.
    std::optional<ScrollMeasure> help;
    // The run picker's and the run browser's lists.
    RunListMeasure run_picker;
    RunListMeasure run_browser;
};

}  // namespace quillet
