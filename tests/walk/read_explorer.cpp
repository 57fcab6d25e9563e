// The explorer: the tree, and beside it the detail panel of the selected run (its title, the
// Summary and Info tabs) or the dashboard (the overview, a parent's page, a leaf's summary).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <span>

#include <fmt/format.h>

#include "app/json_text.h"
#include "app/run_order.h"
#include "text/number.h"
#include "text/width.h"
#include "tui/layout.h"
#include "config/info.h"
#include "ui/explorer/dashboard.h"
#include "ui/common/name_column.h"
#include "ui/explorer/info_tab.h"
#include "ui/explorer/detail.h"
#include "ui/summary/curve_math.h"
#include "ui/summary/summary_layout.h"
#include "walk/screen_readers.h"

namespace quillet::walk {

namespace {

// Marks "no entry": the parent of a root, and a row that shows no entry.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// ---------------------------------------------------------------------------------------
// The tree

// The loaded experiments as the tree orders them: roots in list order, each before its
// children (in list order), each with its depth, its parent entry and the end of its subtree.
struct TreeEntry {
    // Points into the vector passed to tree_order, so it stays valid only while that vector is
    // unchanged.
    const Experiment* experiment = nullptr;
    // Zero for a root, and one more than its parent entry's depth.
    std::size_t depth = 0;
    // The index in the order of the parent's entry, or kNone for a root.
    std::size_t parent = kNone;
    // One past the index of the subtree's last entry, so [i, end) holds entry i and all its
    // descendants.
    std::size_t end = 0;
};

// Walks the tree depth first with an explicit stack, so a deep tree does not deepen the call
// stack, and returns the entries in preorder.
std::vector<TreeEntry> tree_order(const std::vector<Experiment>& experiments) {
    std::vector<TreeEntry> order;
    std::vector<std::pair<const Experiment*, std::size_t>> pending;  // last to visit first
    // Roots are pushed last to first, so the first root in list order ends on top of the stack and
    // is visited first.
    for (auto it = experiments.rbegin(); it != experiments.rend(); ++it) {
        if (!it->parent_id) pending.emplace_back(&*it, kNone);
    }
    std::vector<std::string> seen;
    while (!pending.empty()) {
        const auto [experiment, parent] = pending.back();
        pending.pop_back();
        // On leaving a subtree the entries of those above it end.
        order.push_back({experiment, parent == kNone ? 0 : order[parent].depth + 1, parent, 0});
        // The index this entry just took, which its children record as their parent.
        const std::size_t at = order.size() - 1;
        // An id already expanded still gets its entry, but its children are not pushed again, so a
        // repeated id cannot repeat or multiply its subtree.
        if (std::find(seen.begin(), seen.end(), experiment->id) != seen.end()) continue;
        seen.push_back(experiment->id);
        for (auto it = experiments.rbegin(); it != experiments.rend(); ++it) {
            // Children are pushed in reverse list order for the same reason as the roots: the
            // first child is popped first.
            if (it->parent_id && *it->parent_id == experiment->id) pending.emplace_back(&*it, at);
        }
    }
    // A subtree ends at the first later entry no deeper than its root; with depths 0,1,2,1,0 this
    // gives ends 4,3,3,4,5.
    for (std::size_t i = order.size(); i-- > 0;) {
        std::size_t end = i + 1;
        while (end < order.size() && order[end].depth > order[i].depth) ++end;
        order[i].end = end;
    }
    return order;
}

// One line of the tree panel as read off the screen, before it is matched to an entry.
struct TreeRow {
    // The screen row the line was read from.
    std::uint16_t y = 0;
    bool blank = false;  // its indent leaves it nothing: its depth does not show
    // Two leading blanks per level, so four blanks read as depth 2.
    std::size_t depth = 0;
    std::size_t lead = 0;  // the mark and the icon with their blanks
    // Set when the line starts with the highlight symbol ">> ".
    bool selected = false;
    // Taken from the cells reader's covered flag, so the fits check in align_tree does not compare
    // this line's name.
    bool covered = false;
    // reading is the name's first word; rest is everything from the blank after it, keeping that
    // blank.
    std::string reading, rest;
};

// The entries that `rows` show when the first of them shows entry `start`: each next row is
// its row's first child when that row is open, else the entry after its row's subtree. A row
// whose indent leaves it nothing (blank) may be either; blank rows after the last entry show
// none.
std::optional<std::vector<std::size_t>> align_tree(const std::vector<TreeEntry>& order, const std::vector<TreeRow>& rows,
                                                   std::size_t start) {
    // For each row, the index of the entry it shows, or kNone.
    std::vector<std::size_t> at(rows.size(), kNone);
    // Pairs (row, entry) already proven to fail; go's result depends only on these two, so a
    // failure can be remembered and the backtracking stays bounded.
    std::set<std::pair<std::size_t, std::size_t>> failed;
    // A row fits an entry when its depth matches and its reading is a cut of the entry's name, or
    // it shows no reading, or it is covered; a blank row fits anything.
    const auto fits = [&](std::size_t i, std::size_t p) {
        if (rows[i].blank) return true;
        // The selection window stands over the end of a covered row.
        return order[p].depth == rows[i].depth &&
               (rows[i].reading.empty() || rows[i].covered || reads_as_cut_of(rows[i].reading, order[p].experiment->name));
    };
    // Tries to match rows from i onward, with row i showing entry p, and fills `at` on success.
    const std::function<bool(std::size_t, std::size_t)> go = [&](std::size_t i, std::size_t p) -> bool {
        // Every row has been matched.
        if (i == rows.size()) return true;
        // The entries ran out: only blank rows may remain, and they show nothing.
        if (p >= order.size()) {
            for (std::size_t k = i; k < rows.size(); ++k) {
                if (!rows[k].blank) return false;
            }
            return true;
        }
        if (failed.count({i, p}) > 0 || !fits(i, p)) return false;
        at[i] = p;
        // In preorder an entry's first child, when it has one, comes right after it.
        const bool has_child = p + 1 < order.size() && order[p + 1].parent == p;
        // At the last row this falls back to the row itself, so reading rows[below] stays in
        // range.
        const std::size_t below = i + 1 < rows.size() ? i + 1 : i;
        // The next row's depth tells whether this one is open, unless either is blank.
        const bool known = i + 1 < rows.size() && !rows[i].blank && !rows[below].blank;
        // First try the row as open: the next row shows its first child, one level deeper.
        if (has_child && (!known || rows[below].depth == order[p].depth + 1) && go(i + 1, p + 1)) return true;
        // Then try it as closed: the next row shows the entry after its subtree, at its depth or
        // above.
        if ((!known || rows[below].depth <= order[p].depth) && go(i + 1, order[p].end)) return true;
        if (i + 1 == rows.size()) return true;
        // Neither branch matched, so undo this row's entry before the caller tries another.
        at[i] = kNone;
        failed.insert({i, p});
        return false;
    };
    // The whole window must match starting from `start`; otherwise the caller tries the next
    // start.
    if (!go(0, start)) return std::nullopt;
    return at;
}

// Reads the tree panel's lines into rows, finds the entry each row shows, and adds one list per
// parent to `out`.
void read_tree(const Shot& shot, tui::Rect panel, ShownScreen& out) {
    const tui::Rect inner = panel.inner(1);
    std::vector<std::string> texts;
    std::vector<bool> covered;
    bool symbol = false;
    for (std::uint16_t y = inner.y; y < inner.bottom(); ++y) {
        const Cells cells = read_cells(shot, y, inner.x, inner.right());
        texts.push_back(cells.text);
        covered.push_back(cells.covered);
        // The symbol column exists only while some row carries ">> ", so all rows are checked
        // before any is parsed.
        symbol = symbol || cells.text.rfind(">> ", 0) == 0;
    }
    // When the symbol shows, every row gives up its first three columns to it.
    const std::size_t symbol_width = symbol ? 3 : 0;
    std::vector<TreeRow> rows;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        TreeRow row;
        row.y = static_cast<std::uint16_t>(inner.y + k);
        row.selected = texts[k].rfind(">> ", 0) == 0;
        row.covered = covered[k];
        std::string rest = from_column(texts[k], symbol_width);
        row.blank = trim(rest).empty();
        const std::size_t blanks = leading_blanks(rest);
        row.depth = blanks / 2;
        rest.erase(0, blanks);
        // The mark "● " before a name adds two columns to the row's lead.
        const std::string mark = "\u25cf ";
        if (rest.rfind(mark, 0) == 0) {
            row.lead += 2;
            rest.erase(0, mark.size());
        }
        // The icon: one cluster and a blank; a row cut before it shows no name.
        std::size_t icon = 0;
        // The callback returns false, so only the first cluster is visited: it is the icon, and it
        // takes its width plus one blank.
        text::for_each_grapheme(rest, [&](const text::Grapheme& g) {
            icon = g.text.size();
            row.lead += static_cast<std::size_t>(g.width) + 1;
            return false;
        });
        // A line that ends at the icon, or has no blank after it, was cut before the name, so it
        // reads as showing none.
        if (rest.size() <= icon || rest[icon] != ' ') rest.clear();
        rest.erase(0, std::min(rest.size(), icon + 1));
        // Only the first word is compared with the name; the rest of the line is kept apart.
        const std::size_t blank = rest.find(' ');
        row.reading = rest.substr(0, blank);
        row.rest = blank == std::string::npos ? std::string() : rest.substr(blank);
        rows.push_back(std::move(row));
    }
    // Blank rows after the last one stand for nothing, but for the selected one.
    while (!rows.empty() && rows.back().blank && !rows.back().selected) rows.pop_back();
    // An empty panel adds nothing to `out`.
    if (rows.empty()) return;

    // Tries each entry as the one the first row shows, and keeps the first alignment that also
    // puts the selected row on the current experiment.
    const std::vector<TreeEntry> order = tree_order(shot.state.experiments);
    const Experiment* current = shot.state.current_experiment();
    std::optional<std::vector<std::size_t>> aligned;
    for (std::size_t start = 0; start < order.size() && !aligned; ++start) {
        auto at = align_tree(order, rows, start);
        if (!at) continue;
        bool on_selection = true;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].selected) {
                // With no selected row on screen this stays true; with several, the last one
                // decides.
                on_selection = current != nullptr && (*at)[i] != kNone && order[(*at)[i]].experiment->id == current->id;
            }
        }
        if (on_selection) aligned = std::move(at);
    }
    if (!aligned) {
        // Setting QUILLET_WALK_DEBUG prints the rows and entries to stderr, to compare them by
        // hand when the match fails.
        if (std::getenv("QUILLET_WALK_DEBUG") != nullptr) {
            for (const TreeRow& r : rows) std::fprintf(stderr, "row d=%zu blank=%d '%s'\n", r.depth, r.blank, r.reading.c_str());
            for (const TreeEntry& e : order) std::fprintf(stderr, "entry d=%zu '%s'\n", e.depth, e.experiment->name.c_str());
        }
        out.unread.push_back("tree: its rows match no order of the loaded experiments");
        return;
    }
    // One list per parent: the names cut apart from each other.
    std::vector<std::size_t> parents;
    std::vector<ShownList> lists;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if ((*aligned)[i] == kNone) continue;
        const TreeEntry& entry = order[(*aligned)[i]];
        // Lists are made in the order their parents first appear among the rows.
        auto found = std::find(parents.begin(), parents.end(), entry.parent);
        if (found == parents.end()) {
            parents.push_back(entry.parent);
            lists.push_back({entry.parent == kNone ? std::string("tree: roots")
                                                   : "tree: children of " + order[entry.parent].experiment->name,
                             {}, {}});
            found = parents.end() - 1;
        }
        ShownRow row;
        row.y = rows[i].y;
        row.reading = rows[i].reading;
        row.rest = rows[i].rest;
        row.hidden = rows[i].covered;
        // Rows matched to no entry (kNone) were skipped above, so every row here has a record.
        row.record = experiment_record(*entry.experiment);
        // The row's room: the panel inside its borders, less the highlight symbol's column, the
        // indent, and this row's own mark and icon.
        const std::size_t used = symbol_width + 2 * entry.depth + rows[i].lead;
        // Saturates at zero, as in: symbol 3, depth 2 (4 columns) and lead 4 give 11 used, so a
        // 30-column inner width leaves 19.
        row.room = inner.width > used ? inner.width - used : 0;
        row.exact_room = true;
        lists[static_cast<std::size_t>(found - parents.begin())].rows.push_back(std::move(row));
    }
    // Each parent's rows are cut apart from all its children's, shown or not.
    for (std::size_t k = 0; k < lists.size(); ++k) {
        std::vector<ShownRecord> siblings;
        for (const TreeEntry& entry : order) {
            // Every entry under this parent counts, in tree order, whether or not its row is on
            // screen.
            if (entry.parent == parents[k]) siblings.push_back(experiment_record(*entry.experiment));
        }
        add_unseen(lists[k], std::move(siblings));
    }
    // At the tree's end (G on the tree) the selected row shows, clear of the selection window.
    if (shot.at_bottom && shot.state.focus() == Focus::Tree && current != nullptr) {
        const bool shown = std::any_of(lists.begin(), lists.end(), [&](const ShownList& list) {
            return std::any_of(list.rows.begin(), list.rows.end(),
                               [&](const ShownRow& row) { return !row.hidden && row.record.id == current->id; });
        });
        // No visible row shows the current experiment, so an empty list naming its id is added for
        // it.
        if (!shown) lists.push_back({"tree: its selected row", {}, current->id});
    }
    for (ShownList& list : lists) out.lists.push_back(std::move(list));
}

// ---------------------------------------------------------------------------------------
// Bodies drawn from their top, off the screen

// The columns of `body` and `rows` rows, cleared, under the screen.
tui::Buffer tall_buffer(const Shot& shot, tui::Rect body, std::size_t rows) {
    // The rows are taken below the screen, so the full body can be drawn there and compared with
    // what the screen shows of it.
    return tui::Buffer(below_screen(shot, body.x, body.width, rows));
}

// Returns the measured content height plus two, but never less than `least`: 40 and 20 give 42,
// and 5 and 20 give 20.
std::size_t tall_rows(std::uint64_t measured, std::uint16_t least) {
    return static_cast<std::size_t>(std::max<std::uint64_t>(measured + 2, least));
}

// ---------------------------------------------------------------------------------------
// A leaf's summary: its run rows and its Summary section

void read_summary(const Shot& shot, const DrawnBody& body, const SelectionSummary::Leaf& leaf,
                  std::optional<std::size_t> selected, const std::string& view, ShownScreen& out) {
    // Reads the Runs and Summary sections of a leaf's body, then the legends of its curve charts.
    const std::vector<std::string>& lines = body.lines;
    // Saturating: a body under two columns wide gives zero room.
    const std::size_t room = tui::sat_sub(body.body.width, std::uint16_t{2});
    if (const auto start = body.section([](std::string_view t) { return t == "Runs" || t.rfind("Runs (", 0) == 0; });
        start && !leaf.runs.empty()) {
        // A run's row stands two blanks in; the lines under it that stand further in are its
        // own: its metrics on a line of their own (where its first one does not fit beside
        // it), its tag chips. The markers of runs out of the window stand between the rows.
        const std::vector<std::size_t> order = summary_runs_window(leaf.runs.size(), selected).rows();
        std::vector<std::pair<std::size_t, std::string>> run_lines;  // a row's line, what follows its name
        // The section ends at its first empty line.
        for (std::size_t j = *start; j < lines.size() && !trim(lines[j]).empty(); ++j) {
            const std::string t = trim(lines[j]);
            // Lines starting with ▲ or ▼ are the markers for runs out of the window, not rows.
            if (t.rfind("\u25b2", 0) == 0 || t.rfind("\u25bc", 0) == 0) continue;
            // A deeper line continues the run row above it; a line two blanks in or less starts a
            // new row.
            if (leading_blanks(lines[j]) > 2 && !run_lines.empty()) {
                run_lines.back().second += "  " + t;
                continue;
            }
            run_lines.emplace_back(j, std::string());
        }
        // Rows and runs are still paired by position below, up to the shorter of the two counts.
        if (run_lines.size() != order.size()) {
            out.unread.push_back(fmt::format("{}: {} run rows for the {} runs shown", view, run_lines.size(), order.size()));
        }
        ShownList list{view + ": Runs", {}, {}};
        NameRooms rooms;
        for (std::size_t k = 0; k < run_lines.size() && k < order.size(); ++k) {
            const auto& [j, under] = run_lines[k];
            const std::size_t index = order[k];
            ShownRow row;
            // The row is split at its ● dot, two columns in.
            split_at_value(lines[j], 2, lines[j].find("\u25cf"), row);
            // Every row's rest goes to rooms, but below is pushed only for rows that are placed.
            rooms.add(1, row.rest);
            if (!body.place(shot, j, row)) continue;
            rooms.below.push_back(false);
            row.rest += under;
            row.record = run_record(shot.state, leaf.runs[index]);
            // The first metric shows whole where its name at its least and its value fit the
            // line of its own under the row.
            if (index < leaf.run_metrics.size() && !leaf.run_metrics[index].empty()) {
                const ScalarMetric& metric = leaf.run_metrics[index].front();
                const std::string value = text::fixed_text(metric.value, 3);
                // Worked case: a 4-column name "loss" under the cap and value "0.123" give 4 + 2 +
                // 5 = 11, so the value counts when the body is at least 15 wide.
                const std::size_t least = std::min(text::display_width(metric.name), kLeastNameColumn - 1) + 2 + value.size();
                if (least + 4 <= body.body.width) row.record.values.push_back(value);
            }
            list.rows.push_back(std::move(row));
        }
        rooms.apply(list, room);
        std::vector<ShownRecord> all;
        // All the leaf's runs, shown or not, go to add_unseen alongside the rows read.
        for (const Run& run : leaf.runs) all.push_back(run_record(shot.state, run));
        add_unseen(list, std::move(all));
        out.lists.push_back(std::move(list));
    }
    if (const auto start = body.section([](std::string_view t) { return t == "Summary"; })) {
        ShownList list{view + ": Summary", {}, {}};
        NameRooms rooms;
        const std::span<const RunParam> params = shot.state.run_params;
        // Rows come in a fixed order: every aggregate first, then every run parameter.
        const std::size_t count = leaf.aggregates.size() + params.size();
        std::size_t j = *start;
        for (std::size_t k = 0; k < count; ++k) {
            // An empty line or the body's end before all rows are read is reported, and reading
            // stops there.
            if (j >= lines.size() || trim(lines[j]).empty()) {
                out.unread.push_back(view + ": fewer Summary rows than metrics and parameters");
                break;
            }
            ShownRow row;
            const std::size_t name_line = j;
            std::size_t taken = 1;
            if (k < leaf.aggregates.size()) {
                const MetricAggregate& agg = leaf.aggregates[k];
                const std::string value = text::fixed_text(agg.mean, 4);
                // With more than one value the row reads "mean: " before it; a mean of 0.5 over
                // three runs reads "mean: 0.5000".
                const std::string lead = agg.count > 1 ? "mean: " + value : value;
                row.record = named_record("metric " + agg.name, agg.name);
                row.record.values = {value};
                // The finder gives the last place the value stands on a line; taken is how many
                // lines the row used, two when the value sits under the name.
                j += taken = read_name_row(body, j, 2, 2, [&](const std::string& line) { return line.rfind(lead); }, row);
            } else {
                const RunParam& param = params[k - leaf.aggregates.size()];
                row.record = named_record("param " + param.name, param.name);
                row.record.values = {param.value};
                // A parameter row is found by its raw value, unformatted.
                j += taken = read_name_row(body, j, 2, 2, [&](const std::string& line) { return line.rfind(param.value); }, row);
            }
            rooms.add(taken, row.rest);
            // A row that cannot be placed on the screen is still counted, and j has already moved
            // past its lines.
            if (!body.place(shot, name_line, row)) continue;
            rooms.below.push_back(taken == 2);
            list.rows.push_back(std::move(row));
        }
        rooms.apply(list, room);
        out.lists.push_back(std::move(list));
    }
    // The curves of the run the preview is of, one chart a group of names: a legend of the
    // curves' short names where a chart holds more than one name.
    std::vector<std::string> names;
    for (const CurveSeries& curve : shot.state.metric_histories) names.push_back(curve.first);
    std::vector<LegendChart> charts;
    for (const CurveGroup& group : group_curve_names(names)) {
        // A group of one name gets no legend, so no chart is built for it.
        if (group.members.size() < 2) continue;
        LegendChart chart{group.title, {}, {}};
        for (const std::string& member : group.members) {
            for (const CurveSeries& curve : shot.state.metric_histories) {
                // Only a curve with points gets a legend entry, and only its first match is used.
                if (curve.first != member || curve.second.empty()) continue;
                chart.entries.push_back(named_record("curve " + member, std::string(curve_short_name(member))));
                break;
            }
        }
        charts.push_back(std::move(chart));
    }
    read_legends(shot, body, 0, charts, view + ": curves of", out);
}

// ---------------------------------------------------------------------------------------
// The Info tab's Config section: each value whole in its column, beside its key or on the
// line under it at the keys' indent, and where it wraps, on at the column it started in.

void read_info_config(const DrawnBody& body, const Run& run, const InfoConfig& info, const std::string& view,
                      ShownScreen& out) {
    // Checks each filtered config value against the lines of the drawn body and reports those that
    // do not read whole.
    if (!run.config) return;
    const std::optional<nlohmann::json> parsed = parse_json_limited(*run.config);
    // Config text that fails to parse, or is not a JSON object, is not checked.
    if (!parsed || !parsed->is_object()) return;
    std::vector<info_tab::ConfigRow> rows;
    // Nested members are flattened into one row per key before filtering.
    for (const auto& [name, member] : parsed->items()) info_tab::flatten(name, member, rows);
    std::erase_if(rows, [&](const info_tab::ConfigRow& row) { return !key_passes_filters(row.key, info.fields); });
    const std::vector<std::string>& lines = body.lines;
    std::size_t j = 0;
    while (j + 1 < lines.size() && !(trim(lines[j]) == "Config" && trim(lines[j + 1]).rfind("\u2500", 0) != 0)) ++j;
    if (j + 1 >= lines.size()) return;
    // Reading starts on the first line under the heading.
    ++j;
    constexpr std::size_t kIndent = 2;
    for (const info_tab::ConfigRow& row : rows) {
        // Checking stops at the first empty value, or when the lines run out.
        if (row.value.empty() || j >= lines.size()) return;
        // The first eight scalars of the value are enough to find where it starts.
        const std::string head(text::prefix_by_scalars(row.value, 8));
        // Beside its key: after the key and a blank.
        const std::size_t key_end = lines[j].find(' ', text::prefix_by_width(lines[j], kIndent).size());
        const std::size_t beside = key_end == std::string::npos ? key_end : lines[j].find(head, key_end);
        std::size_t line = j, column = 0;
        if (beside != std::string::npos) {
            // Converted to display columns, so wide characters before the value count by their
            // width, not their bytes.
            column = columns_before(lines[j], beside);
        } else if (j + 1 < lines.size() && leading_blanks(lines[j + 1]) == kIndent &&
                   from_column(lines[j + 1], kIndent).rfind(head, 0) == 0) {
            line = j + 1;
            column = kIndent;
        } else {
            out.found.emplace_back("value", fmt::format("{}: the value \"{}\" of {} stands neither beside its key nor under it at "
                                             "the keys' indent (line {}: \"{}\")",
                                             view, row.value, row.key, j, trim_right(lines[j])));
            return;
        }
        std::string_view rest = row.value;
        // Each line must carry the next piece of the value from the same column; lines past the
        // key's next one must be blank left of that column.
        for (; !rest.empty(); ++line) {
            const std::string piece = line < lines.size() ? trim_right(from_column(lines[line], column)) : std::string();
            const bool indented = line < lines.size() && trim(column_range(lines[line], 0, column)).empty();
            if (piece.empty() || rest.rfind(piece, 0) != 0 || (line > j && line != j + 1 && !indented) ||
                (line == j + 1 && column == kIndent && !indented)) {
                out.found.emplace_back("value", fmt::format("{}: the value \"{}\" of {} does not read whole in its column {} from line {}",
                                                 view, row.value, row.key, column, j));
                return;
            }
            // A value "abcdefghij" read as "abcdef" then "ghij" ends with rest empty after two
            // lines.
            rest.remove_prefix(piece.size());
        }
        // The next key starts on the line after this value's last piece.
        j = line;
    }
}

// ---------------------------------------------------------------------------------------
// The detail panel

void read_detail_title(const Shot& shot, tui::Rect pane, ShownScreen& out) {
    const AppState& s = shot.state;
    const Run* run = s.current_run();
    // The label is read only with the Detail pane focused and at least two runs to count through.
    if (run == nullptr || s.focus() != Focus::Detail || s.runs.size() < 2) return;
    const std::string title = border_title(shot, pane);
    const std::string head = " 2 Detail ";
    // Counts from one: the first of five runs reads " 1/5 ".
    const std::string count = fmt::format(" {}/{} ", *s.selected_run() + 1, s.runs.size());
    // A title that does not start with the head and end with the count has had no room left for
    // the label.
    if (title.rfind(head, 0) != 0 || title.size() < head.size() + count.size() ||
        title.compare(title.size() - count.size(), count.size(), count) != 0) {
        return;  // no room for the label
    }
    ShownRow row;
    row.y = pane.y;
    row.reading = title.substr(head.size(), title.size() - head.size() - count.size());
    const std::size_t used = head.size() + count.size();
    // Worked case: head 10 and count 5 use 15, so a 60-wide pane leaves 43 after the two further
    // columns.
    row.room = pane.width > used + 2 ? pane.width - used - 2 : 0;
    row.exact_room = true;
    row.record = run_record(s, *run);
    out.lists.push_back({"Detail title", {std::move(row)}, {}});
}

// Reads the detail of the selected run: its title, then the Info or Summary tab drawn in full
// below the screen and compared with the screen.
void read_detail(const Shot& shot, tui::Rect pane, ShownScreen& out) {
    const AppState& s = shot.state;
    read_detail_title(shot, pane, out);
    const Run* run = s.current_run();
    if (run == nullptr) return;
    tui::Rect body = pane.inner(1);
    // When focused, the body's top two rows are split off and the tab's content starts below them.
    if (s.focus() == Focus::Detail) {
        body = tui::split(body, tui::Direction::Vertical, {tui::Constraint::length(2), tui::Constraint::min(0)})[1];
    }
    DetailPanel panel{Theme{}};
    panel.tab = shot.layout.detail_tab();
    FrameMeasures measured;
    if (panel.tab == DetailTab::Info) {
        out.view = "Detail, Info tab";
        // The buffer is as tall as the whole measured content, so rows scrolled off the screen can
        // be read too.
        tui::Buffer tall = tall_buffer(shot, body, tall_rows(s.info_content_height, body.height));
        panel.render_info(tall, tall.area(), *run, s, measured);
        // With no measure taken the body has no lines.
        const std::size_t rows = measured.info ? measured.info->content_rows : 0;
        // The drawn lines with the tab's scroll offset tell which of them the screen should show.
        const DrawnBody drawn{body, s.info_scroll, buffer_lines(tall, tall.area().y, rows, body.x, body.right())};
        drawn.compare(shot, out.view, out);
        read_info_config(drawn, *run, s.config.info, out.view, out);
        // At the end of the scroll the body's last line is also recorded.
        if (shot.at_bottom) out.ends.push_back(drawn.end(shot, out.view));
        return;
    }
    out.view = "Detail, Summary tab";
    const SelectionSummary::Leaf* leaf = s.selection_summary.own_runs();
    // The Summary tab is read only when the selection summary has the run's own leaf.
    if (leaf == nullptr) return;
    tui::Buffer tall = tall_buffer(shot, body, tall_rows(s.summary_content_height, body.height));
    tui::Frame frame(tall);
    panel.render_summary(frame, tall.area(), s, measured);
    const std::size_t rows = measured.summary ? measured.summary->content_rows : 0;
    const DrawnBody drawn{body, s.summary_scroll, buffer_lines(tall, tall.area().y, rows, body.x, body.right())};
    // The selected run is passed on so read_summary can window the run rows the same way.
    read_summary(shot, drawn, *leaf, s.selected_run(), out.view, out);
    drawn.compare(shot, out.view, out);
    if (shot.at_bottom) out.ends.push_back(drawn.end(shot, out.view));
}

// ---------------------------------------------------------------------------------------
// The dashboard

void read_recent(const Shot& shot, const DrawnBody& body, const SelectionSummary::Overview& overview,
                 ShownScreen& out) {
    // Reads the Recent Activity rows of the overview: each run's name, with its date beside or
    // under it.
    const auto start = body.section([](std::string_view t) { return t == "Recent Activity"; });
    if (!start) return;
    ShownList list{"dashboard: Recent Activity", {}, {}};
    // "  " and the status in 11 columns and a blank, then the name, then the date (or the date
    // under the name, as far in).
    constexpr std::size_t kName = 2 + 11 + 1;
    std::size_t j = *start;
    NameRooms rooms;
    for (const Run& run : overview.recent_runs) {
        if (j >= body.lines.size()) break;
        // The date is the first ten characters of started_at, or all of it when shorter.
        const std::string date = run.started_at.substr(0, std::min<std::size_t>(10, run.started_at.size()));
        ShownRow row;
        const std::size_t name_line = j;
        // In a pane too narrow for the date under the name, it stands there cut.
        const auto date_at = [&](const std::string& line) {
            // The last place the date stands on the line.
            const std::size_t at = line.rfind(date);
            if (at != std::string::npos) return at;
            const std::size_t from = text::prefix_by_width(line, kName).size();
            // Else, when only the date stands on the line, starting at the name column and cut
            // short, it is found there.
            return leading_blanks(line) == from && reads_as_cut_of(trim(line), date) ? from : std::string::npos;
        };
        const std::size_t taken = read_name_row(body, j, kName, kName, date_at, row);
        j += taken;
        rooms.add(taken, row.rest);
        if (!body.place(shot, name_line, row)) continue;
        rooms.below.push_back(taken == 2);
        row.record = run_record(shot.state, run);
        // The date counts as a value only when the name column and the full date fit the body's
        // width.
        if (kName + date.size() <= body.body.width) row.record.values = {date};
        list.rows.push_back(std::move(row));
    }
    // Every name's room is the body's width less the 14 columns before it, saturating at zero.
    rooms.apply(list, tui::sat_sub(body.body.width, std::uint16_t{kName}));
    std::vector<ShownRecord> all;
    for (const Run& run : overview.recent_runs) all.push_back(run_record(shot.state, run));
    add_unseen(list, std::move(all));
    out.lists.push_back(std::move(list));
}

// Singular only for exactly one: 1 gives "1 run", 0 gives "0 runs".
std::string runs_text(std::int64_t count) { return fmt::format("{} {}", count, count == 1 ? "run" : "runs"); }

// Reads a parent's page: one row per child with its run count, then each ranking's metric row and
// its ranked entries.
void read_parent(const Shot& shot, const DrawnBody& body, const SelectionSummary::Parent& parent, ShownScreen& out) {
    const std::vector<std::string>& lines = body.lines;
    const std::size_t room = tui::sat_sub(body.body.width, std::uint16_t{2});
    if (const auto start = body.section([](std::string_view t) { return t == "Children"; })) {
        ShownList list{"dashboard: Children", {}, {}};
        std::size_t j = *start;
        NameRooms rooms;
        for (const ChildRunCount& child : parent.child_run_counts) {
            if (j >= lines.size()) break;
            const std::string count = runs_text(child.run_count);
            ShownRow row;
            const std::size_t name_line = j;
            // A child row is found by its count text at its line's end.
            const std::size_t taken = read_name_row(body, j, 2, 2, [&](const std::string& line) { return line.rfind(count); }, row);
            j += taken;
            rooms.add(taken, row.rest);
            if (!body.place(shot, name_line, row)) continue;
            rooms.below.push_back(taken == 2);
            row.record = named_record(child.child_name, child.child_name);
            row.record.values = {count};
            list.rows.push_back(std::move(row));
        }
        rooms.apply(list, room);
        out.lists.push_back(std::move(list));
    }
    const auto start = body.section([](std::string_view t) { return t.rfind("Rankings", 0) == 0; });
    if (!start) return;
    // Each ranking: its metric and its direction, its entries ("    {rank}. " before each
    // name), an empty line.
    const std::size_t rank_width = [&] {
        std::size_t most = 0;
        for (const MetricRanking& ranking : parent.rankings) most = std::max(most, ranking.entries.size());
        return fmt::formatted_size("{}", most);
    }();
    // With a rank width of 2 the names start at column 4 + 2 + 2 = 8.
    const std::size_t indent = 4 + rank_width + 2;
    ShownList metrics{"dashboard: Rankings", {}, {}};
    NameRooms metric_rooms;
    std::size_t j = *start;
    for (const MetricRanking& ranking : parent.rankings) {
        // j carries on from ranking to ranking, so running out of lines also stops every later
        // ranking.
        if (j >= lines.size()) break;
        // ↓ marks a metric where lower is better, ↑ one where higher is.
        const std::string arrow = ranking.lower_is_better ? "\u2193" : "\u2191";
        ShownRow head;
        const std::size_t head_line = j;
        const std::size_t head_taken = read_name_row(body, j, 2, 2, [&](const std::string& line) { return line.rfind(arrow); }, head);
        j += head_taken;
        metric_rooms.add(head_taken, head.rest);
        // The metric row is kept only where it can be placed; its entries are read either way.
        if (body.place(shot, head_line, head)) {
            metric_rooms.below.push_back(head_taken == 2);
            head.record = named_record(ranking.metric, ranking.metric);
            head.record.values = {arrow};
            metrics.rows.push_back(std::move(head));
        }
        ShownList list{"dashboard: Rankings of " + ranking.metric, {}, {}};
        NameRooms rooms;
        for (const auto& [name, value] : ranking.entries) {
            if (j >= lines.size()) break;
            const std::string shown = text::fixed_text(value, 4);
            ShownRow row;
            const std::size_t name_line = j;
            const std::size_t taken = read_name_row(body, j, indent, indent, [&](const std::string& line) { return line.rfind(shown); }, row);
            j += taken;
            rooms.add(taken, row.rest);
            if (!body.place(shot, name_line, row)) continue;
            rooms.below.push_back(taken == 2);
            row.record = named_record(name, name);
            row.record.values = {shown};
            list.rows.push_back(std::move(row));
        }
        ++j;  // the empty line after each ranking
        // Names under a ranking have the body's width less their indent, saturating at zero.
        rooms.apply(list, tui::sat_sub_size(body.body.width, indent));
        out.lists.push_back(std::move(list));
    }
    // Metric rows share one set of rooms across every ranking, applied once after all of them are
    // read.
    metric_rooms.apply(metrics, room);
    out.lists.push_back(std::move(metrics));
}

// Draws the dashboard in full below the screen and reads whichever page the selection summary
// holds: the overview, a parent or a leaf.
void read_dashboard(const Shot& shot, tui::Rect pane, ShownScreen& out) {
    const AppState& s = shot.state;
    const tui::Rect inner = pane.inner(1);
    const SelectionSummary& summary = s.selection_summary;
    const bool leaf = summary.leaf() != nullptr;
    // The view name tells which page was drawn, or that the summary held none.
    out.view = summary.overview() ? "dashboard, overview" : summary.parent() ? "dashboard, parent page"
             : leaf                ? "dashboard, leaf page"
                                   : "dashboard, unreadable";
    // The dashboard uses the summary's content height and scroll, as the Summary tab does.
    tui::Buffer tall = tall_buffer(shot, inner, tall_rows(s.summary_content_height, inner.height));
    tui::Frame frame(tall);
    FrameMeasures measured;
    Dashboard dashboard{Theme{}};
    dashboard.render(frame, tall.area(), s, measured);
    const std::size_t rows = measured.summary ? measured.summary->content_rows : 0;
    const DrawnBody drawn{inner, s.summary_scroll, buffer_lines(tall, tall.area().y, rows, inner.x, inner.right())};
    if (const auto* overview = summary.overview()) read_recent(shot, drawn, *overview, out);
    if (const auto* parent = summary.parent()) read_parent(shot, drawn, *parent, out);
    // A leaf page has no selected run, so no run is windowed around one.
    if (const auto* l = summary.leaf()) read_summary(shot, drawn, *l, std::nullopt, out.view, out);
    drawn.compare(shot, out.view, out);
    // The tree's G sends the dashboard to its top; its own G (focused) to its end.
    if (shot.at_bottom && s.focus() == Focus::Detail) out.ends.push_back(drawn.end(shot, out.view));
}

}  // namespace

// Splits the main area 30 to 70: the tree on the left, and on the right the detail of the selected
// run or, with no run selected, the dashboard.
void read_explorer(const Shot& shot, ShownScreen& out) {
    const auto cols = tui::split(shot.main(), tui::Direction::Horizontal,
                                 {tui::Constraint::percentage(30), tui::Constraint::percentage(70)});
    read_tree(shot, cols[0], out);
    if (shot.state.selected_run()) {
        read_detail(shot, cols[1], out);
    } else {
        read_dashboard(shot, cols[1], out);
    }
}

void read_selection_window(const Shot& shot, ShownScreen& out) {
    // The window is read only when something covers the screen.
    const std::optional<tui::Rect> box = shot.cover();
    if (!box) return;
    const tui::Rect inner = box->inner(1);
    const AppState& s = shot.state;
    ShownList list{"selection window", {}, {}};
    // One row per marked run, as far as the window's inner height goes; marked runs past it are
    // left to add_unseen.
    for (std::size_t j = 0; j < s.marked_runs.size() && j < inner.height; ++j) {
        ShownRow row;
        row.y = static_cast<std::uint16_t>(inner.y + j);
        const std::string text = buffer_cells(shot.screen, row.y, inner.x, inner.right());
        // "★ " or "· " before the label.
        row.reading = trim_right(from_column(text, 2));
        // Everything past the two-column marker is the label's room, saturating at zero.
        row.room = tui::sat_sub(inner.width, std::uint16_t{2});
        row.exact_room = true;
        row.record = in_front(run_record(s, s.marked_runs[j]));
        list.rows.push_back(std::move(row));
    }
    std::vector<ShownRecord> all;
    // All marked runs, in their order, whether or not they fit in the window.
    for (const std::string& id : s.marked_runs) all.push_back(in_front(run_record(s, id)));
    add_unseen(list, std::move(all));
    // At the end with the window focused, the last marked run is the one that should show.
    if (shot.at_bottom && s.focus() == Focus::Selection && !s.marked_runs.empty()) list.last_id = s.marked_runs.back();
    out.lists.push_back(std::move(list));
}

}  // namespace quillet::walk
