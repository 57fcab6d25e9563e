#include "ui/summary/summary.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "config/color.h"
#include "config/highlight.h"
#include "text/cut.h"
#include "text/number.h"
#include "text/timestamp.h"
#include "text/width.h"
#include "tui/paragraph.h"
#include "app/list_labels.h"
#include "ui/common/name_column.h"
#include "ui/common/run_label.h"
#include "ui/summary/summary_chart.h"
#include "ui/summary/summary_layout.h"

namespace quillet {

namespace {

using tui::Line;
using tui::Span;
using tui::Style;

Style fg(tui::Color c) { return Style{}.fg_(c); }

// What a run row takes after its label: the status dot and its blank, the start time and a blank.
constexpr std::size_t kRunRowTime = 2 + 19 + 1;

tui::Color tag_color(const SummaryInput& input, const std::string& tag, std::size_t position) {
    for (const auto& def : input.tag_definitions) {
        if (def.name == tag) return parse_color(def.color);
    }
    return tag_palette_color(position);
}

std::string cell_text(const CellValue& cell) {
    if (const auto* f = std::get_if<double>(&cell)) {
        if (std::isnan(*f)) return "\u00b7";
        return text::fixed_text(*f, 2);
    }
    return fmt::format("{}", std::get<std::int64_t>(cell));
}

}  // namespace

tui::Color tag_palette_color(std::size_t position) {
    static constexpr tui::Color palette[5] = {tui::colors::Magenta, tui::colors::Blue, tui::colors::Cyan,
                                              tui::colors::Green, tui::colors::Yellow};
    return palette[position % 5];
}

tui::Line separator_line(tui::Color color, std::size_t dashes) {
    std::string rule;
    rule.reserve(dashes * 3);
    for (std::size_t i = 0; i < dashes; ++i) rule += "\u2500";
    // A rule cut at an edge leaves nothing out that reads.
    return std::move(Line{Span("  "), Span(std::move(rule), fg(color))}.clipped());
}

void push_section_opening(LineSink& sink, const Theme& theme, std::string heading) {
    sink.push_empty();
    sink.push(Line{Span(std::move(heading), fg(theme.accent).add(tui::Modifier::Bold))});
    sink.push(separator_line(theme.border));
}

std::string table_row_label(std::size_t index) { return "  R" + text::pad_right(fmt::format("{}", index + 1), 3); }

void draw_lines(tui::Frame& frame, tui::Rect area, std::span<const Line> lines) {
    std::uint16_t y = area.y;
    for (const Line& line : lines) {
        if (y >= area.bottom()) break;
        frame.buffer().set_line(area.x, y, line, area.width);
        ++y;
    }
}

std::string match_highlight_rule(const CellValue& cell, const std::vector<HighlightRule>& rules) {
    if (const auto* f = std::get_if<double>(&cell)) return quillet::match_highlight_rule(*f, rules);
    return quillet::match_highlight_rule(std::get<std::int64_t>(cell), rules);
}

tui::Span table_cell_span(const CellValue& cell, const std::vector<HighlightRule>& rules) {
    const std::string color = match_highlight_rule(cell, rules);
    if (color == "transparent") return Span(std::string(10, ' '));
    return Span(text::pad_left(cell_text(cell), 8) + "  ", fg(parse_color(color)));
}

std::string summary_start_time(const std::string& started_at) {
    if (auto instant = text::parse_rfc3339(started_at)) {
        if (auto local = text::format_local(*instant, "%Y-%m-%d %H:%M:%S")) return *local;
    }
    return first_chars(started_at, 19);
}

const Run* summary_reference_run(const std::vector<Run>& runs, std::optional<std::size_t> selected) {
    if (selected) return (*selected < runs.size() ? &runs[*selected] : nullptr);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (it->status.is_completed()) return &*it;
    }
    return runs.empty() ? nullptr : &runs.front();
}

ScrollMeasure SummaryRenderer::render(tui::Frame& frame, const ScrollBody& body, const SummaryInput& input,
                                      const std::vector<SummarySection>& sections, std::uint16_t scroll,
                                      const SummaryCurveOptions& curves,
                                      const std::vector<HighlightRule>& highlight) const {
    const tui::Rect area = body.area;
    const TextWindow window = build_window(scroll, body,
                                           [&](LineSink& sink) { build_lines(sink, input, sections, curves, highlight); });
    const std::uint64_t total = window.measure.content_rows;  // the rows under the window included
    const std::uint64_t top = window.measure.offset;

    draw_lines(frame, area, window.lines.lines());
    auto& buf = frame.buffer();
    if (total > area.height && area.height > 0) {
        const Style dim = fg(theme_.accent_dim);
        // A marker takes its row alone: the rest of a legend or chart row under it would
        // read as part of it.
        auto marker = [&](std::uint16_t row, const char* text) {
            const tui::Rect line{area.x, row, area.width, 1};
            tui::Clear{}.render(line, buf);
            tui::Paragraph(tui::Text{Line{Span(text, dim)}}).render(line, buf);
        };
        if (top > 0) marker(area.y, " \u25b2 more above");
        // On the last row that the selection window leaves whole.
        if (top + area.height < total && body.clear_rows() > 0) {
            marker(static_cast<std::uint16_t>(area.y + body.clear_rows() - 1), " \u25bc more below");
        }
    }
    return window.measure;
}

void SummaryRenderer::build_lines(LineSink& sink, const SummaryInput& input,
                                  const std::vector<SummarySection>& sections, const SummaryCurveOptions& curves,
                                  const std::vector<HighlightRule>& highlight) const {
    header(sink, input);
    for (auto section : sections) {
        switch (section) {
            case SummarySection::Runs: runs_section(sink, input); break;
            case SummarySection::Metrics: metrics_section(sink, input); break;
            case SummarySection::Curves: curves_section(sink, input, curves); break;
            case SummarySection::Tables: tables_section(sink, input, highlight); break;
        }
    }
    sink.push_empty();
}

void SummaryRenderer::header(LineSink& sink, const SummaryInput& input) const {
    sink.push_empty();
    sink.push(Line{Span("  " + input.title, theme_.title_style)});
    const std::size_t n = input.runs.size();
    std::string counts = fmt::format("  {} {}", n, n == 1 ? "run" : "runs");
    if (input.unique_configs > 0) counts += fmt::format(" \u00b7 {} unique configs", input.unique_configs);
    sink.push(Line{Span(std::move(counts))});
}

void SummaryRenderer::runs_section(LineSink& sink, const SummaryInput& input) const {
    const std::size_t n = input.runs.size();
    if (n == 0) return;
    const RunsWindow window = summary_runs_window(n, input.selected_run);

    push_section_opening(sink, theme_,
                         n <= 5 ? std::string("  Runs") : fmt::format("  Runs ({}/{})", window.end - window.start + 1, n));

    const Style dim = fg(theme_.accent_dim);
    const std::size_t m = window.others.size();
    const std::vector<std::size_t> rows = window.rows();
    // The runs are of one experiment: runs of one name there end in their short ids.
    std::vector<ListRecord> records;
    records.reserve(n);
    for (const Run& run : input.runs) records.push_back({run.id, run_label(run), {}});
    const std::vector<ListLabel>& apart = runs_apart_.get(records);
    // A cut label reads as none of the runs outside the window either.
    std::vector<text::CutLabel> whole;
    whole.reserve(n);
    for (const ListLabel& label : apart) whole.push_back(text::CutLabel{label.text});
    // The labels of the rows shown share a column of the label's 12 columns and the blank
    // before the dot, widened for a long name only into what the rows leave beside the
    // indent, the dot, the start time and the blank after it (where the mark of cut metrics
    // stands), and their metrics: a first metric whole, or in what the labels' field leaves
    // it, its name cut before its value. A row whose first metric does not fit there even so
    // has its metrics on a line of their own, under the row. A pane too narrow for the field,
    // the dot and the time is laid out as one just wide enough, and cut at its edge: the
    // label keeps its line.
    constexpr std::size_t kField = 12 + 1;
    const std::size_t beside_field = tui::sat_sub_size(input.width, std::size_t{2 + kField + kRunRowTime});
    const NameRoom room{std::max(tui::sat_sub_size(input.width, 2), kField + kRunRowTime), input.width / 2u};
    const NameColumn& labels = run_labels_.get_in_window(
        whole, rows,
        [&](std::size_t k) {
            const std::size_t first = first_metric_width(input, rows[k], false);
            const bool beside = first > 0 && first_metric_width(input, rows[k], true) <= beside_field;
            return kRunRowTime + (beside ? std::min(first, beside_field) : 0);
        },
        kField, room, FieldPadding::Scalars);
    run_row(sink, input, labels, 0, rows[0], false);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const std::size_t pos = window.start + k - 1;
        if (pos == window.start && window.start > 0) {
            sink.push(Line{Span(fmt::format("  \u25b2 {} more above", window.start), dim)});
        }
        run_row(sink, input, labels, k, rows[k], n > 1);
        if (pos + 1 == window.end && m > window.end) {
            sink.push(Line{Span(fmt::format("  \u25bc {} more below", m - window.end), dim)});
        }
    }
}

std::size_t SummaryRenderer::first_metric_width(const SummaryInput& input, std::size_t index, bool least) {
    if (index >= input.run_metrics.size() || input.run_metrics[index].empty()) return 0;
    const ScalarMetric& first = input.run_metrics[index].front();
    const std::size_t name = text::display_width(first.name);
    return 1 + (least ? std::min(name, kLeastNameColumn - 1) : name) + 2 + text::fixed_text(first.value, 3).size();
}

namespace {

// A run row's first three metrics, "{name}: {value:.3}" two blanks apart, in `room` columns:
// a name that does not fit is cut before its value, and the metrics after it are left out,
// as is a metric whose value would leave its name too little; "…" stands for what is left out.
std::string run_row_metrics(std::span<const ScalarMetric> metrics, std::size_t room) {
    std::string out;
    std::size_t left = room;
    for (std::size_t i = 0; i < metrics.size() && i < 3; ++i) {
        const std::string value = ": " + text::fixed_text(metrics[i].value, 3);
        const std::size_t gap = i > 0 ? 2 : 0;
        const std::size_t name = text::display_width(metrics[i].name);
        const std::size_t value_width = value.size();
        // What the value leaves its name; a metric whose name would keep too little is left out.
        const std::size_t name_room = tui::sat_sub_size(left, gap + value_width);
        if (name_room < std::min(name, kLeastNameColumn - 1)) {
            if (left >= gap + 1) out += std::string(gap, ' ') + std::string(text::kEllipsis);
            break;
        }
        out += std::string(gap, ' ') + text::cut_end(metrics[i].name, name_room) + value;
        left -= gap + std::min(name, name_room) + value_width;
        if (name > name_room) {
            if (i + 1 < std::min<std::size_t>(metrics.size(), 3) && left >= 3) out += "  " + std::string(text::kEllipsis);
            break;
        }
    }
    return out;
}

}  // namespace

void SummaryRenderer::run_row(LineSink& sink, const SummaryInput& input, const NameColumn& labels, std::size_t k,
                              std::size_t index, bool dimmed) const {
    const Run& run = input.runs[index];
    const Style dim = fg(theme_.accent_dim);
    const Style plain = dimmed ? dim : Style{};
    const std::span<const ScalarMetric> metrics =
        index < input.run_metrics.size() ? std::span<const ScalarMetric>(input.run_metrics[index])
                                         : std::span<const ScalarMetric>();

    Line row;
    row.push(Span("  "));
    row.push(Span(labels.cell(k), plain));
    row.push(Span("\u25cf ", dimmed ? dim : theme_.run_status_style(run.status)));
    row.push(Span(summary_start_time(run.started_at) + " ", dim));
    // The metrics beside the row where their first one fits there with its name at its least,
    // else on a line of their own.
    std::optional<Line> metrics_line;
    if (!metrics.empty()) {
        const std::size_t room = tui::sat_sub_size(input.width, row.width() + 1);
        if (first_metric_width(input, index, true) <= room + 1) {
            row.push(Span(" " + run_row_metrics(metrics, room), plain));
        } else {
            metrics_line = Line{Span("    "), Span(run_row_metrics(metrics, tui::sat_sub_size(input.width, 4)), plain)};
        }
    }

    const auto tags = parse_tag_list(run.tags);
    if (tags.empty()) {
        sink.push(std::move(row));
        if (metrics_line) sink.push(std::move(*metrics_line));
        return;
    }

    const std::size_t w = row.width();
    std::vector<std::string> chips;
    std::vector<std::size_t> chip_widths;
    for (const auto& tag : tags) {
        chips.push_back(" " + tag + " ");
        chip_widths.push_back(text::display_width(chips.back()));
    }
    auto chip_style = [&](std::size_t i) {
        if (dimmed) return dim;
        return Style{}.fg_(tui::colors::Black).bg_(tag_color(input, tags[i], i)).add(tui::Modifier::Bold);
    };
    // Chips stay inside the pane: they wrap, and one wider than its line is cut with "…".
    const TagChipLayout layout = layout_tag_chips(chip_widths, w, input.width);
    for (std::size_t li = 0; li < layout.lines.size(); ++li) {
        const std::vector<std::size_t>& placed = layout.lines[li];
        if (li == 0) {
            if (placed.empty()) {
                sink.push(std::move(row));
                if (metrics_line) sink.push(std::move(*metrics_line));
                continue;
            }
        } else if (placed.empty()) {
            continue;
        }
        Line line;
        std::size_t left = li == 0 ? layout.row_room : layout.continuation_room;
        if (li == 0) {
            line = std::move(row);
        } else {
            line.push(Span(std::string(layout.indent, ' ')));
        }
        for (std::size_t k = 0; k < placed.size(); ++k) {
            const std::size_t i = placed[k];
            if (li == 0 || k > 0) line.push(Span(" "));
            if (k > 0) left = left > 0 ? left - 1 : 0;
            std::string chip = chips[i];
            if (chip_widths[i] > left) {
                if (left == 0) break;
                chip = text::cut_end(chip, left);
            }
            left -= std::min(left, text::display_width(chip));
            line.push(Span(std::move(chip), chip_style(i)));
        }
        sink.push(std::move(line));
        if (li == 0 && metrics_line) sink.push(std::move(*metrics_line));
    }
}

const SummaryRenderer::MetricValueWidths& SummaryRenderer::metric_value_widths(const SummaryInput& input) const {
    // Keyed on every number a value column shows, bit for bit, and on the parameters' values.
    constexpr std::size_t kFields = 5;
    const std::size_t numbers = input.aggregates.size() * kFields;
    const auto label_at = [&](std::size_t i) -> text::CutLabel {
        if (i >= numbers) return text::CutLabel{input.run_params[i - numbers].value};
        const MetricAggregate& agg = input.aggregates[i / kFields];
        switch (i % kFields) {
            case 0: return bytes_label(agg.mean);
            case 1: return bytes_label(agg.std);
            case 2: return bytes_label(agg.min);
            case 3: return bytes_label(agg.max);
            default: return bytes_label(agg.count);
        }
    };
    return metric_values_.get(numbers + input.run_params.size(), label_at, {}, [&](std::span<const text::CutLabel>) {
        const auto& aggs = input.aggregates;
        MetricValueWidths widths;
        const auto spread = [&](std::size_t i) { return aggs[i].count > 1; };
        widths.mean = number_column_width(8, aggs.size(), [&](std::size_t i) {
            return spread(i) ? text::fixed_text(aggs[i].mean, 4).size() : 0;
        });
        widths.std = number_column_width(8, aggs.size(), [&](std::size_t i) {
            return spread(i) ? text::fixed_text(aggs[i].std, 4).size() : 0;
        });
        widths.rows.reserve(aggs.size() + input.run_params.size());
        for (const MetricAggregate& agg : aggs) {
            widths.rows.push_back(agg.count > 1 ? 6 + widths.mean + 1 + widths.std + 1 +
                                                      text::fixed_text(agg.min, 4).size() + 2 +
                                                      text::fixed_text(agg.max, 4).size() + 1
                                                : text::fixed_text(agg.mean, 4).size());
        }
        for (const RunParam& param : input.run_params) widths.rows.push_back(text::display_width(param.value));
        return widths;
    });
}

void SummaryRenderer::metrics_section(LineSink& sink, const SummaryInput& input) const {
    if (input.aggregates.empty() && input.run_params.empty()) return;
    push_section_opening(sink, theme_, "  Summary");
    const Style dim = fg(theme_.accent_dim);
    // One name column for the aggregates and the parameters, widened only into what their
    // values leave; the mean and the std keep a blank after them too, so a wide number never
    // runs into the next one. Values that leave a name too little stand under it, the mean
    // and the std with one blank after each.
    const MetricValueWidths& widths = metric_value_widths(input);
    const std::size_t aggregates = input.aggregates.size();
    const NameColumn& names = metric_names_.get(
        aggregates + input.run_params.size(),
        [&](std::size_t i) {
            return text::CutLabel{i < aggregates ? input.aggregates[i].name : input.run_params[i - aggregates].name};
        },
        [&](std::size_t i) { return widths.rows[i]; }, 14, name_room(input.width, 2), FieldPadding::Scalars);

    // Only the rows in view are built.
    const auto push_row = [&](LineSink& out, std::size_t i, std::vector<Span> values) {
        if (!names.below(i)) {
            Line line{Span("  " + names.cell(i))};
            for (Span& value : values) line.push(std::move(value));
            out.push(std::move(line));
            return;
        }
        out.push(Line{Span("  " + names.fitted(i))});
        Line line{Span("  ")};
        for (Span& value : values) line.push(std::move(value));
        out.push(std::move(line));
    };
    push_name_rows(sink, names, 0, aggregates, [&](std::size_t i, LineSink& out) {
        const MetricAggregate& agg = input.aggregates[i];
        if (agg.count <= 1) return push_row(out, i, {Span(text::fixed_text(agg.mean, 4))});
        const bool below = names.below(i);
        const auto padded = [&](double v, std::size_t w) {
            const std::string t = text::fixed_text(v, 4);
            return below ? t + " " : text::pad_right(t, w);
        };
        push_row(out, i,
                 {Span("mean: " + padded(agg.mean, widths.mean)), Span("\u00b1" + padded(agg.std, widths.std), dim),
                  Span("[" + text::fixed_text(agg.min, 4) + ", " + text::fixed_text(agg.max, 4) + "]", dim)});
    });
    push_name_rows(sink, names, aggregates, aggregates + input.run_params.size(), [&](std::size_t i, LineSink& out) {
        push_row(out, i, {Span(input.run_params[i - aggregates].value, fg(theme_.accent))});
    });
}

void SummaryRenderer::tables_section(LineSink& sink, const SummaryInput& input,
                                     const std::vector<HighlightRule>& highlight) const {
    const TableData* table = input.table;
    if (table == nullptr || table->n_rows == 0 || table->n_cols == 0) return;
    const Style dim = fg(theme_.accent_dim);

    sink.push_empty();
    sink.push(Line{Span("  " + input.table_title.value_or("Table"), fg(theme_.accent).add(tui::Modifier::Bold))});
    if (input.has_table_axes) {
        if (sink.visible_next()) {
            Line header{Span(std::string(7, ' '))};
            for (std::uint64_t c = 1; c <= table->n_cols; ++c) {
                header.push(Span(text::pad_left(fmt::format("C{}", c), 8) + "  ", dim));
            }
            sink.push(std::move(header));
        } else {
            sink.skip(1);
        }
    }
    for (std::size_t r = 0; r < table->rows.size(); ++r) {
        if (!sink.visible_next()) {
            sink.skip(1);
            continue;
        }
        Line line{Span(table_row_label(r) + " ", dim)};
        for (const auto& cell : table->rows[r]) line.push(table_cell_span(cell, highlight));
        sink.push(std::move(line));
    }
    sink.push_empty();
    sink.push(Line{Span(fmt::format("  {}\u00d7{}", table->n_rows, table->n_cols), dim)});
}

void SummaryRenderer::curves_section(LineSink& sink, const SummaryInput& input,
                                     const SummaryCurveOptions& curves) const {
    append_curve_charts(sink, theme_, curve_cache_, input.metric_histories, input.reference_total_steps, input.width,
                        curves);
}

}  // namespace quillet
