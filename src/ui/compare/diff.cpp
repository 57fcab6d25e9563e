#include "ui/compare/diff.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "model.h"
#include "numeric.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/common/name_column.h"
#include "ui/compare/analysis_sections.h"
#include "ui/summary/summary.h"
#include "ui/summary/summary_chart.h"

namespace quillet {

namespace {

using tui::Line;
using tui::Span;
using tui::Style;

constexpr std::size_t kNameIndent = 2;    // before the metric names
constexpr std::size_t kNameField = 16;    // the names' column, which a long name widens
constexpr std::size_t kRunColumn = 33;    // the baseline's and every other run's column
// A run's label as the diff names it in its header cell: its column less the blank that keeps
// it off the next one.
constexpr std::size_t kLabelRoom = kRunColumn - 1;
// A config change: "{run}: {key}: {baseline} → {other}"; the run's label stands before its key,
// and a colon after each.
constexpr std::size_t kAfterLabel = 2;  // ": "
constexpr std::size_t kAfterKey = 1;    // ":"

Style fg(const std::optional<tui::Color>& color) { return color ? Style{}.fg_(*color) : Style{}; }

// A run's name (already cut to kLabelRoom) padded to its header cell.
std::string label_cell(const std::string& name) { return text::pad_to_width(name, kRunColumn); }

// One draw's borrowed inputs.
struct Body {
    const CompareData& data;
    std::size_t baseline;
    std::vector<std::size_t> others;  // run indices, in order
    std::size_t width;
    const Theme& theme;
    ListMemo<MetricDeltaNames>& layout_memo;      // what Metric Deltas lays out over every metric
    ListMemo<ConfigChangeLines>& config_memo;  // the lines of Config Changes

    const CompareRunData& run(std::size_t i) const { return data.runs[i]; }
    Style colour(std::size_t i) const { return Style{}.fg_(run_palette_color(i)); }
};

// ---- Metric Deltas ----

// Whether a row differs from the baseline in any other run: a value on one side only, or two
// values not exactly equal (a NaN never equals anything).
bool metric_differs(const Body& b, const CompareRowIndex& rows, std::size_t row) {
    const std::size_t n = b.data.runs.size();
    const std::optional<double>& base = rows.metric_values[row * n + b.baseline];
    for (std::size_t i : b.others) {
        const std::optional<double>& other = rows.metric_values[row * n + i];
        if (base.has_value() != other.has_value()) return true;
        if (base && !(*base == *other)) return true;
    }
    return false;
}

// What the section lays out over every metric: whether it shows at all, and the names'
// column, which widens only into what the body leaves beside the baseline's column and the
// widest cell of the other runs, so that beside a cut name both values and the whole delta
// show.
MetricDeltaNames lay_out_metric_deltas(const Body& b, const CompareRowIndex& rows) {
    const auto& keys = b.data.metric_keys;
    const std::size_t n = b.data.runs.size();
    bool any = false;
    std::size_t widest = 0;
    for (std::size_t row = 0; row < keys.size(); ++row) {
        any = any || metric_differs(b, rows, row);
        const std::optional<double>& base = rows.metric_values[row * n + b.baseline];
        for (std::size_t i : b.others) {
            // The arrow's direction is the delta's sign, so the text's width does not depend on
            // which way the metric improves.
            const DiffCell cell = metric_delta_cell(base, rows.metric_values[row * n + i], true, b.theme);
            widest = std::max(widest, text::display_width(cell.text));
        }
    }
    std::vector<text::CutLabel> names;
    names.reserve(keys.size());
    for (const std::string& key : keys) names.push_back(text::CutLabel{key});
    const std::vector<std::size_t> values(keys.size(), kRunColumn + widest);
    return {any, NameColumn(names, values, kNameField, name_room(b.width, kNameIndent), FieldPadding::Columns)};
}

void metric_deltas(LineSink& sink, const Body& b, const MetricsConfig& metrics) {
    const auto& keys = b.data.metric_keys;
    std::optional<CompareData> indexed;
    const CompareRowIndex& rows = compare_row_index(b.data, indexed);
    const std::size_t n = b.data.runs.size();
    // Made once per build of the data (its load identity), baseline and body width.
    const MetricDeltaNames& layout =
        b.layout_memo.get_keyed({static_cast<std::size_t>(b.data.load.value()), b.baseline, b.width},
                                [&] { return lay_out_metric_deltas(b, rows); });
    if (!layout.any_differs) return;
    push_section_opening(sink, b.theme, "  Metric Deltas");

    const NameColumn& names = layout.names;
    const std::size_t name_column = kNameIndent + names.width();
    const auto groups = cut_into_groups(b.others.size(), columns_per_group(b.width, name_column + kRunColumn, kRunColumn));
    const Style bold = Style{}.add(tui::Modifier::Bold);
    // The section's labels are cut once, apart, to one room: a cell's less its blank, or what
    // the body's edge leaves of the narrowest cell it cuts (rather than a label the edge would
    // cut again; a cell wholly past the edge shows nothing), so that a run reads the same in
    // every header, the baseline in each group's.
    std::size_t label_room = kLabelRoom;
    for (const auto& [begin, end] : groups) {
        for (std::size_t k = 0; k <= end - begin; ++k) {
            const std::size_t start = name_column + k * kRunColumn;
            const std::size_t shown = b.width > start ? b.width - start : 0;
            if (shown > 0) label_room = std::min(label_room, shown);
        }
    }
    const std::vector<std::string> labels = cut_run_labels(b.data, label_room);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) sink.push_empty();
        const auto [begin, end] = groups[g];
        if (sink.visible_next()) {
            Line header{Span(std::string(name_column, ' ')), Span(label_cell(labels[b.baseline]), bold)};
            for (std::size_t k = begin; k < end; ++k) {
                const std::size_t i = b.others[k];
                header.push(Span(label_cell(labels[i]), b.colour(i).add(tui::Modifier::Bold)));
            }
            sink.push(std::move(header));
        } else {
            sink.skip(1);
        }
        // Only the rows in view are built; a row whose values stand under its name takes two lines.
        push_name_rows(sink, names, 0, keys.size(), [&](std::size_t row, LineSink& out) {
            const std::optional<double>& base = rows.metric_values[row * n + b.baseline];
            const bool lower = is_lower_better(keys[row], metrics.minimize, metrics.maximize);
            Line line{Span("  " + names.cell(row))};
            if (names.below(row)) {
                out.push(Line{Span("  " + names.fitted(row))});
                line = Line{Span("  ")};
            }
            line.push(Span(text::pad_to_width(metric_text(base), kRunColumn)));
            for (std::size_t k = begin; k < end; ++k) {
                const DiffCell cell = metric_delta_cell(base, rows.metric_values[row * n + b.others[k]], lower, b.theme);
                line.push(Span(text::pad_to_width(cell.text, kRunColumn), fg(cell.color)));
            }
            out.push(std::move(line));
        });
    }
}

// ---- Config Changes ----

// The lines of the changes, key by key and the runs in order within a key. The runs' labels
// are cut once, apart from every compared run's, to one room: the widest label of a run with
// changes, but no more than leaves each run's keys their column (its widest key) and its widest
// values beside them, or half the line when that is more, so a run reads the same on every
// line of the section. The key gives way beside it: a run's keys take what its label leaves of
// the line, cut apart from each other, and a change whose values leave its key too little has
// them on the next line (ui/common/name_column.h).
ConfigChangeLines lay_out_config_changes(const Body& b) {
    struct Change {
        std::size_t run;
        const ConfigKey* key;
        std::string values;  // "{baseline} → {other}"
    };
    std::vector<Change> changes;
    for (const ConfigKey& key : b.data.config_keys) {
        const std::optional<std::string> base = config_value_text(b.run(b.baseline), key);
        for (std::size_t i : b.others) {
            const std::optional<std::string> other = config_value_text(b.run(i), key);
            if (base == other) continue;  // equal texts, or both absent
            changes.push_back({i, &key, fmt::format("{} \u2192 {}", base.value_or("-"), other.value_or("-"))});
        }
    }
    ConfigChangeLines out;
    if (changes.empty()) return out;

    const std::size_t line = tui::sat_sub_size(b.width, kNameIndent);
    const std::size_t fixed = kAfterLabel + kAfterKey;
    // What stands after a label: its run's keys in one column, a blank and the values.
    std::size_t widest_label = 0, widest_rest = 0;
    std::vector<std::vector<std::size_t>> of_run(b.data.runs.size());  // each run's changes, in order
    std::vector<std::size_t> widest_key(b.data.runs.size()), widest_values(b.data.runs.size());
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const std::size_t run = changes[k].run;
        of_run[run].push_back(k);
        widest_label = std::max(widest_label, text::display_width(b.run(run).display_label()));
        widest_key[run] = std::max(widest_key[run], text::display_width(changes[k].key->text));
        widest_values[run] = std::max(widest_values[run], text::display_width(changes[k].values));
        widest_rest = std::max(widest_rest, widest_key[run] + 1 + widest_values[run]);
    }
    const std::size_t room = tui::sat_sub_size(line, fixed);
    const std::size_t label_room = std::min(widest_label, std::max(room / 2, tui::sat_sub_size(room, widest_rest)));
    const std::vector<std::string> labels = cut_run_labels(b.data, label_room);

    // Each run's keys, in the line its label leaves them, beside their values.
    std::vector<std::string> heads(changes.size());
    std::vector<bool> below(changes.size());
    for (std::size_t run = 0; run < of_run.size(); ++run) {
        const std::vector<std::size_t>& mine = of_run[run];
        if (mine.empty()) continue;
        std::vector<text::CutLabel> keys;
        std::vector<std::size_t> values;
        for (const std::size_t k : mine) {
            keys.push_back(text::CutLabel{changes[k].key->text});
            values.push_back(text::display_width(changes[k].values));
        }
        const std::size_t key_line = tui::sat_sub_size(room, text::display_width(labels[run]));
        const NameColumn column(keys, values, 1, NameRoom{key_line, key_line}, FieldPadding::Columns);
        for (std::size_t j = 0; j < mine.size(); ++j) {
            heads[mine[j]] = "  " + labels[run] + ": " + column.fitted(j) + ":";
            below[mine[j]] = column.below(j);
        }
    }
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (below[k]) {
            out.lines.push_back({changes[k].run, std::move(heads[k])});
            out.lines.push_back({changes[k].run, "  " + changes[k].values});
        } else {
            out.lines.push_back({changes[k].run, std::move(heads[k]) + " " + changes[k].values});
        }
    }
    return out;
}

void config_changes(LineSink& sink, const Body& b) {
    // Made once per build of the data (its load identity), baseline and body width.
    const ConfigChangeLines& changes = b.config_memo.get_keyed(
        {static_cast<std::size_t>(b.data.load.value()), b.baseline, b.width}, [&] { return lay_out_config_changes(b); });
    if (changes.lines.empty()) return;
    push_section_opening(sink, b.theme, "  Config Changes");
    const LineSink::Part part = sink.visible_part(changes.lines.size());
    sink.skip(part.before);
    for (std::size_t k = part.before; k < part.before + part.count; ++k) {
        sink.push(Line{Span(changes.lines[k].text, b.colour(changes.lines[k].run))});
    }
    sink.skip(changes.lines.size() - part.before - part.count);
}

// ---- Delta blocks of tables ----

double as_float(const CellValue& cell) {
    if (const double* f = std::get_if<double>(&cell)) return *f;
    return static_cast<double>(std::get<std::int64_t>(cell));
}

// The width of one comparison block of a table of `cols` columns, saturating.
std::size_t delta_block_width(std::size_t cols) {
    constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
    return cols > (max - 7) / 11 ? max : 11 * cols + 7;
}

// A line that stops growing at the body's width: what lies past it is cut when drawn, so
// a table of a million columns costs the columns that show, not the million.
class BoundedLine {
public:
    explicit BoundedLine(std::size_t width) : width_(width) {}
    bool full() const { return at_ >= width_; }
    void push(tui::Span span) {
        at_ += span.width();
        line_.push(std::move(span));
    }
    Line take() { return std::move(line_); }

private:
    std::size_t width_;
    std::size_t at_ = 0;
    Line line_;
};

// The titles "{other} - {baseline}" of a table's blocks, by run index, each in `room`
// columns: the baseline's label takes half of what " - " leaves, or what the widest other
// label leaves when that is more (never more than it needs); the other labels take the
// rest, cut apart.
std::vector<std::string> delta_titles(const Body& b, std::size_t room) {
    constexpr std::size_t kBetween = 3;  // " - "
    const std::size_t labels = room > kBetween ? room - kBetween : 0;
    std::size_t widest_other = 0;
    for (std::size_t i : b.others) widest_other = std::max(widest_other, text::display_width(b.run(i).display_label()));
    const std::size_t base_width = text::display_width(b.run(b.baseline).display_label());
    const std::size_t base_room =
        std::min(base_width, std::max(labels / 2, labels > widest_other ? labels - widest_other : 0));
    const std::string base = cut_run_labels(b.data, base_room)[b.baseline];
    std::vector<std::string> titles = cut_run_labels(b.data, labels - base_room);
    for (std::string& title : titles) title += " - " + base;
    return titles;
}

void delta_group(LineSink& sink, const Body& b, const TableData& base,
                 const std::vector<std::pair<std::size_t, const TableData*>>& group, const std::vector<std::string>& titles) {
    const std::size_t cols = base.n_cols;
    const std::size_t rows = base.n_rows;
    const Style dim = Style{}.fg_(b.theme.accent_dim);
    const std::string gap(kBlockGap, ' ');
    const std::size_t lines = 3 + rows;  // title, column header, rows, empty line
    if (!sink.any_visible(lines)) {
        sink.skip(lines);
        return;
    }

    if (sink.visible_next()) {
        BoundedLine title(b.width);
        for (std::size_t k = 0; k < group.size() && !title.full(); ++k) {
            const std::size_t i = group[k].first;
            if (k > 0) title.push(Span(gap));
            // Padding past the body's width would never show.
            const std::size_t pad = std::min(delta_block_width(cols) - 2, b.width);
            title.push(Span("  " + text::pad_to_width(titles[i], pad), b.colour(i).add(tui::Modifier::Bold)));
        }
        sink.push(title.take());
    } else {
        sink.skip(1);
    }

    if (sink.visible_next()) {
        BoundedLine header(b.width);
        for (std::size_t k = 0; k < group.size() && !header.full(); ++k) {
            if (k > 0) header.push(Span(gap));
            header.push(Span(std::string(7, ' ')));
            for (std::size_t j = 1; j <= cols && !header.full(); ++j) {
                header.push(Span(fmt::format("{:>9}  ", fmt::format("C{}", j)), dim));
            }
        }
        sink.push(header.take());
    } else {
        sink.skip(1);
    }

    for (std::size_t r = 0; r < rows; ++r) {
        if (!sink.visible_next()) {
            sink.skip(1);
            continue;
        }
        BoundedLine line(b.width);
        for (std::size_t k = 0; k < group.size() && !line.full(); ++k) {
            if (k > 0) line.push(Span(gap));
            line.push(Span(table_row_label(r) + " ", dim));
            const TableData& other = *group[k].second;
            for (std::size_t c = 0; c < cols && !line.full(); ++c) {
                DiffCell cell = table_delta_cell(as_float(base.rows[r][c]), as_float(other.rows[r][c]), b.theme);
                line.push(Span(std::move(cell.text), fg(cell.color)));
            }
        }
        sink.push(line.take());
    }
    sink.push_empty();
}

// A table's rows hold n_cols cells each when it was read from a file; a hand-made one
// that does not is treated as having another shape, so no cell is read past its row.
bool well_formed(const TableData& t) {
    if (t.rows.size() != t.n_rows) return false;
    for (const auto& row : t.rows) {
        if (row.size() != t.n_cols) return false;
    }
    return true;
}

void table_deltas(LineSink& sink, const Body& b) {
    for (const std::string& name : b.data.table_names) {
        const MatrixTable* base = find_table(b.run(b.baseline), name);
        if (base == nullptr || !well_formed(base->table)) continue;
        std::vector<std::pair<std::size_t, const TableData*>> compared;
        for (std::size_t i : b.others) {
            const MatrixTable* other = find_table(b.run(i), name);
            if (other == nullptr || other->table.n_rows != base->table.n_rows ||
                other->table.n_cols != base->table.n_cols || !well_formed(other->table)) {
                continue;
            }
            compared.emplace_back(i, &other->table);
        }
        if (compared.empty()) continue;
        push_section_opening(sink, b.theme, fmt::format("  Delta: {}", name));
        const std::size_t block = delta_block_width(base->table.n_cols);
        const std::size_t per_line = blocks_per_line(b.width, block, kBlockGap, compared.size());
        const std::vector<std::string> titles = delta_titles(b, block_title_room(b.width, block, per_line));
        for (const auto& [begin, end] : cut_into_groups(compared.size(), per_line)) {
            delta_group(sink, b, base->table,
                        {compared.begin() + static_cast<std::ptrdiff_t>(begin),
                         compared.begin() + static_cast<std::ptrdiff_t>(end)},
                        titles);
        }
    }
}

}  // namespace

DiffCell metric_delta_cell(std::optional<double> baseline, std::optional<double> other, bool lower_is_better,
                           const Theme& theme) {
    if (baseline && other) {
        // The same infinity on both sides is no change (inf − inf alone would be NaN).
        const double d = std::isinf(*baseline) && *other == *baseline ? 0.0 : *other - *baseline;
        const bool unchanged = std::fabs(d) < EPSILON;
        const char* arrow = unchanged ? " " : d > 0 ? "\u2191" : "\u2193";
        const bool improved = lower_is_better ? d < 0 : d > 0;
        const tui::Color color = unchanged ? theme.accent_dim : improved ? theme.success : theme.error;
        return {fmt::format("{} \u0394 {}{} {}", text::fixed_text(*other, 4), d > 0 ? "+" : "", text::fixed_text(d, 4), arrow),
                color};
    }
    if (baseline) return {"-", theme.error};
    if (other) return {text::fixed_text(*other, 4), theme.success};
    return {"-", std::nullopt};
}

DiffCell table_delta_cell(double baseline, double other, const Theme& theme) {
    if (std::isnan(baseline) || std::isnan(other)) return {text::pad_left("\u00b7", 9) + "  ", theme.accent_dim};
    // The same infinity on both sides is an equal pair, no change (inf − inf would be NaN).
    const double d = std::isinf(baseline) && other == baseline ? 0.0 : other - baseline;
    const tui::Color color = std::fabs(d) < EPSILON ? theme.accent_dim : d > 0 ? theme.success : theme.error;
    return {text::pad_left((d > 0 ? "+" : "") + text::fixed_text(d, 2), 9) + "  ", color};
}

void DiffView::build_body(LineSink& sink, const CompareData& data, std::size_t baseline, std::size_t width,
                          const MetricsConfig& metrics) const {
    Body b{data, baseline, {}, width, theme_, metric_deltas_, config_changes_};
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
        if (i != baseline) b.others.push_back(i);
    }
    metric_deltas(sink, b, metrics);
    config_changes(sink, b);
    table_deltas(sink, b);
    sink.push_empty();
}

void DiffView::render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const {
    if (!state.compare || state.compare->runs.size() < 2) {
        const bool one_left = state.compare && state.compare->runs.size() == 1;
        draw_analysis_notice(frame, area, state, theme_, " Diff ", AnalysisTab::Diff,
                             one_left ? "Nothing to diff: a diff needs two runs, and only one marked run is left."
                                      : "Nothing to diff: a diff needs two runs, and no marked run is left.",
                             measured);
        return;
    }
    const CompareData& data = *state.compare;
    const std::size_t baseline = state.baseline_compared();

    // " Diff: {baseline} vs {others joined by ", "} ", on the top border between its corners.
    std::vector<std::size_t> order{baseline};
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
        if (i != baseline) order.push_back(i);
    }
    std::vector<std::string_view> separators(order.size() - 1, ", ");
    separators.front() = " vs ";
    const std::string title =
        runs_title(" Diff: ", data, order, separators, tui::sat_sub(area.width, std::uint16_t{2}));
    const tui::Rect body = draw_analysis_frame(frame, area, theme_, title, AnalysisTab::Diff);

    const TextWindow window = analysis_body_window(
        state, body, [&](LineSink& sink) { build_body(sink, data, baseline, body.width, state.config.metrics); });
    draw_analysis_body(frame, body, window, measured);
}

AppAction DiffView::handle_event(const AppEvent& event, AppState& state) const {
    return handle_analysis_event(event, state, AnalysisTab::Diff);
}

}  // namespace quillet
