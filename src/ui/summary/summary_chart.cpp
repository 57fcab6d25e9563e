/*
 * Turns curve histories into styled text lines in a LineSink, so charts scroll with the
 * surrounding text. append_curve_charts groups the curve names and picks colours, then calls
 * push_curve_group for each group. push_curve_group writes the title and legend, then
 * push_curve_chart asks the sink which of the chart's rows are in its window. It then renders only
 * those rows through chart_to_lines, which buffer_to_lines turns into spans. Rows outside the
 * window are only counted with skip, so the sink's line total is the same whether a chart is drawn
 * or not.
 */
#include "ui/summary/summary_chart.h"

#include <algorithm>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "tui/chart.h"
#include "ui/summary/curve_math.h"
#include "ui/summary/summary.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;
}  // namespace

// Positions wrap modulo 12: position 13 gets palette[1], Magenta.
tui::Color run_palette_color(std::size_t position) {
    static constexpr tui::Color palette[12] = {
        tui::colors::Cyan,       tui::colors::Magenta,      tui::colors::Green,      tui::colors::Yellow,
        tui::colors::Blue,       tui::colors::Red,          tui::colors::LightCyan,  tui::colors::LightMagenta,
        tui::colors::LightGreen, tui::colors::LightYellow,  tui::colors::LightBlue,  tui::colors::LightRed,
    };
    return palette[position % 12];
}

void push_curve_legend(std::vector<Line>& lines, const std::vector<LegendEntry>& entries, std::uint16_t wrap_width) {
    // With no drawn entry nothing is appended, not even a line of two blanks.
    if (std::none_of(entries.begin(), entries.end(), [](const LegendEntry& e) { return e.drawn; })) return;
    constexpr std::size_t kLead = 2 + 3;  // a line's blanks and an entry's "── "
    std::vector<text::CutLabel> names;
    names.reserve(entries.size());
    for (const LegendEntry& entry : entries) names.push_back({entry.name, entry.keep_from, entry.keep_last_from});
    // `shown` is indexed like `entries`, undrawn ones included, so the drawn names stay told apart
    // from them. For wrap_width 20 each name is cut to 15 columns; at 5 or less the budget is 0.
    const std::vector<std::string> shown = text::cut_apart(names, wrap_width > kLead ? wrap_width - kLead : 0);
    Line current{Span("  ")};
    std::size_t length = 2;
    bool first = true;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const LegendEntry& entry = entries[k];
        if (!entry.drawn) continue;
        std::string label = "\u2500\u2500 " + shown[k];
        const std::size_t w = text::display_width(label);
        // The first entry of a line is never wrapped. For example, with wrap_width 30, a line at
        // length 9 takes a 12-column entry, because 9 + 12 + 2 = 23 ≤ 30.
        if (!first) {
            if (length + w + 2 > wrap_width) {
                lines.push_back(std::move(current));
                current = Line{Span("  ")};
                length = 2;
            } else {
                current.push(Span("  "));
                length += 2;
            }
        }
        current.push(Span(std::move(label), Style{}.fg_(entry.color)));
        length += w;
        first = false;
    }
    lines.push_back(std::move(current));
}

std::vector<Line> buffer_to_lines(const tui::Buffer& buffer) {
    const tui::Rect area = buffer.area();
    std::vector<Line> lines;
    lines.reserve(area.height);
    for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
        Line line{Span("  ")};
        // run_start points at the first cell of the current span. A span breaks whenever fg, bg or
        // modifier differs from that cell.
        const tui::Cell* run_start = nullptr;
        std::string run_text;
        auto flush = [&] {
            if (run_start == nullptr) return;
            line.push(Span(std::move(run_text), Style{run_start->fg, run_start->bg, run_start->modifier, tui::Modifier::None}));
            run_text.clear();
        };
        for (std::uint16_t x = area.x; x < area.right(); ++x) {
            const tui::Cell* cell = buffer.cell(x, y);
            if (run_start == nullptr || cell->fg != run_start->fg || cell->bg != run_start->bg ||
                cell->modifier != run_start->modifier) {
                flush();
                run_start = cell;
            }
            run_text += cell->symbol;
        }
        // The last run of each row is flushed here, since no change of style closes it.
        flush();
        // A picture: cut at an edge it loses columns, not words.
        lines.push_back(std::move(line.clipped()));
    }
    return lines;
}

void append_curve_charts(LineSink& sink, const Theme& theme, CurveCache& cache,
                         std::span<const CurveSeries> histories, std::optional<std::int64_t> reference_total_steps,
                         std::uint16_t area_width, const SummaryCurveOptions& options) {
    if (histories.empty()) return;
    std::vector<std::string> names;
    names.reserve(histories.size());
    for (const auto& h : histories) names.push_back(h.first);
    // The chart height depends on the number of groups, so all groups share one size.
    const auto groups = group_curve_names(names);

    const std::uint16_t width = curve_chart_width(area_width, options.curve_width);
    const std::uint16_t height = curve_chart_height(options.curve_height, groups.size());

    for (const auto& group : groups) {
        const bool single = group.members.size() == 1;
        // The curves of this chart, in member order; members without points take no colour.
        std::vector<const CurveSeries*> curves;
        // For each member, the first history with that name is taken. Members whose history has no
        // points are dropped before colours are given, so the palette index k counts only curves
        // that will be drawn.
        for (const auto& member : group.members) {
            for (const auto& h : histories) {
                if (h.first == member) {
                    if (!h.second.empty()) curves.push_back(&h);
                    break;
                }
            }
        }
        // A group with no points at all writes nothing, not even its title.
        if (curves.empty()) continue;

        std::vector<LegendEntry> legend;
        std::vector<ChartCurve> chart_curves;
        for (std::size_t k = 0; k < curves.size(); ++k) {
            // A single-curve chart uses extra_accent, has no legend, and is titled with its
            // member's own name rather than the group title.
            const tui::Color color = single ? theme.extra_accent : run_palette_color(k);
            if (!single) legend.push_back({std::string(curve_short_name(curves[k]->first)), color});
            chart_curves.push_back({curves[k]->second, color});
        }

        // The legend wraps at the chart's width, so it never runs wider than the chart under it.
        push_curve_group(sink, theme, cache, single ? group.members.front() : group.title, legend, width,
                         chart_curves, reference_total_steps, width, height, options.curve_smooth);
    }
}

void push_curve_group(LineSink& sink, const Theme& theme, CurveCache& cache, std::string_view title,
                      const std::vector<LegendEntry>& legend, std::uint16_t legend_width,
                      std::span<const ChartCurve> curves, std::optional<std::int64_t> reference_total_steps,
                      std::uint16_t width, std::uint16_t height, bool smooth) {
    sink.push_empty();
    sink.push(Line{Span("  " + std::string(title), Style{}.fg_(theme.accent).add(tui::Modifier::Bold))});
    std::vector<Line> legend_lines;
    push_curve_legend(legend_lines, legend, legend_width);
    for (Line& line : legend_lines) sink.push(std::move(line));
    push_curve_chart(sink, theme, cache, curves, reference_total_steps, width, height, smooth);
}

void push_curve_chart(LineSink& sink, const Theme& theme, CurveCache& cache, std::span<const ChartCurve> curves,
                      std::optional<std::int64_t> reference_total_steps, std::uint16_t width, std::uint16_t height,
                      bool smooth) {
    const LineSink::Part shown = sink.visible_part(height);
    // visible_part reports how many of the chart's `height` rows fall before the window (`before`)
    // and inside it (`count`).
    if (shown.count == 0) {
        // Out of sight: count the chart's rows without drawing it.
        sink.skip(height);
        return;
    }

    // The shared pointers keep each prepared curve alive while cache.drawn reads from it below,
    // whatever the cache does meanwhile.
    std::vector<std::shared_ptr<const PreparedCurve>> prepared;
    std::vector<CurveExtent> extents;
    for (const ChartCurve& curve : curves) {
        prepared.push_back(cache.get(curve.points, smooth));
        extents.push_back(prepared.back()->extent);
    }
    // The axis ranges come from the cached extents of all the chart's curves, so every curve
    // shares one pair of axes.
    const AxisRanges ranges = curve_axis_ranges(extents, reference_total_steps);
    const Style axis_style = Style{}.fg_(theme.extra_dim);
    tui::Axis x_axis = tui::Axis{}
                           .with_title(Line{Span("step")})
                           .bounds(ranges.x_lo, ranges.x_hi)
                           .with_labels({Span(text::fixed_text(0.0, 0)), Span(text::fixed_text(ranges.x_hi, 0))})
                           .with_style(axis_style);
    tui::Axis y_axis = tui::Axis{}
                           .bounds(ranges.y_lo, ranges.y_hi)
                           .with_labels({Span(text::fixed_text(ranges.y_lo, 3)), Span(text::fixed_text(ranges.y_hi, 3))})
                           .with_style(axis_style);

    // Each curve is drawn from the few points per dot column that the cache keeps for this
    // chart's bounds and size; the chart breaks a curve at its non-finite points itself.
    const tui::Rect graph = tui::Chart({}).x_axis(x_axis).y_axis(y_axis).graph_area(tui::Rect{0, 0, width, height});
    std::vector<tui::Dataset> datasets;
    for (std::size_t k = 0; k < curves.size(); ++k) {
        datasets.emplace_back(*cache.drawn(prepared[k], x_axis, y_axis, graph), Style{}.fg_(curves[k].color));
    }
    tui::Chart chart(std::move(datasets));
    chart.x_axis(std::move(x_axis));
    chart.y_axis(std::move(y_axis));
    // The rows are skipped before, pushed inside, then skipped after the window, always summing to
    // `height`. For example, height 12, before 3 and count 5 give skip 3, push 5, skip 4.
    sink.skip(shown.before);
    for (auto& l : chart_to_lines(chart, width, height, static_cast<std::uint16_t>(shown.before),
                                  static_cast<std::uint16_t>(shown.count))) {
        sink.push(std::move(l));
    }
    sink.skip(height - shown.before - shown.count);
}

}  // namespace quillet
