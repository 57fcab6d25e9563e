#pragma once
// A paragraph: a Text drawn into a rectangle over a base style, optionally inside a Block.
// Lines are either cut at the width (the default) or word-wrapped; wrapping breaks at
// blanks, keeps leading blanks (no trimming), drops the blanks that overflow at a break and
// cuts words wider than the area; a grapheme wider than the area itself (a wide one in one
// column) is left out, so that nothing is drawn past the right edge. The rows after a line's
// first start at its indent (Line::wrap_indent: its leading blanks unless set), or at the left
// edge where a grapheme would not fit after it; a word moves to the next row only when that
// row gives it more room, so a long word after the indent alone leaves no empty row. The
// vertical scroll skips that many rows from the top (rows after wrapping).
//
// Clear resets every cell of its area to a blank in the terminal's default colours, so
// nothing underneath shows through a popup drawn over it.
#include <cstddef>
#include <optional>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/text.h"

namespace tui {

class Paragraph {
public:
    explicit Paragraph(Text text) : text_(std::move(text)) {}

    Paragraph& style(Style s) { style_ = s; return *this; }
    Paragraph& block(Block b) { block_ = std::move(b); return *this; }
    Paragraph& wrap(bool on = true) { wrap_ = on; return *this; }
    Paragraph& scroll(std::size_t rows) { scroll_ = rows; return *this; }

    // The rows render draws from the whole text in an area `width` columns wide (inside the
    // block, when there is one), counted before the scroll and whatever the area's height:
    // one per line when wrap is off, else the rows of the very wrapping render uses, so a
    // scroll of row_count − height puts the last row on the area's bottom row. An area 0
    // columns wide draws nothing; it counts one row per line.
    std::size_t row_count(std::uint16_t width) const;
    void render(Rect area, Buffer& buf) const;

private:
    Text text_;
    Style style_;
    std::optional<Block> block_;
    bool wrap_ = false;
    std::size_t scroll_ = 0;
};

struct Clear {
    void render(Rect area, Buffer& buf) const;
};

namespace detail {
// One grapheme with the style it is drawn in.
struct StyledGrapheme {
    std::string symbol;
    int width = 1;
    Style style;
};
using Row = std::vector<StyledGrapheme>;
// Splits one line into rows of at most `width` columns by the paragraph's wrapping rule.
std::vector<Row> wrap_line(const Line& line, const Style& base, std::uint16_t width);
}  // namespace detail

}  // namespace tui
