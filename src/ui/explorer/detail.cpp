/*
 * Draws the explorer's detail pane and turns its keys into changes of AppState. render builds the
 * title through detail_title and the title_cuts_ memo, adds the tab bar only while focused, and
 * hands the rest to render_info or render_summary, which record their heights in FrameMeasures.
 * scroll_down clamps against the content and viewport heights kept in AppState, so scrolling can
 * reach the end only once a frame has measured them. handle_key sends every key to an open popup
 * first, then maps the panel's own keys. Status edits go through change_run_status, which writes
 * to the database and then refreshes the state.
 */
#include "ui/explorer/detail.h"

#include <fmt/format.h>

#include "text/cut.h"
#include "text/width.h"
#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "ui/explorer/info_tab.h"
#include "ui/summary/leaf_summary.h"
#include "ui/summary/unreadable_summary.h"
#include "app/list_labels.h"
#include "ui/common/scroll_body.h"

namespace quillet {

namespace {
using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Span;
using tui::Style;

constexpr KeyModifiers kShift = KeyModifiers::Shift;

// Moves one row down unless the offset already stands at last_scroll_offset or at the 16-bit
// maximum: with a limit of 20, offset 19 becomes 20 and offset 20 stays 20.
std::uint16_t step_down(std::uint16_t offset, std::uint64_t content, std::uint64_t viewport) {
    const std::uint64_t limit = last_scroll_offset(content, viewport);
    return offset < limit && offset < 0xFFFF ? static_cast<std::uint16_t>(offset + 1) : offset;
}
// Stops at row 0 instead of wrapping below zero.
std::uint16_t step_up(std::uint16_t offset) { return offset > 0 ? static_cast<std::uint16_t>(offset - 1) : 0; }

// The panel's title in `room` columns: " 2 Detail", followed while the panel has the focus
// over two runs or more by the counter " {label} {i}/{n} ": the run's name, or its short id
// for a run without one (an empty name counts as none). The label gives way first: it is cut
// apart from the labels of the experiment's other runs to what the counter leaves, so that
// runs alike but for their ends tell apart and " {i}/{n} " shows whole. The cut of the labels
// is kept in `cuts`, by the counter's width, while they and the room stay the same.
std::string detail_title(const AppState& state, bool focused, std::size_t room, DetailPanel::TitleCuts& cuts) {
    const std::string head = " 2 Detail";
    const std::size_t n = state.runs.size();
    if (!focused || n < 2) return head;
    // With no run selected the counter reads as the first run; a stale index is caught just below.
    const std::size_t i = state.selected_run().value_or(0);
    const std::string count = fmt::format(" {}/{} ", i + 1, n);
    const auto label_at = [&](std::size_t k) {
        const Run& run = state.runs[k];
        return text::CutLabel{run_label_view(run)};
    };
    // A selected index past the end of the runs shows the counter without a label, so runs[i] is
    // never read out of range.
    if (i >= n) return head + count;
    const std::string_view label = label_at(i).text;
    // Example: head is 9 bytes and " 3/12 " is 6, so used is 16; a room of 40 leaves the label 24
    // columns.
    const std::size_t used = head.size() + 1 + count.size();  // ASCII: bytes are columns
    const std::size_t label_room = room > used ? room - used : 0;
    if (text::display_width(label) <= label_room) return head + " " + std::string(label) + count;
    // No column is left for a label, so the whole title, counter included, is cut to room in one
    // piece instead.
    if (label_room == 0) {
        const std::string whole = head + " " + std::string(label);
        return text::cut_label(text::CutLabel{whole + count, whole.size()}, room);
    }
    // shown holds one cut label per run, indexed like state.runs, so shown[i] is the selected
    // run's label.
    const std::vector<std::string>& shown =
        cuts[count.size()].get(n, label_at, {label_room}, [&](std::span<const text::CutLabel> labels) {
            return text::cut_apart(labels, label_room);
        });
    return head + " " + shown[i] + count;
}

}  // namespace

void DetailPanel::render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const {
    const bool focused = state.focus() == Focus::Detail;
    // The title stands on the top border between its corners.
    const std::size_t title_room = tui::sat_sub(area.width, std::uint16_t{2});
    const auto block = tui::Block::bordered()
                           .border_style(Style{}.fg_(focused ? theme.border_focused : theme.border))
                           .title(Line{Span(detail_title(state, focused, title_room, title_cuts_))});
    block.render(area, frame.buffer());
    const tui::Rect inner = block.inner(area);

    // This can be null even while a run index is selected, when that index is stale; the hint line
    // is drawn then.
    const Run* selected = state.current_run();
    if (selected == nullptr) {
        frame.buffer().set_line(inner.x, inner.y,
                                Line{Span("Select an experiment and run to view details.", Style{}.fg_(theme.accent_dim))},
                                inner.width);
        return;
    }

    tui::Rect body = inner;
    if (focused) {
        // The two-row tab bar appears only while the panel has the focus; unfocused, the body
        // takes the whole inner area.
        const auto parts = tui::split(inner, tui::Direction::Vertical,
                                      {tui::Constraint::length(2), tui::Constraint::min(0)});
        const Style key = Style{}.fg_(theme.accent).add(tui::Modifier::Bold | tui::Modifier::Underlined);
        const bool summary = tab == DetailTab::Summary;
        const Line bar{
            Span(" ["),
            Span("S", key),
            Span("ummary]", summary ? theme.tab_active_style : theme.tab_inactive_style),
            Span(" ["),
            Span("I", key),
            Span("nfo]", summary ? theme.tab_inactive_style : theme.tab_active_style),
        };
        // A pane too short for the bar gets an empty first part and draws no bar.
        if (!parts[0].empty()) frame.buffer().set_line(parts[0].x, parts[0].y, bar, parts[0].width);
        body = parts[1];
    }
    if (tab == DetailTab::Info) {
        render_info(frame.buffer(), body, *selected, state, measured);
    } else {
        render_summary(frame, body, state, measured);
    }
}

void DetailPanel::render_info(tui::Buffer& buf, tui::Rect body, const Run& run, const AppState& state,
                              FrameMeasures& measured) const {
    // The lines are built at the body's width, which the config section uses to decide where keys
    // give way to values.
    tui::Paragraph paragraph(tui::Text(info_tab::lines(run, state.config.info, theme, body.width)));
    paragraph.wrap();
    // Counted by the paragraph's own wrapping, so that j and G reach its last drawn row.
    measured.info = draw_scrolled(paragraph, scroll_body(state, body), state.info_scroll, buf);
}

void DetailPanel::render_summary(tui::Frame& frame, tui::Rect body, const AppState& state,
                                 FrameMeasures& measured) const {
    // An unreadable selection takes precedence over the other summary cases.
    if (const auto* unreadable = state.selection_summary.unreadable()) {
        render_unreadable_summary(frame, body, state, theme, *unreadable, measured);
        return;
    }
    // A run is selected, so its experiment lists runs: a parent's own runs are drawn as a
    // leaf's, and a child added under the experiment changes nothing here.
    if (const auto* parent = state.selection_summary.parent(); parent && parent->own_runs_error) {
        render_unreadable_summary(frame, body, state, theme,
                                  SelectionSummary::Unreadable{parent->name, *parent->own_runs_error},
                                  measured);
        return;
    }
    const auto* own_runs = state.selection_summary.own_runs();
    // With no own-runs summary to show, the body stays blank.
    if (own_runs == nullptr) return;
    render_leaf_summary(renderer, frame, body, state, *own_runs, state.selected_run(), measured);
}

// Left and Right check the bounds before calling this; the result of select_run is dropped.
void DetailPanel::step_run(AppState& state, std::size_t index) {
    (void)state.select_run(index, RunLoad::PreviewAndLatestMetrics);
}

void DetailPanel::scroll_down(AppState& state) const {
    // scrolled_tab is used, not tab, so with Info chosen but no run shown, the keys move the
    // summary's offset.
    if (scrolled_tab(state) == DetailTab::Summary) {
        state.summary_scroll = step_down(state.summary_scroll, state.summary_content_height, state.summary_viewport_height);
    } else {
        state.info_scroll = step_down(state.info_scroll, state.info_content_height, state.info_viewport_height);
    }
}

void DetailPanel::scroll_up(AppState& state) const {
    if (scrolled_tab(state) == DetailTab::Summary) {
        state.summary_scroll = step_up(state.summary_scroll);
    } else {
        state.info_scroll = step_up(state.info_scroll);
    }
}

namespace {

// Writes a run's status and reports the outcome; a failed write is never reported as done.
// Either way the screen reloads: the run shows its new status, or a run gone meanwhile
// leaves it.
void change_run_status(AppState& state, const Run& run, RunStatusEdit edit, const char* confirmation) {
    const std::string id = run.id;
    // The run's status is written straight to the database, by the run's id.
    Status written = Db::edit_run_status(state.db_path(), id, edit);
    if (written) {
        state.notify(NotificationLevel::Ok, confirmation);
    } else {
        state.notify_failure("Status change", written.error());
    }
    // The refresh runs on failure too, so a run deleted meanwhile drops out of the screen.
    state.refresh_after_edit();
}

}  // namespace

AppAction DetailPanel::handle_key(const tui::KeyEvent& key, AppState& state) {
    // While a popup is open, every key goes to it, and none of the panel keys below apply.
    if (state.tag_picker) {
        handle_tag_picker_key(key, state);
        return AppAction::none();
    }
    if (state.run_rename) {
        handle_rename_key(key, state);
        return AppAction::none();
    }
    if (state.note_input) {
        handle_note_key(key, state);
        return AppAction::none();
    }
    // S and I (with Shift) switch tabs; they are separate from the lowercase keys further down.
    if (key.is_char(U'S', kShift)) {
        tab = DetailTab::Summary;
    } else if (key.is_char(U'I', kShift)) {
        tab = DetailTab::Info;
    } else if (key.is_char(U'j') || key.is(KeyCode::Down)) {
        scroll_down(state);
    } else if (key.is_char(U'k') || key.is(KeyCode::Up)) {
        scroll_up(state);
    } else if (key.is(KeyCode::Left)) {
        // This also rejects a stale index past the end, so stepping never starts from a run that
        // no longer exists.
        if (state.selected_run() && *state.selected_run() > 0 && *state.selected_run() < state.runs.size()) {
            step_run(state, *state.selected_run() - 1);
        }
    } else if (key.is(KeyCode::Right)) {
        if (state.selected_run() && *state.selected_run() + 1 < state.runs.size()) step_run(state, *state.selected_run() + 1);
    } else if (key.is_char(U'R', kShift)) {
        // Rename opens only from the Summary tab; on Info, Shift+R does nothing.
        if (tab == DetailTab::Summary) open_run_rename(state);
    } else if (key.is_char(U't')) {
        open_tag_picker(state);
    } else if (key.is_char(U'n')) {
        open_note_input(state);
    } else if (key.is_char(U'x')) {
        if (const Run* run = state.current_run()) {
            // The run's label is taken now, so the confirmation names the run even if it
            // disappears before it is answered.
            state.delete_confirm = DeleteConfirmState{DeleteKind::Run, run->id, run_label(*run)};
        }
    } else if (key.is_char(U'c')) {
        (void)state.open_compare(ViewMode::Compare, AppState::CompareLoadFailure::Quiet);
    } else if (key.is_char(U'd')) {
        (void)state.open_compare(ViewMode::Diff, AppState::CompareLoadFailure::Quiet);
    } else if (key.is_char(U'e', KeyModifiers::Control)) {
        // With a run index selected but stale, nothing opens; the editor does not fall back to the
        // experiment. The experiment opens only when no run is selected.
        if (state.selected_run()) {
            if (const Run* run = state.current_run()) return AppAction::open_editor(EditTable::Runs, run->id);
            return AppAction::none();
        }
        if (const Experiment* exp = state.current_experiment()) return AppAction::open_editor(EditTable::Experiments, exp->id);
    } else if (key.is_char(U'F', kShift)) {
        // Each status key acts only on a run it fits: F on a running run, C on a failed or running
        // one, A on one not archived, and U on an archived one.
        if (const Run* run = state.current_run(); run && run->status.is_running()) {
            change_run_status(state, *run, RunStatusEdit::MarkFailed, "Run marked failed");
        }
    } else if (key.is_char(U'C', kShift)) {
        if (const Run* run = state.current_run(); run && (run->status.is_failed() || run->status.is_running())) {
            change_run_status(state, *run, RunStatusEdit::MarkCompleted, "Run marked completed");
        }
    } else if (key.is_char(U'A', kShift)) {
        if (const Run* run = state.current_run(); run && !run->status.is_archived()) {
            change_run_status(state, *run, RunStatusEdit::Archive, "Run archived");
        }
    } else if (key.is_char(U'U', kShift)) {
        if (const Run* run = state.current_run(); run && run->status.is_archived()) {
            change_run_status(state, *run, RunStatusEdit::Unarchive, "Run unarchived");
        }
    } else if (key.is_char(U'q')) {
        return AppAction::quit();
    } else if (key.is(KeyCode::Esc)) {
        state.back_to_explorer(Focus::Tree);
    } else if (key.is(KeyCode::Tab)) {
        // Tab moves the focus to the selection when it can, and otherwise back to the tree.
        if (!state.focus_selection()) state.focus_tree();
    } else if (key.is(KeyCode::BackTab, kShift)) {
        state.focus_tree();
    }
    return AppAction::none();
}

}  // namespace quillet
