// The compare view's frame and keys, and its pivot and config sections.
#include "ui/compare/compare.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <limits>
#include <vector>

#include "model.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/common/name_column.h"
#include "ui/compare/analysis_sections.h"
#include "ui/summary/summary.h"
#include "ui/summary/summary_chart.h"

namespace quillet {

namespace {

using tui::Line;
using tui::Span;
using tui::Style;


// The row labels of the pivot: two blanks and a 16-column name field, which a long metric
// or parameter name widens.
constexpr std::size_t kPivotIndent = 2;
constexpr std::size_t kPivotLabelWidth = 16;
// The config's keys: two blanks, then at least 8 columns of key and two blanks.
constexpr std::size_t kConfigIndent = 2;
constexpr std::size_t kConfigKeyField = 8;

// Keeps a width a 16-bit count: labels and keys longer than the screen can show are still
// written whole, only the columns stop growing.
std::size_t capped(std::size_t width, std::size_t reserve) {
    return std::min<std::size_t>(width, std::numeric_limits<std::uint16_t>::max() - reserve);
}

// The lines of one row of a run group: one when its widest cell in any run fits the
// column, else as many as its cells in this group wrap to.
std::size_t row_height(std::size_t widest, std::span<const std::string> texts, std::size_t begin, std::size_t end,
                       std::size_t w) {
    if (widest <= w) return 1;
    return wrapped_row_height(texts.subspan(begin, end - begin), w);
}

// The rows [0, count) of a section in one run group. `tall` holds, in order, the rows whose
// widest cell is wider than w (the only ones whose cells may take more than one line): the
// rows between two of them take one line each, two when every name stands above its cells
// (`names_above`), and are counted, or skipped, as one block, so a frame costs the rows in
// view and the tall rows, not the section. Rows out of view are not built; `texts(row)` gives
// the row's cells of every run, `style(row)` the style of all its cells.
template <class Texts, class RowStyle>
void emit_rows(LineSink& sink, std::size_t count, std::span<const std::size_t> tall,
               const std::vector<std::size_t>& widest, std::size_t begin, std::size_t end, std::size_t w,
               std::size_t label_width, bool names_above, Texts&& texts,
               const std::function<std::string_view(std::size_t)>& label, RowStyle&& style) {
    std::vector<std::string> cells;
    const std::size_t name_lines = names_above ? 1 : 0;
    const auto emit = [&](std::size_t row, std::span<const std::string> all) {
        cells.assign(all.begin() + static_cast<std::ptrdiff_t>(begin), all.begin() + static_cast<std::ptrdiff_t>(end));
        const std::vector<Style> styles(cells.size(), style(row));
        if (names_above) {
            sink.push(Line{Span("  " + std::string(label(row)))});
            emit_wrapped_row(sink, 0, w + 3, w, {}, cells, styles);
            return;
        }
        emit_wrapped_row(sink, label_width, w + 3, w, label(row), cells, styles);
    };
    const std::size_t per_row = 1 + name_lines;
    std::size_t row = 0;
    for (std::size_t t = 0; t <= tall.size(); ++t) {
        // The one-line rows up to the next tall row (or the end), then that row. A row of two
        // lines that the window's top cuts is built whole: the sink keeps its line in view.
        const std::size_t next = t < tall.size() ? tall[t] : count;
        const std::size_t lines = (next - row) * per_row;
        const LineSink::Part part = sink.visible_part(lines);
        const std::size_t first = part.count == 0 ? next - row : part.before / per_row;
        const std::size_t last = part.count == 0 ? next - row : (part.before + part.count + per_row - 1) / per_row;
        sink.skip(first * per_row);
        for (std::size_t k = row + first; k < row + last; ++k) emit(k, texts(k));
        sink.skip(lines - last * per_row);
        if (next == count) break;
        const std::span<const std::string> all = texts(next);
        const std::size_t height = name_lines + row_height(widest[next], all, begin, end, w);
        if (sink.any_visible(height)) {
            emit(next, all);
        } else {
            sink.skip(height);
        }
        row = next + 1;
    }
}

// The rows of a section whose widest cell is wider than `w`, in order.
std::vector<std::size_t> rows_wider_than(const std::vector<std::size_t>& widest, std::size_t w) {
    std::vector<std::size_t> tall;
    for (std::size_t row = 0; row < widest.size(); ++row) {
        if (widest[row] > w) tall.push_back(row);
    }
    return tall;
}

}  // namespace

std::string compare_title(const CompareData& data, std::size_t room) {
    std::vector<std::size_t> order(data.runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::vector<std::string_view> separators(order.size() > 0 ? order.size() - 1 : 0, " vs ");
    return runs_title(" Compare: ", data, order, separators, room);
}

std::size_t compare_run_text_width(const CompareData& data, std::size_t room) {
    constexpr std::size_t kLeast = 10;
    std::size_t w = kLeast;
    for (const CompareRunData& run : data.runs) w = std::max(w, text::display_width(run.display_label()));
    if (room >= kLeast + 3) w = std::min(w, room - 3);
    return capped(w, 3);
}

bool metric_row_differs(const CompareData& data, std::string_view metric) {
    if (data.runs.size() < 2) return false;
    std::optional<double> previous = metric_value(data.runs.front(), metric);
    for (std::size_t i = 1; i < data.runs.size(); ++i) {
        const std::optional<double> current = metric_value(data.runs[i], metric);
        if (previous.has_value() != current.has_value()) return true;
        if (previous && !same_metric_value(*previous, *current)) return true;
        previous = current;
    }
    return false;
}

void CompareView::emit_wrapped_row(LineSink& lines, std::uint16_t label_width, std::size_t column_width,
                                   std::size_t piece_width, std::string_view label, std::span<const std::string> cells,
                                   std::span<const tui::Style> styles) {
    quillet::emit_wrapped_row(lines, label_width, column_width, piece_width, label, cells, styles);
}

// ---------------------------------------------------------------------------------------
// Frame and keys

void CompareView::render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const {
    if (!state.compare || state.compare->runs.empty()) {
        draw_analysis_notice(frame, area, state, theme_, " Compare ", AnalysisTab::Compare,
                             "Nothing to compare: no marked run is left.", measured);
        return;
    }
    const CompareData& data = *state.compare;
    // The title stands on the top border between its corners.
    const std::size_t title_room = tui::sat_sub(area.width, std::uint16_t{2});
    const tui::Rect body =
        draw_analysis_frame(frame, area, theme_, compare_title(data, title_room), AnalysisTab::Compare);
    const TextWindow window = analysis_body_window(
        state, body, [&](LineSink& sink) { build_body(sink, data, state.config, body.width); });
    draw_analysis_body(frame, body, window, measured);
}

AppAction CompareView::handle_event(const AppEvent& event, AppState& state) const {
    return handle_analysis_event(event, state, AnalysisTab::Compare);
}

void CompareView::build_body(LineSink& sink, const CompareData& data, const Config& config,
                             std::uint16_t width) const {
    for (const CompareSection section : config.compare.sections) {
        switch (section) {
            case CompareSection::Pivot: pivot_section(sink, data, width); break;
            case CompareSection::Config: config_section(sink, data, width); break;
            case CompareSection::Tables: tables_section(sink, data, config, width); break;
            case CompareSection::Curves: curves_section(sink, data, config.compare, width); break;
        }
    }
    sink.push_empty();
}

template <class Rows>
void CompareView::run_groups(LineSink& sink, const CompareData& data, std::uint16_t width, std::size_t label_column,
                             Rows&& rows) const {
    const std::size_t w = compare_run_text_width(data, width > label_column ? width - label_column : 0);
    const std::size_t column = w + 3;
    const std::vector<std::string> labels = cut_run_labels(data, w);
    const auto groups = cut_into_groups(data.runs.size(), columns_per_group(width, label_column, column));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto [begin, end] = groups[g];
        if (g > 0) sink.push_empty();
        if (sink.visible_next()) {
            Line header{Span(std::string(label_column, ' '))};
            for (std::size_t i = begin; i < end; ++i) {
                header.push(Span(text::pad_to_width(labels[i], column),
                                 Style{}.fg_(run_palette_color(i)).add(tui::Modifier::Bold)));
            }
            sink.push(std::move(header));
        } else {
            sink.skip(1);
        }
        rows(begin, end, w);
    }
}

const std::vector<std::size_t>& CompareView::tall_rows(ListMemo<std::vector<std::size_t>>& memo,
                                                      const CompareData& data, const std::vector<std::size_t>& widest,
                                                      std::size_t w) {
    return memo.get_keyed({static_cast<std::size_t>(data.load.value()), w}, [&] { return rows_wider_than(widest, w); });
}

// ---------------------------------------------------------------------------------------
// Pivot: metrics and parameters

void CompareView::pivot_section(LineSink& sink, const CompareData& data, std::uint16_t width) const {
    if (data.metric_keys.empty() && data.param_keys.empty()) return;
    push_section_opening(sink, theme_, "  Pivot Table");
    if (data.runs.empty()) return;

    // One name column for the metric and the parameter rows, widened only into what the run
    // columns leave: as many of them as a group holds beside names at their field, each as
    // wide as the runs' labels but at most half the body (the header cuts longer labels to
    // what the names leave them), so long labels never leave the names their bare field.
    const std::size_t field_column = kPivotIndent + kPivotLabelWidth;
    const std::size_t run_text =
        std::min<std::size_t>(compare_run_text_width(data, width > field_column ? width - field_column : 0), width / 2);
    const std::size_t run_column = run_text + 3;
    const std::size_t run_columns = std::min(data.runs.size(), columns_per_group(width, field_column, run_column));
    const std::size_t metrics = data.metric_keys.size();
    // The keys change only with a new build of the data (its load identity).
    const NameColumn& names = pivot_names_.get_by_identity(
        data.load.value(), metrics + data.param_keys.size(),
        [&](std::size_t i) {
            return text::CutLabel{i < metrics ? data.metric_keys[i] : data.param_keys[i - metrics]};
        },
        run_columns * run_column, kPivotLabelWidth, name_room(width, kPivotIndent), FieldPadding::Columns);
    const bool names_above = names.any_below();

    std::optional<CompareData> indexed;
    const CompareRowIndex& rows = compare_row_index(data, indexed);
    const std::size_t n = data.runs.size();
    std::vector<std::string> metric_cells(n);
    run_groups(sink, data, width, kPivotIndent + names.width(), [&](std::size_t begin, std::size_t end, std::size_t w) {
        emit_rows(
            sink, data.metric_keys.size(), tall_rows(tall_metrics_, data, rows.metric_widest, w), rows.metric_widest,
            begin, end, w, names.width(), names_above,
            [&](std::size_t row) -> std::span<const std::string> {
                for (std::size_t i = 0; i < n; ++i) metric_cells[i] = metric_text(rows.metric_values[row * n + i]);
                return metric_cells;
            },
            [&](std::size_t row) -> std::string_view { return names.fitted(row); },
            [&](std::size_t row) { return rows.metric_same[row] ? Style{} : Style{}.fg_(theme_.warning); });
        emit_rows(
            sink, data.param_keys.size(), tall_rows(tall_params_, data, rows.param_widest, w), rows.param_widest, begin,
            end, w, names.width(), names_above,
            [&](std::size_t row) { return std::span<const std::string>(rows.param_texts).subspan(row * n, n); },
            [&](std::size_t row) -> std::string_view { return names.fitted(metrics + row); },
            [&](std::size_t row) { return Style{}.fg_(rows.param_same[row] ? theme_.accent_dim : theme_.accent); });
    });
}

// ---------------------------------------------------------------------------------------
// Config: one row per configuration key

void CompareView::config_section(LineSink& sink, const CompareData& data, std::uint16_t width) const {
    if (data.config_keys.empty()) return;
    push_section_opening(sink, theme_, "  Config");
    if (data.runs.empty()) return;

    // The keys' column: the widest key and two blanks, at least 8 columns and the blanks,
    // widened only into what the run columns leave (as the pivot's names), the keys that do not
    // fit cut apart. The column's own blank is the first of the two.
    const std::size_t field_column = kConfigIndent + kConfigKeyField + 1;
    const std::size_t run_text =
        std::min<std::size_t>(compare_run_text_width(data, width > field_column ? width - field_column : 0), width / 2);
    const std::size_t run_column = run_text + 3;
    const std::size_t run_columns = std::min(data.runs.size(), columns_per_group(width, field_column, run_column));
    const NameColumn& keys = config_names_.get_by_identity(
        data.load.value(), data.config_keys.size(), [&](std::size_t i) { return text::CutLabel{data.config_keys[i].text}; },
        run_columns * run_column + 1, kConfigKeyField + 1, name_room(width, kConfigIndent), FieldPadding::Columns);
    const bool names_above = keys.any_below();
    const std::size_t key_column = names_above ? 0 : keys.width() + 1;

    std::optional<CompareData> indexed;
    const CompareRowIndex& rows = compare_row_index(data, indexed);
    const std::size_t n = data.runs.size();
    run_groups(sink, data, width, kConfigIndent + key_column, [&](std::size_t begin, std::size_t end, std::size_t w) {
        emit_rows(
            sink, data.config_keys.size(), tall_rows(tall_configs_, data, rows.config_widest, w), rows.config_widest,
            begin, end, w, key_column, names_above,
            [&](std::size_t row) { return std::span<const std::string>(rows.config_texts).subspan(row * n, n); },
            [&](std::size_t row) -> std::string_view { return keys.fitted(row); },
            [&](std::size_t row) { return rows.config_same[row] ? Style{} : Style{}.fg_(theme_.warning); });
    });
}

}  // namespace quillet
