#include "ui/explorer/dashboard.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/summary/leaf_summary.h"
#include "ui/summary/unreadable_summary.h"
#include "ui/common/name_column.h"
#include "ui/common/run_label.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;

}  // namespace

void Dashboard::render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const {
    if (const auto* overview = state.selection_summary.overview()) {
        draw_lines(frame, area, overview_lines(*overview, area.width));
    } else if (const auto* parent = state.selection_summary.parent()) {
        draw_lines(frame, area, parent_lines(*parent, area.width));
    } else if (const auto* leaf = state.selection_summary.leaf()) {
        render_leaf(frame, area, state, *leaf, measured);
    } else if (const auto* unreadable = state.selection_summary.unreadable()) {
        render_unreadable_summary(frame, area, theme, *unreadable, measured);
    }
}

std::vector<Line> Dashboard::overview_lines(const SelectionSummary::Overview& overview, std::uint16_t width) const {
    std::vector<Line> lines;
    const Style dim = Style{}.fg_(theme.accent_dim);
    lines.emplace_back();
    lines.push_back(Line{Span("  Quillet Experiment Tracker", theme.title_style)});
    lines.emplace_back();
    lines.push_back(Line{Span(fmt::format("  Experiments: {}", overview.leaf_experiment_count))});
    lines.push_back(Line{Span(fmt::format("  Total runs:  {}", overview.total_runs))});
    if (!overview.recent_runs.empty()) {
        lines.emplace_back();
        lines.push_back(Line{Span("  Recent Activity", Style{}.fg_(theme.accent).add(tui::Modifier::Bold))});
        lines.push_back(separator_line(theme.border, 39));
        const auto label_of = [](const Run& run) { return run.name ? *run.name : byte_prefix_or_whole(run.id, 8); };
        // The names take what the row leaves beside the indent, the status, its blank and the
        // date, and always a blank before the date.
        NameColumn names(16, tui::sat_sub(width, std::uint16_t{2 + 11 + 1 + 10}), FieldPadding::Columns);
        for (const auto& run : overview.recent_runs) names.fit(label_of(run));
        for (const auto& run : overview.recent_runs) {
            lines.push_back(Line{
                Span("  "),
                Span(text::pad_right(run.status.text(), 11), theme.run_status_style(run.status)),
                Span(" " + names.cell(label_of(run))),
                Span(byte_prefix_or_whole(run.started_at, 10), dim),
            });
        }
    }
    if (overview.total_runs == 0) {
        lines.emplace_back();
        lines.push_back(Line{Span("  Navigate the tree and press Enter to select an experiment.", dim)});
    }
    return lines;
}

std::vector<Line> Dashboard::parent_lines(const SelectionSummary::Parent& parent, std::uint16_t width) const {
    std::vector<Line> lines;
    const Style dim = Style{}.fg_(theme.accent_dim);
    const Style heading = Style{}.fg_(theme.accent).add(tui::Modifier::Bold);
    lines.emplace_back();
    // A heading cut gives up the path's leading parts before the experiment's own name.
    const std::size_t last_slash = parent.path.rfind('/');
    const text::CutLabel heading_label{parent.path, last_slash == std::string::npos ? 0 : last_slash};
    lines.push_back(
        Line{Span("  " + text::cut_label(heading_label, tui::sat_sub(width, std::uint16_t{2})), theme.title_style)});
    lines.emplace_back();
    lines.push_back(Line{Span(fmt::format("  {} experiments \u00b7 {} runs", parent.experiment_count(), parent.run_count()))});
    if (!parent.status_counts.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < parent.status_counts.size(); ++i) {
            if (i > 0) joined += "  ";
            joined += fmt::format("{}: {}", parent.status_counts[i].status, parent.status_counts[i].run_count);
        }
        lines.push_back(Line{Span("  " + joined)});
    }
    if (!parent.child_run_counts.empty()) {
        lines.emplace_back();
        lines.push_back(Line{Span("  Children", heading)});
        lines.push_back(separator_line(theme.border, 39));
        NameColumn names(28, name_column_limit(width, 2), FieldPadding::Scalars);
        for (const auto& child : parent.child_run_counts) names.fit(child.child_name);
        for (const auto& child : parent.child_run_counts) {
            lines.push_back(Line{
                Span("  " + names.cell(child.child_name)),
                Span(fmt::format("{} {}", child.run_count, child.run_count == 1 ? "run" : "runs"), dim),
            });
        }
    }
    if (!parent.rankings.empty()) {
        lines.emplace_back();
        const auto& node_type = parent.ranking_node_type();
        lines.push_back(Line{Span(node_type ? fmt::format("  Rankings ({}s)", *node_type) : std::string("  Rankings"), heading)});
        lines.push_back(separator_line(theme.border, 39));
        // One width for the rank numbers of every ranking, right-aligned, and one name column
        // after them, so that the names and the values of the block each start in one column.
        std::size_t most_entries = 0;
        for (const auto& ranking : parent.rankings) most_entries = std::max(most_entries, ranking.entries.size());
        const std::size_t rank_width = fmt::formatted_size("{}", most_entries);
        NameColumn names(24, name_column_limit(width, 4 + rank_width + 2), FieldPadding::Scalars);
        for (const auto& ranking : parent.rankings) {
            for (const auto& entry : ranking.entries) names.fit(entry.first);
        }
        for (const auto& ranking : parent.rankings) {
            lines.push_back(Line{Span(fmt::format("  {} {}", ranking.metric, ranking.lower_is_better ? "\u2193" : "\u2191"),
                                      Style{}.add(tui::Modifier::Bold))});
            for (std::size_t k = 0; k < ranking.entries.size(); ++k) {
                const auto& [name, value] = ranking.entries[k];
                // A child whose runs all diverged (NaN) ranks last, and is no best even when
                // every child diverged.
                const bool best = k == 0 && !std::isnan(value);
                lines.push_back(Line{
                    Span(fmt::format("    {:>{}}. ", k + 1, rank_width), dim),
                    Span(names.cell(name), best ? theme.completed_style : Style{}),
                    Span(text::fixed_text(value, 4)),
                });
            }
            lines.emplace_back();
        }
    }
    return lines;
}

void Dashboard::render_leaf(tui::Frame& frame, tui::Rect area, const AppState& state,
                            const SelectionSummary::Leaf& leaf, FrameMeasures& measured) const {
    // Only drawn while no run is shown, so the reference is the leaf's own choice of run.
    render_leaf_summary(renderer, frame, area, state, leaf, std::nullopt, measured);
}

}  // namespace quillet
