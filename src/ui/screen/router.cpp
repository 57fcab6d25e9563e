// The routing of input events: which part of the interface receives each key, paste,
// tick or resize.
#include "ui/screen/layout.h"

#include <string>

#include <fmt/format.h>

#include "ui/common/list_window.h"
#include "ui/screen/help.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;

// A text input is open: every key goes to it.
bool text_entry_open(const AppState& s) {
    return s.tag_picker || s.run_rename || s.note_input || s.todo_input || (s.run_picker && s.run_picker->filter) ||
           (s.run_browser && (s.run_browser->filter || s.run_browser->rename_input));
}

// gg and G with a popup open over the views: its own list's cursor goes to the first or
// last row, and a confirmation takes them as nothing, so that the keys never move a panel
// behind the popup. True when such a popup is open.
bool popup_takes_list_end(AppState& s, bool last) {
    if (s.delete_confirm || s.archive_confirm) return true;
    if (s.run_picker) {
        cursor_to_end(s.run_picker->cursor, s.run_picker->filtered.size(), last);
        return true;
    }
    if (s.run_browser) {
        cursor_to_end(s.run_browser->cursor, s.run_browser->filtered.size(), last);
        return true;
    }
    if (s.todo_scope_picker) {
        cursor_to_end(s.todo_scope_picker->cursor, s.todo_scope_picker->items.size(), last);
        return true;
    }
    return false;
}

bool is_full_screen_view(ViewMode v) {
    return v == ViewMode::Compare || v == ViewMode::Diff || v == ViewMode::Registry ||
           v == ViewMode::Lineage || v == ViewMode::Todo;
}

// A scroll offset that shows the end of a text: content - viewport, or 0 when it all fits.
// A 16-bit offset saturates at 65535 rather than wrapping to the top of a long text.
std::uint16_t bottom_scroll(std::uint64_t content, std::uint64_t viewport) {
    return tui::clamp_u16(content > viewport ? content - viewport : 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Dispatch

AppAction AppLayout::handle_event(const AppEvent& event, AppState& state) {
    if (event.as_paste()) {
        dispatch_paste(event, state);
        return AppAction::none();
    }
    const tui::KeyEvent* key = event.as_key();

    // 1. The search popup takes every key; other events are dropped while it is open.
    if (state.search) {
        if (key) (void)search_.handle_key(*key, state);
        return AppAction::none();
    }
    // 2. The help overlay scrolls on its own keys and is closed by any other, which does
    // nothing else.
    if (state.show_help) {
        if (key) help::handle_key(*key, state);
        return AppAction::none();
    }
    // 3. Ticks and resizes skip the keys; an open text input gets every key.
    if (!key) return dispatch_from_selection(event, state);
    if (text_entry_open(state)) {
        return dispatch_from_confirmations(event, state);
    }
    return dispatch_key(*key, state);
}

// A paste follows the road a typed character takes while a text input is open, and stops
// wherever that road reaches no input.
void AppLayout::dispatch_paste(const AppEvent& event, AppState& state) {
    const std::string& pasted = *event.as_paste();
    if (state.search) {
        search_.handle_paste(pasted, state);
        return;
    }
    if (state.show_help || !text_entry_open(state)) return;
    if (state.delete_confirm || state.archive_confirm) return;
    if (state.run_picker) {
        popups_.handle_run_picker_paste(pasted, state);
        return;
    }
    if (state.run_browser) {
        popups_.handle_run_browser_paste(pasted, state);
        return;
    }
    if (state.focus == Focus::Selection && !state.marked_runs.empty()) return;
    if (is_full_screen_view(state.view)) {
        if (state.view == ViewMode::Todo) (void)todo_.handle_event(event, state);
        return;
    }
    if (state.focus == Focus::Detail) (void)detail_.handle_event(event, state);
}

// 4. Global keys.
AppAction AppLayout::dispatch_key(const tui::KeyEvent& key, AppState& state) {
    if (state.pending_g) {
        state.pending_g = false;
        if (key.code != KeyCode::Char) return dispatch_from_confirmations(AppEvent::key_event(key), state);
        if (key.is_char('g')) {
            go_top(state);
            return AppAction::none();
        }
    }
    if (key.is_char('g')) {
        state.pending_g = true;
        return AppAction::none();
    }
    if (key.is_char('G', KeyModifiers::Shift)) {
        go_bottom(state);
        return AppAction::none();
    }
    if (key.is_char('?')) {
        state.show_help = true;
        state.help_scroll = 0;
        return AppAction::none();
    }
    if (key.is_char('l')) return handle_event(AppEvent::key_event(tui::KeyEvent::key(KeyCode::Tab)), state);
    if (key.is_char('h')) {
        return handle_event(AppEvent::key_event(tui::KeyEvent::key(KeyCode::BackTab, KeyModifiers::Shift)),
                            state);
    }
    return dispatch_from_confirmations(AppEvent::key_event(key), state);
}

// 5. Confirmations, run picker and run browser (key events only).
AppAction AppLayout::dispatch_from_confirmations(const AppEvent& event, AppState& state) {
    const tui::KeyEvent& key = event.key;
    if (state.delete_confirm) {
        if (key.is_char('y')) answer_delete(state);
        state.delete_confirm.reset();
        return AppAction::none();
    }
    if (state.archive_confirm) {
        if (key.is_char('y')) {
            answer_archive(state);
        } else {
            state.archive_confirm.reset();
        }
        return AppAction::none();
    }
    if (state.run_picker) {
        (void)popups_.handle_run_picker_key(key, state);
        return AppAction::none();
    }
    if (state.run_browser) {
        (void)popups_.handle_run_browser_key(key, state);
        return AppAction::none();
    }
    return dispatch_from_selection(event, state);
}

// 6. The selection window, when it has the focus.
AppAction AppLayout::dispatch_from_selection(const AppEvent& event, AppState& state) {
    if (state.focus == Focus::Selection && state.selection_can_focus()) {
        const tui::KeyEvent* key = event.as_key();
        if (!key) {
            if (is_full_screen_view(state.view)) return dispatch_view(event, state);
            return AppAction::none();
        }
        if (key->is(KeyCode::Tab) || key->is(KeyCode::Esc) || key->is(KeyCode::BackTab, KeyModifiers::Shift)) {
            state.focus = Focus::Tree;
            return AppAction::none();
        }
        if (key->is_char('q')) return AppAction::quit();
        selection_.handle_event(*key, state);
        return AppAction::none();
    }
    // 7. Full-screen views.
    if (is_full_screen_view(state.view)) return dispatch_view(event, state);
    // 8. Explorer shortcuts.
    if (const tui::KeyEvent* key = event.as_key();
        key && key->code == KeyCode::Char && !text_entry_open(state)) {
        if (explorer_shortcut(*key, state)) return AppAction::none();
    }
    // 9. The focused panel.
    return dispatch_panels(event, state);
}

AppAction AppLayout::dispatch_view(const AppEvent& event, AppState& state) {
    switch (state.view) {
        case ViewMode::Compare: return compare_.handle_event(event, state);
        case ViewMode::Diff: return diff_.handle_event(event, state);
        case ViewMode::Lineage: return lineage_.handle_event(event, state);
        case ViewMode::Registry: return registry_.handle_event(event, state);
        case ViewMode::Todo: return todo_.handle_event(event, state);
        case ViewMode::Explorer:
        case ViewMode::Detail: break;
    }
    return AppAction::none();
}

bool AppLayout::explorer_shortcut(const tui::KeyEvent& key, AppState& state) {
    if (key.is_char('1')) {
        state.focus = Focus::Tree;
    } else if (key.is_char('2')) {
        state.focus_detail();
    } else if (key.is_char('3')) {
        (void)state.focus_selection();
    } else if (key.is_char('M', KeyModifiers::Shift)) {
        (void)state.load_registry_data();
        state.view = ViewMode::Registry;
    } else if (key.is_char('T', KeyModifiers::Shift)) {
        (void)state.load_todo_data();
        state.view = ViewMode::Todo;
    } else if (key.is_char('L', KeyModifiers::Shift)) {
        (void)state.load_lineage_data();
        state.view = ViewMode::Lineage;
    } else if (key.is_char('/')) {
        state.search = SearchState{};
    } else if (key.is_char('r')) {
        open_run_browser(state);
    } else {
        return false;
    }
    return true;
}

AppAction AppLayout::dispatch_panels(const AppEvent& event, AppState& state) {
    // The panels act on keys only; a tick or a resize changes nothing there.
    const tui::KeyEvent* key = event.as_key();
    if (!key) return AppAction::none();
    switch (state.focus) {
        case Focus::Tree: return tree_.handle_key(*key, state);
        case Focus::Detail: return detail_.handle_key(*key, state);
        case Focus::Selection: break;
    }
    return AppAction::none();
}

void AppLayout::go_top(AppState& state) {
    if (popup_takes_list_end(state, false)) return;
    switch (state.view) {
        case ViewMode::Compare:
        case ViewMode::Diff:
            if (state.compare) state.compare->scroll = 0;
            return;
        case ViewMode::Registry: state.registry_cursor = 0; return;
        case ViewMode::Lineage: state.lineage_cursor = 0; return;
        case ViewMode::Todo: state.todo_cursor = 0; return;
        case ViewMode::Explorer:
        case ViewMode::Detail: break;
    }
    switch (state.focus) {
        case Focus::Tree: tree_.select_first(state); return;
        case Focus::Detail:
            if (detail_.tab == DetailTab::Info) {
                state.info_scroll = 0;
            } else {
                state.summary_scroll = 0;
            }
            return;
        case Focus::Selection: state.selection_cursor = 0; return;
    }
}

void AppLayout::go_bottom(AppState& state) {
    if (popup_takes_list_end(state, true)) return;
    switch (state.view) {
        case ViewMode::Compare:
        case ViewMode::Diff:
            if (state.compare) state.compare->scroll = bottom_scroll(state.compare->total_lines, state.compare->viewport_height);
            return;
        case ViewMode::Registry:
            if (!state.models.empty()) state.registry_cursor = state.models.size() - 1;
            return;
        case ViewMode::Lineage:
            if (!state.lineage_nodes.empty()) state.lineage_cursor = state.lineage_nodes.size() - 1;
            return;
        case ViewMode::Todo:
            if (!state.todos.empty()) state.todo_cursor = state.todos.size() - 1;
            return;
        case ViewMode::Explorer:
        case ViewMode::Detail: break;
    }
    switch (state.focus) {
        case Focus::Tree: tree_.select_last(state); return;
        case Focus::Detail:
            if (detail_.tab == DetailTab::Info) {
                state.info_scroll = bottom_scroll(state.info_content_height, state.info_viewport_height);
            } else {
                state.summary_scroll = bottom_scroll(state.summary_content_height, state.summary_viewport_height);
            }
            return;
        case Focus::Selection:
            if (!state.marked_runs.empty()) state.selection_cursor = state.marked_runs.size() - 1;
            return;
    }
}

void AppLayout::answer_delete(AppState& state) {
    const DeleteConfirmState confirm = *state.delete_confirm;
    if (confirm.kind == DeleteKind::Experiment) {
        Status deleted = state.delete_experiment(confirm.id);
        if (!deleted) {
            state.notify(NotificationLevel::Error, fmt::format("Delete failed: {}", deleted.error().message()));
        } else {
            state.notify(NotificationLevel::Ok, fmt::format("Deleted {}", confirm.label));
        }
        return;
    }
    Status deleted = state.delete_run(confirm.id);
    if (!deleted) {
        state.notify(NotificationLevel::Error, fmt::format("Delete failed: {}", deleted.error().message()));
        return;
    }
    state.notify(NotificationLevel::Ok, fmt::format("Deleted {}", confirm.label));
    if (state.run_browser) {
        state.run_browser->remove_run(confirm.id);
        if (state.run_browser->runs.size() < 2) state.run_browser.reset();
    }
}

void AppLayout::answer_archive(AppState& state) {
    const ArchiveConfirmState confirm = std::move(*state.archive_confirm);
    state.archive_confirm.reset();
    Status archived = Db::archive_experiment(state.db_path(), confirm.id);
    if (!archived) {
        state.notify(NotificationLevel::Error, fmt::format("Archive failed: {}", archived.error().message()));
        return;
    }
    state.notify(NotificationLevel::Ok, fmt::format("Archived '{}'", confirm.name));
    (void)state.refresh_experiments();
    (void)state.refresh_runs();
    (void)state.refresh_selection_summary();
}

void AppLayout::open_run_browser(AppState& state) {
    const Experiment* experiment = state.current_experiment();
    if (experiment == nullptr || state.has_loaded_children(experiment->id) || state.runs.size() < 2) return;
    state.run_browser = run_browser_for(experiment->name, state.runs);
}

}  // namespace quillet
