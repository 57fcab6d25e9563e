/*
 * Fills a SummaryInput from the leaf's runs, metrics and aggregates and from the app state's
 * histories, tag definitions and preview table. It then hands that input to the renderer with the
 * summary config and stores the returned scroll measure.
 */
#include "ui/summary/leaf_summary.h"

#include "ui/common/scroll_body.h"

namespace quillet {

void render_leaf_summary(const SummaryRenderer& renderer, tui::Frame& frame, tui::Rect area, const AppState& state,
                         const SelectionSummary::Leaf& leaf, std::optional<std::size_t> reference_selection,
                         FrameMeasures& measured) {
    SummaryInput input;
    input.title = leaf.name;
    input.runs = leaf.runs;
    input.run_metrics = leaf.run_metrics;
    input.aggregates = leaf.aggregates;
    input.unique_configs = leaf.unique_configs;
    input.run_params = state.run_params;
    input.metric_histories = state.metric_histories;
    input.tag_definitions = state.config.tags.definitions;
    // The table is referenced by address into the state's preview, not copied.
    if (state.preview_table) {
        input.table = &*state.preview_table;
        input.table_title = state.preview_table_name;
        input.has_table_axes = state.preview_axes.has_value();
    }
    input.selected_run = state.selected_run();
    input.width = area.width;
    // A selection outside the runs, or no runs at all, leaves reference_total_steps unset.
    if (const Run* ref = summary_reference_run(state.runs, reference_selection)) {
        input.reference_total_steps = ref->total_steps;
    }

    const auto& cfg = state.config.summary;
    measured.summary = renderer.render(frame, scroll_body(state, area), input, cfg.sections, state.summary_scroll,
                                       SummaryCurveOptions{cfg.curve_width, cfg.curve_height, cfg.curve_smooth},
                                       state.config.tables.highlight);
}

}  // namespace quillet
