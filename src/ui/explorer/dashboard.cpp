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

// The recent runs as records of one list: a run's name, or its short id (run_label), as every
// view calls it, in its experiment (labels_apart tells alike ones apart).
std::vector<ListRecord> recent_records(const std::vector<Run>& runs,
                                       std::span<const std::vector<std::string>> experiment_paths) {
    std::vector<ListRecord> records;
    records.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::vector<std::string> path = i < experiment_paths.size() ? experiment_paths[i] : std::vector<std::string>{};
        records.push_back(ListRecord{runs[i].id, run_label(runs[i]), std::move(path)});
    }
    return records;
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

// Row `i` of a name-and-value list: `indent` (in `indent_style`), its name in `name_style`
// padded to the column (or followed by one blank, unpadded, when `padded` is false), then its
// values; or, where they stand below it, its name alone and its values on the next line under
// the name.
void push_name_value(std::vector<Line>& lines, const NameColumn& names, std::size_t i, const std::string& indent,
                     std::vector<Span> values, Style name_style = {}, bool padded = true, Style indent_style = {}) {
    Line line{Span(indent, indent_style)};
    if (names.below(i)) {
        line.push(Span(names.fitted(i), name_style));
        lines.push_back(std::move(line));
        line = Line{Span(std::string(text::display_width(indent), ' '))};
    } else {
        line.push(Span(padded ? names.cell(i) : names.fitted(i) + " ", name_style));
    }
    for (Span& value : values) line.push(std::move(value));
    lines.push_back(std::move(line));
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
        const std::vector<Line>& lines =
            parent_page_.get(*parent, area.width, theme,
                             [&](const SelectionSummary::Parent& page) { return parent_lines(page, area.width); });
        draw_page(frame, scroll_body(state, area), state.summary_scroll, lines, measured);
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
        const std::vector<ListLabel>& labels =
            recent_apart_.get(recent_records(overview.recent_runs, experiment_paths));
        // The names take what the row leaves beside the indent, the status, its blank and the
        // date, and always a blank before the date; where that is too little, the date stands
        // under the name.
        constexpr std::size_t kIndent = 2 + 11 + 1;
        constexpr std::size_t kDate = 10;
        const NameColumn& names = recent_names_.get(
            labels.size(), [&](std::size_t i) { return text::CutLabel{labels[i].text, labels[i].own_from}; },
            [](std::size_t) { return kDate; }, 16, NameRoom{tui::sat_sub_size(width, kIndent), width},
            FieldPadding::Columns);
        for (std::size_t i = 0; i < overview.recent_runs.size(); ++i) {
            const Run& run = overview.recent_runs[i];
            Span status(text::pad_right(run.status.text(), 11), theme.run_status_style(run.status));
            Span date(byte_prefix_or_whole(run.started_at, 10), dim);
            if (names.below(i)) {
                lines.push_back(Line{Span("  "), std::move(status), Span(" " + names.fitted(i))});
                lines.push_back(Line{Span(std::string(kIndent, ' ')), std::move(date)});
                continue;
            }
            lines.push_back(Line{Span("  "), std::move(status), Span(" " + names.cell(i)), std::move(date)});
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
        // The names widen only into what their counts of runs leave.
        const NameColumn& names = child_names_.get(
            children.size(), [&](std::size_t i) { return text::CutLabel{children[i].child_name}; },
            [&](std::size_t i) { return text::display_width(run_count_text(children[i].run_count)); }, 28,
            name_room(width, 2), FieldPadding::Scalars);
        for (std::size_t i = 0; i < children.size(); ++i) {
            push_name_value(lines, names, i, "  ", {Span(run_count_text(children[i].run_count), dim)});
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
        const NameColumn& names = ranked_names_.get(
            entries.size(), [&](std::size_t i) { return text::CutLabel{entries[i]->first}; },
            [&](std::size_t i) { return text::fixed_text(entries[i]->second, 4).size(); }, 24,
            name_room(width, 4 + rank_width + 2), FieldPadding::Scalars);
        // A ranking's metric gives way before its direction.
        const NameColumn& metrics = ranking_metrics_.get(
            parent.rankings.size(), [&](std::size_t i) { return text::CutLabel{parent.rankings[i].metric}; },
            [](std::size_t) { return std::size_t{1}; }, 1, NameRoom{tui::sat_sub_size(width, std::size_t{2}), width},
            FieldPadding::Columns);
        std::size_t at = 0;  // the entry's position in `entries`
        for (std::size_t r = 0; r < parent.rankings.size(); ++r) {
            const auto& ranking = parent.rankings[r];
            const Style bold = Style{}.add(tui::Modifier::Bold);
            push_name_value(lines, metrics, r, "  ", {Span(ranking.lower_is_better ? "\u2193" : "\u2191", bold)}, bold,
                            false);
            for (std::size_t k = 0; k < ranking.entries.size(); ++k, ++at) {
                const double value = ranking.entries[k].second;
                // A child whose runs all diverged (NaN) ranks last, and is no best even when
                // every child diverged.
                const bool best = k == 0 && !std::isnan(value);
                push_name_value(lines, names, at, fmt::format("    {:>{}}. ", k + 1, rank_width),
                                {Span(text::fixed_text(value, 4))}, best ? theme.completed_style : Style{}, true, dim);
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
