#include "ui/explorer/dashboard.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/list_labels.h"
#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/summary/leaf_summary.h"
#include "ui/summary/unreadable_summary.h"
#include "ui/common/name_column.h"
#include "ui/common/run_label.h"
#include "ui/common/scroll_body.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;

// The recent runs' labels: a run's name, or its short id (run_label), as every view calls it.
// Runs that read alike (one name in two experiments, a name that reads as another run's
// short id) put their experiments' paths in front, then their ids (labels_apart).
std::vector<ListLabel> recent_labels(const std::vector<Run>& runs,
                                     std::span<const std::vector<std::string>> experiment_paths) {
    std::vector<ListRecord> records;
    records.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::vector<std::string> path = i < experiment_paths.size() ? experiment_paths[i] : std::vector<std::string>{};
        records.push_back(ListRecord{runs[i].id, run_label(runs[i]), std::move(path)});
    }
    return labels_apart(records);
}

// The widest of `count` texts, text_at(i) each, in display columns.
template <class TextAt>
std::size_t widest_text(std::size_t count, TextAt&& text_at) {
    std::size_t widest = 0;
    for (std::size_t i = 0; i < count; ++i) widest = std::max(widest, text::display_width(text_at(i)));
    return widest;
}

std::string run_count_text(std::int64_t count) { return fmt::format("{} {}", count, count == 1 ? "run" : "runs"); }

// A page drawn from the pane's offset, at most from the page that puts its last line above
// the selection window, and measured as the summary: the pages of the pane share one scroll.
void draw_page(tui::Frame& frame, const ScrollBody& body, std::uint16_t wanted, std::span<const Line> lines,
               FrameMeasures& measured) {
    const ScrollMeasure drawn = body.measure(wanted, lines.size());
    const std::size_t top = std::min<std::size_t>(static_cast<std::size_t>(drawn.offset), lines.size());
    draw_lines(frame, body.area, lines.subspan(top));
    measured.summary = drawn;
}

}  // namespace

void Dashboard::render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const {
    if (const auto* overview = state.selection_summary.overview()) {
        std::vector<std::vector<std::string>> paths;
        paths.reserve(overview->recent_runs.size());
        for (const Run& run : overview->recent_runs) {
            auto experiment = state.stored_experiment(run.experiment_id);
            paths.push_back(experiment.ok() && experiment->has_value() ? path_components((*experiment)->path)
                                                                       : std::vector<std::string>{});
        }
        draw_page(frame, scroll_body(state, area), state.summary_scroll, overview_lines(*overview, area.width, paths),
                  measured);
    } else if (const auto* parent = state.selection_summary.parent()) {
        draw_page(frame, scroll_body(state, area), state.summary_scroll, parent_lines(*parent, area.width), measured);
    } else if (const auto* leaf = state.selection_summary.leaf()) {
        render_leaf(frame, area, state, *leaf, measured);
    } else if (const auto* unreadable = state.selection_summary.unreadable()) {
        render_unreadable_summary(frame, area, state, theme, *unreadable, measured);
    }
}

std::vector<Line> Dashboard::overview_lines(const SelectionSummary::Overview& overview, std::uint16_t width,
                                            std::span<const std::vector<std::string>> experiment_paths) const {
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
        const std::vector<ListLabel> labels = recent_labels(overview.recent_runs, experiment_paths);
        // The names take what the row leaves beside the indent, the status, its blank and the
        // date, and always a blank before the date.
        const NameColumn& names = recent_names_.get(
            labels.size(), [&](std::size_t i) { return text::CutLabel{labels[i].text, labels[i].own_from}; }, 16,
            tui::sat_sub(width, std::uint16_t{2 + 11 + 1 + 10}), FieldPadding::Columns);
        for (std::size_t i = 0; i < overview.recent_runs.size(); ++i) {
            const Run& run = overview.recent_runs[i];
            lines.push_back(Line{
                Span("  "),
                Span(text::pad_right(run.status.text(), 11), theme.run_status_style(run.status)),
                Span(" " + names.cell(i)),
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
    lines.push_back(Line{
        Span("  " + text::cut_label(path_label(parent.path), tui::sat_sub(width, std::uint16_t{2})), theme.title_style)});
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
        const auto& children = parent.child_run_counts;
        // The names widen only into what the widest count of runs leaves.
        const std::size_t counts = child_counts_width_.get(
            children.size(), [&](std::size_t i) { return bytes_label(children[i].run_count); }, {},
            [&](std::span<const text::CutLabel>) {
                return widest_text(children.size(), [&](std::size_t i) { return run_count_text(children[i].run_count); });
            });
        const NameColumn& names = child_names_.get(
            children.size(), [&](std::size_t i) { return text::CutLabel{children[i].child_name}; }, 28,
            name_column_limit(width, 2 + counts), FieldPadding::Scalars);
        for (std::size_t i = 0; i < children.size(); ++i) {
            lines.push_back(Line{
                Span("  " + names.cell(i)),
                Span(run_count_text(children[i].run_count), dim),
            });
        }
    }
    if (!parent.rankings.empty()) {
        lines.emplace_back();
        const auto& node_type = parent.ranking_node_type();
        lines.push_back(Line{Span(node_type ? fmt::format("  Rankings ({}s)", *node_type) : std::string("  Rankings"), heading)});
        lines.push_back(separator_line(theme.border, 39));
        // One width for the rank numbers of every ranking, right-aligned, and one name column
        // after them, so that the names and the values of the block each start in one column;
        // the names widen only into what the widest value leaves.
        std::vector<const std::pair<std::string, double>*> entries;
        for (const auto& ranking : parent.rankings) {
            for (const auto& entry : ranking.entries) entries.push_back(&entry);
        }
        std::size_t most_entries = 0;
        for (const auto& ranking : parent.rankings) most_entries = std::max(most_entries, ranking.entries.size());
        const std::size_t rank_width = fmt::formatted_size("{}", most_entries);
        const std::size_t values = ranked_values_width_.get(
            entries.size(), [&](std::size_t i) { return bytes_label(entries[i]->second); }, {},
            [&](std::span<const text::CutLabel>) {
                return widest_text(entries.size(), [&](std::size_t i) { return text::fixed_text(entries[i]->second, 4); });
            });
        const NameColumn& names = ranked_names_.get(
            entries.size(), [&](std::size_t i) { return text::CutLabel{entries[i]->first}; }, 24,
            name_column_limit(width, 4 + rank_width + 2 + values), FieldPadding::Scalars);
        std::size_t at = 0;  // the entry's position in `entries`
        for (const auto& ranking : parent.rankings) {
            lines.push_back(Line{Span(fmt::format("  {} {}", ranking.metric, ranking.lower_is_better ? "\u2193" : "\u2191"),
                                      Style{}.add(tui::Modifier::Bold))});
            for (std::size_t k = 0; k < ranking.entries.size(); ++k, ++at) {
                const double value = ranking.entries[k].second;
                // A child whose runs all diverged (NaN) ranks last, and is no best even when
                // every child diverged.
                const bool best = k == 0 && !std::isnan(value);
                lines.push_back(Line{
                    Span(fmt::format("    {:>{}}. ", k + 1, rank_width), dim),
                    Span(names.cell(at), best ? theme.completed_style : Style{}),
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
