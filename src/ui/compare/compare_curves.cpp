// The compare view's curves section: for every group of curve names, one chart in which
// the curves of all compared runs are overlaid, drawn by the charts' shared path.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/width.h"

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

    // The runs' labels are cut once for the section, apart, to one room, so that a run reads
    // the same in every legend: the widest label, but no more than leaves a legend line (its
    // two blanks and "── ") the widest short name of a group of several curves after ": ", or
    // half of it when that is more.
    const std::size_t entry_room = tui::sat_sub_size(width, std::size_t{2 + 3});
    std::size_t widest_label = 0, after = 0;
    for (const CompareRunData& run : data.runs) widest_label = std::max(widest_label, text::display_width(run.display_label()));
    for (const CurveGroup& group : groups) {
        if (group.members.size() < 2) continue;
        for (const std::string& member : group.members) {
            after = std::max(after, 2 + text::display_width(curve_short_name(member)));
        }
    }
    const std::size_t label_room =
        std::min(widest_label, std::max(tui::sat_sub_size(entry_room, after > 0 ? 2 : 0) / 2,
                                        tui::sat_sub_size(entry_room, after)));
    const std::vector<std::string> labels = cut_run_labels(data, label_room);

    std::vector<ChartCurve> curves;
    std::vector<LegendEntry> legend;
    std::vector<std::string> short_names;
    std::map<std::size_t, std::vector<std::string>> names_in_room;
    for (const CurveGroup& group : groups) {
        const bool single = group.members.size() == 1;
        curves.clear();
        legend.clear();
        // Beside a run's label the curves' short names give way: cut apart among the group's,
        // to what the label leaves of the line.
        short_names.clear();
        names_in_room.clear();
        for (const std::string& member : group.members) short_names.emplace_back(curve_short_name(member));
        const auto entry_text = [&](std::size_t run, std::size_t member) {
            const std::size_t room = tui::sat_sub_size(entry_room, text::display_width(labels[run]) + 2);
            auto found = names_in_room.find(room);
            if (found == names_in_room.end()) found = names_in_room.emplace(room, text::cut_apart(short_names, room)).first;
            return fmt::format("{}: {}", labels[run], found->second[member]);
        };
        for (std::size_t m = 0; m < group.members.size(); ++m) {
            const std::string& member = group.members[m];
            for (std::size_t i = 0; i < data.runs.size(); ++i) {
                const CurveSeries* curve = find_curve(data.runs[i], member);
                if (curve == nullptr || curve->second.empty()) {
                    // The group's other curves of this run read apart from this one all the same.
                    if (!single) legend.push_back({entry_text(i, m), tui::Color{}, 0, labels[i].size(), false});
                    continue;
                }
                const tui::Color color = single ? run_palette_color(i) : run_palette_color(curves.size());
                // Beside the curve's name the label, already cut, goes first only where the line
                // leaves the name no room at all.
                const std::string& label = labels[i];
                if (single) {
                    legend.push_back({label, color});
                } else {
                    legend.push_back({entry_text(i, m), color, 0, label.size()});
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
