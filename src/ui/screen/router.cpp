// The routing of input events: which part of the interface receives each key, paste,
// tick or resize.
#include "ui/screen/layout.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ui/common/list_window.h"
#include "ui/screen/help.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;

// Every input that can be open over the views, and whether it takes typed keys as text
// just now (a query, a name, a note, a filter). "A text input is open" is read from this
// list alone, so an input added to the state is added here, with its answer.
struct OpenInput {
    bool (*is_open)(const AppState&);
    bool (*takes_text)(const AppState&);  // asked only while it is open
};

constexpr bool always(const AppState&) { return true; }
constexpr bool never(const AppState&) { return false; }

constexpr OpenInput kOpenInputs[] = {
    {[](const AppState& s) { return s.search.has_value(); }, always},
    {[](const AppState& s) { return s.show_help; }, never},
    {[](const AppState& s) { return s.delete_confirm.has_value(); }, never},
    {[](const AppState& s) { return s.archive_confirm.has_value(); }, never},
    {[](const AppState& s) { return s.run_picker.has_value(); },
     [](const AppState& s) { return s.run_picker->filter.has_value(); }},
    {[](const AppState& s) { return s.run_browser.has_value(); },
     [](const AppState& s) { return s.run_browser->filter.has_value() || s.run_browser->rename_input.has_value(); }},
    {[](const AppState& s) { return s.todo_scope_picker.has_value(); }, never},
    {[](const AppState& s) { return s.todo_input.has_value(); }, always},
    {[](const AppState& s) { return s.tag_picker.has_value(); }, always},
    {[](const AppState& s) { return s.run_rename.has_value(); }, always},
    {[](const AppState& s) { return s.note_input.has_value(); }, always},
};

// A text input is open: it takes every key, the global keys and shortcuts included.
bool text_entry_open(const AppState& s) {
    return std::ranges::any_of(kOpenInputs,
                               [&](const OpenInput& input) { return input.is_open(s) && input.takes_text(s); });
}

// The TODO list with nothing open over it (no input line, scope picker, question or run
// list): there Shift+G is the key of the Global filter, like Shift+A, E and R, and goes on
// to the view instead of to the bottom of the list.
bool todo_list_takes_shift_g(const AppState& s) {
    return s.view() == ViewMode::Todo &&
           std::ranges::none_of(kOpenInputs, [&](const OpenInput& input) { return input.is_open(s); });
}

// h and l are the keys for Shift-Tab and Tab from here on.
tui::KeyEvent with_tab_letters(const tui::KeyEvent& key) {
    if (key.is_char('l')) return tui::KeyEvent::key(KeyCode::Tab);
    if (key.is_char('h')) return tui::KeyEvent::key(KeyCode::BackTab, KeyModifiers::Shift);
    return key;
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

// A scroll offset that shows the end of a text (last_scroll_offset). A 16-bit offset
// saturates at 65535 rather than wrapping to the top of a long text.
std::uint16_t bottom_scroll(std::uint64_t content, std::uint64_t viewport) {
    return tui::clamp_u16(last_scroll_offset(content, viewport));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Dispatch
//
// Each event goes down the steps below in this order; the first step that takes it ends
// its road. A tick or a resize takes part only where a step says so. While a text input
// is open, a key skips the global keys and the explorer shortcuts and so reaches, as
// typed text, the input's owner: the run picker or browser, a full-screen view (the TODO
// input) or the detail panel (tags, rename, note).

AppAction AppLayout::handle_event(const AppEvent& event, AppState& state) {
    if (event.as_paste()) {
        dispatch_paste(event, state);
        return AppAction::none();
    }
    // The key as the later steps read it; nothing for a tick or a resize.
    AppEvent routed = event;
    tui::KeyEvent* key = routed.is_key() ? &routed.key : nullptr;
    const bool typing = key != nullptr && text_entry_open(state);

    // Search popup: takes every key; a tick or a resize is dropped while it is open.
    if (state.search) {
        if (key) (void)search_.handle_key(*key, state);
        return AppAction::none();
    }
    // Help: scrolls on its own keys and is closed by any other, which does nothing else; a
    // tick or a resize is dropped while it is open.
    if (state.show_help) {
        if (key) help::handle_key(*key, state);
        return AppAction::none();
    }
    // Global keys: g g, G and ?, read only while no text input is open (a pending g waits
    // past an open input); in the TODO list G is a filter key and goes on. h and l first
    // become Shift-Tab and Tab for every later step.
    // After g the next key ends the wait: a second g goes to the top, any other key is read
    // as it is (one that is no character matches nothing here) and goes on.
    if (key && !typing) {
        *key = with_tab_letters(*key);
        const bool after_g = std::exchange(state.pending_g, false);
        if (key->is_char('g')) {
            if (after_g) {
                go_top(state);
            } else {
                state.pending_g = true;
            }
            return AppAction::none();
        }
        if (key->is_char('G', KeyModifiers::Shift) && !todo_list_takes_shift_g(state)) {
            go_bottom(state);
            return AppAction::none();
        }
        if (key->is_char('?')) {
            state.show_help = true;
            state.help_scroll = 0;
            return AppAction::none();
        }
    }
    // Confirmations: a question takes the next key, whatever it is: y answers it, any other
    // key cancels it. A tick or a resize passes by.
    if (key && state.delete_confirm) {
        if (key->is_char('y')) answer_delete(state);
        state.delete_confirm.reset();
        return AppAction::none();
    }
    if (key && state.archive_confirm) {
        if (key->is_char('y')) {
            answer_archive(state);
        } else {
            state.archive_confirm.reset();
        }
        return AppAction::none();
    }
    // Run picker and run browser: each takes every key while it is open. A tick or a resize
    // passes by.
    if (key && state.run_picker) {
        (void)popups_.handle_run_picker_key(*key, state);
        return AppAction::none();
    }
    if (key && state.run_browser) {
        (void)popups_.handle_run_browser_key(*key, state);
        return AppAction::none();
    }
    // Selection window, while it has the focus: Tab, Shift-Tab and Esc give the focus back to
    // the tree, q quits, on the explorer screen 1 and 2 focus its panels as they do from
    // either panel, and it takes every other key. A tick or a resize goes on to the
    // full-screen view under it.
    if (key && state.focus() == Focus::Selection && state.selection_can_focus()) {
        if (key->is(KeyCode::Tab) || key->is(KeyCode::Esc) || key->is(KeyCode::BackTab, KeyModifiers::Shift)) {
            state.focus_tree();
            return AppAction::none();
        }
        if (key->is_char('q')) return AppAction::quit();
        if (!typing && !is_full_screen_view(state.view()) && (key->is_char('1') || key->is_char('2'))) {
            (void)explorer_shortcut(*key, state);
            return AppAction::none();
        }
        selection_.handle_event(*key, state);
        return AppAction::none();
    }
    // Full-screen views: the one shown takes every event, ticks and resizes included.
    switch (state.view()) {
        case ViewMode::Compare: return compare_.handle_event(routed, state);
        case ViewMode::Diff: return diff_.handle_event(routed, state);
        case ViewMode::Lineage: return lineage_.handle_event(routed, state);
        case ViewMode::Registry: return registry_.handle_event(routed, state);
        case ViewMode::Todo: return todo_.handle_event(routed, state);
        case ViewMode::Explorer:
        case ViewMode::Detail: break;
    }
    // The explorer acts on keys only: a tick or a resize ends here.
    if (!key) return AppAction::none();
    // Explorer shortcuts: 1 2 3, M T L, / and r, read while no text input is open. Any other
    // key goes on.
    if (!typing && key->code == KeyCode::Char && explorer_shortcut(*key, state)) return AppAction::none();
    // Tree or detail panel: the focused one takes the key.
    switch (state.focus()) {
        case Focus::Tree: return tree_.handle_key(*key, state);
        case Focus::Detail: return detail_.handle_key(*key, state);
        case Focus::Selection: break;
    }
    return AppAction::none();
}

// A paste goes down the same steps as a key, but only to the input that would take typed
// keys just now, and is dropped at the first step that reaches no such input; it never
// answers a question, closes the help or reaches a key binding.
void AppLayout::dispatch_paste(const AppEvent& event, AppState& state) {
    const std::string& pasted = *event.as_paste();
    // Search popup: takes it into its query.
    if (state.search) {
        search_.handle_paste(pasted, state);
        return;
    }
    // Help, or no text input open anywhere: dropped.
    if (state.show_help || !text_entry_open(state)) return;
    // Global keys: a paste is no key.
    // Confirmations: dropped; the question stays.
    if (state.delete_confirm || state.archive_confirm) return;
    // Run picker and run browser: into the filter or the name being typed.
    if (state.run_picker) {
        popups_.handle_run_picker_paste(pasted, state);
        return;
    }
    if (state.run_browser) {
        popups_.handle_run_browser_paste(pasted, state);
        return;
    }
    // Selection window, while it has the focus: dropped.
    if (state.focus() == Focus::Selection && !state.marked_runs.empty()) return;
    // Full-screen views: the TODO view takes it into its input; any other drops it.
    if (is_full_screen_view(state.view())) {
        if (state.view() == ViewMode::Todo) (void)todo_.handle_event(event, state);
        return;
    }
    // Explorer shortcuts: a paste is no key.
    // Tree or detail panel: the detail panel takes it into its open popup.
    if (state.focus() == Focus::Detail) (void)detail_.handle_event(event, state);
}

bool AppLayout::explorer_shortcut(const tui::KeyEvent& key, AppState& state) {
    if (key.is_char('1')) {
        state.focus_tree();
    } else if (key.is_char('2')) {
        state.focus_detail();
    } else if (key.is_char('3')) {
        (void)state.focus_selection();
    } else if (key.is_char('M', KeyModifiers::Shift)) {
        state.open_full_screen(ViewMode::Registry);
    } else if (key.is_char('T', KeyModifiers::Shift)) {
        state.open_full_screen(ViewMode::Todo);
    } else if (key.is_char('L', KeyModifiers::Shift)) {
        state.open_full_screen(ViewMode::Lineage);
    } else if (key.is_char('/')) {
        state.search = SearchState{};
    } else if (key.is_char('r')) {
        open_run_browser(state);
    } else {
        return false;
    }
    return true;
}

void AppLayout::go_top(AppState& state) {
    if (popup_takes_list_end(state, false)) return;
    switch (state.view()) {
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
    switch (state.focus()) {
        case Focus::Tree: tree_.select_first(state); return;
        case Focus::Detail:
            if (detail_.scrolled_tab(state) == DetailTab::Info) {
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
    switch (state.view()) {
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
        // Not reached: the TODO list takes Shift+G as its Global filter, and a popup over it
        // takes the key above.
        case ViewMode::Todo: return;
        case ViewMode::Explorer:
        case ViewMode::Detail: break;
    }
    switch (state.focus()) {
        case Focus::Tree: tree_.select_last(state); return;
        case Focus::Detail:
            if (detail_.scrolled_tab(state) == DetailTab::Info) {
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
    // The delete reloads the screen, which may move the selection onto an experiment that
    // cannot be read: that error stays shown over the confirmation.
    const std::uint64_t posted_before = state.notifications_posted();
    const auto report = [&](const Status& deleted) {
        if (deleted) {
            state.confirm_unless_failed(posted_before, fmt::format("Deleted {}", confirm.label));
        } else {
            state.notify_failure("Delete", deleted.error());
        }
    };
    if (confirm.kind == DeleteKind::Experiment) {
        report(state.delete_experiment(confirm.id));
        return;
    }
    const Status deleted = state.delete_run(confirm.id);
    report(deleted);
    // The browser lets the run go once it is not stored: deleted now, or gone meanwhile.
    if (state.run_browser && (deleted.ok() || !state.record_is_stored(EditTable::Runs, confirm.id))) {
        remove_from_run_browser(state.run_browser, confirm.id);
    }
}

void AppLayout::answer_archive(AppState& state) {
    const ArchiveConfirmState confirm = std::move(*state.archive_confirm);
    state.archive_confirm.reset();
    Status archived = Db::archive_experiment(state.db_path(), confirm.id);
    if (archived) {
        state.notify(NotificationLevel::Ok, fmt::format("Archived '{}'", confirm.name));
    } else {
        state.notify_failure("Archive", archived.error());
    }
    state.refresh_after_edit();
}

void AppLayout::open_run_browser(AppState& state) {
    const Experiment* experiment = state.current_experiment();
    if (experiment == nullptr || state.has_loaded_children(experiment->id) || state.runs.size() < 2) return;
    state.run_browser = run_browser_for(experiment->name, state.runs);
}

}  // namespace quillet
