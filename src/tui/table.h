#pragma once
// A table: an optional header row and rows of one line each, laid out in columns whose
// widths are constraints (usually percentages) over the table's width less the spacing
// between columns (`column_spacing`, default 1 blank). Cells are cut at their column's
// width. One row may be highlighted: the highlight style is patched over that row's full
// width. The table does not scroll: rows below the area are not drawn.
#include <cstddef>
#include <optional>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/layout.h"
#include "tui/text.h"

namespace tui {

struct Row {
    std::vector<Line> cells;
    Style style;

    Row() = default;
    Row(std::vector<Line> c, Style s = {}) : cells(std::move(c)), style(s) {}
};

class Table {
public:
    Table(std::vector<Row> rows, std::vector<Constraint> widths) : rows_(std::move(rows)), widths_(std::move(widths)) {}

    Table& header(Row r) { header_ = std::move(r); return *this; }
    Table& block(Block b) { block_ = std::move(b); return *this; }
    Table& style(Style s) { style_ = s; return *this; }
    Table& column_spacing(std::uint16_t n) { spacing_ = n; return *this; }
    Table& highlight_style(Style s) { highlight_style_ = s; return *this; }
    // Index into the rows (not counting the header); none highlights nothing.
    Table& selected(std::optional<std::size_t> i) { selected_ = i; return *this; }

    // Column x offsets (relative to the table's inner area) and widths for `width` cells.
    std::vector<Rect> column_areas(std::uint16_t width) const;
    void render(Rect area, Buffer& buf) const;

private:
    std::vector<Row> rows_;
    std::vector<Constraint> widths_;
    std::optional<Row> header_;
    std::optional<Block> block_;
    Style style_;
    std::uint16_t spacing_ = 1;
    Style highlight_style_;
    std::optional<std::size_t> selected_;
};

}  // namespace tui
