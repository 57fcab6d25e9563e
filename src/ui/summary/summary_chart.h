#pragma once
// Curve charts that live inside scrolling text: a chart is drawn into an off-screen buffer
// of its own size and copied back as styled lines, so it scrolls and clips like the text
// around it. Used by the summary and by the compare view's overlaid curves.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/curves.h"
#include "tui/buffer.h"
#include "tui/geometry.h"
#include "tui/text.h"
#include "ui/summary/curve_cache.h"
#include "ui/common/line_sink.h"
#include "ui/common/theme.h"

namespace quillet {

struct SummaryCurveOptions;

// The twelve colours given to runs and to the curves of a multi-curve chart, by position.
tui::Color run_palette_color(std::size_t position);

struct LegendEntry {
    std::string name;
    tui::Color color;
    // Where the parts of a long name that a cut keeps longest start (text::CutLabel): the
    // compare view's "{experiment}/{run}: {curve}" gives up its experiment's part, then its
    // run's, before the curve's name. 0: the name is one part.
    std::size_t keep_from = 0;
    std::size_t keep_last_from = 0;
    // An entry the chart might have held but does not (a run without one of the group's
    // curves): not drawn, but the drawn names are cut apart from it, so that an entry tells
    // which of the group's curves it is.
    bool drawn = true;
};

// Appends legend lines "  ── a  ── b", wrapping before an entry that would pass `wrap_width`
// display columns; each line starts with two blanks. An entry is never wider than a line:
// the names of the legend are cut apart (text/cut.h), from those not drawn too, to what a line
// leaves beside its two blanks and the entry's "── ".
void push_curve_legend(std::vector<tui::Line>& lines, const std::vector<LegendEntry>& entries,
                       std::uint16_t wrap_width);

// One line per buffer row: two blanks, then the row's cells with equal colours and
// modifiers merged into one span.
std::vector<tui::Line> buffer_to_lines(const tui::Buffer& buffer);

// Draws `chart` as laid out in width × height and copies its rows first .. first + count − 1
// (as many of them as the chart has; by default all of them) into lines. Only the rows
// copied are drawn, into a buffer of their own.
template <class Widget>
std::vector<tui::Line> chart_to_lines(const Widget& chart, std::uint16_t width, std::uint16_t height,
                                      std::uint16_t first = 0,
                                      std::uint16_t count = std::numeric_limits<std::uint16_t>::max()) {
    tui::Buffer buffer(tui::Rect{0, first, width, std::min(count, tui::sat_sub(height, first))});
    chart.render(tui::Rect{0, 0, width, height}, buffer);
    return buffer_to_lines(buffer);
}

// One curve of a chart: its points (borrowed for the draw) and its colour.
struct ChartCurve {
    std::span<const SeriesPoint> points;
    tui::Color color;
};

// The one way a curve chart is drawn, for the summary and the compare view alike: the
// curves as Braille lines without names, each broken at its non-finite values (smoothed
// first when `smooth` is set and a curve has more than 2 points); x from 0 to the largest
// step (at least reference_total_steps − 1 when that is above 0, and at least 1), titled
// "step" and labelled "{:.0}" at both ends; y over the finite values padded by a tenth of
// their span (0.1 when flat), labelled "{:.3}"; both axes in extra_dim; no block.
// Appends `height` rows of two blanks and the chart's cells; only the rows that fall in
// the sink's window are drawn, the others are counted. The curves' chart points come from
// `cache` (the caller keeps it from frame to frame), so a frame whose curves have not
// changed neither converts, smooths, bounds nor reduces them again.
void push_curve_chart(LineSink& sink, const Theme& theme, CurveCache& cache, std::span<const ChartCurve> curves,
                      std::optional<std::int64_t> reference_total_steps, std::uint16_t width, std::uint16_t height,
                      bool smooth);

// One chart of a group of curves: an empty line, two blanks and `title` in accent bold,
// the legend lines of `legend` wrapped at `legend_width` (none when it is empty), then the
// chart of `curves` drawn by push_curve_chart.
void push_curve_group(LineSink& sink, const Theme& theme, CurveCache& cache, std::string_view title,
                      const std::vector<LegendEntry>& legend, std::uint16_t legend_width,
                      std::span<const ChartCurve> curves, std::optional<std::int64_t> reference_total_steps,
                      std::uint16_t width, std::uint16_t height, bool smooth);

// The Curves section of the summary: one titled chart (with a legend when it holds several
// curves) per group of curve names, each drawn by push_curve_group.
void append_curve_charts(LineSink& sink, const Theme& theme, CurveCache& cache,
                         std::span<const CurveSeries> histories, std::optional<std::int64_t> reference_total_steps,
                         std::uint16_t area_width, const SummaryCurveOptions& options);

}  // namespace quillet
