#include "ui/run_list_popup.h"

#include <algorithm>

#include "tui/block.h"
#include "tui/paragraph.h"

namespace quillet {

tui::Rect run_list_popup_area(tui::Rect area) {
    const auto width = std::min<std::uint16_t>(tui::sat_sub(area.width, 4), 80);
    const auto height = std::min<std::uint16_t>(tui::sat_sub(area.height, 4), 24);
    return area.centered(width, height);
}

void render_run_list_popup(tui::Frame& frame, tui::Rect area, const Theme& theme, const RunListPopup& popup,
                           std::size_t& scroll, const std::function<tui::Line(std::size_t position)>& row) {
    const tui::Rect box = run_list_popup_area(area);
    frame.render_widget(tui::Clear{}, box);
    const tui::Block block = tui::Block::bordered()
                                 .border_style(tui::Style{}.fg_(theme.accent))
                                 .title(tui::Line{tui::Span(popup.title)})
                                 .title_bottom(tui::Line{popup.footer});
    frame.render_widget(block, box);
    const tui::Rect inner = block.inner(box);
    if (inner.empty()) return;

    std::vector<tui::Line> lines;
    lines.emplace_back();
    const bool filtering = popup.filter != nullptr && popup.filter->has_value();
    if (filtering) lines.push_back(search_input_line(**popup.filter, theme.accent));
    // The header lines and the blank line that closes the list.
    const std::size_t reserved = lines.size() + 1;
    if (inner.height <= reserved) {
        scroll = 0;
    } else {
        const std::size_t visible = inner.height - reserved;
        if (popup.cursor >= scroll + visible) {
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
