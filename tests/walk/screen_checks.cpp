#include "walk/screen_checks.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/width.h"
#include "walk/screen_reading.h"

namespace quillet::walk {

namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// The columns two records need to read apart: what tells them apart by the first text of
// theirs that differs, between two "…"; kNever when no text tells them apart.
std::size_t columns_to_tell(const ShownRecord& a, const ShownRecord& b) {
    const std::size_t n = std::min(a.told_by.size(), b.told_by.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (a.told_by[k] != b.told_by[k]) return apart_width(a.told_by[k], b.told_by[k]) + 2;
    }
    return kNever;
}

std::string row_at(const ShownList& list, const ShownRow& row) {
    return fmt::format("{}: row {} ({})", list.name, row.y, row.record.id);
}

bool is_cut(std::string_view reading) { return reading.find(text::kEllipsis) != std::string_view::npos; }

void check_apart(const ShownList& list, std::vector<CheckFailure>& out) {
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const ShownRow& a = list.rows[i];
        if (a.hidden || a.reading.empty()) continue;
        for (std::size_t j = i + 1; j < list.rows.size(); ++j) {
            const ShownRow& b = list.rows[j];
            if (b.hidden || b.record.id == a.record.id || b.reading != a.reading) continue;
            const std::size_t needed = columns_to_tell(a.record, b.record);
            // A cut reading took the room it reads in; a whole one was given as it reads, and
            // its row had room for more.
            const std::size_t room = is_cut(a.reading) ? text::display_width(a.reading) : std::min(a.room, b.room);
            if (needed == kNever || room < needed) continue;
            out.push_back({"apart", list.name, fmt::format("[apart] {}: rows {} ({}) and {} ({}) both read \"{}\", though {} columns tell "
                                      "them apart and the rows read in {}",
                                      list.name, a.y, a.record.id, b.y, b.record.id, a.reading, needed, room)});
        }
    }
}

void check_values(const ShownList& list, std::vector<CheckFailure>& out) {
    for (const ShownRow& row : list.rows) {
        if (row.hidden || trim(row.reading).empty()) continue;
        for (const std::string& value : row.record.values) {
            if (row.rest.find(value) != std::string::npos) continue;
            out.push_back({"value", list.name, fmt::format("[value] {} reads \"{}\" but its value \"{}\" does not show whole: \"{}\"",
                                      row_at(list, row), row.reading, value, trim_right(row.rest))});
        }
    }
}

void check_nameless(const ShownList& list, std::vector<CheckFailure>& out) {
    for (const ShownRow& row : list.rows) {
        if (row.hidden || !row.record.short_id) continue;
        const std::string& id = *row.record.short_id;
        if (row.reading.find(id) != std::string::npos || row.room < text::display_width(id) + 2) continue;
        out.push_back({"nameless", list.name, fmt::format("[nameless] {} reads \"{}\", without its short id {} (room {})", row_at(list, row),
                                  row.reading, id, row.room)});
    }
}

void check_whole(const ShownList& list, std::vector<CheckFailure>& out) {
    for (const ShownRow& row : list.rows) {
        const ShownRecord& r = row.record;
        if (row.hidden || !r.whole || text::display_width(*r.whole) > r.whole_room || row.reading == *r.whole) continue;
        out.push_back({"whole", list.name, fmt::format("[whole] {} reads \"{}\" for \"{}\", which fits the {} columns its row leaves it",
                                  row_at(list, row), row.reading, *r.whole, r.whole_room)});
    }
}

void check_last(const ShownList& list, std::vector<CheckFailure>& out) {
    if (!list.last_id) return;
    const bool shown = std::any_of(list.rows.begin(), list.rows.end(),
                                   [&](const ShownRow& row) {
                                       return !row.hidden && !trim(row.reading).empty() && row.record.id == *list.last_id;
                                   });
    if (!shown) out.push_back({"end", list.name, fmt::format("[end] {}: at its end its last record {} does not show", list.name, *list.last_id)});
}

void check_end(const BodyEnd& end, std::vector<CheckFailure>& out) {
    if (end.row && trim_right(end.drawn) == trim_right(end.last_line)) return;
    out.push_back({"end", end.name, fmt::format("[end] {}: at the bottom its last line \"{}\" {}", end.name, trim(end.last_line),
                              end.row ? fmt::format("does not read whole on row {}: \"{}\"", *end.row, trim_right(end.drawn))
                                      : std::string("is not on the screen"))});
}

}  // namespace

std::vector<CheckFailure> check_screen(const ShownScreen& screen) {
    std::vector<CheckFailure> out;
    for (const ShownList& list : screen.lists) {
        check_apart(list, out);
        check_values(list, out);
        check_nameless(list, out);
        check_whole(list, out);
        check_last(list, out);
    }
    for (const BodyEnd& end : screen.ends) check_end(end, out);
    for (const std::string& what : screen.unread) out.push_back({"unread", screen.view, "[unread] " + what});
    return out;
}

}  // namespace quillet::walk
