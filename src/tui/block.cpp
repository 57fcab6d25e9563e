/*
 * Geometry and drawing for Block. inner shrinks an area by one row or column for each border, plus
 * one row for a title on a side without a border. render clips to the buffer and fills the area
 * with the base style. It then draws the edges, draws the corners over the edge ends, and finally
 * draws the titles over the top and bottom rows. render_block combines the two for widgets that
 * hold an optional block.
 */
#include "tui/block.h"

namespace tui {

Rect Block::inner(Rect area) const {
    Rect r = area;
    // Left and Top move the origin only when the area has room, so an empty area keeps its
    // position.
    if (has(borders_, Borders::Left) && r.width > 0) {
        r.x = sat_add(r.x, 1);
        r.width = sat_sub(r.width, 1);
    }
    if (has(borders_, Borders::Right)) r.width = sat_sub(r.width, 1);
    if (has(borders_, Borders::Top) && r.height > 0) {
        r.y = sat_add(r.y, 1);
        r.height = sat_sub(r.height, 1);
    }
    if (has(borders_, Borders::Bottom)) r.height = sat_sub(r.height, 1);
    // Titles on a borderless side take that row.
    if (!has(borders_, Borders::Top) && title_top_ && r.height > 0) {
        r.y = sat_add(r.y, 1);
        r.height = sat_sub(r.height, 1);
    }
    // A bottom title without a bottom border takes the last row.
    if (!has(borders_, Borders::Bottom) && title_bottom_) r.height = sat_sub(r.height, 1);
    return r;
}

void Block::render(Rect area, Buffer& buf) const {
    // Clipping keeps x1 and y1 inside the buffer, and the empty check stops right() - 1 or
    // bottom() - 1 from wrapping below zero.
    area = area.intersection(buf.area());
    if (area.empty()) return;
    buf.set_style(area, style_);
    const std::uint16_t x0 = area.x;
    const std::uint16_t y0 = area.y;
    const std::uint16_t x1 = static_cast<std::uint16_t>(area.right() - 1);
    const std::uint16_t y1 = static_cast<std::uint16_t>(area.bottom() - 1);
    const bool top = has(borders_, Borders::Top);
    const bool bottom = has(borders_, Borders::Bottom);
    const bool left = has(borders_, Borders::Left);
    const bool right = has(borders_, Borders::Right);

    if (top || bottom) {
        for (std::uint16_t x = x0; x <= x1; ++x) {
            if (top) buf.set_symbol(x, y0, "─", 1, border_style_);
            if (bottom) buf.set_symbol(x, y1, "─", 1, border_style_);
        }
    }
    if (left || right) {
        for (std::uint16_t y = y0; y <= y1; ++y) {
            if (left) buf.set_symbol(x0, y, "│", 1, border_style_);
            if (right) buf.set_symbol(x1, y, "│", 1, border_style_);
        }
    }
    // Corners are drawn after the edges so that they replace the straight pieces at the ends.
    if (top && left) buf.set_symbol(x0, y0, "╭", 1, border_style_);
    if (top && right) buf.set_symbol(x1, y0, "╮", 1, border_style_);
    if (bottom && left) buf.set_symbol(x0, y1, "╰", 1, border_style_);
    if (bottom && right) buf.set_symbol(x1, y1, "╯", 1, border_style_);

    // Titles sit between the corners (or the area's edges where a side has no border).
    const std::uint16_t tx = left ? sat_add(x0, 1) : x0;
    // Example: an area of width 10 with left and right borders gives tx = x0 + 1 and tw = 8.
    const std::uint16_t tw = sat_sub(sat_sub(area.width, left ? 1 : 0), right ? 1 : 0);
    const auto draw_title = [&](const Line& line, std::uint16_t y) {
        Line patched = line;
        patched.style = border_style_.patch(line.style);
        buf.set_line(tx, y, patched, tw);
    };
    if (title_top_) draw_title(*title_top_, y0);
    // In a one-row area y0 equals y1, so the bottom title is drawn only when no top title is there
    // for it to overwrite.
    if (title_bottom_ && (area.height > 1 || !title_top_)) draw_title(*title_bottom_, y1);
}

Rect render_block(const std::optional<Block>& block, Rect area, Buffer& buf) {
    if (!block) return area;
    block->render(area, buf);
    return block->inner(area);
}

}  // namespace tui
