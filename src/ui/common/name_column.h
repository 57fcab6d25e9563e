#pragma once
// The name column of a section of name-and-value lines (the summary's metrics and
// parameters and its run rows, the dashboard's recent runs, children and rankings, the
// compare pivot, the diff's metric deltas): one width for every name of the section, so that
// no value ever touches its name and all values of the section start in one column.
//
//   - While every name of the section is narrower than the section's own field (its
//     "{:<N}"), the column is that field and a name is padded as the field pads it: by
//     Unicode scalar values or by display columns, as the section has always drawn it.
//   - A name that would fill the field (as wide as it, or, padded by scalar values, holding
//     as many) widens the column to the widest name and one blank, measured in display
//     columns, and every name of the section is then padded by display columns (wide
//     characters count two, combining marks none).
//   - The column never grows past its limit (the room its values leave, see
//     name_column_limit) nor shrinks below the field; the names that do not fit before the
//     column's last blank are cut apart (text/cut.h), so one blank always follows a name and
//     two names of the section never read the same when what tells them apart fits.
//
// A column is made from the section's whole list of names at once: it measures them and cuts
// apart those that do not fit in one pass, and a row then takes its name by its position in
// that list. Both passes cost the whole list, so a view keeps its columns from frame to frame
// in a NameColumnMemo, which makes them again only when the names, the field or the limit
// change (or, for a list that carries an identity, when that changes).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "text/cut.h"
#include "ui/common/list_memo.h"

namespace quillet {

// How a section's field pads a name while every name fits it.
enum class FieldPadding : std::uint8_t {
    Scalars,  // "{:<N}": blanks up to N Unicode scalar values
    Columns,  // blanks up to N display columns
};

class NameColumn {
public:
    // The column of `names` (a section's names in its rows' order, each a plain name or a
    // label of parts as text::cut_apart takes them), in `field` columns (at least 1) that
    // may widen up to `limit` (a limit below the field counts as the field).
    NameColumn(std::span<const text::CutLabel> names, std::size_t field, std::size_t limit, FieldPadding padding);

    // The column's width in display columns, the blank after the widest name included.
    std::size_t width() const { return width_; }
    // How many names the column was made from.
    std::size_t size() const { return shown_.size(); }

    // Name `i` of the list as the column shows it: whole when it is narrower than the
    // column, else cut apart from the section's other names to the column less one.
    // `i` below size().
    const std::string& fitted(std::size_t i) const { return shown_[i]; }

    // fitted(i) followed by blanks up to the column's width.
    std::string cell(std::size_t i) const;

private:
    std::size_t width_;
    FieldPadding padding_;
    bool widened_ = false;  // a name as wide as the field was among the names
    std::vector<std::string> shown_;
};

// The name column of one section, kept from frame to frame: get() hands back the column it
// made last while the names (compared by content), the field, the limit and the padding are
// those of the last call, and makes it again otherwise. A view whose render is const holds
// it `mutable`. The reference returned stays valid until the next get().
class NameColumnMemo {
public:
    // The column of the `count` names name_at(0) .. name_at(count - 1), each a
    // text::CutLabel, as NameColumn(names, field, limit, padding) makes it.
    template <class NameAt>
    const NameColumn& get(std::size_t count, NameAt&& name_at, std::size_t field, std::size_t limit,
                          FieldPadding padding) {
        return memo_.get(count, name_at, {field, limit, static_cast<std::size_t>(padding)},
                         [&](std::span<const text::CutLabel> names) { return NameColumn(names, field, limit, padding); });
    }

    // The same for a list that its owner never changes without taking a new `identity` (a
    // number no other list alive holds, such as CompareData's load identity): the names are
    // not compared, so a frame costs nothing of the list while the identity, the field and
    // the limit stay the same.
    template <class NameAt>
    const NameColumn& get_by_identity(std::uint64_t identity, std::size_t count, NameAt&& name_at, std::size_t field,
                                      std::size_t limit, FieldPadding padding) {
        const MemoKey key{static_cast<std::size_t>(identity), field, limit, static_cast<std::size_t>(padding)};
        return memo_.get_keyed(key, [&] {
            std::vector<text::CutLabel> names;
            names.reserve(count);
            for (std::size_t i = 0; i < count; ++i) names.push_back(name_at(i));
            return NameColumn(names, field, limit, padding);
        });
    }

private:
    ListMemo<NameColumn> memo_;
};

// The most columns a name column may take in a panel of `panel_width` columns, when
// `beside` columns must stay for the indent and for what the section's values need (the
// widest of them, or the run columns a table shows): half the panel, and no more than
// leaves `beside` (0 when the panel is narrower). Beside a limit of 0 the column keeps its
// field, and the values then still start where the field ends.
std::size_t name_column_limit(std::size_t panel_width, std::size_t beside);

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
