#pragma once
// The multi-run summary of one leaf experiment: a header, then the configured sections
// (runs, metrics and params, a table preview, curve charts), as one scrolling text. The
// detail panel's Summary tab and the dashboard both draw it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/curves.h"
#include "artifact.h"
#include "config/config.h"
#include "model.h"
#include "tui/frame.h"
#include "tui/text.h"
#include "ui/summary/curve_cache.h"
#include "ui/common/labels_apart_memo.h"
#include "ui/common/line_sink.h"
#include "ui/common/name_column.h"
#include "ui/common/theme.h"

namespace quillet {

// Borrowed values for one draw; nothing here is kept by the renderer (beyond the chart
// points its curve cache makes from the curves).
struct SummaryInput {
    std::string title;
    std::span<const Run> runs;
    std::span<const std::vector<ScalarMetric>> run_metrics;  // per run index
    std::span<const MetricAggregate> aggregates;
    std::int64_t unique_configs = 0;
    std::span<const RunParam> run_params;
    std::span<const CurveSeries> metric_histories;
    std::span<const TagDef> tag_definitions;
    const TableData* table = nullptr;
    std::optional<std::string> table_title;
    bool has_table_axes = false;
    std::optional<std::size_t> selected_run;  // an index outside `runs` counts as none
    std::optional<std::int64_t> reference_total_steps;
    std::uint16_t width = 0;
};

// How the curve charts are drawn (from the [summary] section).
struct SummaryCurveOptions {
    std::uint8_t curve_width = 80;
    std::optional<std::uint16_t> curve_height;
    bool curve_smooth = false;
};

class SummaryRenderer {
public:
    SummaryRenderer() = default;
    explicit SummaryRenderer(Theme theme) : theme_(std::move(theme)) {}

    // Draws the summary into `body`, scrolled by `scroll` lines, or by fewer when that would
    // pass its last page (which puts its last line above the selection window); returns what
    // it measured: the total number of lines (the final empty line and the rows under the
    // window included), the body's rows and the offset drawn from.
    ScrollMeasure render(tui::Frame& frame, const ScrollBody& body, const SummaryInput& input,
                       const std::vector<SummarySection>& sections, std::uint16_t scroll,
                       const SummaryCurveOptions& curves, const std::vector<HighlightRule>& highlight) const;

    // Appends every line of the summary to `sink` (which keeps the window it wants).
    void build_lines(LineSink& sink, const SummaryInput& input, const std::vector<SummarySection>& sections,
                     const SummaryCurveOptions& curves, const std::vector<HighlightRule>& highlight) const;

    const Theme& theme() const { return theme_; }

private:
    void header(LineSink& sink, const SummaryInput& input) const;
    void runs_section(LineSink& sink, const SummaryInput& input) const;
    void metrics_section(LineSink& sink, const SummaryInput& input) const;
    void tables_section(LineSink& sink, const SummaryInput& input, const std::vector<HighlightRule>& highlight) const;
    void curves_section(LineSink& sink, const SummaryInput& input, const SummaryCurveOptions& curves) const;
    // The row of run `index`, row `k` of the `labels` column (its metrics' line and its tag
    // chips' lines after it).
    void run_row(LineSink& sink, const SummaryInput& input, const NameColumn& labels, std::size_t k, std::size_t index,
                 bool dimmed) const;
    // The columns run `index`'s first metric takes in its row, the blank before it included,
    // with its whole name or (`least`) with its name cut to its least; 0 for a run without
    // metrics.
    static std::size_t first_metric_width(const SummaryInput& input, std::size_t index, bool least);

    // What the Summary section's values take: the mean's and the std's columns, and the
    // values of each row, the aggregates' then the parameters' (the name column widens only
    // into the rest).
    struct MetricValueWidths {
        std::size_t mean = 8;
        std::size_t std = 8;
        std::vector<std::size_t> rows;
    };
    const MetricValueWidths& metric_value_widths(const SummaryInput& input) const;

    Theme theme_;
    // The curves' chart points, made once per change of the curves rather than per frame;
    // what is drawn is the same either way.
    mutable CurveCache curve_cache_;
    // The name columns of the run rows and of the Summary section, and the widths of its
    // values, made again only when their lists change.
    mutable NameColumnMemo run_labels_;
    // The runs' labels apart (reruns under one name end in their short ids), over all the
    // runs, so that a row reads the same wherever the window over them stands.
    mutable LabelsApartMemo runs_apart_;
    mutable NameColumnMemo metric_names_;
    mutable ListMemo<MetricValueWidths> metric_values_;
};

// The separator under section headings: two blanks and `dashes` "─" in `color`.
tui::Line separator_line(tui::Color color, std::size_t dashes = 37);

// A section's opening: an empty line, `heading` (shown as given, leading blanks included)
// in accent bold, then the separator (two blanks and 37 "─" in border).
void push_section_opening(LineSink& sink, const Theme& theme, std::string heading);

// The label of a table row: "  R" and the row's number (index + 1) padded to 3 characters.
std::string table_row_label(std::size_t index);

// Draws `lines` into `area` from its top row, one a row, each cut at the right edge; the
// lines past the bottom row are not drawn.
void draw_lines(tui::Frame& frame, tui::Rect area, std::span<const tui::Line> lines);

// The colour text of a table cell by the highlight rules ("reset" when none matches).
std::string match_highlight_rule(const CellValue& cell, const std::vector<HighlightRule>& rules);

// A table cell as the summary and the compare view draw it, by the highlight rules: 10
// blanks unstyled when the rules give "transparent"; else the number right-aligned in 8
// columns and two blanks (an integer in full, a float with 2 decimals, NaN as "·"), in
// the colour the rules name ("reset" when none matches).
tui::Span table_cell_span(const CellValue& cell, const std::vector<HighlightRule>& rules);

// A stored start time as the summary shows it: local "%Y-%m-%d %H:%M:%S" for RFC 3339 text,
// else the first 19 characters as stored.
std::string summary_start_time(const std::string& started_at);

// The run whose total_steps widens the summary's charts. With a selection: the selected run
// (none when the index is out of range). Without: the last completed run, else the first.
const Run* summary_reference_run(const std::vector<Run>& runs, std::optional<std::size_t> selected);

// The five fall-back tag colours, taken by position.
tui::Color tag_palette_color(std::size_t position);

}  // namespace quillet
