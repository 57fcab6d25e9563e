#pragma once
// FrameMeasures: what one frame measured while it drew, handed back to the state in one
// step once the frame is drawn (AppState::apply_frame). The views draw from a const
// AppState and fill this instead of writing the state, so a frame changes nothing it
// reads while it draws; the keys of the next event clamp against what it recorded. A
// scrolling text is drawn from its offset kept within the text (ScrollMeasure::drawn), and
// that is the offset the state keeps.
//
// A member left absent was not drawn this frame and leaves the state as it was: a view
// not on screen keeps the heights its last frame measured.
//
// The selection window's place is not measured here: it decides which panel holds the
// focus, which every panel of the frame draws, and how far the bodies under it scroll, so
// it is settled before drawing (AppState::set_selection_window).
#include <cstdint>
#include <optional>

#include "app/popups.h"

namespace quillet {

// The largest offset of a scrolling text of `content` rows in `viewport` rows: the one that
// puts its last row on the bottom row (content - viewport), or 0 when it all fits.
constexpr std::uint64_t last_scroll_offset(std::uint64_t content, std::uint64_t viewport) {
    return content > viewport ? content - viewport : 0;
}

// A scrolling text as drawn: all of its rows, the rows its area shows, and the offset it was
// drawn from. Made by `drawn`, which keeps the offset wanted within the text: a text that
// shrank (a reload) or an area that grew (a resize) shows its last page, never blank rows
// past its end, and the state keeps that offset, so the next step up moves at once.
struct ScrollMeasure {
    std::uint64_t content_rows = 0;
    std::uint64_t viewport_rows = 0;
    std::uint64_t offset = 0;

    // At most `wanted`, so the offset fits the type it was wanted in.
    static constexpr ScrollMeasure drawn(std::uint64_t wanted, std::uint64_t content, std::uint64_t viewport) {
        const std::uint64_t last = last_scroll_offset(content, viewport);
        return ScrollMeasure{content, viewport, wanted < last ? wanted : last};
    }
    friend bool operator==(const ScrollMeasure&, const ScrollMeasure&) = default;
};

struct FrameMeasures {
    // A leaf's summary (the detail panel's Summary tab or the dashboard's leaf page):
    // summary_content_height, summary_viewport_height and summary_scroll.
    std::optional<ScrollMeasure> summary;
    // The detail panel's Info tab: info_content_height (rows after wrapping),
    // info_viewport_height and info_scroll.
    std::optional<ScrollMeasure> info;
    // The compare or diff body: the compare data's total_lines, viewport_height and scroll.
    std::optional<ScrollMeasure> compare;
    // The help overlay: help_content_height, help_viewport_height and help_scroll.
    std::optional<ScrollMeasure> help;
    // The run picker's and the run browser's lists.
    RunListMeasure run_picker;
    RunListMeasure run_browser;
};

}  // namespace quillet
