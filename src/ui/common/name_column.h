#pragma once
// The name column of a section of name-and-value lines (the summary's metrics and
// parameters, the dashboard's children and rankings, the compare pivot, the diff's metric
// deltas): one width for every name of the section, so that no value ever touches its name
// and all values of the section start in one column.
//
//   - While every name of the section is narrower than the section's own field (its
//     "{:<N}"), the column is that field and a name is padded as the field pads it: by
//     Unicode scalar values or by display columns, as the section has always drawn it.
//   - A name that would fill the field (as wide as it, or, padded by scalar values, holding
//     as many) widens the column to the widest name and one blank, measured in display
//     columns, and every name of the section is then padded by display columns (wide
//     characters count two, combining marks none).
//   - The column never grows past its limit (what the panel can spare, see
//     name_column_limit) nor shrinks below the field; the names that do not fit before the
//     column's last blank are cut apart (text/cut.h), so one blank always follows a name and
//     two names of the section never read the same when what tells them apart fits.
//
// Usage: make the column, fit() every name of the section, then draw each name with cell()
// (or fitted(), for a caller that pads by itself).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet {

// How a section's field pads a name while every name fits it.
enum class FieldPadding : std::uint8_t {
    Scalars,  // "{:<N}": blanks up to N Unicode scalar values
    Columns,  // blanks up to N display columns
};

class NameColumn {
public:
    // A limit that never cuts: for a column of numbers, which must show whole.
    static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

    // A column of `field` columns (at least 1) that may widen up to `limit` (a limit below
    // the field counts as the field).
    NameColumn(std::size_t field, std::size_t limit, FieldPadding padding);

    // Counts `name` among the section's names, and widens the column for it when it would
    // fill the field: to its display width and one blank, within the limit.
    void fit(std::string_view name);

    // The column's width in display columns, the blank after the widest name included.
    std::size_t width() const { return width_; }

    // `name` as the column shows it: whole when it is narrower than the column, else cut
    // apart from the section's other names to the column less one.
    std::string fitted(std::string_view name) const;

    // fitted(name) followed by blanks up to the column's width.
    std::string cell(std::string_view name) const;

private:
    std::size_t field_;
    std::size_t limit_;
    std::size_t width_;
    FieldPadding padding_;
    bool widened_ = false;  // a name as wide as the field was fitted
    std::vector<std::string> names_;  // every name fitted
    // The cut names, made at the first fitted() once every name is in.
    mutable std::optional<std::unordered_map<std::string, std::string>> cuts_;
};

// The most columns a name column may take in a panel of `panel_width` columns, when
// `beside` columns must stay for the indent and at least the first value: half the panel,
// and no more than leaves `beside` (0 when the panel is narrower).
std::size_t name_column_limit(std::size_t panel_width, std::size_t beside);

}  // namespace quillet
