/*
 * Copies one frame's measures into the state: each scrolling text that was drawn gets its content
 * height, viewport height and drawn offset, and the run lists' measures go to the popups that are
 * open.
 */
#include "app/app_state.h"

#include <algorithm>
#include <limits>

namespace quillet {

namespace {

// A drawn offset is at most the one wanted, which was a 16-bit offset: it always fits.
std::uint16_t offset16(const ScrollMeasure& m) {
    // Clamps to 65535 before narrowing, so the cast never wraps.
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(m.offset, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

void AppState::apply_frame(FrameMeasures measured) {
    if (measured.summary) {
        summary_content_height = measured.summary->content_rows;
        summary_viewport_height = measured.summary->viewport_rows;
        summary_scroll = offset16(*measured.summary);
    }
    if (measured.info) {
        info_content_height = measured.info->content_rows;
        info_viewport_height = measured.info->viewport_rows;
        info_scroll = offset16(*measured.info);
    }
    // Compare measures are dropped when no compare data is open, since there is nowhere to keep
    // them.
    if (measured.compare && compare) {
        compare->total_lines = measured.compare->content_rows;
        compare->viewport_height = measured.compare->viewport_rows;
        compare->scroll = offset16(*measured.compare);
    }
    // The help heights and offset are stored as size_t, so the offset is kept without the 16-bit
    // clamp.
    if (measured.help) {
        help_content_height = static_cast<std::size_t>(measured.help->content_rows);
        help_viewport_height = static_cast<std::size_t>(measured.help->viewport_rows);
        help_scroll = static_cast<std::size_t>(measured.help->offset);
    }
    // Each run list's measure goes only to a picker or browser that is still open.
    if (run_picker) run_picker->apply_measure(std::move(measured.run_picker));
    if (run_browser) run_browser->apply_measure(std::move(measured.run_browser));
}

}  // namespace quillet
