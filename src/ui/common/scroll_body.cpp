/*
 * Builds a frame's ScrollBody from the part of an area that the selection window overlaps, and
 * measures or draws scrolled text against it. Each content count is padded with the covered rows,
 * so the last line can scroll clear of the window.
 */
#include "ui/common/scroll_body.h"

#include <limits>

#include "app/app_state.h"

namespace quillet {

ScrollMeasure ScrollBody::measure(std::uint64_t wanted, std::uint64_t content) const {
    // When content plus covered would overflow, the count stops at the largest value instead of
    // wrapping.
    const std::uint64_t padded =
        content > std::numeric_limits<std::uint64_t>::max() - covered ? std::numeric_limits<std::uint64_t>::max()
                                                                       : content + covered;
    return ScrollMeasure::drawn(wanted, padded, area.height);
}

ScrollBody scroll_body(const AppState& state, tui::Rect area) {
    const tui::Rect under = state.selection_window().intersection(area);
    if (under.empty()) return {area, 0};
    // Counted down to the body's end: its last line must stand above the window.
    return {area, tui::sat_sub(area.bottom(), under.y)};
}

ScrollMeasure draw_scrolled(tui::Paragraph& paragraph, const ScrollBody& body, std::uint64_t wanted, tui::Buffer& buf) {
    const ScrollMeasure drawn = body.measure(wanted, paragraph.row_count(body.area.width));
    paragraph.scroll(static_cast<std::size_t>(drawn.offset));
    paragraph.render(body.area, buf);
    return drawn;
}

}  // namespace quillet
