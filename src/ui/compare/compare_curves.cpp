// The compare view's curves section: for every group of curve names, one chart in which
// the curves of all compared runs are overlaid, drawn by the charts' shared path.
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "ui/compare/analysis_sections.h"
#include "ui/compare/compare.h"
#include "ui/summary/curve_math.h"
#include "ui/summary/summary.h"
#include "ui/summary/summary_chart.h"

namespace quillet {

namespace {

const CurveSeries* find_curve(const CompareRunData& run, const std::string& name) {
    for (const CurveSeries& c : run.curve_series) {
        if (c.first == name) return &c;
    }
    return nullptr;
}

// The largest total_steps among the compared runs that have one.
std::optional<std::int64_t> largest_total_steps(const CompareData& data) {
    std::optional<std::int64_t> largest;
    for (const CompareRunData& run : data.runs) {
        if (run.run.total_steps && (!largest || *run.run.total_steps > *largest)) largest = run.run.total_steps;
    }
    return largest;
}

}  // namespace

void CompareView::curves_section(LineSink& sink, const CompareData& data, const CompareConfig& config,
                                 std::uint16_t width) const {
    if (data.curve_names.empty()) return;
    const std::uint16_t chart_width = curve_chart_width(width, config.curve_width);
    push_section_opening(sink, theme_, "  Curves (overlay)");
    const std::vector<CurveGroup> groups = group_curve_names(data.curve_names);
    const std::uint16_t chart_height = curve_chart_height(config.curve_height, groups.size());
    const std::optional<std::int64_t> total_steps = largest_total_steps(data);

    std::vector<ChartCurve> curves;
    std::vector<LegendEntry> legend;
    for (const CurveGroup& group : groups) {
        const bool single = group.members.size() == 1;
        curves.clear();
        legend.clear();
        for (const std::string& member : group.members) {
            for (std::size_t i = 0; i < data.runs.size(); ++i) {
                const CurveSeries* curve = find_curve(data.runs[i], member);
                if (curve == nullptr || curve->second.empty()) continue;
                const tui::Color color = single ? run_palette_color(i) : run_palette_color(curves.size());
                // The run's label gives up its experiment's part, then its run's, before the
                // curve's name.
                const std::string label = data.runs[i].display_label();
                const std::size_t run_part = data.runs[i].run_part_from();
                if (single) {
                    legend.push_back({label, color, run_part});
                } else {
                    legend.push_back({fmt::format("{}: {}", label, curve_short_name(member)), color, run_part, label.size()});
                }
                curves.push_back({curve->second, color});
            }
        }
        if (curves.empty()) continue;

        push_curve_group(sink, theme_, curve_cache_, single ? group.members.front() : group.title, legend, width,
                         curves, total_steps, chart_width, chart_height, false);
    }
}

}  // namespace quillet
