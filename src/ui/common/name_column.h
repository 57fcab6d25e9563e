#pragma once
// The name column of a section of name-and-value lines (the summary's metrics and
// parameters and its run rows, the dashboard's recent runs, children and rankings, the
// compare pivot and config, the diff's metric deltas and config changes, the Info tab's
// config): one width for every name of the section, so that no value ever touches its name
// and all values of the section start in one column. In every row the name gives way before
// its values: a value never loses a column to a name.
//
//   - While every name of the section is narrower than the section's own field (its
//     "{:<N}"), the column is that field and a name is padded as the field pads it: by
//     Unicode scalar values or by display columns, as the section has always drawn it. A
//     name of wide characters padded by scalar values ends past the field: where that would
//     push its values out of the row, that name is padded by display columns.
//   - A name that would fill the field (as wide as it, or, padded by scalar values, holding
//     as many) widens the column to the widest name and one blank, measured in display
//     columns, and every name of the section is then padded by display columns (wide
//     characters count two, combining marks none). It widens no further than the room's
//     `widen` (half the panel, say).
//   - The column never takes what a row's values need: it is at most the line less the
//     widest values beside it, also when that is less than the field (the names are then
//     padded by display columns). The names that do not fit before the column's last blank
//     are cut apart (text/cut.h), so one blank always follows a name and two names of the
//     section never read the same when what tells them apart fits.
//   - A row whose values leave its name less than kLeastNameColumn (or than the section's
//     widest name and a blank, when that is less) has its values on a line of their own under
//     its name (below(i)): its name then takes the whole line, cut apart from the other names
//     on their own lines only where it is wider. Those values leave the column nothing to
//     give: the column is made for the other rows, and is 0 when no row keeps its values
//     beside its name.
//
// A column is made from the section's whole list of names at once: it measures them and cuts
// apart those that do not fit in one pass, and a row then takes its name by its position in
// that list. Both passes cost the whole list, so a view keeps its columns from frame to frame
// in a NameColumnMemo, which makes them again only when the names, their values' widths, the
// field or the room change (or, for a list that carries an identity, when that changes).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "text/cut.h"
#include "ui/common/line_sink.h"
#include "ui/common/list_memo.h"

namespace quillet {

// How a section's field pads a name while every name fits it.
enum class FieldPadding : std::uint8_t {
    Scalars,  // "{:<N}": blanks up to N Unicode scalar values
    Columns,  // blanks up to N display columns
};

// The least a name column gives a cut name beside its values, the blank after it included:
// where values leave less, they stand on a line of their own.
inline constexpr std::size_t kLeastNameColumn = 10;

// The room of a section's names: the columns a row's name and its values share (the line
// less what stands before the names), and how far the column widens for a long name.
struct NameRoom {
    std::size_t line = 0;
    std::size_t widen = 0;
};

// The room of names that stand `indent` columns into a panel of `panel_width` columns: the
// line after the indent, and a column that widens to half the panel.
NameRoom name_room(std::size_t panel_width, std::size_t indent);

class NameColumn {
public:
    // The column of `names` (a section's names in its rows' order, each a plain name or a
    // label of parts as text::cut_apart takes them), beside values that take `values[i]`
    // columns after it in row i (none past the end of `values`), in `field` columns (at
    // least 1) that widen up to room.widen and shrink to what the values leave of room.line.
    // `cut(columns)` gives the names cut to `columns`, in row order: text::cut_apart(names,
    // columns) when none is given. A window over a longer list gives the whole list's cuts at
    // its rows, so that a cut name reads as none of the records outside the window either.
    using CutNames = std::function<std::vector<std::string>(std::size_t columns)>;
    NameColumn(std::span<const text::CutLabel> names, std::span<const std::size_t> values, std::size_t field,
               NameRoom room, FieldPadding padding, const CutNames& cut = {});

    // The column's width in display columns, the blank after the widest name included: where
    // the values of the rows beside their names start. 0 when every row's values are below.
    std::size_t width() const { return width_; }
    // How many names the column was made from.
    std::size_t size() const { return shown_.size(); }

    // Whether row `i`'s values stand on a line of their own, under its name.
    bool below(std::size_t i) const { return std::binary_search(below_.begin(), below_.end(), i); }
    // Whether any row's values do.
    bool any_below() const { return !below_.empty(); }
    // The lines rows [0, i) take: one a row, two for a row whose values are below.
    std::size_t lines_before(std::size_t i) const {
        return i + static_cast<std::size_t>(std::lower_bound(below_.begin(), below_.end(), i) - below_.begin());
    }

    // Name `i` of the list as the column shows it: whole when it is narrower than the
    // column (than the line, for a row whose values are below), else cut apart from the
    // section's other names to the column less one (to the line). `i` below size().
    const std::string& fitted(std::size_t i) const { return shown_[i]; }

    // fitted(i) followed by blanks up to the column's width.
    std::string cell(std::size_t i) const;

private:
    std::size_t width_;
    FieldPadding padding_;
    bool by_scalars_ = false;  // every name fits the field, which pads by scalar values
    // Of those, the rows whose names padded by scalar values would push their values out of
    // the line (wide characters): padded by display columns. Ascending.
    std::vector<std::size_t> by_columns_;
    std::vector<std::size_t> below_;  // the rows whose values are below, ascending
    std::vector<std::string> shown_;
};

// The name column of one section, kept from frame to frame: get() hands back the column it
// made last while the names (compared by content), their values' widths, the field, the
// room and the padding are those of the last call, and makes it again otherwise. A view whose
// render is const holds it `mutable`. The reference returned stays valid until the next get().
class NameColumnMemo {
public:
    // The column of the `count` names name_at(0) .. name_at(count - 1), each a
    // text::CutLabel, beside values of value_at(0) .. value_at(count - 1) columns, as
    // NameColumn(names, values, field, room, padding) makes it.
    template <class NameAt, class ValueAt>
    const NameColumn& get(std::size_t count, NameAt&& name_at, ValueAt&& value_at, std::size_t field, NameRoom room,
                          FieldPadding padding) {
        values_.resize(count);
        for (std::size_t i = 0; i < count; ++i) values_[i] = value_at(i);
        // The values' widths count as labels after the names, compared byte for byte.
        const auto label_at = [&](std::size_t k) -> text::CutLabel {
            return k < count ? text::CutLabel(name_at(k)) : bytes_label(values_[k - count]);
        };
        return memo_.get(2 * count, label_at, {field, room.line, room.widen, static_cast<std::size_t>(padding), count},
                         [&](std::span<const text::CutLabel> labels) {
                             return NameColumn(labels.first(count), values_, field, room, padding);
                         });
    }

    // The column of a window over a list: its rows are `rows` (indices into `whole`, the
    // list's labels in its order), each beside values of value_at(k) columns, and a cut name
    // reads as none of the list's other records either. The whole list's cuts are kept for
    // each of the two widths a column cuts to, so a window that moves over a list that stays
    // the same cuts the list no more: a step costs the comparison of the list.
    template <class ValueAt>
    const NameColumn& get_in_window(std::span<const text::CutLabel> whole, std::span<const std::size_t> rows,
                                    ValueAt&& value_at, std::size_t field, NameRoom room, FieldPadding padding) {
        const std::size_t count = rows.size();
        values_.resize(count);
        for (std::size_t k = 0; k < count; ++k) values_[k] = value_at(k);
        // The rows' indices and their values' widths count as labels after the list.
        const auto label_at = [&](std::size_t k) -> text::CutLabel {
            if (k < whole.size()) return whole[k];
            k -= whole.size();
            return k < count ? bytes_label(rows[k]) : bytes_label(values_[k - count]);
        };
        return memo_.get(whole.size() + 2 * count, label_at,
                         {field, room.line, room.widen, static_cast<std::size_t>(padding), count, whole.size()},
                         [&](std::span<const text::CutLabel> labels) {
                             std::vector<text::CutLabel> names;
                             names.reserve(count);
                             for (const std::size_t index : rows) names.push_back(whole[index]);
                             const auto cut = [&](std::size_t columns) {
                                 // The column cuts to the whole line or to less: one list each.
                                 const std::vector<std::string>& cuts =
                                     whole_cuts_[columns < room.line ? 0 : 1].get(
                                         whole.size(), [&](std::size_t i) { return labels[i]; }, {columns},
                                         [&](std::span<const text::CutLabel> list) {
                                             return text::cut_apart(list, columns);
                                         });
                                 std::vector<std::string> picked;
                                 picked.reserve(count);
                                 for (const std::size_t index : rows) picked.push_back(cuts[index]);
                                 return picked;
                             };
                             return NameColumn(names, values_, field, room, padding, cut);
                         });
    }

    // The same for a list that its owner never changes without taking a new `identity` (a
    // number no other list alive holds, such as CompareData's load identity), beside values
    // of `values` columns in every row: the names are not compared, so a frame costs nothing
    // of the list while the identity, the values, the field and the room stay the same.
    template <class NameAt>
    const NameColumn& get_by_identity(std::uint64_t identity, std::size_t count, NameAt&& name_at, std::size_t values,
                                      std::size_t field, NameRoom room, FieldPadding padding) {
        const MemoKey key{static_cast<std::size_t>(identity), values, field, room.line, room.widen,
                          static_cast<std::size_t>(padding)};
        return memo_.get_keyed(key, [&] {
            std::vector<text::CutLabel> names;
            names.reserve(count);
            for (std::size_t i = 0; i < count; ++i) names.push_back(name_at(i));
            const std::vector<std::size_t> widths(count, values);
            return NameColumn(names, widths, field, room, padding);
        });
    }

private:
    ListMemo<NameColumn> memo_;
    std::vector<std::size_t> values_;  // the last call's values' widths, which its labels view
    std::array<ListMemo<std::vector<std::string>>, 2> whole_cuts_;  // get_in_window's list, cut
};

// Pushes the rows [from, to) of a section whose names are `names` (row i is the column's row
// i), one line a row and two for a row whose values are below; only the rows with a line in
// the sink's window are built: `row(i, sink)` pushes row i's line or lines.
template <class Row>
void push_name_rows(LineSink& sink, const NameColumn& names, std::size_t from, std::size_t to, Row&& row) {
    const std::size_t first_line = names.lines_before(from);
    const std::size_t lines = names.lines_before(to) - first_line;
    const LineSink::Part part = sink.visible_part(lines);
    if (part.count == 0) {
        sink.skip(lines);
        return;
    }
    // The first row with a line in the window: the last one that starts at or before it.
    std::size_t lo = from, hi = to;
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        (names.lines_before(mid) - first_line <= part.before ? lo : hi) = mid;
    }
    sink.skip(names.lines_before(lo) - first_line);
    std::size_t i = lo;
    for (; i < to && names.lines_before(i) - first_line < part.before + part.count; ++i) row(i, sink);
    sink.skip(names.lines_before(to) - names.lines_before(i));
}

// The width of a column of numbers (never cut) in a field of `field` columns: the field
// while every text is narrower than it, else the widest text and one blank, so that a wide
// number never runs into the next one. `width_at(i)` is the width of text i of `count`.
template <class WidthAt>
std::size_t number_column_width(std::size_t field, std::size_t count, WidthAt&& width_at) {
    std::size_t width = field;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t w = width_at(i);
        if (w >= field && w + 1 > width) width = w + 1;
    }
    return width;
}

}  // namespace quillet
