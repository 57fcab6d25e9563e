/*
 * Reads one drawn screen into the lists and body ends that the walk's checks run over. read_screen
 * picks the view on top from the state's flags and hands the shot to that view's reader; the
 * explorer and the full-screen views also get the selection window read after them. The readers
 * share DrawnBody, a body drawn from its top off the screen whose line i maps to screen row body.y
 * + (i - offset); place and shows use that map and the cells to mark a row hidden when something
 * stands over it or it reads otherwise. split_at_value and read_name_row cut name-and-value lines,
 * and NameRooms then sets each row's room from the widest value of its column.
 */
#include "walk/screen_readers.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "text/width.h"

namespace quillet::walk {

std::optional<std::uint16_t> DrawnBody::row_of(std::size_t i) const {
    if (i < offset || i - offset >= body.height) return std::nullopt;
    return static_cast<std::uint16_t>(body.y + (i - offset));
}

// A line shows only when its row, read up to the body's right edge, equals the line exactly and
// has no cell under the selection window. A line past the drawn lines never shows.
bool DrawnBody::shows(const Shot& shot, std::size_t i) const {
    const std::optional<std::uint16_t> row = row_of(i);
    if (!row || i >= lines.size()) return false;
    const Cells drawn = read_cells(shot, *row, body.x, body.right());
    return !drawn.covered && drawn.text == lines[i];
}

// A line on a body row gets its y even when drawn over, so a caller can tell a hidden row apart
// from one the screen scrolled away.
bool DrawnBody::place(const Shot& shot, std::size_t i, ShownRow& row) const {
    const std::optional<std::uint16_t> y = row_of(i);
    if (!y) return false;
    row.y = *y;
    row.hidden = !shows(shot, i);
    return true;
}

std::optional<std::size_t> DrawnBody::section(const std::function<bool(std::string_view)>& is_heading) const {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (is_heading(trim(lines[i])) && trim(lines[i + 1]).rfind("\u2500", 0) == 0) return i + 2;
    }
    return std::nullopt;
}

BodyEnd DrawnBody::end(const Shot& shot, std::string name) const {
    BodyEnd out;
    out.name = std::move(name);
    // Trailing blank lines are passed over, so the last line is the last one with text.
    std::size_t last = lines.size();
    while (last > 0 && trim(lines[last - 1]).empty()) --last;
    if (last == 0) {
        out.row = body.y;  // an empty body ends anywhere
        return out;
    }
    out.last_line = lines[last - 1];
    // When the last line is scrolled off, row_of gives none and drawn stays empty.
    out.row = row_of(last - 1);
    if (out.row) {
        // Read as the screen shows it, up to the selection window (which stands at the right
        // of the row): the line reads whole when nothing of it is under the window.
        const Cells drawn = read_cells(shot, *out.row, body.x, body.right());
        out.drawn = drawn.text;
        // read_cells skips the covered cells, so the text is what is left of the row. If that text
        // matches the line up to trailing blanks, only blanks lay under the window and the line
        // still reads whole.
        if (drawn.covered && trim_right(drawn.text) != trim_right(out.last_line)) {
            out.drawn += "\u2502 (the selection window)";
        }
    }
    return out;
}

void DrawnBody::compare(const Shot& shot, const std::string& name, ShownScreen& out) const {
    // Row k holds line offset + k; the loop stops at the body's height or where the lines run out.
    for (std::uint16_t k = 0; k < body.height && offset + k < lines.size(); ++k) {
        const std::uint16_t y = static_cast<std::uint16_t>(body.y + k);
        const Cells drawn = read_cells(shot, y, body.x, body.right());
        const std::string& line = lines[offset + k];
        // The markers of more lines above or below stand over the body's first or last row.
        const std::string t = trim(drawn.text);
        const bool marker = t.rfind("\u25b2", 0) == 0 || t.rfind("\u25bc", 0) == 0;
        // Covered rows and marker rows are skipped, since their cells need not match the line.
        if (drawn.covered || drawn.text == line || marker) continue;
        out.found.emplace_back("drawn", fmt::format("{}: row {} reads \"{}\", where the body drawn off the screen reads \"{}\"", name, y,
                                          trim_right(drawn.text), trim_right(line)));
        // Only the first row that differs is reported, one failure per body.
        return;
    }
}

// indent is in display columns and becomes a byte count here, while value_at is a byte. For
// example, "  lr   0.1" with indent 2 and value_at 7 gives the reading "lr" and the rest "0.1".
void split_at_value(const std::string& line, std::size_t indent, std::size_t value_at, ShownRow& row) {
    const std::size_t from = text::prefix_by_width(line, indent).size();
    if (value_at == std::string::npos || value_at < from) {
        // The min keeps substr from throwing on a line shorter than the indent.
        row.reading = trim(line.substr(std::min(from, line.size())));
        return;
    }
    row.reading = trim(line.substr(from, value_at - from));
    row.rest = line.substr(value_at);
}

std::size_t read_name_row(const DrawnBody& body, std::size_t j, std::size_t indent, std::size_t values_indent,
                          const std::function<std::size_t(const std::string&)>& value_at, ShownRow& row) {
    const std::string& line = body.lines[j];
    const std::size_t at = value_at(line);
    split_at_value(line, indent, at, row);
    // A row whose values were found on its own line, or a row on the body's last line, takes one
    // line. With no values found, the reading is already the whole line from the indent.
    if (at != std::string::npos || j + 1 >= body.lines.size()) return 1;
    const std::string& under = body.lines[j + 1];
    const std::size_t from = text::prefix_by_width(under, values_indent).size();
    // The next line counts as this row's values only when its blanks end exactly at values_indent
    // and value_at finds the values right there. Otherwise it is a row of its own.
    if (leading_blanks(under) != from || value_at(under) != from) return 1;
    row.rest = under.substr(from);
    return 2;
}

void add_unseen(ShownList& list, std::vector<ShownRecord> records) {
    std::set<std::string> shown;
    for (const ShownRow& row : list.rows) shown.insert(row.record.id);
    for (ShownRecord& record : records) {
        // The set holds the ids already on a row and those added so far, so each id stands once,
        // at its first place.
        if (!shown.insert(record.id).second) continue;
        ShownRow row;
        row.hidden = true;
        row.record = std::move(record);
        list.rows.push_back(std::move(row));
    }
}

void NameRooms::add(std::size_t lines, const std::string& rest) {
    // Only a one-line row with a value that is not blank can widen the column. A row whose values
    // stand under its name leaves the width alone.
    if (lines == 1 && !trim(rest).empty()) widest = std::max(widest, text::display_width(trim_right(rest)));
}

void NameRooms::apply(ShownList& list, std::size_t line_room) const {
    // below is matched to the rows by position and stops at the shorter of the two. For example,
    // line_room 40 and widest 12 give a side-by-side row 27, leaving one blank after the name.
    for (std::size_t k = 0; k < list.rows.size() && k < below.size(); ++k) {
        list.rows[k].room = below[k] ? line_room : tui::sat_sub_size(line_room, widest + 1);
    }
}

tui::Rect below_screen(const Shot& shot, std::uint16_t x, std::uint16_t width, std::size_t rows) {
    // The height is capped before the cast so that it fits in uint16_t.
    return tui::Rect{x, shot.area().bottom(), width, static_cast<std::uint16_t>(std::min<std::size_t>(rows, 3000))};
}

void read_legends(const Shot& shot, const DrawnBody& body, std::size_t from, const std::vector<LegendChart>& charts,
                  const std::string& name, ShownScreen& out) {
    const std::string mark = "\u2500\u2500 ";
    // Each entry follows "  ── ": the line's blanks and its mark, or two blanks after the last.
    const std::string lead = "  " + mark;
    const auto is_legend = [&](std::size_t j) { return j < body.lines.size() && body.lines[j].rfind(lead, 0) == 0; };
    std::size_t j = from;
    for (const LegendChart& chart : charts) {
        if (chart.entries.empty()) continue;
        std::size_t at = j;
        while (at < body.lines.size() && !(trim(body.lines[at]) == chart.title && is_legend(at + 1))) ++at;
        // j is left where it was, so the next chart is searched from the same place.
        if (at >= body.lines.size()) continue;  // a title cut at the edge: not found
        ShownList list{name + " " + chart.title, {}, {}};
        std::size_t entry = 0;
        for (j = at + 1; is_legend(j); ++j) {
            const std::string line = trim_right(body.lines[j]);
            // pos starts past the first lead. Each entry's text runs to the next lead or to the
            // line's end, and the entries are taken in order across the legend's lines until none
            // are left.
            for (std::size_t pos = lead.size(); pos <= line.size() && entry < chart.entries.size();) {
                const std::size_t next = line.find(lead, pos);
                ShownRow row;
                const bool shown = body.place(shot, j, row);
                // For "  ── a  ── b", the lead is 9 bytes, which gives the readings "a" and "b".
                row.reading = line.substr(pos, next == std::string::npos ? next : next - pos);
                row.room = tui::sat_sub(body.body.width, std::uint16_t{5});
                row.record = chart.entries[entry++];
                // An entry on a line off the screen still uses up its record, so the entries that
                // follow keep their own records.
                if (shown) list.rows.push_back(std::move(row));
                if (next == std::string::npos) break;
                pos = next + lead.size();
            }
        }
        add_unseen(list, chart.unseen);
        out.lists.push_back(std::move(list));
    }
}

std::vector<std::string> buffer_lines(const tui::Buffer& buffer, std::uint16_t y0, std::size_t count, std::uint16_t x0,
                                      std::uint16_t x1) {
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t k = 0; k < count; ++k) lines.push_back(buffer_cells(buffer, static_cast<std::uint16_t>(y0 + k), x0, x1));
    return lines;
}

ShownScreen read_screen(const Shot& shot) {
    ShownScreen out;
    const AppState& s = shot.state;
    // The overlays in the order they are drawn, the last one on top.
    if (s.show_help) {
        out.view = "help";
        read_help(shot, out);
    } else if (s.search) {
        out.view = "search";
        read_search(shot, out);
    } else if (s.delete_confirm || s.archive_confirm || s.note_input || s.run_rename || s.tag_picker) {
        // A question popup names the view but adds no list.
        out.view = "question";
    } else if (s.run_picker || s.run_browser) {
        out.view = s.run_browser ? "run browser" : "run picker";
        read_run_list(shot, out);
    } else if (s.view() == ViewMode::Explorer || s.view() == ViewMode::Detail) {
        read_explorer(shot, out);
        read_selection_window(shot, out);
    } else {
        // The full-screen views; the selection window floats over compare and diff.
        struct FullScreen {
            ViewMode mode;
            const char* name;
            void (*read)(const Shot&, ShownScreen&);
        };
        static constexpr FullScreen kViews[] = {{ViewMode::Compare, "compare", read_compare},
                                                {ViewMode::Diff, "diff", read_diff},
                                                {ViewMode::Registry, "registry", read_registry},
                                                {ViewMode::Lineage, "lineage", read_lineage},
                                                {ViewMode::Todo, "TODO", read_todo}};
        // A mode not in the table leaves the view unnamed, and only the selection window is read.
        for (const FullScreen& view : kViews) {
            if (view.mode != s.view()) continue;
            out.view = view.name;
            view.read(shot, out);
        }
        read_selection_window(shot, out);
    }
    return out;
}

}  // namespace quillet::walk
