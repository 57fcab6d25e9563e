/*
 * Lays out and draws a table. column_areas gives the constraints the width left over after the
 * gaps between columns, and it places each column one gap after the previous one. render draws the
 * block, then the header if there is one, then rows from the top until the bottom of the area.
 * Each row's cells are drawn before the row's highlight is laid over it.
 */
#include "tui/table.h"

namespace tui {

std::vector<Rect> Table::column_areas(std::uint16_t width) const {
    const std::size_t n = widths_.size();
    // Gaps are counted in 32 bits and then clamped: 3 columns with spacing 2 take 4 cells, which
    // leaves 76 of 80 for the constraints.
    const std::uint32_t gaps = n > 0 ? std::uint32_t{spacing_} * static_cast<std::uint32_t>(n - 1) : 0;
    const std::uint16_t available = sat_sub(width, clamp_u16(gaps));
    const auto sizes = split_lengths(available, widths_);
    std::vector<Rect> out;
    std::uint16_t x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) x = sat_add(x, spacing_);
        out.push_back(Rect{x, 0, sizes[i], 1});
        x = sat_add(x, sizes[i]);
    }
    return out;
}

void Table::render(Rect area, Buffer& buf) const {
    area = area.intersection(buf.area());
    area = render_block(block_, area, buf);
    if (area.empty()) return;
    buf.set_style(area, style_);
    const auto columns = column_areas(area.width);
    std::uint16_t y = area.y;
    const auto draw_row = [&](const Row& row, const std::optional<Style>& highlight) {
        const Rect row_area{area.x, y, area.width, 1};
        buf.set_style(row_area, row.style);
        for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c) {
            const std::uint16_t x = sat_add(area.x, columns[c].x);
            if (x >= area.right()) break;
            // The last visible column is cut at the area's right edge.
            const std::uint16_t w = std::min<std::uint16_t>(columns[c].width, sat_sub(area.right(), x));
            buf.set_line(x, y, row.cells[c], w);
        }
        if (highlight) buf.set_style(row_area, *highlight);
        ++y;
    };
    if (header_) draw_row(*header_, std::nullopt);
    for (std::size_t i = 0; i < rows_.size() && y < area.bottom(); ++i) {
        draw_row(rows_[i], selected_ == i ? std::optional<Style>(highlight_style_) : std::nullopt);
    }
}

}  // namespace tui
