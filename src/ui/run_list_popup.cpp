/*
 * Draws the popup shared by the run lists: run_list_popup_area sizes a centred box, and
 * render_run_list_popup frames it and fills it with a blank line, the optional filter line, a
 * window of rows from the caller's row callback and a closing blank line. The caller owns the
 * scroll offset, which each draw moves so the cursor row stays inside the window.
 */
#include "ui/run_list_popup.h"

#include <algorithm>

#include "tui/paragraph.h"
#include "ui/popup_box.h"

namespace quillet {

tui::Rect run_list_popup_area(tui::Rect area) {
    return area.centered(popup_width(area, 80), std::min<std::uint16_t>(tui::sat_sub(area.height, 4), 24));
}

void render_run_list_popup(tui::Frame& frame, tui::Rect area, const Theme& theme, const RunListPopup& popup,
                           std::size_t& scroll, const std::function<tui::Line(std::size_t position)>& row) {
    const tui::Rect inner =
        popup_frame(frame, run_list_popup_area(area), popup.title, tui::Line{popup.footer}, theme);
    if (inner.empty()) return;

    std::vector<tui::Line> lines;
    lines.emplace_back();
    const bool filtering = popup.filter != nullptr && popup.filter->has_value();
    if (filtering) lines.push_back(search_input_line(**popup.filter, theme.accent));
    // The header lines and the blank line that closes the list.
    const std::size_t reserved = lines.size() + 1;
    // With no room for a single row, nothing is listed.
    if (inner.height <= reserved) {
        scroll = 0;
    } else {
        const std::size_t visible = inner.height - reserved;
        if (popup.cursor >= scroll + visible) {
            // Puts the cursor on the last visible row: with 5 visible rows, scroll 0 and cursor 7,
            // scroll becomes 3 and rows 3 to 7 are drawn.
            scroll = popup.cursor - (visible - 1);
        } else if (popup.cursor < scroll) {
            scroll = popup.cursor;
        }
        for (std::size_t p = scroll; p < popup.row_count && p < scroll + visible; ++p) lines.push_back(row(p));
    }
    lines.emplace_back();
    frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))), inner);
}

}  // namespace quillet
