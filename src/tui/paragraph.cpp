#include "tui/paragraph.h"

#include "text/width.h"

namespace tui {

namespace detail {

std::vector<Row> wrap_line(const Line& line, const Style& base, std::uint16_t width) {
    // Flatten into graphemes, then group into words and runs of blanks.
    Row graphemes;
    const Style line_style = base.patch(line.style);
    for (const Span& span : line.spans) {
        const Style s = line_style.patch(span.style);
        text::for_each_grapheme(span.content, [&](const text::Grapheme& g) {
            if (g.width > 0) graphemes.push_back(StyledGrapheme{g.text, g.width, s});
        });
    }
    std::vector<Row> rows(1);
    if (width == 0) return rows;
    const auto is_blank = [](const StyledGrapheme& g) { return g.symbol == " "; };
    std::size_t leading = 0;
    while (leading < graphemes.size() && is_blank(graphemes[leading])) ++leading;
    const std::size_t indent = line.wrap_indent.value_or(leading);
    std::size_t used = 0;
    bool indent_due = false;       // the open row is a continuation whose indent is not drawn yet
    bool dropping_blanks = false;  // after a break forced by blanks, skip the rest of them
    const auto new_row = [&] {
        rows.emplace_back();
        used = indent;
        indent_due = true;
    };
    // Puts a grapheme on the open row, drawing the row's indent first; a grapheme that would
    // not fit after the indent starts its row at the left edge instead.
    const auto put = [&](const StyledGrapheme& g) {
        const auto w = static_cast<std::size_t>(g.width);
        if (indent_due) {
            indent_due = false;
            if (indent + w > width) {
                used = 0;
            } else {
                rows.back().assign(indent, StyledGrapheme{" ", 1, line_style});
            }
        }
        rows.back().push_back(g);
        used += w;
    };
    std::size_t i = 0;
    while (i < graphemes.size()) {
        if (is_blank(graphemes[i])) {
            for (; i < graphemes.size() && is_blank(graphemes[i]); ++i) {
                if (dropping_blanks) continue;
                if (used + 1 > width) {
                    new_row();
                    dropping_blanks = true;
                    continue;
                }
                put(graphemes[i]);
            }
            continue;
        }
        dropping_blanks = false;
        std::size_t j = i;
        std::size_t word_width = 0;
        for (; j < graphemes.size() && !is_blank(graphemes[j]); ++j) word_width += static_cast<std::size_t>(graphemes[j].width);
        // The next row starts at the indent: only a row that holds more than that gains by moving.
        if (used > indent && used + word_width > width) new_row();
        for (; i < j; ++i) {
            const auto w = static_cast<std::size_t>(graphemes[i].width);
            // A wide grapheme in a one-column area: no row can hold it, wherever it stands.
            if (w > width) continue;
            // A fresh row takes it at its left edge where it does not fit after the indent.
            if (used + w > width && !indent_due) new_row();
            put(graphemes[i]);
        }
    }
    // A break forced by trailing blanks leaves an empty last row that shows nothing.
    if (rows.size() > 1 && rows.back().empty() && dropping_blanks) rows.pop_back();
    return rows;
}

}  // namespace detail

std::size_t Paragraph::row_count(std::uint16_t width) const {
    if (!wrap_) return text_.lines.size();
    std::size_t n = 0;
    for (const Line& line : text_.lines) n += detail::wrap_line(line, text_.style, width).size();
    return n;
}

void Paragraph::render(Rect area, Buffer& buf) const {
    area = area.intersection(buf.area());
    area = render_block(block_, area, buf);
    if (area.empty()) return;
    buf.set_style(area, style_);
    const Style base = text_.style;
    std::size_t skip = scroll_;
    std::uint16_t y = area.y;
    for (const Line& line : text_.lines) {
        if (y >= area.bottom()) break;
        if (!wrap_) {
            if (skip > 0) {
                --skip;
                continue;
            }
            Line patched = line;
            patched.style = base.patch(line.style);
            buf.set_line(area.x, y, patched, area.width);
            ++y;
            continue;
        }
        for (const detail::Row& row : detail::wrap_line(line, base, area.width)) {
            if (skip > 0) {
                --skip;
                continue;
            }
            if (y >= area.bottom()) break;
            std::uint16_t x = area.x;
            for (const auto& g : row) {
                buf.set_symbol(x, y, g.symbol, g.width, g.style);
                x = static_cast<std::uint16_t>(x + g.width);
            }
            ++y;
        }
    }
}

void Clear::render(Rect area, Buffer& buf) const {
    const Rect r = area.intersection(buf.area());
    for (std::uint16_t y = r.y; y < r.bottom(); ++y) {
        // Wide symbols cut by the edges would leave half a symbol behind.
        if (buf.cell(r.x, y)->is_continuation() && r.x > buf.area().x) buf.cell(r.x - 1, y)->symbol.assign(1, ' ');
        if (Cell* after = buf.cell(r.right(), y); after && after->is_continuation()) after->symbol.assign(1, ' ');
        for (std::uint16_t x = r.x; x < r.right(); ++x) buf.cell(x, y)->reset();
    }
}

}  // namespace tui
