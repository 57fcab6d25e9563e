#pragma once
// The readers of the walk: from one screen and the state it was drawn from, the lists it
// shows (which records, in which rows, where each name reads) and the ends of its bodies.
// The state says which records a view is given and from which one on it shows them; the
// cells say what each row reads. A scrolling body is drawn once more off the screen, from
// its top in a buffer tall enough for all of it, so that each of its lines is known by its
// place in the body: the screen shows line `offset + k` on the body's row k, and a row that
// reads otherwise there is drawn over (the selection window, a "more" marker).
//
// Only the view on top is read: with a popup open, its list alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "walk/screen_reading.h"
#include "walk/shown_lists.h"

namespace quillet::walk {

ShownScreen read_screen(const Shot& shot);

// ---- the parts read_screen puts together, one file each ----

// A body as drawn from its top: its lines in the body's columns, and the offset the screen
// drew it from.
struct DrawnBody {
    tui::Rect body;             // on the screen
    std::uint64_t offset = 0;   // the body's line on its first row
    std::vector<std::string> lines;

    // The screen row of line i; none when the screen does not show it.
    std::optional<std::uint16_t> row_of(std::size_t i) const;
    // Whether line i shows on the screen as it is built: on a row of the body, with nothing
    // drawn over it.
    bool shows(const Shot& shot, std::size_t i) const;
    // The row of line i in `row` (its screen row, and whether it is drawn over); false when
    // the screen does not show the line.
    bool place(const Shot& shot, std::size_t i, ShownRow& row) const;
    // The first line of the section whose heading (trimmed) `is_heading` takes, past the
    // separator under it; none when no section has one.
    std::optional<std::size_t> section(const std::function<bool(std::string_view)>& is_heading) const;
    // The end of the body for the bottom check.
    BodyEnd end(const Shot& shot, std::string name) const;
    // Each row of the body on the screen that nothing stands over and that reads otherwise
    // than its line: a row drawn over by something the walk does not know.
    void compare(const Shot& shot, const std::string& name, ShownScreen& out) const;
};

// The name of a name-and-value line: from the column `indent` up to the byte `value_at` of the
// line, trimmed, and the line from there on after it; the whole line from the indent, trimmed,
// when the value is not found (npos, or before the indent).
void split_at_value(const std::string& line, std::size_t indent, std::size_t value_at, ShownRow& row);

// A row of a name-and-value section (ui/common/name_column.h) whose name stands on line j of
// `body`, `indent` columns in: split where `value_at(line)` finds its values in that line
// (npos: not there); or, where its line holds no values and the line under it starts with
// them after `values_indent` blanks, its name is its whole line and its values that line's
// (the row's values left its name too little and stand under it). Returns the lines the row
// takes: 2 for a row whose values are under it, else 1.
std::size_t read_name_row(const DrawnBody& body, std::size_t j, std::size_t indent, std::size_t values_indent,
                          const std::function<std::size_t(const std::string&)>& value_at, ShownRow& row);

// The records of a list that its rows do not show (out of its window, drawn over): each on a
// hidden row of its own, so that the full labels of the list count it (screen_checks.h).
void add_unseen(ShownList& list, std::vector<ShownRecord> records);

// The widths of the values beside the names of a name column (ui/common/name_column.h), of
// all its rows, shown or not: each row's room is what the widest of them leave of the line,
// less the blank after the name, or the line for a row whose values stand under its name.
struct NameRooms {
    std::size_t widest = 0;
    std::vector<bool> below;  // of the rows shown, in order

    // Takes a row read by read_name_row: `lines` it took, `rest` its values.
    void add(std::size_t lines, const std::string& rest);
    void apply(ShownList& list, std::size_t line_room) const;
};

// `rows` rows (at most 3000) of the columns [x, x + width), under the screen's last row: a
// body its view draws there stands under no selection window (which the state places on the
// screen), so it is drawn from its top and whole, as the view builds it, without the empty
// rows that end it on the screen.
tui::Rect below_screen(const Shot& shot, std::uint16_t x, std::uint16_t width, std::size_t rows);

// The charts of a curves section, in order: each chart's title, and the entries its legend
// shows, in order, as records of one list.
struct LegendChart {
    std::string title;
    std::vector<ShownRecord> entries;
    std::vector<ShownRecord> unseen;  // records its labels are told apart from, shown or not
};
// Reads each chart's legend ("  ── a  ── b", maybe over several lines, under the chart's
// title) from line `from` of the body on: one list each, named `name` and the title.
void read_legends(const Shot& shot, const DrawnBody& body, std::size_t from, const std::vector<LegendChart>& charts,
                  const std::string& name, ShownScreen& out);

// The lines of a buffer's rows [y0, y0 + count) in the columns [x0, x1).
std::vector<std::string> buffer_lines(const tui::Buffer& buffer, std::uint16_t y0, std::size_t count, std::uint16_t x0,
                                      std::uint16_t x1);

void read_explorer(const Shot& shot, ShownScreen& out);   // tree, detail panel or dashboard
void read_selection_window(const Shot& shot, ShownScreen& out);
void read_compare(const Shot& shot, ShownScreen& out);
void read_diff(const Shot& shot, ShownScreen& out);
void read_registry(const Shot& shot, ShownScreen& out);
void read_lineage(const Shot& shot, ShownScreen& out);
void read_todo(const Shot& shot, ShownScreen& out);       // the list, its picker or its input line
void read_search(const Shot& shot, ShownScreen& out);
void read_run_list(const Shot& shot, ShownScreen& out);   // the run picker or the run browser
void read_help(const Shot& shot, ShownScreen& out);

}  // namespace quillet::walk
