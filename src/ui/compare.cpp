// The compare view's frame and keys, and its pivot and config sections.
#include "ui/compare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model.h"
#include "text/number.h"
#include "ui/analysis_sections.h"
#include "ui/summary.h"
#include "ui/summary_chart.h"

namespace quillet {

namespace {

using tui::Line;
using tui::Span;
using tui::Style;


// The row-label column of the pivot: two blanks and a 16-character label.
constexpr std::size_t kPivotLabelColumn = 18;
// A 16-column label plus the two blanks that emit_wrapped_row puts before it fills
// kPivotLabelColumn, so the header cells start above the row cells.
constexpr std::size_t kPivotLabelWidth = 16;

// Keeps a width a 16-bit count: labels and keys longer than the screen can show are still
// written whole, only the columns stop growing.
std::size_t capped(std::size_t width, std::size_t reserve) {
    // The reserve is the padding added after the width: with reserve 3, w is capped at 65532, so
    // the column w + 3 still fits in 65535.
    return std::min<std::size_t>(width, std::numeric_limits<std::uint16_t>::max() - reserve);
}

// The parameter's text in a run, "-" when the run has none.
std::string param_text(const CompareRunData& run, std::string_view name) {
    // The first parameter with that name wins.
    for (const RunParam& p : run.params) {
        if (p.name == name) return p.value;
    }
    return "-";
}

// True when `text_of` gives byte-equal texts for every compared run.
template <class TextOf>
bool same_in_every_run(const CompareData& data, TextOf&& text_of) {
    // With no runs, the texts count as agreeing, so the row gets its "same everywhere" style.
    if (data.runs.empty()) return true;
    const std::string first = text_of(data.runs.front());
    return std::all_of(data.runs.begin() + 1, data.runs.end(),
                       [&](const CompareRunData& run) { return text_of(run) == first; });
}

// One row of a run group: its cells all in the style `row_style()` gives, asked only when
// the row is in view (it compares the key across every run).
template <class RowStyle>
void emit_row(LineSink& sink, std::size_t label_width, std::size_t w, const std::string& key,
              const std::vector<std::string>& cells, RowStyle&& row_style) {
    // The height is worked out first, so a row scrolled out of view is only counted and never cut
    // or styled, and the sink's line count stays right.
    const std::size_t height = wrapped_row_height(cells, w);
    if (!sink.any_visible(height)) {
        sink.skip(height);
        return;
    }
    // row_style() runs once per visible row, and every cell of the row takes that one style.
    const std::vector<Style> styles(cells.size(), row_style());
    emit_wrapped_row(sink, label_width, w + 3, w, key, cells, styles);
}

}  // namespace

// The labels of all runs are joined by " vs ", with one space on each side of the whole title:
// runs a, b, c give " Compare: a vs b vs c ".
std::string compare_title(const CompareData& data) {
    std::string labels;
    for (std::size_t i = 0; i < data.runs.size(); ++i) {
        if (i > 0) labels += " vs ";
        labels += data.runs[i].display_label();
    }
    return " Compare: " + labels + " ";
}

// The cell is at least 10 wide, and otherwise as wide as the longest label, measured in bytes.
std::size_t compare_run_text_width(const CompareData& data) {
    std::size_t w = 10;
    for (const CompareRunData& run : data.runs) w = std::max(w, run.display_label().size());
    return capped(w, 3);
}

bool metric_row_differs(const CompareData& data, std::string_view metric) {
    // With fewer than two runs there is nothing to differ from.
    if (data.runs.size() < 2) return false;
    std::optional<double> previous = metric_value(data.runs.front(), metric);
    for (std::size_t i = 1; i < data.runs.size(); ++i) {
        const std::optional<double> current = metric_value(data.runs[i], metric);
        // A metric that is present in one run and missing from the next counts as a difference.
        if (previous.has_value() != current.has_value()) return true;
        // Not "below EPSILON" covers a NaN on either side.
        if (previous && !(std::fabs(*previous - *current) < EPSILON)) return true;
        // Each run is compared with the one before it, not with the first: values of 0,
        // 0.6·EPSILON and 1.2·EPSILON never step by EPSILON, so the row reads as equal.
        previous = current;
    }
    return false;
}

void CompareView::emit_wrapped_row(LineSink& lines, std::uint16_t label_width, std::size_t column_width,
                                   std::size_t piece_width, std::string_view label, std::span<const std::string> cells,
                                   std::span<const tui::Style> styles) {
    // The qualified name makes the call reach the free function; an unqualified name inside the
    // class would find this member.
    quillet::emit_wrapped_row(lines, label_width, column_width, piece_width, label, cells, styles);
}

// ---------------------------------------------------------------------------------------
// Frame and keys

void CompareView::render(tui::Frame& frame, tui::Rect area, AppState& state) const {
    // Without compare data nothing is drawn into the area.
    if (!state.compare) return;
    CompareData& data = *state.compare;
    const tui::Rect body = draw_analysis_frame(frame, area, theme_, compare_title(data), AnalysisTab::Compare);
    LineSink sink = analysis_body_sink(data, body.height);
    build_body(sink, data, state.config, body.width);
    draw_analysis_body(frame, body, sink, data);
}

AppAction CompareView::handle_event(const AppEvent& event, AppState& state) const {
    return handle_analysis_event(event, state, AnalysisTab::Compare);
}

void CompareView::build_body(LineSink& sink, const CompareData& data, const Config& config,
                             std::uint16_t width) const {
    // Sections appear in the order the config lists them; a section that is listed twice is built
    // twice.
    for (const CompareSection section : config.compare.sections) {
        switch (section) {
            case CompareSection::Pivot: pivot_section(sink, data, width); break;
            case CompareSection::Config: config_section(sink, data, width); break;
            case CompareSection::Tables: tables_section(sink, data, config, width); break;
            case CompareSection::Curves: curves_section(sink, data, config.compare, width); break;
        }
    }
    // A trailing blank line closes the body after the last section.
    sink.push_empty();
}

template <class Rows>
void CompareView::run_groups(LineSink& sink, const CompareData& data, std::uint16_t width, std::size_t label_column,
                             Rows&& rows) const {
    // All groups share one cell width, that of the widest run label, so the columns line up from
    // group to group.
    const std::size_t w = compare_run_text_width(data);
    const std::size_t column = w + 3;
    // For example, width 80, label column 18 and cell 13 give (80 − 18) / 13 = 4 runs per group,
    // so 6 runs split into groups of 4 and 2.
    const auto groups = cut_into_groups(data.runs.size(), columns_per_group(width, label_column, column));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto [begin, end] = groups[g];
        // A blank line separates each group from the one above it.
        if (g > 0) sink.push_empty();
        // The header is built only when its line is in view; otherwise one line is skipped, so the
        // rows after it keep their places.
        if (sink.visible_next()) {
            // Blanks fill the label column. Each label is coloured by the run's index in the whole
            // comparison, so a run keeps its colour in every group.
            Line header{Span(std::string(label_column, ' '))};
            for (std::size_t i = begin; i < end; ++i) {
                header.push(Span(text::pad_right(data.runs[i].display_label(), column),
                                 Style{}.fg_(run_palette_color(i)).add(tui::Modifier::Bold)));
            }
            sink.push(std::move(header));
        } else {
            sink.skip(1);
        }
        // Emits the group's rows for the runs in [begin, end), using cell width w.
        rows(begin, end, w);
    }
}

// ---------------------------------------------------------------------------------------
// Pivot: metrics and parameters

void CompareView::pivot_section(LineSink& sink, const CompareData& data, std::uint16_t width) const {
    // With neither metrics nor parameters, the whole section is left out, heading included.
    if (data.metric_keys.empty() && data.param_keys.empty()) return;
    push_section_opening(sink, theme_, "  Pivot Table");
    // With keys but no runs, only the heading shows.
    if (data.runs.empty()) return;

    // Metric rows come first and parameter rows after them, counted by one index k.
    const std::size_t rows_per_group = data.metric_keys.size() + data.param_keys.size();
    std::vector<std::string> cells;
    run_groups(sink, data, width, kPivotLabelColumn, [&](std::size_t begin, std::size_t end, std::size_t w) {
        for (std::size_t k = 0; k < rows_per_group; ++k) {
            const bool is_metric = k < data.metric_keys.size();
            const std::string& key = is_metric ? data.metric_keys[k] : data.param_keys[k - data.metric_keys.size()];
            cells.clear();
            for (std::size_t i = begin; i < end; ++i) {
                cells.push_back(is_metric ? metric_text(metric_value(data.runs[i], key)) : param_text(data.runs[i], key));
            }
            // The style lambda runs only for rows in view, because it walks every run and not just
            // the runs of this group.
            emit_row(sink, kPivotLabelWidth, w, key, cells, [&] {
                // A metric row that differs is drawn in the warning colour; a matching one gets no
                // colour.
                if (is_metric) return metric_row_differs(data, key) ? Style{}.fg_(theme_.warning) : Style{};
                const bool same = same_in_every_run(data, [&](const CompareRunData& run) { return param_text(run, key); });
                // A parameter row is dimmed when every run agrees and drawn in the accent when the
                // runs differ.
                return Style{}.fg_(same ? theme_.accent_dim : theme_.accent);
            });
        }
    });
}

// ---------------------------------------------------------------------------------------
// Config: one row per dotted configuration key

void CompareView::config_section(LineSink& sink, const CompareData& data, std::uint16_t width) const {
    if (data.config_keys.empty()) return;
    push_section_opening(sink, theme_, "  Config");
    // The label column is as wide as the longest config key in bytes, and at least 8.
    std::size_t k = 8;
    for (const std::string& key : data.config_keys) k = std::max(k, key.size());
    k = capped(k, 4);
    // The width is settled before the check for runs; with no runs, only the heading shows.
    if (data.runs.empty()) return;

    std::vector<std::string> cells;
    // The label column is k + 4 while the rows get a label width of k + 2; the two blanks that
    // emit_wrapped_row adds make up the difference.
    run_groups(sink, data, width, k + 4, [&](std::size_t begin, std::size_t end, std::size_t w) {
        for (const std::string& key : data.config_keys) {
            cells.clear();
            // A run without the key shows "-", so a key that every run lacks reads as the same
            // everywhere.
            for (std::size_t i = begin; i < end; ++i) cells.push_back(config_value_text(data.runs[i], key).value_or("-"));
            emit_row(sink, k + 2, w, key, cells, [&] {
                const bool same = same_in_every_run(
                    data, [&](const CompareRunData& run) { return config_value_text(run, key).value_or("-"); });
                // A config row whose text differs in any run is drawn in the warning colour.
                return same ? Style{} : Style{}.fg_(theme_.warning);
            });
        }
    });
}

}  // namespace quillet
