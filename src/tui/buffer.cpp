/*
 * Buffer keeps one Cell for each position of its area. Every write goes through set_symbol, which
 * keeps wide symbols consistent: a two-column symbol fills its first cell, and the second cell
 * gets an empty symbol with the same style. set_string writes text grapheme by grapheme up to a
 * column limit, and set_span uses a span's own style. set_line lays out a line's spans left to
 * right, patching each span's style over the line style, and can end with an ellipsis when visible
 * text is left out. row_text and rows read the symbols back as strings.
 */
#include "tui/buffer.h"

#include <algorithm>

#include "text/cut.h"
#include "text/width.h"

namespace tui {

// Cells are default-constructed, one for each position of the area.
Buffer::Buffer(Rect area) : area_(area), cells_(area.area()) {}

void Buffer::resize(Rect area) {
    area_ = area;
    // Resizing discards every cell's previous contents.
    cells_.assign(area.area(), Cell{});
}

void Buffer::reset() {
    for (Cell& c : cells_) c.reset();
}

Cell* Buffer::cell(std::uint16_t x, std::uint16_t y) {
    // Positions outside the area give nullptr; cell_style depends on this.
    if (!area_.contains(x, y)) return nullptr;
    return &cells_[index(x, y)];
}

const Cell* Buffer::cell(std::uint16_t x, std::uint16_t y) const {
    if (!area_.contains(x, y)) return nullptr;
    return &cells_[index(x, y)];
}

void Buffer::set_style(Rect area, const Style& style) {
    // The area is clipped to the buffer first, so an area that does not overlap writes nothing.
    const Rect r = area.intersection(area_);
    for (std::uint16_t y = r.y; y < r.bottom(); ++y) {
        Cell* row = &cells_[index(r.x, y)];
        for (std::uint16_t i = 0; i < r.width; ++i) row[i].set_style(style);
    }
}

bool Buffer::set_symbol(std::uint16_t x, std::uint16_t y, std::string_view symbol, int width, const Style& style) {
    // A wide symbol that would cross the right edge is refused, not half-drawn.
    if (width < 1 || width > 2 || !area_.contains(x, y)) return false;
    if (width == 2 && !area_.contains(static_cast<std::uint16_t>(x + 1), y)) return false;
    Cell* here = &cells_[index(x, y)];
    // Writing over the second half of a wide symbol leaves its first half alone on screen:
    // blank it.
    if (here->is_continuation() && x > area_.x) here[-1].symbol.assign(1, ' ');
    const std::uint16_t last = static_cast<std::uint16_t>(x + width - 1);
    // Writing over the first half of a wide symbol orphans its continuation.
    const std::uint16_t after = static_cast<std::uint16_t>(last + 1);
    // Example: a wide symbol fills x=4..5, and a narrow one is then written at x=4. Cell 5 is a
    // continuation, so it is blanked.
    if (after < area_.right() && cells_[index(after, y)].is_continuation()) cells_[index(after, y)].symbol.assign(1, ' ');
    here->symbol.assign(symbol);
    here->set_style(style);
    if (width == 2) {
        here[1].symbol.clear();
        here[1].set_style(style);
    }
    return true;
}

std::uint16_t Buffer::set_string(std::uint16_t x, std::uint16_t y, std::string_view s, const Style& style,
                                 std::uint16_t max_width) {
    if (!area_.contains(x, y)) return x;
    // The limit is x + max_width or the area's right edge, whichever comes first.
    const std::uint16_t limit = std::min<std::uint16_t>(sat_add(x, max_width), area_.right());
    std::uint16_t cx = x;
    // Printable ASCII is one cell per byte.
    const bool ascii = std::all_of(s.begin(), s.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b >= 0x20 && b < 0x7F;
    });
    if (ascii) {
        for (char ch : s) {
            if (cx >= limit) break;
            // Each byte becomes its own one-byte symbol.
            set_symbol(cx, y, std::string_view(&ch, 1), 1, style);
            ++cx;
        }
        return cx;
    }
    text::for_each_grapheme(s, [&](const text::Grapheme& g) {
        // Zero-width clusters are dropped; they are not attached to a neighbouring cell.
        if (g.width == 0) return true;
        // The first grapheme that does not fit ends the whole string. The return value is the
        // column after the last cell written.
        if (cx + g.width > limit) return false;
        set_symbol(cx, y, g.text, g.width, style);
        cx = static_cast<std::uint16_t>(cx + g.width);
        return true;
    });
    return cx;
}

std::uint16_t Buffer::set_span(std::uint16_t x, std::uint16_t y, const Span& span, std::uint16_t max_width) {
    // Only the span's own style is used; no line style is patched in.
    return set_string(x, y, span.content, span.style, max_width);
}

namespace {

// Blanks and control characters (which are never drawn) show nothing.
bool shows_nothing(std::string_view s) {
    // Any non-ASCII byte counts as visible.
    return std::all_of(s.begin(), s.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b <= 0x20 || b == 0x7F;
    });
}

// Whether `line` shows more than blanks past `room` columns.
bool leaves_text_out(const Line& line, std::uint16_t room) {
    std::size_t left = room;
    for (std::size_t i = 0; i < line.spans.size(); ++i) {
        const std::string_view content = line.spans[i].content;
        const std::string_view fits = text::prefix_by_width(content, left);
        // A span that fits completely uses up its width, and the check moves on to the next span.
        if (fits.size() == content.size()) {
            left -= std::min(left, text::display_width(fits));
            continue;
        }
        // After the first cut, the answer is true when the rest of that span or any later span
        // shows something.
        if (!shows_nothing(content.substr(fits.size()))) return true;
        for (std::size_t j = i + 1; j < line.spans.size(); ++j) {
            if (!shows_nothing(line.spans[j].content)) return true;
        }
        return false;
    }
    return false;
}

}  // namespace

std::uint16_t Buffer::set_line(std::uint16_t x, std::uint16_t y, const Line& line, std::uint16_t max_width) {
    if (!area_.contains(x, y)) return x;
    const std::uint16_t room = std::min<std::uint16_t>(max_width, static_cast<std::uint16_t>(area_.right() - x));
    // Blanks cut off at the end do not trigger the ellipsis; only hidden visible text does.
    const bool marked = line.overflow == Overflow::Ellipsis && room > 0 && leaves_text_out(line, room);
    std::uint16_t cx = x;
    // One column is kept back for the ellipsis.
    std::uint16_t left = marked ? static_cast<std::uint16_t>(room - 1) : room;
    const Span* cut = nullptr;  // the span the line stops in
    for (const Span& span : line.spans) {
        if (left == 0) {
            cut = &span;
            break;
        }
        const std::uint16_t end = set_string(cx, y, span.content, line.style.patch(span.style), left);
        const std::uint16_t used = static_cast<std::uint16_t>(end - cx);
        cx = end;
        // A grapheme that did not fit ends the whole line, not just this span.
        if (text::display_width(span.content) > used) {
            cut = &span;
            break;
        }
        left = sat_sub(left, used);
    }
    if (marked) {
        const Style style = line.style.patch(cut ? cut->style : Style{});
        // Example: room 10 with "hello world!" (12 columns). Nine columns receive "hello wor",
        // that span is marked as cut, and the ellipsis goes in column x+9, so the call returns
        // x+10. The ellipsis takes the style of the span where the text was cut.
        cx = set_string(cx, y, text::kEllipsis, style, 1);
    }
    return cx;
}

std::string Buffer::row_text(std::uint16_t y) const {
    std::string out;
    // A row outside the area reads as an empty string.
    if (y < area_.y || y >= area_.bottom()) return out;
    // A wide symbol's second cell has an empty symbol, so the wide symbol appears only once in the
    // row.
    for (std::uint16_t x = area_.x; x < area_.right(); ++x) out += cells_[index(x, y)].symbol;
    return out;
}

std::vector<std::string> Buffer::rows() const {
    std::vector<std::string> out;
    for (std::uint16_t y = area_.y; y < area_.bottom(); ++y) out.push_back(row_text(y));
    return out;
}

Style Buffer::cell_style(std::uint16_t x, std::uint16_t y) const {
    const Cell* c = cell(x, y);
    // A position outside the buffer reports the style of a default Cell.
    return c ? c->style() : Cell{}.style();
}

}  // namespace tui
