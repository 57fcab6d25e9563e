/*
 * Draws the experiment tree and turns keys into changes of its TreeState and of AppState. Items
 * come from a memo through tree(state), built for the width of the latest render, so key handlers
 * see the rows last drawn. Every move of the selection ends in sync, which hands the selected
 * path's last id to AppState. Enter and Right on an experiment without loaded children open its
 * runs instead of moving, and Space marks runs.
 */
#include "ui/explorer/tree.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/run_order.h"
#include "tui/block.h"
#include "ui/common/scroll_body.h"

namespace quillet {

namespace {
using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Span;
using tui::Style;

// The experiment named by the last id of the tree's selected path.
std::optional<std::size_t> selected_index(const tui::TreeState& tree, const AppState& state) {
    // No selection, or a last id not found among the loaded experiments, gives nothing.
    if (tree.selected().empty()) return std::nullopt;
    return index_of_id(state.experiments, tree.selected().back());
}

}  // namespace

void TreePanel::render(tui::Frame& frame, tui::Rect area, const AppState& state) {
    // Recorded before tree() asks the memo, so this draw's items are cut for this width and later
    // key handling reuses the same room.
    drawn_width_ = area.width;
    tui::Tree* tree = this->tree(state);
    if (!tree) return;  // two roots with one id: nothing can be drawn faithfully
    const tui::Color border = state.focus() == Focus::Tree ? theme.border_focused : theme.border;
    tree->block(tui::Block::bordered().border_style(Style{}.fg_(border)).title(Line{Span(" 1 Experiments ")}))
        .highlight_style(theme.highlight_style)
        .highlight_symbol(std::string(kTreeHighlightSymbol))
        .node_closed_symbol("")
        .node_open_symbol("")
        .node_no_children_symbol("")
        .hidden_bottom_rows(scroll_body(state, area.inner()).covered);
    frame.render_stateful_widget(*tree, area, tree_state);
}

void TreePanel::apply_pending_select(AppState& state) {
    if (!state.pending_select) return;
    // Moved out and reset at once, so a pending selection is taken on one call only. Ancestors
    // open before the select so that the selected row is one the tree shows.
    const std::string id = std::move(*state.pending_select);
    state.pending_select.reset();
    auto path = state.experiment_id_path(id);
    tree_state.open_ancestors(path);
    tree_state.select(std::move(path));
}

void TreePanel::sync_selection(const tui::TreePath& path, AppState& state) {
    state.follow_tree_selection(path.empty() ? std::nullopt : std::optional<std::string>(path.back()));
}

AppAction TreePanel::open_leaf_runs(AppState& state) {
    // With nothing selected no runs open. The panel returns none either way and drops the result
    // of AppState's call.
    if (!tree_state.selected().empty()) (void)state.open_leaf_runs(tree_state.selected().back());
    return AppAction::none();
}

std::optional<tui::TreePath> TreePanel::first_shown_child(const AppState& state) {
    const tui::Tree* tree = this->tree(state);
    if (!tree) return std::nullopt;
    // Down the selected path one level at a time: no walk over the rest of the tree.
    const tui::TreePath& parent = tree_state.selected();
    const std::vector<tui::TreeItem>* level = &tree->items();
    for (const std::string& id : parent) {
        const auto at = std::find_if(level->begin(), level->end(),
                                     [&](const tui::TreeItem& item) { return item.identifier() == id; });
        if (at == level->end()) return std::nullopt;
        level = &at->children();
    }
    // An empty selection, or a selected row without children, gives nothing, so Right then stays
    // on the row it opened.
    if (parent.empty() || level->empty()) return std::nullopt;
    tui::TreePath child = parent;
    child.push_back(level->front().identifier());
    return child;
}

void TreePanel::mark_runs(AppState& state) {
    if (tree_state.selected().empty()) return;
    const std::string& id = tree_state.selected().back();
    const auto index = index_of_id(state.experiments, id);
    // An experiment with loaded children is a parent and marks nothing. An id not found among the
    // experiments still has its runs listed, with an empty picker title.
    if (index && state.has_loaded_children(id)) return;
    auto listed = state.db.list_runs(id);
    // A failed listing, or an experiment with no runs, leaves the marks as they were.
    if (!listed || listed->empty()) return;
    std::vector<Run> runs = std::move(*listed);
    const std::string title = index ? state.experiments[*index].name : std::string();

    // A single run toggles in marked_runs without a picker. A present run is removed; an absent
    // one is added while fewer than MAX_COMPARE_RUNS are marked, otherwise a warning is posted.
    // marks_changed runs in all three cases.
    if (runs.size() == 1) {
        const std::string& run_id = runs.front().id;
        auto& marks = state.marked_runs;
        if (std::find(marks.begin(), marks.end(), run_id) != marks.end()) {
            std::erase(marks, run_id);
        } else if (marks.size() < MAX_COMPARE_RUNS) {
            marks.push_back(run_id);
        } else {
            state.notify(NotificationLevel::Warn, fmt::format("Max {} runs for compare", MAX_COMPARE_RUNS));
        }
        state.marks_changed();
        return;
    }
    // Several runs go to a picker that is given the current marks.
    state.run_picker = run_picker_for(title, std::move(runs), state.marked_runs);
}

AppAction TreePanel::handle_key(const tui::KeyEvent& key, AppState& state) {
    constexpr auto shift = KeyModifiers::Shift;
    if (key.is(KeyCode::Enter)) {
        // The open state toggles even when the row then opens its runs.
        tree_state.toggle_selected();
        const auto index = selected_index(tree_state, state);
        if (index && !state.has_loaded_children(state.experiments[*index].id)) return open_leaf_runs(state);
        return AppAction::none();
    }
    if (key.is(KeyCode::Right)) {
        const auto index = selected_index(tree_state, state);
        if (!index) return AppAction::none();
        if (!state.has_loaded_children(state.experiments[*index].id)) return open_leaf_runs(state);
        // Into the parent: open it and select its first child as the tree now shows it,
        // not the row that was drawn below it before it opened.
        tree_state.open(tree_state.selected());
        if (auto child = first_shown_child(state)) tree_state.select(std::move(*child));
        sync(state);
        return AppAction::none();
    }
    if (key.is(KeyCode::Left)) {
        const auto& path = tree_state.selected();
        // Only rows below a root move left: the selected row's own subtree closes and its parent
        // becomes the selection. A root does nothing.
        if (path.size() >= 2) {
            // Copied before close and select, which change the selection that `path` refers to.
            tui::TreePath parent(path.begin(), path.end() - 1);
            tree_state.close(path);
            tree_state.select(std::move(parent));
            sync(state);
        }
        return AppAction::none();
    }
    if (key.is(KeyCode::Up) || key.is_char(U'k')) {
        tree_state.key_up();
        sync(state);
    } else if (key.is(KeyCode::Down) || key.is_char(U'j')) {
        tree_state.key_down();
        sync(state);
    } else if (key.is(KeyCode::Esc)) {
        tree_state.key_left();
        sync(state);
    } else if (key.is(KeyCode::Tab)) {
        state.focus_detail();
    } else if (key.is(KeyCode::BackTab, shift)) {
        // Back-tab falls through to the detail pane when the selection pane does not take focus.
        if (!state.focus_selection()) state.focus_detail();
    } else if (key.is_char(U' ')) {
        mark_runs(state);
    } else if (key.is_char(U'c')) {
        (void)state.open_compare(ViewMode::Compare, AppState::CompareLoadFailure::Notify);
    } else if (key.is_char(U'd')) {
        (void)state.open_compare(ViewMode::Diff, AppState::CompareLoadFailure::Notify);
    } else if (key.is_char(U'x')) {
        if (const auto index = selected_index(tree_state, state)) {
            // Delete asks about the tree's selected experiment; archive and unarchive below act on
            // AppState's current experiment instead.
            state.ask_delete_experiment(state.experiments[*index]);
        }
    } else if (key.is_char(U'A', shift)) {
        if (const Experiment* e = state.current_experiment(); e && !e->status.is_archived()) {
            // Only records the id and name to confirm; no write happens here.
            state.archive_confirm = ArchiveConfirmState{e->id, e->name};
        }
    } else if (key.is_char(U'U', shift)) {
        if (const Experiment* e = state.current_experiment(); e && e->status.is_archived()) {
            const std::string id = e->id;
            // The write goes straight to the database file. The refresh after it runs whether the
            // write succeeded or not.
            if (auto written = Db::unarchive_item(state.db_path(), EditTable::Experiments, id); written) {
                state.notify(NotificationLevel::Ok, "Experiment unarchived");
            } else {
                state.notify_failure("Unarchive", written.error());
            }
            state.refresh_after_edit();
        }
    } else if (key.is_char(U'H', shift)) {
        // Counted before the toggle and refresh so that confirm_unless_failed can look at the
        // notifications posted since.
        const std::uint64_t posted_before = state.notifications_posted();
        state.show_archived = !state.show_archived;
        state.refresh_after_edit();
        state.confirm_unless_failed(posted_before, state.show_archived ? "Showing archived" : "Hiding archived");
    } else if (key.is_char(U'q')) {
        return AppAction::quit();
    }
    return AppAction::none();
}

}  // namespace quillet
