// The list views and the popups over the views: the registry, the lineage, the TODO list
// with its scope picker and input line, the search popup, the run picker and run browser,
// and the help.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/width.h"
#include "tui/layout.h"
#include "tui/table.h"
#include "ui/common/list_window.h"
#include "ui/finders/run_list_popup.h"
#include "ui/finders/run_list_text.h"
#include "ui/finders/search.h"
#include "ui/common/name_column.h"
#include "ui/lineage/lineage.h"
#include "ui/registry/registry.h"
#include "ui/screen/help.h"
#include "ui/todo/todo.h"
#include "walk/screen_readers.h"

namespace quillet::walk {

namespace {

// Looks the id up among the experiments the state has loaded. It returns null when none is loaded,
// and callers take that as the cue to look further or to fall back on the bare id.
const Experiment* loaded_experiment(const AppState& s, const std::string& id) {
    const auto at = index_of_id(s.experiments, id);
    return at ? &s.experiments[*at] : nullptr;
}

// Tries the loaded experiment first, then the stored one. Only when neither is found, or the store
// read fails, is the record named by its bare id, which then serves as its own label.
ShownRecord experiment_record(const AppState& s, const std::string& id) {
    if (const Experiment* e = loaded_experiment(s, id)) return walk::experiment_record(*e);
    auto stored = s.stored_experiment(id);
    if (stored.ok() && stored->has_value()) return walk::experiment_record(**stored);
    return named_record(id, id);
}

// A record of one text: rows that read one text show one record.
ShownRecord text_record(const std::string& text) { return named_record(text, text); }

// Known kinds get "[run] ", "[exp] " or "[mod] ". Any other kind gets its own text in brackets, so
// a kind whose text is "x" gets "[x] ".
std::string lineage_tag(const LineageNode& node) {
    const char* tag = node.kind.is_run() ? "run" : node.kind.is_experiment() ? "exp" : node.kind.is_model() ? "mod" : nullptr;
    return fmt::format("[{}] ", tag ? tag : node.kind.text());
}

// The id is rewritten as the kind's text and the node id, so a run and an experiment that share an
// id stay two records. The tag becomes the lead, which the checks treat as the part the view never
// cuts.
ShownRecord lineage_record(const AppState& s, const LineageNode& node) {
    ShownRecord record;
    if (node.kind.is_run()) {
        record = run_record(s, node.id);
    } else if (node.kind.is_experiment()) {
        record = experiment_record(s, node.id);
    } else {
        record = text_record(node.label);
    }
    record.id = node.kind.text() + " " + node.id;
    record.lead = lineage_tag(node);
    return record;
}

}  // namespace

// Reads each registry column as its own list, so each cell's cut is checked against the same
// column of every other model. An empty registry yields no lists.
void read_registry(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    if (s.models.empty()) return;
    const tui::Rect inner = shot.main().inner(1);
    // Uses the same column areas the registry draws with, so each list reads only the cells its
    // own column owns.
    const std::vector<tui::Rect> columns = tui::Table({}, registry_columns(inner.width)).column_areas(inner.width);
    // The first inner row is the header and the rest hold models. A one-row inner area leaves zero
    // model rows.
    const std::size_t height = tui::sat_sub(inner.height, std::uint16_t{1});
    const std::size_t n = s.models.size();
    // The cursor is clamped to the last model before the window is placed. n is at least one here,
    // so n - 1 cannot wrap.
    const std::size_t first = list_window_start(std::min(s.registry_cursor, n - 1), height);
    static const char* const kNames[] = {"Name", "Version", "Framework", "Run", "Path", "Created"};
    // Stops at six columns because kNames names six. A narrower table yields fewer column areas
    // and so fewer lists.
    for (std::size_t c = 0; c < columns.size() && c < 6; ++c) {
        ShownList list{fmt::format("registry: {}", kNames[c]), {}, {}};
        const auto record_of = [&](const Model& m) -> ShownRecord {
            switch (c) {
                case 0: return text_record(m.name);
                case 1: return text_record(m.version);
                case 2: return text_record(m.framework.value_or("-"));
                case 3: return m.run_id ? run_record(s, *m.run_id) : text_record("-");
                case 4: return text_record(m.artifact_path);
                // Keeps only the first ten characters of the creation stamp, or all of it when it
                // is shorter.
                default: return text_record(m.created_at.substr(0, std::min<std::size_t>(10, m.created_at.size())));
            }
        };
        const std::uint16_t x0 = static_cast<std::uint16_t>(inner.x + columns[c].x);
        for (std::size_t i = first; i < n && i - first < height; ++i) {
            ShownRow row;
            // Rows start one below the inner top, past the header, and step with the model's place
            // in the window.
            row.y = static_cast<std::uint16_t>(inner.y + 1 + (i - first));
            const Cells cells = read_cells(shot, row.y, x0, static_cast<std::uint16_t>(x0 + columns[c].width));
            row.reading = trim_right(cells.text);
            row.hidden = cells.covered;
            row.room = columns[c].width;
            row.exact_room = true;
            row.record = record_of(s.models[i]);
            list.rows.push_back(std::move(row));
        }
        // The last model must show only when the view is scrolled to its end.
        if (shot.at_bottom) list.last_id = record_of(s.models.back()).id;
        std::vector<ShownRecord> all;
        for (const Model& m : s.models) all.push_back(record_of(m));
        // Hands over every model's record, seen or not, so each visible cut is weighed against all
        // labels of its column.
        add_unseen(list, std::move(all));
        out.lists.push_back(std::move(list));
    }
}

// Reads the visible node lines of the lineage tree as one list. Lines of any other kind are
// skipped.
void read_lineage(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    const tui::Rect inner = shot.main().inner(1);
    // No list is read for an empty lineage, or when the inner area is under two rows and leaves no
    // room above the reserved bottom line.
    if (s.lineage_nodes.empty() || inner.height < 2) return;
    const tui::Rect tree =
        tui::split(inner, tui::Direction::Vertical, {tui::Constraint::min(0), tui::Constraint::length(1)})[0];
    // The window follows the cursor's line in the tree, not its index among the nodes.
    const std::size_t first = list_window_start(lineage_cursor_line(s), tree.height);
    const auto& lines = s.lineage_tree.lines;
    ShownList list{"lineage", {}, {}};
    for (std::size_t k = 0; k < tree.height && first + k < lines.size(); ++k) {
        const LineageTreeLine& entry = lines[first + k];
        // A line whose node index runs past the node list is skipped rather than read.
        if (entry.kind != LineageTreeLine::Kind::Node || entry.node >= s.lineage_nodes.size()) continue;
        const LineageNode& node = s.lineage_nodes[entry.node];
        ShownRow row;
        row.y = static_cast<std::uint16_t>(tree.y + k);
        const Cells cells = read_cells(shot, row.y, tree.x, tree.right());
        // The connectors take four columns a level, then the kind's tag ("[run] "), the label,
        // and the relation and the cycle mark, which the label leaves their room.
        const std::size_t indent = 4 * entry.depth;
        const std::string text = trim_right(from_column(cells.text, indent));
        // Its tag tells a node's kind apart; a row too narrow for its whole tag, or whose label
        // shows nothing, shows no name.
        row.record = lineage_record(s, node);
        const std::string& tag_text = row.record.lead;
        // tag is the tag's byte length when the text begins with the whole tag. Otherwise it is
        // npos, and the row gets an empty reading.
        const std::size_t tag = text.rfind(tag_text, 0) == 0 ? tag_text.size() : std::string::npos;
        // The label ends at the first "  (" relation or "  ↺" cycle mark after the tag, whichever
        // comes first. With neither, both finds give npos and the label runs to the end.
        const std::size_t relation = tag == std::string::npos ? tag : std::min(text.find("  (", tag), text.find("  \u21ba", tag));
        std::string label =
            tag == std::string::npos ? std::string() : text.substr(tag, relation == std::string::npos ? std::string::npos : relation - tag);
        // A row too narrow for its label shows none: its relation, cut at its end, follows the tag.
        if (label.rfind(" ", 0) == 0) label.clear();
        // A blank label gives an empty reading, which the checks take as a row that shows nothing.
        row.reading = trim(label).empty() ? std::string() : tag_text + label;
        row.rest = relation == std::string::npos ? std::string() : text.substr(relation);
        row.hidden = cells.covered;
        // after counts the columns kept right of the label: the cycle mark when this line closes a
        // cycle, plus two blanks and the bracketed relation.
        std::size_t after = entry.closes_cycle ? text::display_width("  \u21ba cycle") : 0;
        if (entry.edge < s.lineage_edges.size() && !s.lineage_edges[entry.edge].relation.empty()) {
            const std::string relation_text = "(" + s.lineage_edges[entry.edge].relation + ")";
            after += 2 + text::display_width(relation_text);
            // Whole where the row holds its tag and what follows the label.
            if (indent + text::display_width(tag_text) + after <= tree.width) row.record.values.push_back(relation_text);
        }
        // The reading holds its tag: the room is the label's and the tag's.
        row.room = tui::sat_sub_size(tui::sat_sub_size(tree.width, indent), after);
        row.exact_room = true;
        list.rows.push_back(std::move(row));
    }
    // A node with no line (in a cycle no root leads into) is drawn blank at the end.
    const std::size_t last = s.lineage_nodes.size() - 1;
    // The last node is required to show only when the tree gives it a first line, since a node
    // with no line is never drawn with a name.
    const bool last_drawn = last < s.lineage_tree.first_line.size() && s.lineage_tree.first_line[last] != kNoLineageIndex;
    if (shot.at_bottom && last_drawn) list.last_id = lineage_record(s, s.lineage_nodes.back()).id;
    std::vector<ShownRecord> all;
    for (const LineageNode& node : s.lineage_nodes) all.push_back(lineage_record(s, node));
    add_unseen(list, std::move(all));
    out.lists.push_back(std::move(list));
}

namespace {

void read_todo_list(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    const tui::Rect inner = shot.main().inner(1);
    const std::size_t first = list_window_start(s.todo_cursor, inner.height);
    ShownList contents{"TODO list: contents", {}, {}};
    // Marks the contents as free text, so check_rooms reports them under "room" rather than
    // "whole".
    contents.texts = true;
    ShownList scopes{"TODO list: scopes", {}, {}};
    // The priority mark and the checkbox take seven columns; the content and the scope's
    // suffix share the rest of the row.
    const std::size_t row_room = tui::sat_sub(inner.width, std::uint16_t{7});
    for (std::size_t k = 0; k < inner.height && first + k < s.todos.size(); ++k) {
        const Todo& todo = s.todos[first + k];
        const std::uint16_t y = static_cast<std::uint16_t>(inner.y + k);
        const std::string text = trim_right(from_column(read_cells(shot, y, inner.x, inner.right()).text, 7));
        const bool run = todo.scope_type.is_run(), experiment = todo.scope_type.is_experiment();
        // " [run:{label}]", " [exp:{label}]", or " [{kind}]" for a scope of no record.
        const std::string kind = run ? "run:" : "exp:";
        // Only a run or experiment scope with an id shows a label. Any other scope shows just its
        // kind in brackets.
        const bool named = (run || experiment) && todo.scope_id;
        const std::string open = named ? " [" + kind : fmt::format(" [{}]", todo.scope_type.text());
        // The suffix is searched from the right, so a content that itself holds " [" keeps it. A
        // global scope has no suffix, so the whole text is content.
        const std::size_t at = named ? text.rfind(open) : todo.scope_type.is_global() ? std::string::npos : text.rfind(" [");
        // When no suffix is found, it takes zero columns and the content gets the whole row room.
        const std::size_t suffix = at == std::string::npos ? 0 : text::display_width(text.substr(at));
        ShownRow content;
        content.y = y;
        content.reading = text.substr(0, at);
        content.room = tui::sat_sub_size(row_room, suffix);
        content.exact_room = true;
        content.record = text_record(todo.content);
        // Measured before the row is moved into the list, since a moved-from string has no
        // reliable value.
        const std::size_t content_width = text::display_width(content.reading);
        contents.rows.push_back(std::move(content));
        if (!named || at == std::string::npos) continue;
        ShownRow scope;
        scope.y = y;
        // at + 2 skips only " [", so the label keeps its "run:" or "exp:" prefix, which matches
        // the lead set below.
        std::string label = text.substr(at + 2);
        if (!label.empty() && label.back() == ']') label.pop_back();
        scope.reading = label;
        // The label takes what the content leaves, but for " [" and "]".
        scope.room = tui::sat_sub_size(row_room, content_width + 3);
        scope.exact_room = true;
        scope.record = run ? run_record(s, *todo.scope_id) : experiment_record(s, *todo.scope_id);
        scope.record.lead = kind;
        scopes.rows.push_back(std::move(scope));
    }
    // The unseen records follow the same rule as the rows: every content, but a scope only where
    // it names a run or experiment.
    std::vector<ShownRecord> all_contents, all_scopes;
    for (const Todo& todo : s.todos) {
        all_contents.push_back(text_record(todo.content));
        if (!(todo.scope_type.is_run() || todo.scope_type.is_experiment()) || !todo.scope_id) continue;
        all_scopes.push_back(todo.scope_type.is_run() ? run_record(s, *todo.scope_id) : experiment_record(s, *todo.scope_id));
        all_scopes.back().lead = todo.scope_type.is_run() ? "run:" : "exp:";
    }
    add_unseen(contents, std::move(all_contents));
    add_unseen(scopes, std::move(all_scopes));
    out.lists.push_back(std::move(contents));
    out.lists.push_back(std::move(scopes));
}

// A run as the run lists call it; an experiment by its whole path.
ShownRecord picker_record(const AppState& s, const std::string& id, bool run) {
    if (run) return run_record(s, id);
    const Experiment* e = loaded_experiment(s, id);
    return named_record(id, e != nullptr ? e->path : id);
}

// Reads the scope picker, whose popup is sized by its item count, as one list named after the
// view.
void read_scope_picker(const Shot& shot, const TodoScopePicker& picker, ShownScreen& out) {
    const AppState& s = shot.state;
    const bool runs = picker.scope_type == TodoScopeKind::Run;
    out.view = runs ? "TODO, Select Run" : "TODO, Select Experiment";
    const tui::Rect inner = todo_scope_picker_area(shot.main(), picker.items.size()).inner(1);
    const std::size_t first = list_window_start(picker.cursor, inner.height);
    ShownList list{out.view, {}, {}};
    for (std::size_t k = 0; k < inner.height && first + k < picker.items.size(); ++k) {
        const std::string& id = picker.items[first + k].first;
        ShownRow row;
        row.y = static_cast<std::uint16_t>(inner.y + k);
        // Skips one column of padding before each item and trims the rest.
        row.reading = trim(from_column(read_cells(shot, row.y, inner.x, inner.right()).text, 1));
        row.room = tui::sat_sub(inner.width, std::uint16_t{1});
        row.exact_room = true;
        row.record = picker_record(s, id, runs);
        list.rows.push_back(std::move(row));
    }
    // Requires the last item to show only at the bottom, and only when there are items.
    if (shot.at_bottom && !picker.items.empty()) {
        const std::string& id = picker.items.back().first;
        list.last_id = picker_record(s, id, runs).id;
    }
    std::vector<ShownRecord> all;
    for (const auto& item : picker.items) all.push_back(picker_record(s, item.first, runs));
    add_unseen(list, std::move(all));
    out.lists.push_back(std::move(list));
}

// Reads the run label from the input box's border title. It does so only when the pending scope is
// a run with an id and the title opens with the run prefix. Otherwise it only names the view.
void read_todo_input(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    out.view = "TODO, new item";
    if (!s.todo_pending_scope || s.todo_pending_scope->first != TodoScopeKind::Run || !s.todo_pending_scope->second) return;
    const tui::Rect box = todo_input_area(shot.main());
    const std::string title = border_title(shot, box);
    const std::string open = " New TODO (run:";
    if (title.rfind(open, 0) != 0) return;
    ShownRow row;
    row.y = box.y;
    row.reading = trim_right(title.substr(open.size()));
    // Drops the closing parenthesis only when it shows, since a cut title may end without it.
    if (row.reading.size() >= 1 && row.reading.back() == ')') row.reading.pop_back();
    // Example: a box 60 wide leaves 60 - 15 - 4 = 41 columns, and a box 19 or fewer columns wide
    // leaves zero.
    row.room = box.width > open.size() + 4 ? box.width - open.size() - 4 : 0;
    row.exact_room = true;
    row.record = run_record(s, *s.todo_pending_scope->second);
    out.lists.push_back({"TODO, new item: title", {std::move(row)}, {}});
}

}  // namespace

// The input line is checked before the picker, and the list is read only when neither popup is
// open.
void read_todo(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    if (s.todo_input) {
        read_todo_input(shot, out);
    } else if (s.todo_scope_picker) {
        read_scope_picker(shot, *s.todo_scope_picker, out);
    } else {
        read_todo_list(shot, out);
    }
}

namespace {

// A hit as the search calls it: a run as every list calls it, a nameless one by its short id
// after its experiment's whole path; an experiment by its path. Each after its kind's tag.
ShownRecord search_record(const AppState& s, const SearchResult& hit) {
    const bool run = hit.kind == SearchHitKind::Run;
    // An experiment hit takes the label the search gave it, with its short and whole id beside it.
    ShownRecord record = run ? run_record(s, hit.id) : named_record(hit.id, hit.label);
    if (!run) {
        record.short_id = short_id(hit.id);
        record.whole_id = hit.id;
    }
    // A nameless run whose container is known gets that path as its front, so its full label leads
    // with the experiment.
    if (run && record.nameless_id && record.container) record.front = *record.container;
    // The kind is prefixed so that a run and an experiment with equal ids stay apart.
    record.id = (run ? "run " : "experiment ") + hit.id;
    record.lead = run ? "[run] " : "[exp] ";
    return record;
}

}  // namespace

// Reads the hits of the search popup as one list. It dereferences s.search, so a search must be
// open.
void read_search(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    const SearchState& search = *s.search;
    const tui::Rect box = search_popup_area(shot.area(), search.results.size());
    // Reads nothing when the popup would spill past the screen.
    if (box.bottom() > shot.area().bottom() || box.right() > shot.area().right()) return;
    const tui::Rect inner = box.inner(1);
    // The first inner row holds no hit; hits start one row below it.
    const std::size_t rows = tui::sat_sub(inner.height, std::uint16_t{1});
    const std::size_t first = list_window_start(search.cursor, rows);
    ShownList list{"search hits", {}, {}};
    for (std::size_t i = first; i < search.results.size() && i - first < rows; ++i) {
        const SearchResult& hit = search.results[i];
        ShownRow row;
        row.y = static_cast<std::uint16_t>(inner.y + 1 + (i - first));
        const std::string text = trim_right(read_cells(shot, row.y, inner.x, inner.right()).text);
        // The kind's tag in six columns, a blank, the label, a blank and the matched field.
        const std::string tag = trim(column_range(text, 0, 6));
        std::string label = from_column(text, 7);
        const std::string field = " " + hit.matched_field;
        // Splits off the matched field only when the label ends with a blank and that field. The
        // field then becomes the row's rest, where check_values looks for it.
        if (label.size() >= field.size() && label.compare(label.size() - field.size(), field.size(), field) == 0) {
            label.resize(label.size() - field.size());
            row.rest = hit.matched_field;
        }
        row.reading = tag + " " + trim_right(label);
        // The reading holds its tag and the blank after it.
        row.room = tui::sat_sub_size(inner.width, text::display_width(field) + 1);
        row.exact_room = true;
        row.record = search_record(s, hit);
        row.record.values = {hit.matched_field};
        list.rows.push_back(std::move(row));
    }
    // The labels are cut to one room: what the widest field leaves.
    std::size_t room = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < search.results.size(); ++i) {
        room = std::min(room, tui::sat_sub_size(inner.width, text::display_width(search.results[i].matched_field) + 2));
    }
    for (ShownRow& row : list.rows) row.room = std::min(row.room, room);
    std::vector<ShownRecord> all;
    for (const SearchResult& hit : search.results) all.push_back(search_record(s, hit));
    add_unseen(list, std::move(all));
    out.lists.push_back(std::move(list));
}

// Reads the run browser when one is open, and the run picker otherwise. The picker is
// dereferenced, so one of the two must be set.
void read_run_list(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    const bool browser = s.run_browser.has_value();
    const RunListState& list = browser ? static_cast<const RunListState&>(*s.run_browser) : *s.run_picker;
    const std::size_t label_from = browser ? 2 : 4;  // "  " or "[x] " before the label
    const tui::Rect inner = run_list_popup_area(shot.area()).inner(1);
    if (inner.empty()) return;
    // Reserves one header row, or two when a filter line shows, plus one row at the bottom.
    // visible is what is left, or zero when nothing is.
    const std::size_t head = list.filter ? 2 : 1;
    const std::size_t visible = inner.height > head + 1 ? inner.height - head - 1 : 0;
    ShownList shown{out.view, {}, {}};
    // Rows follow the filtered order from the scroll position, and each maps through filtered to
    // its run.
    for (std::size_t p = list.scroll; p < list.filtered.size() && p - list.scroll < visible; ++p) {
        const Run& run = list.runs[list.filtered[p]];
        ShownRow row;
        row.y = static_cast<std::uint16_t>(inner.y + head + (p - list.scroll));
        const std::string text = from_column(read_cells(shot, row.y, inner.x, inner.right()).text, label_from);
        // The label leaves the date its column and a blank, but keeps a least room.
        const std::size_t row_room = tui::sat_sub_size(inner.width, label_from + 1);
        // The label gets the row less the date column and its blank. It never gets less than
        // kLeastNameColumn - 1 columns, or the whole row when the row is narrower than that.
        row.room = std::max(tui::sat_sub_size(row_room, kRunListDate + 1), std::min(row_room, kLeastNameColumn - 1));
        // The date follows the label after a blank, whole or cut at the row's end.
        const std::string date_text = format_date(run);
        // The date is found by a blank and its first four scalars, so a date cut at the row's end
        // is still found. With no match, the reading is cut to the label room.
        const std::size_t date = text.find(" " + std::string(text::prefix_by_scalars(date_text, 4)));
        row.reading = trim(date == std::string::npos ? column_range(text, 0, row.room) : text.substr(0, date));
        row.exact_room = true;
        row.record = run_record(s, run);
        shown.rows.push_back(std::move(row));
    }
    // The end check follows the filtered order, but the unseen records below take every run,
    // filtered out or not.
    if (shot.at_bottom && !list.filtered.empty()) shown.last_id = list.runs[list.filtered.back()].id;
    std::vector<ShownRecord> all;
    for (const Run& run : list.runs) all.push_back(run_record(s, run));
    add_unseen(shown, std::move(all));
    out.lists.push_back(std::move(shown));
}

// Checks only that the help's last line shows at the bottom. The lines are rebuilt with the
// default theme, then cut and padded to the inner width the popup draws into.
void read_help(const Shot& shot, ShownScreen& out) {
    if (!shot.at_bottom) return;
    const tui::Rect inner = help::help_area(shot.area()).inner(1);
    std::vector<std::string> lines;
    for (const tui::Line& line : help::help_rows(Theme{}, inner.width)) {
        lines.push_back(text::pad_to_width(text::cut_end(line.plain(), inner.width), inner.width));
    }
    const DrawnBody body{inner, shot.state.help_scroll, std::move(lines)};
    out.ends.push_back(body.end(shot, "help"));
}

}  // namespace quillet::walk
