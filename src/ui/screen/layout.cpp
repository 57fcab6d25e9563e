#include "ui/screen/layout.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/list_labels.h"
#include "text/cut.h"
#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "ui/screen/help.h"

namespace quillet {

namespace {

tui::Color level_color(const Theme& theme, NotificationLevel level) {
    switch (level) {
        case NotificationLevel::Ok: return theme.success;
        case NotificationLevel::Warn: return theme.warning;
        case NotificationLevel::Error: return theme.error;
    }
    return theme.error;
}

const char* level_title(NotificationLevel level) {
    switch (level) {
        case NotificationLevel::Ok: return " ok ";
        case NotificationLevel::Warn: return " warn ";
        case NotificationLevel::Error: return " error ";
    }
    return " error ";
}

// The frame's two parts: the main area over the one-row status bar.
struct FrameRows {
    tui::Rect main;
    tui::Rect status;
};

FrameRows frame_rows(tui::Rect area) {
    const auto rows = tui::split(area, tui::Direction::Vertical, {tui::Constraint::min(0), tui::Constraint::length(1)});
    return {rows[0], rows[1]};
}

}  // namespace

tui::Rect toast_area(tui::Rect area, std::size_t message_bytes) {
    const std::size_t wanted = message_bytes > 0xFFFF ? 0xFFFF : message_bytes + 4;
    const std::uint16_t w = static_cast<std::uint16_t>(
        std::min<std::size_t>(tui::sat_sub(area.width, 2), wanted));
    const std::uint16_t left = tui::sat_add(area.x, tui::sat_sub(area.width, tui::sat_add(w, 1)));
    return tui::Rect{left, tui::sat_add(area.y, 1), w, 3}.intersection(area);
}

AppLayout::AppLayout(const Theme& theme)
    : tree_(theme),
      dashboard_(theme),
      compare_(theme),
      diff_(theme),
      selection_(theme),
      popups_(theme),
      registry_(theme),
      todo_(theme),
      lineage_(theme),
      search_(theme),
      help_theme_(theme),
      status_bar_(theme),
      theme_(theme),
      detail_(theme) {}

// ---------------------------------------------------------------------------------------
// Drawing

void AppLayout::render(tui::Frame& frame, AppState& state) {
    settle_frame(frame.area(), state);
    FrameMeasures measured;
    draw(frame, std::as_const(state), measured);
    state.apply_frame(std::move(measured));
}

void AppLayout::settle_frame(tui::Rect area, AppState& state) {
    // First, so that a requested selection shows in this very frame.
    tree_.apply_pending_select(state);
    // The selection window is drawn over the explorer, compare and diff screens when it
    // fits, and only then holds the focus: settled before drawing, so every panel of this
    // frame shows the focus it really has, and every body under it scrolls its end clear of
    // it (scroll_body).
    const bool window_screen = state.view() == ViewMode::Explorer || state.view() == ViewMode::Detail ||
                               state.view() == ViewMode::Compare || state.view() == ViewMode::Diff;
    state.set_selection_window(window_screen
                                   ? SelectionWindow::window_area(frame_rows(area).main, state.marked_runs.size())
                                   : tui::Rect{});
}

void AppLayout::draw(tui::Frame& frame, const AppState& state, FrameMeasures& measured) {
    const tui::Rect area = frame.area();
    const FrameRows rows = frame_rows(area);
    const tui::Rect main = rows.main;

    switch (state.view()) {
        case ViewMode::Compare:
            compare_.render(frame, main, state, measured);
            selection_.render(frame, main, state);
            break;
        case ViewMode::Diff:
            diff_.render(frame, main, state, measured);
            selection_.render(frame, main, state);
            break;
        case ViewMode::Registry:
            registry_.render(frame, main, state);
            break;
        case ViewMode::Lineage:
            lineage_.render(frame, main, state);
            break;
        case ViewMode::Todo:
            todo_.render(frame, main, state);
            break;
        case ViewMode::Explorer:
        case ViewMode::Detail:
            render_explorer(frame, main, state, measured);
            break;
    }

    // The overlays, always in this order over the whole terminal: later ones cover
    // earlier ones.
    if (state.run_picker) popups_.render_run_picker(frame, area, *state.run_picker, measured.run_picker);
    if (state.run_browser) popups_.render_run_browser(frame, area, *state.run_browser, measured.run_browser);
    if (state.delete_confirm) popups_.render_delete_confirm(frame, area, *state.delete_confirm);
    if (state.archive_confirm) popups_.render_archive_confirm(frame, area, *state.archive_confirm);
    if (state.note_input) detail_.render_note_popup(frame, area, state.note_input->text);
    if (state.run_rename) detail_.render_run_rename_popup(frame, area, *state.run_rename);
    if (state.tag_picker) detail_.render_tag_picker(frame, area, *state.tag_picker);
    if (state.notification) render_toast(frame, area, *state.notification);
    if (state.search) search_.render(frame, area, *state.search);
    if (state.show_help) {
        measured.help = help::render(frame, area, help_theme_, state.help_scroll);
    }

    // Last, so no overlay ever hides it.
    status_bar_.render(frame, rows.status, state, detail_.tab);
}

void AppLayout::render_explorer(tui::Frame& frame, tui::Rect main, const AppState& state, FrameMeasures& measured) {
    const auto cols = tui::split(main, tui::Direction::Horizontal,
                                 {tui::Constraint::percentage(30), tui::Constraint::percentage(70)});
    tree_.render(frame, cols[0], state);
    // A run selection, even one whose index no longer names a run, belongs to the detail
    // panel, which says that nothing can be shown; only no selection shows the dashboard.
    if (state.selected_run()) {
        detail_.render(frame, cols[1], state, measured);
    } else {
        render_overview_frame(frame, cols[1], state, measured);
    }
    // It floats at the bottom right of the whole main area, over the right-hand panel.
    selection_.render(frame, main, state);
}

void AppLayout::render_overview_frame(tui::Frame& frame, tui::Rect area, const AppState& state,
                                      FrameMeasures& measured) const {
    // " 2 {} " between the corners: what is cut of a path gives up its leading parts before
    // the experiment's own name.
    const std::size_t room = tui::sat_sub(tui::sat_sub(area.width, std::uint16_t{2}), std::uint16_t{4});
    const auto titled = [&](const std::string& name_or_path) {
        return fmt::format(" 2 {} ", text::cut_label(path_label(name_or_path), room));
    };
    std::string title = " 2 Overview ";
    if (const auto* parent = state.selection_summary.parent()) {
        title = titled(parent->path);
    } else if (const auto* leaf = state.selection_summary.leaf()) {
        title = titled(leaf->name);
    } else if (const auto* unreadable = state.selection_summary.unreadable();
               unreadable && unreadable->experiment_name) {
        title = titled(*unreadable->experiment_name);
    }
    const tui::Color border = state.focus() == Focus::Detail ? theme_.border_focused : theme_.border;
    tui::Block block = tui::Block::bordered().border_style(tui::Style{}.fg_(border)).title(tui::Line(title));
    frame.render_widget(block, area);
    dashboard_.render(frame, block.inner(area), state, measured);
}

void AppLayout::render_toast(tui::Frame& frame, tui::Rect area, const Notification& note) const {
    const tui::Rect box = toast_area(area, note.message.size());
    const tui::Color color = level_color(theme_, note.level);
    frame.render_widget(tui::Clear{}, box);
    tui::Block block = tui::Block::bordered()
                           .border_style(tui::Style{}.fg_(color))
                           .title(tui::Line(tui::Span(level_title(note.level),
                                                      tui::Style{}.fg_(color).add(tui::Modifier::Bold))));
    frame.render_widget(tui::Paragraph(tui::Text{tui::Line(note.message)}).block(std::move(block)), box);
}

}  // namespace quillet
