// The compare and diff views: their titles, their run headers, the pivot and config rows of
// compare, the metric deltas and config changes of diff, and the ends of their bodies.
#include <algorithm>

#include <fmt/format.h>

#include "app/compare.h"
#include "text/width.h"
#include "tui/layout.h"
#include "ui/compare/analysis_sections.h"
#include "ui/compare/compare.h"
#include "ui/compare/diff.h"
#include "ui/summary/curve_math.h"
#include "walk/screen_checks.h"
#include "walk/screen_readers.h"

namespace quillet::walk {

namespace {

// The run labels of a title, in the runs' order: `labels` split where the title separates
// them. The title cuts its labels to one width, the widest at which they all fit beside one
// another in what the title's head, its separators and its closing blank leave of the border:
// each label's room.
void read_title(const Shot& shot, const std::string& list_name, std::string_view head, std::string_view labels,
                const std::vector<std::string>& separators, const std::vector<const Run*>& runs, ShownScreen& out) {
    ShownList list{list_name, {}, {}};
    std::vector<ShownRecord> records;
    for (const Run* run : runs) records.push_back(in_front(run_record(shot.state, *run)));
    std::vector<const ShownRecord*> pointers;
    for (const ShownRecord& r : records) pointers.push_back(&r);
    std::vector<std::size_t> widths;
    for (const std::string& full : full_labels(pointers)) widths.push_back(text::display_width(full));
    std::size_t fixed = text::display_width(head) + 1;
    for (std::size_t k = 1; k < runs.size(); ++k) fixed += text::display_width(separators[std::min(k - 1, separators.size() - 1)]);
    const std::size_t label_room = tui::sat_sub_size(tui::sat_sub(shot.main().width, std::uint16_t{2}), fixed);
    std::size_t columns = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    const auto total_at = [&](std::size_t c) {
        std::size_t total = 0;
        for (const std::size_t w : widths) total += std::min(w, c);
        return total;
    };
    while (columns > 0 && total_at(columns) > label_room) --columns;
    std::string_view rest = labels;
    for (std::size_t i = 0; i < runs.size() && !rest.empty(); ++i) {
        const std::string& separator = separators[std::min(i, separators.size() - 1)];
        const std::size_t at = i + 1 < runs.size() ? rest.find(separator) : std::string_view::npos;
        ShownRow row;
        row.y = shot.main().y;
        row.reading = trim(std::string(rest.substr(0, at)));
        row.room = columns;
        row.exact_room = true;
        row.record = records[i];
        list.rows.push_back(std::move(row));
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + separator.size());
    }
    out.lists.push_back(std::move(list));
}

// Every compared run, as compare and diff call them.
std::vector<ShownRecord> compared_records(const AppState& s) {
    std::vector<ShownRecord> out;
    for (const CompareRunData& run : s.compare->runs) out.push_back(in_front(run_record(s, run.run)));
    return out;
}

// The body of compare or diff drawn from its top, off the screen, by `view`.
template <class View>
DrawnBody analysis_body(const Shot& shot, const View& view) {
    const AppState& s = shot.state;
    const auto body_of = [](tui::Rect area) {
        return tui::split(area.inner(1), tui::Direction::Vertical, {tui::Constraint::length(2), tui::Constraint::min(0)})[1];
    };
    const tui::Rect body = body_of(shot.main());
    const std::size_t rows = std::max<std::uint64_t>(s.compare->total_lines, body.height) + 6;
    tui::Buffer tall(below_screen(shot, 0, shot.area().width, rows));
    tui::Frame frame(tall);
    FrameMeasures measured;
    view.render(frame, tall.area(), s, measured);
    const tui::Rect tall_body = body_of(tall.area());
    const std::size_t content = measured.compare ? measured.compare->content_rows : 0;
    return DrawnBody{body, s.compare->scroll, buffer_lines(tall, tall_body.y, content, body.x, body.right())};
}

// A header line of run labels: where each label starts and what it reads (cells end in three
// blanks or more).
struct Header {
    std::size_t first = 0;  // the column of the first label
    std::vector<std::size_t> starts;
    std::vector<std::string> labels;
};
Header read_header(const std::string& line) {
    Header h;
    h.first = leading_blanks(line);
    std::size_t at = h.first;
    while (at < line.size()) {
        const std::size_t end = line.find("   ", at);
        h.starts.push_back(columns_before(line, at));
        h.labels.push_back(trim_right(line.substr(at, end == std::string::npos ? end : end - at)));
        if (end == std::string::npos) break;
        at = end;
        while (at < line.size() && line[at] == ' ') ++at;
    }
    return h;
}

// A line that opens a group of a table: blanks before its first label, past any heading's.
bool is_header_line(const std::string& line) { return leading_blanks(line) >= 8 && !trim(line).empty(); }

// Reads the groups of one compare section from line `j`: per group a header (its labels a
// list of runs) and `row_count` rows whose names stand before the first label's column and
// whose cells stand in the header's columns.
template <class RowAt>
void read_groups(const Shot& shot, const DrawnBody& body, std::size_t j, const std::string& name,
                 std::size_t row_count, RowAt&& row_at, ShownScreen& out) {
    const CompareData& data = *shot.state.compare;
    const std::vector<std::string>& lines = body.lines;
    ShownList headers{name + " headers", {}, {}};
    ShownList rows{name, {}, {}};
    std::size_t base = 0;
    while (j < lines.size() && is_header_line(lines[j]) && base < data.runs.size()) {
        const Header header = read_header(lines[j]);
        const std::size_t width = header.starts.size() > 1 ? header.starts[1] - header.starts[0] : 0;
        for (std::size_t k = 0; k < header.labels.size() && base + k < data.runs.size(); ++k) {
            ShownRow row;
            if (!body.place(shot, j, row)) break;
            row.reading = header.labels[k];
            row.room = width > 3 ? width - 3 : tui::sat_sub(body.body.width, static_cast<std::uint16_t>(header.first));
            row.record = in_front(run_record(shot.state, data.runs[base + k].run));
            headers.rows.push_back(std::move(row));
        }
        // A row's name stands before its cells, or on a line of its own above them; a row
        // whose cells wrap goes on on the lines under it, its name's columns blank.
        const auto blank_name = [&](std::size_t line) {
            return line < lines.size() && trim(column_range(lines[line], 0, header.first)).empty() &&
                   !trim(lines[line]).empty();
        };
        std::size_t line = j + 1;
        for (std::size_t r = 0; r < row_count && line < lines.size(); ++r) {
            const std::size_t name_line = line;
            const bool above = trim(from_column(lines[line], header.first)).empty() && blank_name(line + 1);
            std::size_t cells_line = above ? line + 1 : line;
            std::size_t end = cells_line + 1;
            while (blank_name(end)) ++end;
            line = end;
            ShownRow row;
            if (!body.place(shot, name_line, row)) continue;
            row.reading = above ? trim(lines[name_line]) : trim(column_range(lines[name_line], 2, header.first));
            row.rest = from_column(lines[cells_line], header.first);
            row.room = above ? tui::sat_sub(body.body.width, std::uint16_t{2}) : tui::sat_sub_size(header.first, 3);
            row.record = row_at(r, base, base + header.labels.size());
            // Cells that wrap show whole only over their lines.
            if (end > cells_line + 1) row.record.values.clear();
            rows.rows.push_back(std::move(row));
        }
        base += header.labels.size();
        j = line;
        if (j + 1 < lines.size() && trim(lines[j]).empty() && is_header_line(lines[j + 1])) ++j;
    }
    add_unseen(headers, compared_records(shot.state));
    out.lists.push_back(std::move(headers));
    out.lists.push_back(std::move(rows));
}

std::string param_text(const CompareRunData& run, const std::string& name) {
    for (const RunParam& p : run.params) {
        if (p.name == name) return p.value;
    }
    return "-";
}

}  // namespace

void read_compare(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    if (!s.compare || s.compare->runs.empty()) return;
    const CompareData& data = *s.compare;
    std::vector<const Run*> runs;
    for (const CompareRunData& run : data.runs) runs.push_back(&run.run);
    const std::string title = border_title(shot, shot.main());
    const std::string head = " Compare: ";
    if (title.rfind(head, 0) == 0) read_title(shot, "compare: title", head, title.substr(head.size()), {" vs "}, runs, out);

    CompareView view{Theme{}};
    const DrawnBody body = analysis_body(shot, view);
    body.compare(shot, std::string(head), out);
    const std::size_t metrics = data.metric_keys.size();
    if (const auto start = body.section([](std::string_view t) { return t == "Pivot Table"; })) {
        read_groups(shot, body, *start, "compare: Pivot Table", metrics + data.param_keys.size(),
                    [&](std::size_t r, std::size_t begin, std::size_t end) {
                        const std::string& key = r < metrics ? data.metric_keys[r] : data.param_keys[r - metrics];
                        ShownRecord record = named_record((r < metrics ? "metric " : "param ") + key, key);
                        for (std::size_t i = begin; i < end; ++i) {
                            record.values.push_back(r < metrics ? metric_text(metric_value(data.runs[i], key))
                                                                : param_text(data.runs[i], key));
                        }
                        return record;
                    },
                    out);
    }
    if (const auto start = body.section([](std::string_view t) { return t == "Config"; })) {
        read_groups(shot, body, *start, "compare: Config", data.config_keys.size(),
                    [&](std::size_t r, std::size_t begin, std::size_t end) {
                        const ConfigKey& key = data.config_keys[r];
                        ShownRecord record = named_record("config " + key.text, key.text);
                        for (std::size_t i = begin; i < end; ++i) {
                            record.values.push_back(config_value_text(data.runs[i], key).value_or("-"));
                        }
                        return record;
                    },
                    out);
    }
    // Each table's blocks, one a run that has it, side by side under their runs' labels.
    for (const std::string& name : data.table_names) {
        std::vector<std::size_t> found;
        std::size_t cols = 0;
        for (std::size_t i = 0; i < data.runs.size(); ++i) {
            if (const MatrixTable* t = find_table(data.runs[i], name)) {
                found.push_back(i);
                cols = std::max<std::size_t>(cols, t->table.n_cols);
            }
        }
        const auto start = body.section([&](std::string_view t) { return t == name; });
        if (found.empty() || !start) continue;
        const std::size_t block = 10 * cols + 6, width = body.body.width;
        ShownList list{"compare: titles of " + name, {}, {}};
        std::size_t j = *start;
        const std::size_t per_line = blocks_per_line(width, block, kBlockGap, found.size());
        // A title takes its block's columns, or the line's when its block stands alone on it.
        const std::size_t room = block_title_room(width, block, per_line);
        for (const auto& [begin, end] : cut_into_groups(found.size(), per_line)) {
            std::size_t rows = 0;
            for (std::size_t b = begin; b < end; ++b) rows = std::max<std::size_t>(rows, find_table(data.runs[found[b]], name)->table.n_rows);
            for (std::size_t b = begin; b < end && j < body.lines.size(); ++b) {
                ShownRow row;
                if (!body.place(shot, j, row)) break;
                const std::size_t at = (b - begin) * (block + kBlockGap) + 2;
                row.reading = trim_right(column_range(body.lines[j], at, at + room));
                row.room = room;
                row.exact_room = true;
                row.record = in_front(run_record(s, data.runs[found[b]].run));
                list.rows.push_back(std::move(row));
            }
            j += rows + 2;  // the title, the rows, an empty line
        }
        add_unseen(list, compared_records(s));
        out.lists.push_back(std::move(list));
    }
    if (const auto start = body.section([](std::string_view t) { return t == "Curves (overlay)"; })) {
        // One chart a group of curve names, overlaying every run that has the curve: each
        // run's label in its legend (with the curve's short name where a chart holds more).
        std::vector<LegendChart> charts;
        for (const CurveGroup& group : group_curve_names(data.curve_names)) {
            const bool single = group.members.size() == 1;
            LegendChart chart{single ? group.members.front() : group.title, {}, {}};
            for (const std::string& member : group.members) {
                for (const CompareRunData& run : data.runs) {
                    const auto curve = std::find_if(run.curve_series.begin(), run.curve_series.end(),
                                                    [&](const CurveSeries& c) { return c.first == member; });
                    if (curve == run.curve_series.end() || curve->second.empty()) continue;
                    ShownRecord record = in_front(run_record(s, run.run));
                    record.who = record.id;
                    record.id += " " + member;
                    if (!single) record.tail = fmt::format(": {}", curve_short_name(member));
                    chart.entries.push_back(std::move(record));
                }
                // The legends call the runs as compare calls them all.
                for (ShownRecord record : compared_records(s)) {
                    record.who = record.id;
                    record.who = record.id;
                    record.id += " " + member;
                    if (!single) record.tail = fmt::format(": {}", curve_short_name(member));
                    chart.unseen.push_back(std::move(record));
                }
            }
            charts.push_back(std::move(chart));
        }
        read_legends(shot, body, *start, charts, "compare: legend of", out);
    }
    if (shot.at_bottom) out.ends.push_back(body.end(shot, "compare"));
}

void read_diff(const Shot& shot, ShownScreen& out) {
    const AppState& s = shot.state;
    if (!s.compare || s.compare->runs.size() < 2) return;
    const CompareData& data = *s.compare;
    const std::size_t baseline = s.baseline_compared();
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
        if (i != baseline) others.push_back(i);
    }
    std::vector<const Run*> runs{&data.runs[baseline].run};
    for (std::size_t i : others) runs.push_back(&data.runs[i].run);
    const std::string title = border_title(shot, shot.main());
    const std::string head = " Diff: ";
    if (title.rfind(head, 0) == 0) read_title(shot, "diff: title", head, title.substr(head.size()), {" vs ", ", "}, runs, out);

    DiffView view{Theme{}};
    const DrawnBody body = analysis_body(shot, view);
    body.compare(shot, std::string(head), out);
    const std::vector<std::string>& lines = body.lines;
    if (const auto start = body.section([](std::string_view t) { return t == "Metric Deltas"; })) {
        constexpr std::size_t kColumn = 33;
        ShownList headers{"diff: Metric Deltas headers", {}, {}};
        ShownList rows{"diff: Metric Deltas", {}, {}};
        std::size_t j = *start, done = 0;
        const std::size_t n = data.metric_keys.size();
        while (j < lines.size() && is_header_line(lines[j]) && done < others.size()) {
            const std::size_t first = leading_blanks(lines[j]);
            // The others' cells of this group, as many as fit beside the baseline's.
            const std::size_t cells =
                std::min(others.size() - done, columns_per_group(body.body.width, first + kColumn, kColumn));
            const auto cell = [&](const std::string& line, std::size_t k) {
                return trim(column_range(line, first + kColumn * k, first + kColumn * (k + 1)));
            };
            for (std::size_t k = 0; k <= cells; ++k) {
                ShownRow row;
                if (!body.place(shot, j, row)) break;
                row.reading = cell(lines[j], k);
                // A cell's room, or what the body leaves of it at its edge.
                row.room = std::min(kColumn - 1, tui::sat_sub_size(body.body.width, first + kColumn * k));
                row.record = in_front(run_record(s, *runs[k == 0 ? 0 : done + k]));
                headers.rows.push_back(std::move(row));
            }
            for (std::size_t m = 0; m < n; ++m) {
                const std::size_t line = j + 1 + m;
                ShownRow row;
                if (line >= lines.size() || !body.place(shot, line, row)) continue;
                const std::string& key = data.metric_keys[m];
                const std::optional<double> base = metric_value(data.runs[baseline], key);
                row.reading = trim(column_range(lines[line], 2, first));
                row.rest = from_column(lines[line], first);
                row.room = first > 3 ? first - 3 : 0;
                row.record = named_record("metric " + key, key);
                row.record.values.push_back(metric_text(base));
                for (std::size_t k = 1; k <= cells; ++k) {
                    const std::optional<double> other = metric_value(data.runs[others[done + k - 1]], key);
                    row.record.values.push_back(metric_delta_cell(base, other, true, Theme{}).text);
                }
                rows.rows.push_back(std::move(row));
            }
            done += cells;
            j += 1 + n;
            if (j + 1 < lines.size() && trim(lines[j]).empty() && is_header_line(lines[j + 1])) ++j;
        }
        add_unseen(headers, compared_records(s));
        out.lists.push_back(std::move(headers));
        out.lists.push_back(std::move(rows));
    }
    if (const auto start = body.section([](std::string_view t) { return t == "Config Changes"; })) {
        ShownList list{"diff: Config Changes", {}, {}};
        // Each line's run label alone: one list of the runs, cut once to one room, which is
        // never less than half of what the line leaves beside the ": " and ":" of its key.
        ShownList labels{"diff: Config Changes runs", {}, {}};
        const std::size_t line_room = tui::sat_sub(body.body.width, std::uint16_t{2});
        std::size_t j = *start;
        for (const ConfigKey& key : data.config_keys) {
            const std::optional<std::string> base = config_value_text(data.runs[baseline], key);
            for (std::size_t i : others) {
                const std::optional<std::string> other = config_value_text(data.runs[i], key);
                if (base == other) continue;
                const std::size_t line = j++;
                if (line >= lines.size()) continue;
                const std::string value = fmt::format("{} \u2192 {}", base.value_or("-"), other.value_or("-"));
                const std::size_t at = lines[line].rfind(value);
                const std::size_t from = text::prefix_by_width(lines[line], 2).size();
                const bool beside = at != std::string::npos && at >= from;
                // Values that leave their key too little stand on the next line, cut at its end
                // where it is narrower than they are.
                const bool under = !beside && line + 1 < lines.size() && leading_blanks(lines[line + 1]) == 2 &&
                                   reads_as_cut_of(trim(lines[line + 1]), value);
                if (under) ++j;
                ShownRow row;
                if (!body.place(shot, line, row)) continue;
                row.reading = trim(lines[line].substr(from, beside ? at - from : std::string::npos));
                if (!row.reading.empty() && row.reading.back() == ':') row.reading.pop_back();
                if (beside) row.rest = lines[line].substr(at);
                if (under) row.rest = lines[line + 1];
                row.room = tui::sat_sub_size(line_room, beside ? text::display_width(trim_right(row.rest)) + 2 : 1);
                const ShownRecord run = in_front(run_record(s, data.runs[i].run));
                ShownRow label = row;
                const std::size_t colon = row.reading.find(": ");
                label.reading = row.reading.substr(0, colon);
                label.room = tui::sat_sub_size(line_room, 3) / 2;
                label.record = run;
                labels.rows.push_back(std::move(label));
                row.record = run;
                row.record.who = run.id;
                row.record.id += " " + key.text;
                row.record.tail = ": " + key.text;
                if (text::display_width(value) <= line_room) row.record.values = {value};
                list.rows.push_back(std::move(row));
            }
        }
        add_unseen(labels, compared_records(s));
        // A line's run is called as diff calls every compared run, with changes or not.
        add_unseen(list, compared_records(s));
        out.lists.push_back(std::move(list));
        out.lists.push_back(std::move(labels));
    }
    // Each table's blocks of deltas against the baseline's table, one an other run whose table
    // has its shape, under their titles "{other} - {baseline}".
    for (const std::string& name : data.table_names) {
        const MatrixTable* base = find_table(data.runs[baseline], name);
        const auto start = body.section([&](std::string_view t) { return t == "Delta: " + name; });
        if (base == nullptr || !start) continue;
        std::vector<std::size_t> compared;
        for (std::size_t i : others) {
            const MatrixTable* other = find_table(data.runs[i], name);
            if (other && other->table.n_rows == base->table.n_rows && other->table.n_cols == base->table.n_cols) {
                compared.push_back(i);
            }
        }
        const std::size_t block = 11 * base->table.n_cols + 7, width = body.body.width;
        ShownList list{"diff: titles of Delta: " + name, {}, {}};
        ShownList base_list{"diff: baseline in the titles of Delta: " + name, {}, {}};
        std::size_t j = *start;
        const std::size_t per_line = blocks_per_line(width, block, kBlockGap, compared.size());
        // A title takes its block's columns, or the line's when its block stands alone on it;
        // the other run's label takes what " - " and the baseline's label leave.
        const std::size_t room = block_title_room(width, block, per_line);
        for (const auto& [begin, end] : cut_into_groups(compared.size(), per_line)) {
            for (std::size_t b = begin; b < end && j < lines.size(); ++b) {
                ShownRow row;
                if (!body.place(shot, j, row)) break;
                const std::size_t at = (b - begin) * (block + kBlockGap) + 2;
                const std::string title = trim_right(column_range(lines[j], at, at + room));
                const std::size_t between = title.rfind(" - ");
                row.reading = title.substr(0, between);
                const std::string base = between == std::string::npos ? std::string() : title.substr(between + 3);
                row.room = tui::sat_sub_size(room, 3 + text::display_width(base));
                row.record = in_front(run_record(s, data.runs[compared[b]].run));
                if (between != std::string::npos && base_list.rows.empty()) {
                    ShownRow base_row = row;
                    base_row.reading = base;
                    base_row.room = text::display_width(base);
                    base_row.record = in_front(run_record(s, data.runs[baseline].run));
                    base_list.rows.push_back(std::move(base_row));
                }
                list.rows.push_back(std::move(row));
            }
            j += base->table.n_rows + 3;  // the title, the columns' header, the rows, an empty line
        }
        add_unseen(list, compared_records(s));
        add_unseen(base_list, compared_records(s));
        out.lists.push_back(std::move(list));
        out.lists.push_back(std::move(base_list));
    }
    if (shot.at_bottom) out.ends.push_back(body.end(shot, "diff"));
}

}  // namespace quillet::walk
