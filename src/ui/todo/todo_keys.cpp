// The TODO view's keys: the list, the scope picker and the input line.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/list_labels.h"
#include "text/edit.h"
#include "text/unicode.h"
#include "text/width.h"
#include "ui/common/list_window.h"
#include "ui/common/popup_box.h"
#include "ui/common/store_names.h"
#include "ui/todo/todo.h"

namespace quillet {

namespace {
using tui::KeyCode;
using tui::KeyModifiers;
using ScopeItems = std::vector<std::pair<std::string, std::string>>;  // (id, label)

void reload(AppState& state) { (void)state.load_todo_data(); }

// A toggle or a new priority can re-sort the list: the cursor stays on the item changed.
// An item no longer listed leaves the cursor on its row, which the next item has taken (or
// on the new last row).
void reload_onto(AppState& state, const std::string& id) {
    reload(state);
    if (const auto index = index_of_id(state.todos, id)) state.todo_cursor = *index;
}

void open_input(AppState& state, TodoScopeKind scope_type, std::optional<std::string> scope_id) {
    state.todo_pending_scope = std::make_pair(scope_type, std::move(scope_id));
    state.todo_input = std::string();
}

// The experiments a new item can belong to: those no loaded experiment names as its parent,
// in list order, labelled by path.
ScopeItems experiment_candidates(const AppState& state) {
    ScopeItems items;
    for (const Experiment& e : state.experiments) {
        if (!state.has_loaded_children(e.id)) items.emplace_back(e.id, e.path);
    }
    return items;
}

// The 50 most recent runs, newest first, each labelled as every view labels it (run_label:
// its name, else its short id); runs labelled alike tell apart by their experiments' paths
// (labels_apart), then by their ids. A failed read offers nothing; a failed lookup of an
// experiment leaves its run without a path.
ScopeItems run_candidates(const AppState& state) {
    ScopeItems items;
    auto runs = state.db.recent_runs(50);
    if (!runs) return items;
    std::vector<ListRecord> records;
    records.reserve(runs->size());
    for (const Run& run : *runs) {
        auto experiment = state.stored_experiment(run.experiment_id);
        const bool found = experiment.ok() && experiment->has_value();
        records.push_back(
            {run.id, run_label(run), found ? path_components((*experiment)->path) : std::vector<std::string>{}});
    }
    std::vector<ListLabel> labels = labels_apart(records);
    for (std::size_t i = 0; i < runs->size(); ++i) items.emplace_back((*runs)[i].id, std::move(labels[i].text));
    return items;
}

void start_new_todo(AppState& state) {
    const bool experiments = state.todo_filter == TodoFilter::Experiment;
    if (!experiments && state.todo_filter != TodoFilter::Run) {
        open_input(state, TodoScopeKind::Global, std::nullopt);
        return;
    }
    ScopeItems items = experiments ? experiment_candidates(state) : run_candidates(state);
    const TodoScopeKind scope_type = experiments ? TodoScopeKind::Experiment : TodoScopeKind::Run;
    if (items.empty()) {
        state.notify(NotificationLevel::Warn, experiments ? "No experiments found" : "No runs found");
    } else if (items.size() == 1) {
        open_input(state, scope_type, std::move(items.front().first));
    } else {
        state.todo_scope_picker = TodoScopePicker{std::move(items), scope_type, 0};
    }
}

// Runs one edit of the selected item; a failure shows its message under `failure_prefix`.
// The list reloads whether the edit wrote or failed: a failure may mean the item is gone
// meanwhile, and the live refresh does not reload this list, so only the reload takes the
// item off the screen. True when the edit was made.
template <class Edit>
bool edit_selected(AppState& state, const char* failure_prefix, Edit&& edit) {
    if (state.todo_cursor >= state.todos.size()) return false;
    // The id is copied: the reload after the edit replaces the list.
    const std::string id = state.todos[state.todo_cursor].id;
    auto done = edit(state.db_path(), id);
    if (!done) {
        state.notify(NotificationLevel::Error,
                     fmt::format(fmt::runtime(failure_prefix), done.error().message()));
    }
    reload_onto(state, id);
    return done.ok();
}

std::optional<TodoFilter> filter_key(const tui::KeyEvent& key) {
    if (key.modifiers != KeyModifiers::Shift || key.code != KeyCode::Char) return std::nullopt;
    switch (key.ch) {
        case U'A': return TodoFilter::All;
        case U'G': return TodoFilter::Global;
        case U'E': return TodoFilter::Experiment;
        case U'R': return TodoFilter::Run;
        default: return std::nullopt;
    }
}

AppAction handle_list_key(const tui::KeyEvent& key, AppState& state) {
    const std::size_t count = state.todos.size();
    if (key.is_char('j') || key.is(KeyCode::Down)) {
        cursor_down(state.todo_cursor, count);
    } else if (key.is_char('k') || key.is(KeyCode::Up)) {
        cursor_up(state.todo_cursor);
    } else if (key.is_char(' ')) {
        (void)edit_selected(state, "Failed to toggle: {}",
                            [](const auto& path, const std::string& id) { return Db::toggle_todo(path, id); });
    } else if (key.is_char('x')) {
        if (edit_selected(state, "Failed to delete: {}",
                          [](const auto& path, const std::string& id) { return Db::delete_todo(path, id); })) {
            state.notify(NotificationLevel::Ok, "TODO deleted");
        }
    } else if (key.is_char('0') || key.is_char('1') || key.is_char('2')) {
        const std::int64_t priority = key.ch - U'0';
        (void)edit_selected(state, "Failed to set priority: {}", [&](const auto& path, const std::string& id) {
            return Db::set_todo_priority(path, id, priority);
        });
    } else if (key.is_char('a')) {
        start_new_todo(state);
    } else if (const auto filter = filter_key(key)) {
        if (*filter != state.todo_filter) {
            state.todo_filter = *filter;
            reload(state);
        }
    } else if (key.is(KeyCode::Esc)) {
        state.back_to_explorer_keeping_focus();
    } else if (key.is_char('q')) {
        return AppAction::quit();
    }
    return AppAction::none();
}

// Every modifier set is accepted here; keys not listed (q among them) do nothing.
void handle_picker_key(const tui::KeyEvent& key, AppState& state) {
    TodoScopePicker& picker = *state.todo_scope_picker;
    const bool char_key = key.code == KeyCode::Char;
    if ((char_key && key.ch == U'j') || key.code == KeyCode::Down) {
        cursor_down(picker.cursor, picker.items.size());
    } else if ((char_key && key.ch == U'k') || key.code == KeyCode::Up) {
        cursor_up(picker.cursor);
    } else if (key.code == KeyCode::Enter) {
        if (picker.cursor >= picker.items.size()) return;
        const TodoScopeKind scope_type = picker.scope_type;
        std::string id = std::move(picker.items[picker.cursor].first);
        state.todo_scope_picker.reset();
        open_input(state, scope_type, std::move(id));
    } else if (key.code == KeyCode::Esc) {
        state.todo_scope_picker.reset();
    }
}

void add_typed_todo(AppState& state) {
    const std::string content = std::move(*state.todo_input);
    state.todo_input.reset();
    auto scope = std::move(state.todo_pending_scope);
    state.todo_pending_scope.reset();
    // The trim only decides whether anything was typed; the text is stored as typed.
    if (text::trim(content).empty()) return;
    if (!scope) scope.emplace(TodoScopeKind::Global, std::nullopt);
    const std::optional<std::string_view> scope_id =
        scope->second ? std::optional<std::string_view>(*scope->second) : std::nullopt;
    const TodoScope scope_type(scope->first);
    Status added = Db::add_todo(state.db_path(), content, 0, scope_type, scope_id);
    if (added) {
        state.notify(NotificationLevel::Ok, fmt::format("TODO added ({})", scope_type.text()));
    } else {
        state.notify(NotificationLevel::Error, fmt::format("Failed to add: {}", added.error().message()));
    }
    // Also after a failure: the scope may have gone meanwhile, and its items with it.
    reload(state);
}

void handle_input_key(const tui::KeyEvent& key, AppState& state) {
    switch (key.code) {
        case KeyCode::Char:
            if (is_typed_char(key)) text::append_utf8(*state.todo_input, key.ch);
            return;
        case KeyCode::Backspace: text::pop_char(*state.todo_input); return;
        case KeyCode::Enter: add_typed_todo(state); return;
        case KeyCode::Esc:
            state.todo_input.reset();
            state.todo_pending_scope.reset();
            return;
        default: return;
    }
}

}  // namespace

AppAction TodoView::handle_event(const AppEvent& event, AppState& state) const {
    if (const std::string* pasted = event.as_paste()) {
        if (state.todo_input && !state.todo_scope_picker) (void)paste_at_end(*state.todo_input, *pasted);
        return AppAction::none();
    }
    const tui::KeyEvent* key = event.as_key();
    if (!key) return AppAction::none();
    if (state.todo_scope_picker) {
        handle_picker_key(*key, state);
    } else if (state.todo_input) {
        handle_input_key(*key, state);
    } else {
        return handle_list_key(*key, state);
    }
    return AppAction::none();
}

}  // namespace quillet
