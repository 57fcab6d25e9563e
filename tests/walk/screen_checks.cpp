/*
 * Checks the lists and body ends that the readers gathered from one drawn screen, and turns every
 * mismatch into a CheckFailure instead of stopping at the first. For each list, check_screen
 * groups the rows by record id, works out each record's full label with full_labels, and runs the
 * apart, truth, same, room, value, nameless and end checks in that order. It then adds failures
 * for body ends that do not show whole, for parts left unread and for findings the readers already
 * made. The narrowest identifying cuts come from the oracle's brute force and are memoised across
 * screens. When QUILLET_WALK_DEBUG is set, a list that adds failures prints its records to stderr.
 */
#include "walk/screen_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "support/cut_oracle.h"
#include "text/cut.h"
#include "text/width.h"
#include "tui/geometry.h"
#include "walk/screen_reading.h"

namespace quillet::walk {

namespace {

// Stands for "no width": least_widths keeps it for a record with no identifying cut, and
// check_apart then skips that record.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// Two texts that read alike: equal in NFC.
bool read_alike(const std::string& a, const std::string& b) {
    // A text holding an ellipsis is a cut, so it reads alike only when it is equal byte for byte.
    return a == b || (a.find(text::kEllipsis) == std::string::npos && test_support::reads_as(a, b));
}

std::string row_at(const ShownList& list, const ShownRow& row) {
    return fmt::format("{}: row {} ({})", list.name, row.y, row.record.id);
}

// A hidden row or a blank reading shows nothing. The nameless and end checks test only hidden; the
// other checks skip every such row.
bool shows(const ShownRow& row) { return !row.hidden && !trim(row.reading).empty(); }

// The narrowest identifying cut of each full label of a list, by the oracle's brute force:
// kept for lists seen before, since a walk draws each list many times.
const std::vector<std::size_t>& narrowest(const std::vector<std::string>& labels) {
    // Keyed by the whole label list, so the same labels in the same order reuse their widths. The
    // memo is emptied past 50000 entries, so a returned reference must be used before the next
    // call.
    static std::map<std::vector<std::string>, std::vector<std::size_t>> memo;
    if (memo.size() > 50000) memo.clear();
    const auto found = memo.find(labels);
    if (found != memo.end()) return found->second;
    std::vector<std::size_t> widths;
    for (std::size_t i = 0; i < labels.size(); ++i) widths.push_back(test_support::narrowest_identifying_width(labels, i));
    return memo.emplace(labels, std::move(widths)).first->second;
}

// Each row's record's place among the list's records of one id each.
struct ListRecords {
    std::vector<const ShownRecord*> records;
    std::vector<std::size_t> of_row;
    std::vector<std::string> full;
};

ListRecords list_records(const ShownList& list) {
    ListRecords out;
    std::map<std::string, std::size_t> at;
    for (const ShownRow& row : list.rows) {
        // try_emplace keeps the first index for an id, so later rows with that id share the first
        // row's record. The pointers point into list.rows, so the list must outlive the result.
        const auto [it, fresh] = at.try_emplace(row.record.id, out.records.size());
        if (fresh) out.records.push_back(&row.record);
        out.of_row.push_back(it->second);
    }
    out.full = full_labels(out.records);
    return out;
}

// The narrowest identifying cut of each record's full label among those of its kind (its lead,
// which the views never cut), the lead's width added.
std::vector<std::size_t> least_widths(const ListRecords& records) {
    std::map<std::string, std::vector<std::size_t>> kinds;
    for (std::size_t i = 0; i < records.records.size(); ++i) kinds[records.records[i]->lead].push_back(i);
    std::vector<std::size_t> out(records.records.size(), kNever);
    for (const auto& [lead, members] : kinds) {
        std::vector<std::string> labels;
        // Every full label begins with its lead, as full_labels builds it, so dropping the lead's
        // bytes leaves only the part a view may cut.
        for (const std::size_t i : members) labels.push_back(records.full[i].substr(lead.size()));
        const std::vector<std::size_t>& least = narrowest(labels);
        for (std::size_t k = 0; k < members.size(); ++k) {
            // Example: a least cut of 5 under the lead "[run] " gives 11.
            if (least[k] != kNever) out[members[k]] = least[k] + text::display_width(lead);
        }
    }
    return out;
}

// A row whose room fits its record's least identifying cut must read as its own full label. It
// must also not read as another record's full label, unless that label reads alike to its own.
void check_apart(const ShownList& list, const ListRecords& records, std::vector<CheckFailure>& out) {
    const std::vector<std::size_t> least = least_widths(records);
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const ShownRow& row = list.rows[r];
        const std::size_t i = records.of_row[r];
        if (!shows(row) || least[i] == kNever || least[i] > row.room) continue;
        const std::string& full = records.full[i];
        if (!test_support::reads_as(row.reading, full)) {
            out.push_back({"apart", list.name,
                           fmt::format("[apart] {} reads \"{}\", not as its full label \"{}\", though a cut of {} columns "
                                       "that reads as it alone fits the row's {}",
                                       row_at(list, row), row.reading, full, least[i], row.room)});
            continue;
        }
        for (std::size_t j = 0; j < records.full.size(); ++j) {
            if (j == i || read_alike(records.full[j], full) || !test_support::reads_as(row.reading, records.full[j])) continue;
            out.push_back({"apart", list.name,
                           fmt::format("[apart] {} reads \"{}\", which reads as \"{}\" ({}) too, though a cut of {} "
                                       "columns that reads as \"{}\" alone fits the row's {}",
                                       row_at(list, row), row.reading, records.full[j], records.records[j]->id, least[i],
                                       full, row.room)});
            // Only the first other record a row is confused with is reported.
            break;
        }
    }
}

// Every label a record may truly show: its label with an end of its container's path in front
// (none of it, its last component, ..., all of it), and nothing, its short id or its whole id
// after.
std::vector<std::string> true_forms(const ShownRecord& r) {
    // Example: the container "a/b/c" gives the fronts "", "c/", "b/c/" and "a/b/c/". With both a
    // short and a whole id that makes four times three, or twelve, forms.
    std::vector<std::string> fronts = {""};
    if (r.container && !r.container->empty()) {
        const std::string& path = *r.container;
        for (std::size_t at = path.size();;) {
            const std::size_t slash = at == 0 ? std::string::npos : path.rfind('/', at - 1);
            fronts.push_back(path.substr(slash == std::string::npos ? 0 : slash + 1) + "/");
            if (slash == std::string::npos) break;
            at = slash;
        }
    }
    std::vector<std::string> backs = {""};
    if (!r.short_id.empty()) backs.push_back(" " + r.short_id);
    if (!r.whole_id.empty()) backs.push_back(" " + r.whole_id);
    std::vector<std::string> forms;
    for (const std::string& front : fronts) {
        for (const std::string& back : backs) forms.push_back(r.lead + front + r.label + back + r.tail);
    }
    return forms;
}

void check_truth(const ShownList& list, std::vector<CheckFailure>& out) {
    for (const ShownRow& row : list.rows) {
        if (!shows(row)) continue;
        const std::vector<std::string> forms = true_forms(row.record);
        if (std::any_of(forms.begin(), forms.end(), [&](const std::string& f) { return test_support::reads_as(row.reading, f); })) {
            continue;
        }
        // The message quotes the first form: the lead, label and tail with nothing added.
        out.push_back({"truth", list.name,
                       fmt::format("[truth] {} reads \"{}\", which its record does not hold: it is \"{}\"{}", row_at(list, row),
                                   row.reading, forms.front(),
                                   row.record.container ? fmt::format(" in \"{}\"", *row.record.container) : std::string())});
    }
}

// Two shown rows of one record given the same room must read the same. Each row reports only the
// first later row that differs.
void check_same(const ShownList& list, std::vector<CheckFailure>& out) {
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
        const ShownRow& a = list.rows[i];
        if (!shows(a)) continue;
        for (std::size_t j = i + 1; j < list.rows.size(); ++j) {
            const ShownRow& b = list.rows[j];
            if (!shows(b) || b.record.id != a.record.id || b.room != a.room || b.reading == a.reading) continue;
            out.push_back({"same", list.name,
                           fmt::format("[same] {}: rows {} and {} of {} read \"{}\" and \"{}\" in the same room of {}",
                                       list.name, a.y, b.y, a.record.id, a.reading, b.reading, a.room)});
            break;
        }
    }
}

// When the full label fits the room whole, the reading must equal it exactly, not merely read as
// it.
void check_rooms(const ShownList& list, const ListRecords& records, std::vector<CheckFailure>& out) {
    for (std::size_t r = 0; r < list.rows.size(); ++r) {
        const ShownRow& row = list.rows[r];
        if (!row.exact_room || !shows(row)) continue;
        const std::string& full = records.full[records.of_row[r]];
        const std::size_t width = text::display_width(full);
        const std::string check = list.texts ? "room" : "whole";
        if (width <= row.room && row.reading != full) {
            out.push_back({check, list.name,
                           fmt::format("[{}] {} reads \"{}\" for \"{}\", which fits the {} columns its row leaves it", check,
                                       row_at(list, row), row.reading, full, row.room)});
        }
    }
}

// Each value of a shown row must appear whole in the row's rest, the text read after its label.
void check_values(const ShownList& list, std::vector<CheckFailure>& out) {
    for (const ShownRow& row : list.rows) {
        if (!shows(row)) continue;
        for (const std::string& value : row.record.values) {
            if (row.rest.find(value) != std::string::npos) continue;
            out.push_back({"value", list.name, fmt::format("[value] {} reads \"{}\" but its value \"{}\" does not show whole: \"{}\"",
                                      row_at(list, row), row.reading, value, trim_right(row.rest))});
        }
    }
}

// A nameless row with room for its short id must show it. Example: with a six-column lead and an
// eight-column id, a room of 15 leaves 9, under 10, so nothing is checked; a room of 16 leaves 10,
// and the id must show.
void check_nameless(const ShownList& list, std::vector<CheckFailure>& out) {
    for (const ShownRow& row : list.rows) {
        if (row.hidden || !row.record.nameless_id) continue;
        const std::string& id = *row.record.nameless_id;
        const std::size_t room = tui::sat_sub_size(row.room, text::display_width(row.record.lead));
        if (row.reading.find(id) != std::string::npos || room < text::display_width(id) + 2) continue;
        out.push_back({"nameless", list.name, fmt::format("[nameless] {} reads \"{}\", without its short id {} (room {})", row_at(list, row),
                                  row.reading, id, row.room)});
    }
}

void check_last(const ShownList& list, std::vector<CheckFailure>& out) {
    // Checked only when the reader set a last id, which it does at the bottom of a list.
    if (!list.last_id) return;
    const bool shown = std::any_of(list.rows.begin(), list.rows.end(),
                                   [&](const ShownRow& row) { return !row.hidden && row.record.id == *list.last_id; });
    if (!shown) out.push_back({"end", list.name, fmt::format("[end] {}: at its end its last record {} does not show", list.name, *list.last_id)});
}

void check_end(const BodyEnd& end, std::vector<CheckFailure>& out) {
    // Passes only when the last line is on screen and the drawn row matches it, trailing blanks
    // aside.
    if (end.row && trim_right(end.drawn) == trim_right(end.last_line)) return;
    out.push_back({"end", end.name, fmt::format("[end] {}: at the bottom its last line \"{}\" {}", end.name, trim(end.last_line),
                              end.row ? fmt::format("does not read whole on row {}: \"{}\"", *end.row, trim_right(end.drawn))
                                      : std::string("is not on the screen"))});
}

}  // namespace

// Starts each label from its lead and label. It adds only what sets the record apart from a rival
// whose lead and label read alike but whose names() differ. Containers that differ add the whole
// container path in front. One container adds the short id after, widened to the whole id when the
// short ids clash. A record with no rival keeps its own front, if any.
std::vector<std::string> full_labels(const std::vector<const ShownRecord*>& records) {
    const std::size_t n = records.size();
    std::vector<std::string> names;
    for (const ShownRecord* r : records) names.push_back(r->lead + r->label);
    std::vector<std::string> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ShownRecord& r = *records[i];
        bool path = false, id = false, whole = false;
        for (std::size_t j = 0; j < n; ++j) {
            const ShownRecord& o = *records[j];
            if (j == i || o.names() == r.names() || !read_alike(names[i], names[j])) continue;
            if (r.container && o.container && *r.container != *o.container) path = true;
            // Both containers absent count as the same container too.
            if (r.container == o.container) {
                id = true;
                whole = whole || (!r.short_id.empty() && o.short_id == r.short_id);
            }
        }
        std::string front;
        // path is set only when r.container holds a value, so the dereference follows.
        if (path && !r.container->empty()) {
            front = *r.container + "/";
        } else if (!r.front.empty()) {
            front = r.front + "/";
        }
        std::string back;
        if (id && !r.short_id.empty()) back = " " + (whole ? r.whole_id : r.short_id);
        out.push_back(r.lead + front + r.label + back + r.tail);
    }
    return out;
}

std::vector<CheckFailure> check_screen(const ShownScreen& screen) {
    std::vector<CheckFailure> out;
    for (const ShownList& list : screen.lists) {
        const ListRecords records = list_records(list);
        const std::size_t before = out.size();
        check_apart(list, records, out);
        check_truth(list, out);
        check_same(list, out);
        check_rooms(list, records, out);
        check_values(list, out);
        check_nameless(list, out);
        check_last(list, out);
        // Dumps every record of a list that added failures, with its full label and container.
        if (out.size() > before && std::getenv("QUILLET_WALK_DEBUG") != nullptr) {
            for (std::size_t i = 0; i < records.records.size(); ++i) {
                const ShownRecord& r = *records.records[i];
                std::fprintf(stderr, "  %s: %s | %s in %s\n", list.name.c_str(), r.id.c_str(), records.full[i].c_str(),
                             r.container ? r.container->c_str() : "-");
            }
        }
    }
    // Ends, unread parts and the readers' own findings are all filed under the screen's view.
    for (const BodyEnd& end : screen.ends) check_end(end, out);
    for (const std::string& what : screen.unread) out.push_back({"unread", screen.view, "[unread] " + what});
    for (const auto& [check, what] : screen.found) out.push_back({check, screen.view, "[" + check + "] " + what});
    return out;
}

}  // namespace quillet::walk
