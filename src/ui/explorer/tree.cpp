#include "ui/explorer/tree.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "app/run_order.h"
#include "text/cut.h"
#include "text/width.h"
#include "tui/block.h"
#include "ui/common/scroll_body.h"

namespace quillet {

namespace {
using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Span;
using tui::Style;

// Children of each parent id, in list order; roots under the empty key with `roots`.
struct Groups {
    std::vector<const Experiment*> roots;
    std::unordered_map<std::string_view, std::vector<const Experiment*>> children;
};

Groups group_by_parent(const std::vector<Experiment>& experiments) {
    Groups g;
    g.children.reserve(experiments.size());
    for (const auto& e : experiments) {
        if (e.parent_id) {
            g.children[*e.parent_id].push_back(&e);
        } else {
            g.roots.push_back(&e);
        }
    }
    return g;
}

// The experiments reachable from the roots in depth-first order (each parent before its
// children, siblings in list order), each with the position of its parent entry. Walked
// with a stack, so a chain of any depth costs no recursion. The children of an id are
// taken out of the groups when its first entry is reached: in a store whose ids are not
// unique a later entry of the same id finds none, so the walk can neither loop nor
// multiply.
struct Reached {
    const Experiment* experiment;
    std::size_t parent;
};
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

std::vector<Reached> reachable_in_tree_order(Groups groups) {
    std::vector<Reached> order;
    std::vector<Reached> pending;  // last to visit first
    for (auto it = groups.roots.rbegin(); it != groups.roots.rend(); ++it) pending.push_back({*it, kNoParent});
    while (!pending.empty()) {
        const Reached next = pending.back();
        pending.pop_back();
        const std::size_t position = order.size();
        order.push_back(next);
        const auto kids = groups.children.find(next.experiment->id);
        if (kids == groups.children.end()) continue;
        const std::vector<const Experiment*> members = std::move(kids->second);
        kids->second.clear();
        for (auto it = members.rbegin(); it != members.rend(); ++it) pending.push_back({*it, position});
    }
    return order;
}

// What a row shows of its experiment's name: the name as cut apart from its siblings' (the
// whole name when it fits), and whether the child count or " (archived)" still fits after it.
struct RowName {
    std::string_view name;
    bool with_suffix = true;
};

const char* mark_of(const Experiment& e, const AppState& state) {
    return state.marked_experiments.count(e.id) ? "\u25cf " : "";
}

const char* icon_of(const Experiment& e, bool has_kids) {
    if (!has_kids) return "\U000F0668 ";
    return e.node_type && (e.node_type->is_model() || e.node_type->is_method()) ? "\U000F0295 " : "\uE706 ";
}

// What follows the name on its row: " (archived)", else a parent's child count.
std::string suffix_of(const Experiment& e, std::size_t kids) {
    if (e.status.is_archived()) return " (archived)";
    return kids == 0 ? std::string() : fmt::format(" [{}]", kids);
}

// The item of one experiment over its built children.
std::optional<tui::TreeItem> experiment_item(const Experiment& e, std::vector<tui::TreeItem> kids,
                                             const AppState& state, const Theme& theme, RowName shown) {
    const char* mark = mark_of(e, state);
    const char* icon = icon_of(e, !kids.empty());
    const Style dim = Style{}.fg_(theme.accent_dim);
    Line text;
    if (e.status.is_archived()) {
        text = Line{Span(fmt::format("{}{}{}{}", mark, icon, shown.name, shown.with_suffix ? " (archived)" : ""), dim)};
    } else if (kids.empty() || !shown.with_suffix) {
        text = Line{Span(fmt::format("{}{}{}", mark, icon, shown.name))};
    } else {
        text = Line{Span(fmt::format("{}{}{} ", mark, icon, shown.name)), Span(fmt::format("[{}]", kids.size()), dim)};
    }
    if (kids.empty()) return tui::TreeItem::leaf(e.id, std::move(text));
    return tui::TreeItem::with_children(e.id, std::move(text), std::move(kids));
}

// The items of the entries of `order`, each row showing names[i] (whole names when `names` is
// empty).
std::vector<tui::TreeItem> items_of(const std::vector<Reached>& order, const std::vector<RowName>& names,
                                    const AppState& state, const Theme& theme) {
    // Built from the last entry back, so every child is built before its parent; each list
    // of built children fills last child first.
    std::vector<std::vector<tui::TreeItem>> children(order.size());
    std::vector<tui::TreeItem> roots;
    for (std::size_t i = order.size(); i-- > 0;) {
        std::vector<tui::TreeItem> kids = std::move(children[i]);
        std::reverse(kids.begin(), kids.end());
        const Experiment& e = *order[i].experiment;
        const RowName shown = i < names.size() ? names[i] : RowName{e.name};
        auto item = experiment_item(e, std::move(kids), state, theme, shown);
        // An item the toolkit refuses (two children with one id) is left out with its subtree.
        if (!item) continue;
        (order[i].parent == kNoParent ? roots : children[order[i].parent]).push_back(std::move(*item));
    }
    std::reverse(roots.begin(), roots.end());
    return roots;
}

// The symbol before the selected row; while something is selected every row starts with a
// column as wide.
constexpr std::string_view kHighlightSymbol = ">> ";

// What each row shows of its name (RowName), the names of one parent's rows cut apart to the
// room their depth leaves, through one memo per group of rows: cut again only when the
// names, the rows that are open or the width change.
std::vector<RowName> shown_names(const std::vector<Reached>& order, const AppState& state,
                                 const tui::TreeState& tree_state, std::uint16_t width,
                                 std::vector<ListMemo<std::vector<std::string>>>& group_cuts) {
    const std::size_t n = order.size();
    // Which entries are rows, walked down as the toolkit flattens them: a root always, a
    // child when its parent is a row and open; the opened set is asked child by child.
    const tui::OpenedPaths& opened = tree_state.opened();
    std::vector<tui::OpenedPaths::Node> node(n, tui::OpenedPaths::kNone);
    std::vector<bool> row(n, false), open(n, false);
    std::vector<std::size_t> depth(n, 0), kids(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t parent = order[i].parent;
        if (parent != kNoParent) ++kids[parent];
        row[i] = parent == kNoParent || (row[parent] && open[parent]);
        depth[i] = parent == kNoParent ? 0 : depth[parent] + 1;
        if (!row[i]) continue;
        node[i] = opened.child(parent == kNoParent ? tui::OpenedPaths::kRoot : node[parent], order[i].experiment->id);
        open[i] = opened.is_open(node[i]);
    }
    // The rows of one parent, in order: the names that are cut apart from each other.
    std::vector<std::size_t> group_of_parent(n + 1, kNoParent);
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < n; ++i) {
        if (!row[i]) continue;
        std::size_t& group = group_of_parent[order[i].parent == kNoParent ? n : order[i].parent];
        if (group == kNoParent) {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(i);
    }

    // A row's room: the panel inside its borders, less the highlight symbol's column (drawn
    // on every row while something is selected) and two blanks per depth.
    const std::size_t symbol = tree_state.selected().empty() ? 0 : text::display_width(kHighlightSymbol);
    const std::size_t inner = tui::sat_sub(width, std::uint16_t{2});
    std::vector<RowName> names(n);
    for (std::size_t i = 0; i < n; ++i) names[i].name = order[i].experiment->name;
    group_cuts.resize(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::size_t>& members = groups[g];
        const std::size_t indent = symbol + 2 * depth[members.front()];
        const std::size_t row_room = inner > indent ? inner - indent : 0;
        // The mark and the icon stay whole; the names of the group share one room, what the
        // widest of those leaves.
        std::vector<std::size_t> lead(members.size());
        std::size_t widest_lead = 0;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const Experiment& e = *order[members[k]].experiment;
            lead[k] = text::display_width(mark_of(e, state)) + text::display_width(icon_of(e, kids[members[k]] > 0));
            widest_lead = std::max(widest_lead, lead[k]);
        }
        const std::size_t room = row_room > widest_lead ? row_room - widest_lead : 0;
        const std::vector<std::string>& cuts = group_cuts[g].get(
            members.size(), [&](std::size_t k) { return text::CutLabel{order[members[k]].experiment->name}; }, {room},
            [&](std::span<const text::CutLabel> labels) { return text::cut_apart(labels, room); });
        for (std::size_t k = 0; k < members.size(); ++k) {
            const Experiment& e = *order[members[k]].experiment;
            RowName& shown = names[members[k]];
            shown.name = cuts[k];
            // The count or " (archived)" gives way before the name is cut any further.
            const std::size_t whole = lead[k] + text::display_width(e.name) +
                                      text::display_width(suffix_of(e, kids[members[k]]));
            shown.with_suffix = cuts[k] == e.name && whole <= row_room;
        }
    }
    return names;
}

// The experiment named by the last id of the tree's selected path.
std::optional<std::size_t> selected_index(const tui::TreeState& tree, const AppState& state) {
    if (tree.selected().empty()) return std::nullopt;
    return index_of_id(state.experiments, tree.selected().back());
}

}  // namespace

std::vector<tui::TreeItem> build_tree_items(const AppState& state, const Theme& theme) {
    return items_of(reachable_in_tree_order(group_by_parent(state.experiments)), {}, state, theme);
}

void TreePanel::render(tui::Frame& frame, tui::Rect area, const AppState& state) {
    const std::vector<Reached> order = reachable_in_tree_order(group_by_parent(state.experiments));
    const std::vector<RowName> names = shown_names(order, state, tree_state, area.width, group_cuts_);
    auto tree = tui::Tree::create(items_of(order, names, state, theme));
    if (!tree) return;  // two roots with one id: nothing can be drawn faithfully
    const tui::Color border = state.focus() == Focus::Tree ? theme.border_focused : theme.border;
    tree->block(tui::Block::bordered().border_style(Style{}.fg_(border)).title(Line{Span(" 1 Experiments ")}))
        .highlight_style(theme.highlight_style)
        .highlight_symbol(std::string(kHighlightSymbol))
        .node_closed_symbol("")
        .node_open_symbol("")
        .node_no_children_symbol("")
        .hidden_bottom_rows(scroll_body(state, area.inner()).covered);
    frame.render_stateful_widget(*tree, area, tree_state);
}

void TreePanel::apply_pending_select(AppState& state) {
    if (!state.pending_select) return;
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
    if (!tree_state.selected().empty()) (void)state.open_leaf_runs(tree_state.selected().back());
    return AppAction::none();
}

std::optional<tui::TreePath> TreePanel::first_shown_child(const AppState& state) const {
    auto tree = tui::Tree::create(build_tree_items(state, theme));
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
    if (parent.empty() || level->empty()) return std::nullopt;
    tui::TreePath child = parent;
    child.push_back(level->front().identifier());
    return child;
}

void TreePanel::mark_runs(AppState& state) {
    if (tree_state.selected().empty()) return;
    const std::string& id = tree_state.selected().back();
    const auto index = index_of_id(state.experiments, id);
    if (index && state.has_loaded_children(id)) return;
    auto listed = state.db.list_runs(id);
    if (!listed || listed->empty()) return;
    std::vector<Run> runs = std::move(*listed);
    const std::string title = index ? state.experiments[*index].name : std::string();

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
    state.run_picker = run_picker_for(title, std::move(runs), state.marked_runs);
}

AppAction TreePanel::handle_key(const tui::KeyEvent& key, AppState& state) {
    constexpr auto shift = KeyModifiers::Shift;
    if (key.is(KeyCode::Enter)) {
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
        if (path.size() >= 2) {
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
        if (!state.focus_selection()) state.focus_detail();
    } else if (key.is_char(U' ')) {
        mark_runs(state);
    } else if (key.is_char(U'c')) {
        (void)state.open_compare(ViewMode::Compare, AppState::CompareLoadFailure::Notify);
    } else if (key.is_char(U'd')) {
        (void)state.open_compare(ViewMode::Diff, AppState::CompareLoadFailure::Notify);
    } else if (key.is_char(U'x')) {
        if (const auto index = selected_index(tree_state, state)) {
            state.ask_delete_experiment(state.experiments[*index]);
        }
    } else if (key.is_char(U'A', shift)) {
        if (const Experiment* e = state.current_experiment(); e && !e->status.is_archived()) {
            state.archive_confirm = ArchiveConfirmState{e->id, e->name};
        }
    } else if (key.is_char(U'U', shift)) {
        if (const Experiment* e = state.current_experiment(); e && e->status.is_archived()) {
            const std::string id = e->id;
            if (auto written = Db::unarchive_item(state.db_path(), EditTable::Experiments, id); written) {
                state.notify(NotificationLevel::Ok, "Experiment unarchived");
            } else {
                state.notify_failure("Unarchive", written.error());
            }
            state.refresh_after_edit();
        }
    } else if (key.is_char(U'H', shift)) {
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
