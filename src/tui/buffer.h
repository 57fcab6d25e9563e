#pragma once
// A rectangle of cells. Each cell holds one grapheme cluster (its symbol), a foreground, a
// background and a modifier set. A wide symbol (two columns) sits in its first cell; the
// cell after it is a continuation cell with an empty symbol.
//
// Every write is clipped to the buffer's area (and to the width the caller allows), so no
// rectangle, however placed, can write outside it. Writing text stops at the first grapheme
// that does not fit. Styles are patched onto cells: what a style leaves unset keeps what the
// cell had. Control characters are never written (see text/width.h).
//
// Buffers of any size serve as off-screen canvases: draw a widget into one, then read its
// cells back (cell(), row_text(), rows(), cell_style()).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/geometry.h"
#include "tui/style.h"
#include "tui/text.h"

namespace tui {

struct Cell {
    std::string symbol = " ";
    Color fg = colors::Reset;
    Color bg = colors::Reset;
    Modifier modifier = Modifier::None;

    // Patches `s` onto the cell.
    void set_style(const Style& s) {
        if (s.fg) fg = *s.fg;
        if (s.bg) bg = *s.bg;
        modifier = (modifier & ~s.sub_modifier) | s.add_modifier;
    }
    // The cell's colours and modifiers as a style (all set explicitly).
    Style style() const { return Style{fg, bg, modifier, Modifier::None}; }
    void reset() {
        symbol.assign(1, ' ');  // keeps the string's storage: no allocation per cell
        fg = colors::Reset;
        bg = colors::Reset;
        modifier = Modifier::None;
    }
    bool is_continuation() const { return symbol.empty(); }
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Buffer {
public:
    Buffer() = default;
    // Blank cells with the terminal's default colours.
    explicit Buffer(Rect area);

    Rect area() const { return area_; }
    const std::vector<Cell>& content() const { return cells_; }

    // Makes the buffer cover `area` with blank cells.
    void resize(Rect area);
    // Every cell blank with the default colours.
    void reset();

    // The cell at absolute (x, y), or nullptr outside the buffer.
    Cell* cell(std::uint16_t x, std::uint16_t y);
    const Cell* cell(std::uint16_t x, std::uint16_t y) const;

    // Patches `style` onto every cell of `area` that lies inside the buffer.
    void set_style(Rect area, const Style& style);

    // Writes `s` from (x, y) in `style`, at most `max_width` columns and never past the
    // buffer's right edge. Returns the column after the last cell written (x itself when
    // nothing was written, or when (x, y) lies outside).
    std::uint16_t set_string(std::uint16_t x, std::uint16_t y, std::string_view s, const Style& style,
                             std::uint16_t max_width = 0xFFFF);
    std::uint16_t set_span(std::uint16_t x, std::uint16_t y, const Span& span, std::uint16_t max_width = 0xFFFF);
    // Writes the spans of `line`, each in line.style patched with the span's style. A line
    // that holds more than blanks past the room it has (max_width, and the buffer's right
    // edge) ends in "…" in the room's last column, in the style of the text it stands for,
    // unless the line is Overflow::Clip.
    std::uint16_t set_line(std::uint16_t x, std::uint16_t y, const Line& line, std::uint16_t max_width = 0xFFFF);

    // Puts one grapheme of `width` columns (1 or 2) at (x, y), repairing wide symbols it
    // partly covers. Does nothing when it does not fit inside the buffer.
    bool set_symbol(std::uint16_t x, std::uint16_t y, std::string_view symbol, int width, const Style& style);

    // Read-back helpers (tests and off-screen copies).
    std::string row_text(std::uint16_t y) const;  // absolute row; continuation cells add nothing
    std::vector<std::string> rows() const;        // every row, top to bottom
    Style cell_style(std::uint16_t x, std::uint16_t y) const;  // default style outside

private:
    std::size_t index(std::uint16_t x, std::uint16_t y) const {
        return std::size_t{static_cast<std::uint16_t>(y - area_.y)} * area_.width + static_cast<std::uint16_t>(x - area_.x);
    }

    Rect area_;
    std::vector<Cell> cells_;
};

}  // namespace tui
