#pragma once
// The experiment tree on the left of the explorer: one row per loaded experiment, with mark
// dots, icons, child counts and archived rows (tree_items.h: what a row reads, and when its
// items are built again; a frame draws the rows on screen). Its keys move the selection
// (copied into AppState after every move), open a leaf's runs, mark runs, start compare and
// diff, and ask for deletes and archives.
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/tree.h"
#include "ui/common/theme.h"
#include "ui/explorer/tree_items.h"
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
    std::optional<tui::TreePath> first_shown_child(const AppState& state);
    void mark_runs(AppState& state);
    void sync(AppState& state) { sync_selection(tree_state.selected(), state); }
    // The items as the state now is, in the room of the last draw.
    tui::Tree* tree(const AppState& state) {
        return items_.get(state, theme, TreeRoom{drawn_width_, !tree_state.selected().empty()});
    }

    TreeItemsMemo items_;
    std::uint16_t drawn_width_ = 0;
};

}  // namespace quillet
