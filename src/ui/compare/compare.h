#pragma once
// The compare view: the marked runs side by side in one scrolling body of the sections
// that [compare] sections names, in its order: the pivot of metrics and parameters, the
// configuration values, the runs' artifact tables and their curves overlaid in shared
// charts. Everything it shows is the CompareData in AppState, rebuilt into lines on every
// draw; only the lines in view are built (see ui/compare/analysis_sections.h for the frame, the
// keys and the pieces it shares with the diff view). The pivot's names and the config's keys
// give way to the run columns beside them (ui/common/name_column.h).
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "config/config.h"
#include "event.h"
#include "tui/frame.h"
#include "ui/screen/app_action.h"
#include "ui/summary/curve_cache.h"
#include "ui/common/line_sink.h"
#include "ui/common/list_memo.h"
#include "ui/common/name_column.h"
#include "ui/common/theme.h"

namespace quillet {

class CompareView {
public:
    CompareView() = default;
    explicit CompareView(Theme theme) : theme_(std::move(theme)) {}

    // Draws the view into `area` and measures the body (total_lines, viewport_height and the
    // scroll it drew from, of the compare data). Without compare data, or with no compared
    // run, the frame and one line saying so.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const;

    // Scrolling, the selection window's focus keys, Shift+D to the diff view, Esc back to
    // the explorer (dropping the compare data), q to quit.
    AppAction handle_event(const AppEvent& event, AppState& state) const;

    // Appends the body's lines for a body `width` columns wide (the sections, then one
    // empty line) to `sink`, which keeps the lines it wants.
    void build_body(LineSink& sink, const CompareData& data, const Config& config, std::uint16_t width) const;

    // The row builder of the pivot and config sections (see emit_wrapped_row in
    // ui/compare/analysis_sections.h).
    static void emit_wrapped_row(LineSink& lines, std::uint16_t label_width, std::size_t column_width,
                                 std::size_t piece_width, std::string_view label, std::span<const std::string> cells,
                                 std::span<const tui::Style> styles);

private:
    void pivot_section(LineSink& sink, const CompareData& data, std::uint16_t width) const;
    void config_section(LineSink& sink, const CompareData& data, std::uint16_t width) const;
    void tables_section(LineSink& sink, const CompareData& data, const Config& config, std::uint16_t width) const;
    void curves_section(LineSink& sink, const CompareData& data, const CompareConfig& config,
                        std::uint16_t width) const;
    // The runs laid out as columns of their labels' width (w + 3, within what the body
    // leaves beside a row-label column of `label_column`: compare_run_text_width), cut into
    // groups that fit `width`: for each group, an empty line before all but the first, the
    // header line (label_column blanks, then each run's label, cut apart from the others' to
    // w when wider, padded to the column in its colour, bold), then rows(begin, end, w).
    template <class Rows>
    void run_groups(LineSink& sink, const CompareData& data, std::uint16_t width, std::size_t label_column,
                    Rows&& rows) const;

    Theme theme_;
    // The overlaid curves' chart points, made once per change of the curves rather than
    // per frame; what is drawn is the same either way.
    mutable CurveCache curve_cache_;
    // The rows of a section (their widest cells, `widest`) that may wrap in a run column of
    // `w`, found once per build of the data and width in `memo`.
    static const std::vector<std::size_t>& tall_rows(ListMemo<std::vector<std::size_t>>& memo,
                                                     const CompareData& data, const std::vector<std::size_t>& widest,
                                                     std::size_t w);

    // What the pivot and config sections measure over their whole lists, made again only for
    // another build of the data (its load identity) or another width: the pivot's name column,
    // the config keys' column, and each section's rows that may wrap.
    mutable NameColumnMemo pivot_names_;
    mutable NameColumnMemo config_names_;
    mutable ListMemo<std::vector<std::size_t>> tall_metrics_;
    mutable ListMemo<std::vector<std::size_t>> tall_params_;
    mutable ListMemo<std::vector<std::size_t>> tall_configs_;
};

// " Compare: {} " with the compared runs' labels joined by " vs ", in at most `room` columns
// (runs_title: the labels cut apart where they do not fit).
std::string compare_title(const CompareData& data, std::size_t room = std::numeric_limits<std::size_t>::max());

// The width of a run column's text in the pivot and config sections, beside row labels
// that leave `room` columns of the body: the widest run label in display columns, at least
// 10; when the room holds a column of 10 and its 3 blanks, no wider than lets its column fit
// the room (and at most 65,532, so that a column stays a 16-bit count). The header cuts the
// labels to it.
std::size_t compare_run_text_width(const CompareData& data,
                                   std::size_t room = std::numeric_limits<std::size_t>::max());

// Whether the pivot colours a metric row as differing: with at least two runs, some pair
// of neighbouring runs has a value on one side only, or two values not closer than
// EPSILON (a NaN on either side differs). Two missing values are equal.
bool metric_row_differs(const CompareData& data, std::string_view metric);

}  // namespace quillet
