#pragma once
// The experiment tree on the left of the explorer: one row per loaded experiment, with mark
// dots, icons, child counts and archived rows. The names of one parent's rows are cut apart
// to the room their depth leaves (text::cut_apart), the mark and the icon kept whole; a row
// whose name does not fit whole beside its child count or " (archived)" gives that up first.
// Its keys move the selection (copied into AppState after every move), open a leaf's runs,
// mark runs, start compare and diff, and ask for deletes and archives.
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/tree.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"
#include "ui/screen/app_action.h"

namespace quillet {

class TreePanel {
public:
    TreePanel() = default;
    explicit TreePanel(Theme theme) : theme(std::move(theme)) {}

    // Draws the tree; the draw records the visible rows the moves work on.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state);
    // Takes AppState's pending_select: opens its ancestors and selects it.
    void apply_pending_select(AppState& state);

    // Anything but a key gives AppAction::None.
    AppAction handle_event(const AppEvent& event, AppState& state) {
        const tui::KeyEvent* key = event.as_key();
        return key ? handle_key(*key, state) : AppAction::none();
    }
    AppAction handle_key(const tui::KeyEvent& key, AppState& state);
    // gg and G: the first or last row of the last draw, which the selection then follows
    // as after j and k, so that the highlighted row is the selected experiment.
    void select_first(AppState& state) {
        tree_state.select_first();
        sync(state);
    }
    void select_last(AppState& state) {
        tree_state.select_last();
        sync(state);
    }
    // Copies the tree's selected path into AppState (selection, runs, summary, preview).
    static void sync_selection(const tui::TreePath& path, AppState& state);

    tui::TreeState tree_state;
    Theme theme;

private:
    AppAction open_leaf_runs(AppState& state);
    // The selected row's first child as the tree shows it; nothing for a row without
    // children.
    std::optional<tui::TreePath> first_shown_child(const AppState& state) const;
    void mark_runs(AppState& state);
    void sync(AppState& state) { sync_selection(tree_state.selected(), state); }

    // The names of each parent's shown rows, cut apart to the room the rows leave them: one
    // memo per group of sibling rows, in row order.
    std::vector<ListMemo<std::vector<std::string>>> group_cuts_;
};

// The tree items of the loaded experiments (see TreePanel): roots first, each with the
// children whose parent_id names it, in list order. Built without recursion, in time
// linear in the experiments whatever the depth; when ids repeat (a store without unique
// ids) the children of an id stand under its first item only.
std::vector<tui::TreeItem> build_tree_items(const AppState& state, const Theme& theme);

}  // namespace quillet
