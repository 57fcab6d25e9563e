#pragma once
// The TODO view: the store's TODO items under a scope filter (All, Global, Experiment, Run)
// and the keys that add, toggle, re-prioritise and delete them.
//
// The view works in three modes whose whole state lives in AppState:
//   - the list (neither of the two below open);
//   - the scope picker (todo_scope_picker present): choose the experiment or run a new
//     item belongs to;
//   - the input line (todo_input present): type the new item's text; every key reaches it.
// Each edit goes through the store's write functions on AppState::db_path() and then, whether
// it wrote or failed, reloads the list (AppState::load_todo_data, whose failure keeps the old
// list): an item or scope gone meanwhile fails the edit and leaves the screen with it.
// Messages: "TODO added ({scope type})" and "TODO deleted" at level Ok; "Failed to add: ",
// "Failed to toggle: ", "Failed to delete: " and "Failed to set priority: " with the error's
// message at level Error; "No experiments found" and "No runs found" at level Warn when a
// new item has no scope to choose from. Toggling and re-prioritising post nothing.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "tui/text.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"
#include "ui/screen/app_action.h"

namespace quillet {

class TodoView {
public:
    TodoView() = default;
    explicit TodoView(Theme theme) : theme(std::move(theme)) {}

    // Draws the list block (its top border carries " TODO " and the scope tabs), then the
    // scope picker and the input popup over it when they are open. The rows of the list's
    // window are drawn from the texts of the whole list (todo_row_texts), kept while the
    // items, the width and the records looked up stay the same.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state) const;

    // One item as four spans: priority mark, checkbox, content, scope suffix, whole. `index`
    // is the item's position in todos; the item at todo_cursor is drawn in highlight_style.
    // The suffix names the scope's experiment or run through the read connection, falling
    // back on the whole experiment id or the run's short id.
    tui::Line render_todo_line(std::size_t index, const Todo& todo, const AppState& state) const;

    // Keys (any kind) and pastes; other events change nothing. A paste goes into the open
    // input line (paste_at_end) and is dropped anywhere else. q in the list gives Quit and
    // Esc there writes ViewMode::Explorer into AppState itself; everything else gives None.
    AppAction handle_event(const AppEvent& event, AppState& state) const;

    Theme theme;

private:
    tui::Line todo_line(std::size_t index, const Todo& todo, std::string content, std::string suffix,
                        const AppState& state) const;
    void render_scope_picker(tui::Frame& frame, tui::Rect area, const TodoScopePicker& picker) const;
    void render_input(tui::Frame& frame, tui::Rect area, const AppState& state) const;

    mutable ListMemo<std::vector<std::pair<std::string, std::string>>> rows_;
    mutable ListMemo<std::vector<std::string>> picker_labels_;
};


// The scope picker's box in the view's area: min(W - 4, 60) by min(H - 2, min(items, 10) + 2),
// centred (halves rounded down).
tui::Rect todo_scope_picker_area(tui::Rect area, std::size_t item_count);
// The input popup's box in the view's area: min(W - 4, 50) by 3 (by H when the area is lower),
// centred.
tui::Rect todo_input_area(tui::Rect area);

}  // namespace quillet
