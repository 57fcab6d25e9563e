/*
 * Holds what the compare and diff tabs share: a bordered frame with a tab bar, the drawing of a
 * body or a notice into it, and the key handling that both tabs route through. The scroll offset
 * lives in state.compare and is stepped by the keys. The measure that was drawn is stored in
 * measured.compare. The helpers below group runs into columns, cut cells into pieces of a fixed
 * display width for rows that span several lines, and shorten run labels so that a title fits. The
 * lookups search a run's metrics and tables by name, and the first match wins.
 */
#include "ui/compare/analysis_sections.h"

#include <algorithm>
#include <limits>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "ui/summary/summary.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Span;
using tui::Style;

// The first letter of each tab is its hot key and is always drawn in the accent; only the rest of
// the word switches between the active and inactive styles.
Line tab_bar(const Theme& theme, AnalysisTab active) {
    const Style hot = Style{}.fg_(theme.accent).add(tui::Modifier::Bold | tui::Modifier::Underlined);
    // Any tab other than Compare marks Diff as the active tab.
    const bool compare = active == AnalysisTab::Compare;
    return Line{Span(" ["), Span("C", hot), Span("ompare]", compare ? theme.tab_active_style : theme.tab_inactive_style),
                Span(" ["), Span("D", hot), Span("iff]", compare ? theme.tab_inactive_style : theme.tab_active_style)};
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Frame and body

tui::Rect draw_analysis_frame(tui::Frame& frame, tui::Rect area, const Theme& theme, const std::string& title,
                              AnalysisTab active) {
    const tui::Block block = tui::Block::bordered()
                                 .border_style(Style{}.fg_(theme.border_focused))
                                 .title(Line(title));
    frame.render_widget(block, area);
    // The first two inner rows are kept for the tab bar, which is drawn on the first of them; the
    // body gets all the rows below.
    const auto rows = tui::split(block.inner(area), tui::Direction::Vertical,
                                 {tui::Constraint::length(2), tui::Constraint::min(0)});
    // An inner area of no rows (a frame two rows tall) has no room for the tab bar: its row
    // would be the bottom border.
    if (rows[0].height > 0) frame.buffer().set_line(rows[0].x, rows[0].y, tab_bar(theme, active), rows[0].width);
    return rows[1];
}

void draw_analysis_body(tui::Frame& frame, tui::Rect body, const TextWindow& window, FrameMeasures& measured) {
    draw_lines(frame, body, window.lines.lines());
    // Fills the same measured.compare slot that draw_analysis_notice writes.
    measured.compare = window.measure;
}

void draw_analysis_notice(tui::Frame& frame, tui::Rect area, const AppState& state, const Theme& theme,
                          const std::string& title, AnalysisTab active, std::string_view why,
                          FrameMeasures& measured) {
    const tui::Rect body = draw_analysis_frame(frame, area, theme, title, active);
    // The reason is indented two columns and dimmed; wrapping lets a long reason take several
    // rows.
    tui::Paragraph notice(tui::Text{Line{Span("  " + std::string(why), Style{}.fg_(theme.accent_dim))}});
    notice.wrap();
    // The notice scrolls with the compare data's offset, or from the top when there is no compare
    // data.
    measured.compare = draw_scrolled(notice, scroll_body(state, body), state.compare ? state.compare->scroll : 0,
                                     frame.buffer());
}

// ---------------------------------------------------------------------------------------
// Keys

AppAction handle_analysis_event(const AppEvent& event, AppState& state, AnalysisTab self) {
    const tui::KeyEvent* key = event.as_key();
    if (key == nullptr) return AppAction::none();
    // Up stops at row 0 and does nothing without compare data.
    if (key->is(KeyCode::Up) || key->is_char('k')) {
        if (state.compare && state.compare->scroll > 0) --state.compare->scroll;
    } else if (key->is(KeyCode::Down) || key->is_char('j')) {
        if (CompareData* data = state.compare ? &*state.compare : nullptr) {
            // Down stops at the last offset for the stored line count and viewport height, and the
            // offset never goes past 65535.
            const std::uint64_t last = last_scroll_offset(data->total_lines, data->viewport_height);
            if (data->scroll < last && data->scroll < std::numeric_limits<std::uint16_t>::max()) ++data->scroll;
        }
    } else if (key->is_char('D', KeyModifiers::Shift)) {
        // Shift+D switches to the diff only from the compare tab and only with at least two marked
        // runs; in any other case the key does nothing.
        if (self == AnalysisTab::Compare && state.marked_runs.size() >= 2) state.show_compare_as(ViewMode::Diff);
    } else if (key->is_char('C', KeyModifiers::Shift)) {
        // Shift+C goes back to compare only from the diff tab.
        if (self == AnalysisTab::Diff) state.show_compare_as(ViewMode::Compare);
    } else if (key->is_char('3') || key->is(KeyCode::Tab) || key->is(KeyCode::BackTab, KeyModifiers::Shift)) {
        (void)state.focus_selection();
    } else if (key->is(KeyCode::Esc)) {
        // Esc leaves through leave_analysis_view, which ends the compare state; '3', Tab and
        // Shift+BackTab above move focus to the selection, and the result of that call is dropped.
        leave_analysis_view(state);
    } else if (key->is_char('q')) {
        return AppAction::quit();
    }
    // Every key except q, whether handled or not, yields no action.
    return AppAction::none();
}

void leave_analysis_view(AppState& state) { state.leave_compare(); }

// ---------------------------------------------------------------------------------------
// Sections

std::size_t columns_per_group(std::size_t width, std::size_t label_width, std::size_t column_width) {
    // This is the room to the right of the label column; a width no wider than the label leaves
    // none.
    const std::size_t room = width > label_width ? width - label_width : 0;
    // Each group gets at least one column even when none fits, and a zero column width counts as
    // one. For example, width 50, label 18 and column 13 give 32 / 13 = 2.
    return std::max<std::size_t>(1, room / std::max<std::size_t>(1, column_width));
}

std::size_t blocks_per_line(std::size_t width, std::size_t block_width, std::size_t gap, std::size_t count) {
    if (block_width > width || gap > width - block_width) return 1;  // also keeps the sum from wrapping
    const std::size_t step = block_width + gap;
    if (step == 0) return 1;
    // The last block needs no gap after it, so the gap is added to the width before dividing:
    // width 50, block 24 and gap 2 give 52 / 26 = 2. The count caps the result and one is the
    // floor.
    return std::max<std::size_t>(1, std::min((width + gap) / step, count));
}

std::size_t block_title_room(std::size_t width, std::size_t block_width, std::size_t per_line) {
    constexpr std::size_t kIndent = 2;
    // With one block per line the title may use the whole width; when blocks sit side by side it
    // gets only its block's width. In both cases a two-column indent is taken off.
    const std::size_t line = per_line > 1 ? block_width : width;
    return line > kIndent ? line - kIndent : 0;
}

std::vector<std::pair<std::size_t, std::size_t>> cut_into_groups(std::size_t count, std::size_t per_group) {
    // A group size of 0 counts as 1, so the loop always advances.
    per_group = std::max<std::size_t>(1, per_group);
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    // The last group takes whatever is left: count 7 with per_group 3 gives [0,3), [3,6) and
    // [6,7). A count of 0 gives no groups.
    for (std::size_t begin = 0; begin < count; begin += std::min(per_group, count - begin)) {
        groups.emplace_back(begin, begin + std::min(per_group, count - begin));
    }
    return groups;
}

std::vector<std::string> cut_into_pieces(std::string_view text, std::size_t piece_width) {
    piece_width = std::max<std::size_t>(1, piece_width);
    // Text that fits in one piece comes back whole, as a single piece.
    if (text::display_width(text) <= piece_width) return {std::string(text)};
    // One walk over the clusters: a piece ends where the next cluster would pass its width.
    struct Cut {
        std::string_view text;
        std::size_t width;
        std::vector<std::string> pieces;
        std::size_t start = 0;  // of the open piece
        std::size_t used = 0;   // its columns
    } cut{text, piece_width, {}};
    text::detail::walk_clusters(
        text,
        [](void* p, std::size_t begin, std::size_t, int w) {
            auto* c = static_cast<Cut*>(p);
            const auto columns = static_cast<std::size_t>(w);
            // A cluster wider than the piece still goes into an empty piece (used == 0), so every
            // piece holds at least one cluster. For example, width 3 on "abcdefg" gives "abc",
            // "def" and "g".
            if (c->used > 0 && c->used + columns > c->width) {
                c->pieces.emplace_back(c->text.substr(c->start, begin - c->start));
                c->start = begin;
                c->used = 0;
            }
            c->used += columns;
            return true;
        },
        &cut);
    // The last piece runs to the end (trailing control characters included).
    cut.pieces.emplace_back(text.substr(cut.start));
    return cut.pieces;
}

std::size_t wrapped_row_height(std::span<const std::string> cells, std::size_t piece_width) {
    piece_width = std::max<std::size_t>(1, piece_width);
    std::size_t n = 1;
    for (const std::string& cell : cells) {
        // Only cells wider than the piece are cut; the row is as tall as its most-cut cell, and at
        // least one line.
        if (text::display_width(cell) > piece_width) n = std::max(n, cut_into_pieces(cell, piece_width).size());
    }
    return n;
}

void emit_wrapped_row(LineSink& sink, std::size_t label_width, std::size_t column_width, std::size_t piece_width,
                      std::string_view label, std::span<const std::string> cells, std::span<const tui::Style> styles) {
    const std::size_t n = wrapped_row_height(cells, piece_width);
    // A row that is wholly out of view is only counted.
    if (!sink.any_visible(n)) {
        sink.skip(n);
        return;
    }
    std::vector<std::vector<std::string>> pieces;
    pieces.reserve(cells.size());
    for (const std::string& cell : cells) pieces.push_back(cut_into_pieces(cell, piece_width));
    for (std::size_t m = 0; m < n; ++m) {
        // The lines of a tall cell can straddle the edge of the window, so each hidden line is
        // skipped on its own.
        if (!sink.visible_next()) {
            sink.skip(1);
            continue;
        }
        // The label shows on the first line only; the later lines fill the label column with
        // blanks.
        Line line{Span("  " + (m == 0 ? text::pad_to_width(label, label_width) : std::string(label_width, ' ')))};
        for (std::size_t c = 0; c < pieces.size(); ++c) {
            // A cell with fewer pieces leaves blanks on the later lines. Each piece is used once,
            // so it can be moved out.
            std::string piece = m < pieces[c].size() ? std::move(pieces[c][m]) : std::string();
            const std::size_t used = std::min(piece_width, text::display_width(piece));
            // The piece is padded out to column_width: a full 10-column piece in a 13-column cell
            // gets 3 blanks after it.
            const std::size_t blanks = column_width > used ? column_width - used : 0;
            // A cell without a style of its own takes the default style.
            line.push(Span(std::move(piece), c < styles.size() ? styles[c] : Style{}));
            if (blanks > 0) line.push(Span(std::string(blanks, ' ')));
        }
        sink.push(std::move(line));
    }
}

// ---------------------------------------------------------------------------------------
// Run labels

std::vector<std::string> cut_run_labels(const CompareData& data, std::size_t columns) {
    std::vector<std::string> labels;
    labels.reserve(data.runs.size());
    for (const CompareRunData& run : data.runs) labels.push_back(run.display_label());
    std::vector<text::CutLabel> cuts;
    cuts.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) cuts.push_back({labels[i], data.runs[i].run_part_from()});
    return text::cut_apart(cuts, columns);
}

std::string runs_title(std::string_view head, const CompareData& data, std::span<const std::size_t> order,
                       std::span<const std::string_view> separators, std::size_t room) {
    // fixed counts the head, the trailing space, and one separator between each pair of labels;
    // labels beyond the end of the separator list add nothing.
    std::size_t fixed = text::display_width(head) + 1;
    for (std::size_t k = 1; k < order.size() && k - 1 < separators.size(); ++k) {
        fixed += text::display_width(separators[k - 1]);
    }
    std::vector<text::CutLabel> labels;
    std::vector<std::size_t> widths;
    labels.reserve(order.size());
    widths.reserve(order.size());
    for (const std::size_t i : order) {
        labels.push_back({data.runs[i].display_label(), data.runs[i].run_part_from()});
        widths.push_back(text::display_width(labels.back().text));
    }
    // The widest width to cut the labels to whose cuts all fit beside what shows whole.
    const std::size_t label_room = room > fixed ? room - fixed : 0;
    const auto total_at = [&](std::size_t columns) {
        std::size_t total = 0;
        for (const std::size_t w : widths) total += std::min(w, columns);
        return total;
    };
    // The search starts from the widest label, which shows every label whole; only when that
    // overflows is a narrower width searched for.
    std::size_t columns = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    if (total_at(columns) > label_room) {
        // total_at grows with the width: the widest that fits lies in [low, high).
        std::size_t low = 0, high = columns;
        // The search keeps total_at(low) within label_room, starting from low = 0, where the total
        // is 0. For example, widths 10 and 6 with room 12: total_at(6) = 12 fits and total_at(7) =
        // 13 does not, so columns is 6.
        while (high - low > 1) {
            const std::size_t mid = low + (high - low) / 2;
            (total_at(mid) <= label_room ? low : high) = mid;
        }
        columns = low;
    }
    const std::vector<std::string> shown = text::cut_apart(labels, columns);
    std::string title(head);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        // A separator goes before each label after the first, for as long as the list of
        // separators lasts.
        if (k > 0 && k - 1 < separators.size()) title += separators[k - 1];
        title += shown[k];
    }
    return title + " ";
}

// ---------------------------------------------------------------------------------------
// Lookups

const CompareRowIndex& compare_row_index(const CompareData& data, std::optional<CompareData>& scratch) {
    // Rows that are already indexed are used directly. Otherwise a copy in scratch is indexed, and
    // the result stays valid only while scratch holds that copy.
    if (data.rows_indexed()) return data.rows;
    // The copy leaves the caller's const data untouched.
    scratch = data;
    index_compare_rows(*scratch);
    return scratch->rows;
}

std::optional<double> metric_value(const CompareRunData& run, std::string_view name) {
    for (const ScalarMetric& m : run.latest_metrics) {
        // The first metric with that name wins.
        if (m.name == name) return m.value;
    }
    return std::nullopt;
}

// The value is shown with four decimals, or as "-" when the run has no value.
std::string metric_text(std::optional<double> value) { return value ? text::fixed_text(*value, 4) : "-"; }

const MatrixTable* find_table(const CompareRunData& run, std::string_view name) {
    for (const MatrixTable& t : run.matrix_tables) {
        // The pointer points into run.matrix_tables; it is null when no table has that name.
        if (t.name == name) return &t;
    }
    return nullptr;
}

}  // namespace quillet
