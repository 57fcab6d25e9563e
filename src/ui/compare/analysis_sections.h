#pragma once
// Pieces shared by the two views of the marked runs: the compare view (runs side by side)
// and the diff view (runs against a baseline). Both draw the same CompareData, share its
// scroll offset and switch between each other; their bodies are scrolling texts of
// sections built anew on every draw, of which only the visible lines are kept (LineSink).
//
// What is fixed here, for both views:
//   - the frame: a rounded block in border_focused with the view's title, a tab bar of two
//     rows ( [C]ompare] [D]iff], the active one in tab_active_style), the body below;
//   - the body's drawing (no wrapping, cut at the right edge, from the scroll offset kept
//     within the body, its last line scrolling clear of the selection window) and what it
//     measures for CompareData (total_lines, viewport_height, scroll);
//   - the keys: scrolling, the focus keys of the selection window, the switch to the
//     other view, Esc (leaves for the explorer and drops the compare data) and q;
//   - rows whose cells wrap onto several lines, and how many columns or blocks of a width
//     fit a body width;
//   - how a run's metric, configuration value and table are found by name, and a metric's
//     cell text.
// Widths are display columns (text/width): wide, combining and emoji text lines up.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/text.h"
#include "ui/screen/app_action.h"
#include "ui/common/line_sink.h"
#include "ui/common/theme.h"

namespace quillet {

// Which of the two views is showing (the tab bar's active tab, and whose keys apply).
enum class AnalysisTab : std::uint8_t { Compare, Diff };

// ---- frame and body ----

// Draws the block (all borders, rounded, border_focused whatever the focus) titled `title`
// and the tab bar in the first of the two rows under its top border; returns the body:
// the rest of the inner area (possibly empty).
tui::Rect draw_analysis_frame(tui::Frame& frame, tui::Rect area, const Theme& theme, const std::string& title,
                              AnalysisTab active);

// The body lines that `build(sink)` appends, as shown at the compare data's scroll offset,
// or at the body's last page when the offset is past it; that page puts the last line above
// the selection window (build_window, scroll_body). state.compare is present.
template <class Build>
TextWindow analysis_body_window(const AppState& state, tui::Rect body, Build&& build) {
    return build_window(state.compare->scroll, scroll_body(state, body), std::forward<Build>(build));
}

// Draws the window's lines into `body` from its top row, each cut at the right edge, and
// measures the compare body: every line of it (total_lines), the body's rows
// (viewport_height) and the offset drawn from (scroll).
void draw_analysis_body(tui::Frame& frame, tui::Rect body, const TextWindow& window, FrameMeasures& measured);

// The frame of a view left with fewer runs than it shows (another process deleted a
// compared run, or marks went while it was open): the block titled `title`, the tab bar, and
// in the body the one line `why`, indented as the sections are, in accent_dim and wrapped at
// the body's width. It is drawn and measured as the body is (applied only while compare data
// is loaded): from the compare data's offset, at most from the page that puts its last row
// above the selection window, so the scroll keys move it only while the window hides it.
void draw_analysis_notice(tui::Frame& frame, tui::Rect area, const AppState& state, const Theme& theme,
                          const std::string& title, AnalysisTab active, std::string_view why,
                          FrameMeasures& measured);

// ---- keys ----

// The key handler of both views (`self` is the one showing). Any key kind; plain keys
// need an empty modifier set, capitals exactly Shift:
//   Up/k: scroll − 1 (not below 0); Down/j: scroll + 1 while below total_lines −
//   viewport_height (and below 65,535: the offset saturates, it never wraps);
//   3, Tab, BackTab: focus the selection window when runs are marked;
//   Shift+D (compare, at least 2 marked runs) / Shift+C (diff): the other view, scroll 0;
//   Esc: leave_analysis_view; q: Quit. Everything else, and non-key events: nothing.
AppAction handle_analysis_event(const AppEvent& event, AppState& state, AnalysisTab self);

// Back to the explorer with the tree focused, and the compare data dropped, so that no
// live refresh reloads the marked runs behind the explorer.
void leave_analysis_view(AppState& state);

// ---- sections ----

// Blanks between two blocks (tables side by side) on a line.
constexpr std::size_t kBlockGap = 3;

// Columns of `column_width` that fit beside a label column of `label_width` in a body of
// `width`: max(1, (width − label_width) / column_width), the difference taken as 0 when
// negative. A zero column width counts as 1.
std::size_t columns_per_group(std::size_t width, std::size_t label_width, std::size_t column_width);

// Blocks of `block_width` separated by `gap` blanks on a line of `width`: 1 when one block
// and its gap are wider than the line, else min((width + gap) / (block_width + gap),
// count), and at least 1.
std::size_t blocks_per_line(std::size_t width, std::size_t block_width, std::size_t gap, std::size_t count);

// The columns a block's title may take: its block's width less the title's two-blank indent
// while blocks share a line (`per_line` above 1), else the body's width less that indent.
std::size_t block_title_room(std::size_t width, std::size_t block_width, std::size_t per_line);

// [begin, end) of the consecutive groups of `per_group` items (at least 1) among `count`;
// the last group may be smaller. No groups for no items.
std::vector<std::pair<std::size_t, std::size_t>> cut_into_groups(std::size_t count, std::size_t per_group);

// A text cut into pieces of `piece_width` display columns for a wrapped row: one piece
// (the whole text) when it is at most that wide, else consecutive pieces, each the longest
// run of whole grapheme clusters that fits (a wide cluster that would straddle the edge
// starts the next piece; one wider than a piece gets a piece of its own). A zero piece
// width counts as 1.
std::vector<std::string> cut_into_pieces(std::string_view text, std::size_t piece_width);

// The number of lines emit_wrapped_row appends for these cells (without building them):
// the largest piece count of any cell, 1 when there are no cells.
std::size_t wrapped_row_height(std::span<const std::string> cells, std::size_t piece_width);

// Appends one row of a table of runs: n lines, n = wrapped_row_height. Line m: "  " and
// the label padded to `label_width` columns (never cut) on line 0, or label_width blanks
// after it, unstyled; then for each cell its m-th piece (empty when it has fewer) in that
// cell's style, followed by column_width − min(piece_width, the piece's width) blanks
// unstyled when that is positive, so columns line up whatever the script. `styles` holds one style per cell (a missing one
// is no style). Lines outside the sink's window are counted, not built.
void emit_wrapped_row(LineSink& sink, std::size_t label_width, std::size_t column_width, std::size_t piece_width,
                      std::string_view label, std::span<const std::string> cells, std::span<const tui::Style> styles);

// ---- run labels ----

// The labels of the compared runs (CompareRunData::display_label) in data.runs order, each in
// at most `columns`, cut apart as the names of one list: a label gives up its experiment's
// part before its run's, and two runs never read the same where what tells them apart fits
// (text/cut.h).
std::vector<std::string> cut_run_labels(const CompareData& data, std::size_t columns);

// A title that names compared runs: `head`, then the labels of the runs at `order`, each but
// the first after its separator (`separators[k - 1]` before the k-th), then a blank, in at
// most `room` columns. Where the whole labels do not fit, they are cut apart to one width,
// the widest that lets them all fit, so that each gives up its experiment's part before its
// run's ("temperature…/8T9V0W1X"); `head` and the separators show whole. An order of k runs
// takes k - 1 separators.
std::string runs_title(std::string_view head, const CompareData& data, std::span<const std::size_t> order,
                       std::span<const std::string_view> separators, std::size_t room);

// ---- the row index and lookups by name (the first entry whose name equals it, byte for byte) ----

// The row index of `data`. Hand-made data may come without one (loaded data always has it):
// then it is built into `scratch`, which must outlive the use of the result.
const CompareRowIndex& compare_row_index(const CompareData& data, std::optional<CompareData>& scratch);

// The run's latest value of a metric; absent when it has none (a NaN is a value).
std::optional<double> metric_value(const CompareRunData& run, std::string_view name);
// A metric value as a table cell shows it: 4 decimals, "-" when absent.
std::string metric_text(std::optional<double> value);
// The run's matrix table of that name, or null.
const MatrixTable* find_table(const CompareRunData& run, std::string_view name);

}  // namespace quillet
