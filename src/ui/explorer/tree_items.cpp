#include "ui/explorer/tree_items.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/width.h"
#include "tui/geometry.h"
#include "ui/common/cut_in_rooms.h"

namespace quillet {

namespace {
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

using tree_rows::Entry;
using tree_rows::RowName;

// The experiments reachable from the roots in depth-first order (each parent before its
// children, siblings in list order), each with the position of its parent entry. Walked
// with a stack, so a chain of any depth costs no recursion. The children of an id are
// taken out of the groups when its first entry is reached: in a store whose ids are not
// unique a later entry of the same id finds none, so the walk can neither loop nor
// multiply.
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

std::vector<Entry> reachable_in_tree_order(Groups groups) {
    std::vector<Entry> order;
    std::vector<Entry> pending;  // last to visit first
    for (auto it = groups.roots.rbegin(); it != groups.roots.rend(); ++it) pending.push_back({*it, kNoParent});
    while (!pending.empty()) {
        const Entry next = pending.back();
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

// Each entry's depth, number of entries under it and group; the groups: the entries of one
// parent, in order.
std::vector<std::vector<std::size_t>> group_siblings(std::vector<Entry>& order) {
    const std::size_t n = order.size();
    for (Entry& entry : order) {
        if (entry.parent == kNoParent) continue;
        ++order[entry.parent].kids;
        entry.depth = order[entry.parent].depth + 1;
    }
    std::vector<std::size_t> group_of_parent(n + 1, kNoParent);
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t& group = group_of_parent[order[i].parent == kNoParent ? n : order[i].parent];
        if (group == kNoParent) {
            group = groups.size();
            groups.emplace_back();
        }
        order[i].group = group;
        groups[group].push_back(i);
    }
    return groups;
}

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

// The row of an experiment whose item has `kids` children.
Line row_text(const Experiment& e, std::size_t kids, const AppState& state, const Theme& theme, const RowName& shown) {
    const char* mark = mark_of(e, state);
    const char* icon = icon_of(e, kids > 0);
    const Style dim = Style{}.fg_(theme.accent_dim);
    if (e.status.is_archived()) {
        return Line{Span(fmt::format("{}{}{}{}", mark, icon, shown.name, shown.with_suffix ? " (archived)" : ""), dim)};
    }
    if (kids == 0 || !shown.with_suffix) return Line{Span(fmt::format("{}{}{}", mark, icon, shown.name))};
    return Line{Span(fmt::format("{}{}{} ", mark, icon, shown.name)), Span(fmt::format("[{}]", kids), dim)};
}

// The item of one experiment over its built children.
std::optional<tui::TreeItem> experiment_item(const Experiment& e, std::vector<tui::TreeItem> kids,
                                             const AppState& state, const Theme& theme, const RowName& shown) {
    Line text = row_text(e, kids.size(), state, theme, shown);
    if (kids.empty()) return tui::TreeItem::leaf(e.id, std::move(text));
    return tui::TreeItem::with_children(e.id, std::move(text), std::move(kids));
}

// The items of the entries of `order`, each row showing names[i].
std::vector<tui::TreeItem> items_of(const std::vector<Entry>& order, const std::vector<RowName>& names,
                                    const AppState& state, const Theme& theme) {
    // Built from the last entry back, so every child is built before its parent; each list
    // of built children fills last child first.
    std::vector<std::vector<tui::TreeItem>> children(order.size());
    std::vector<tui::TreeItem> roots;
    for (std::size_t i = order.size(); i-- > 0;) {
        std::vector<tui::TreeItem> kids = std::move(children[i]);
        std::reverse(kids.begin(), kids.end());
        auto item = experiment_item(*order[i].experiment, std::move(kids), state, theme, names[i]);
        // An item the toolkit refuses (two children with one id) is left out with its subtree.
        if (!item) continue;
        (order[i].parent == kNoParent ? roots : children[order[i].parent]).push_back(std::move(*item));
    }
    std::reverse(roots.begin(), roots.end());
    return roots;
}

// What each row of one group of siblings shows of its name (RowName, members[k] for names[k]):
// each name in the room its row leaves it at its depth after its mark and icon, cut apart from
// its siblings'. Every parent's rows are cut, shown or not, so that opening and closing rows
// changes no item.
std::vector<RowName> group_names(const std::vector<Entry>& order, const std::vector<std::size_t>& members,
                                 const AppState& state, TreeRoom room) {
    // A row's room: the panel inside its borders, less the highlight symbol's column (drawn
    // on every row while something is selected) and two blanks per depth.
    const std::size_t symbol = room.highlight_column ? text::display_width(kTreeHighlightSymbol) : 0;
    const std::size_t inner = tui::sat_sub(room.width, std::uint16_t{2});
    const std::size_t row_room = tui::sat_sub(inner, symbol + 2 * order[members.front()].depth);
    std::vector<std::string_view> names;
    std::vector<std::size_t> lead, name_room;
    for (const std::size_t i : members) {
        const Experiment& e = *order[i].experiment;
        names.push_back(e.name);
        lead.push_back(text::display_width(mark_of(e, state)) + text::display_width(icon_of(e, order[i].kids > 0)));
        name_room.push_back(tui::sat_sub(row_room, lead.back()));
    }
    std::vector<std::string> cuts = sibling_names_in_rooms(names, name_room);
    std::vector<RowName> out(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        const Experiment& e = *order[members[k]].experiment;
        // The count or " (archived)" gives way before the name is cut any further.
        const std::size_t whole =
            lead[k] + text::display_width(e.name) + text::display_width(suffix_of(e, order[members[k]].kids));
        out[k].with_suffix = cuts[k] == e.name && whole <= row_room;
        out[k].name = std::move(cuts[k]);
    }
    return out;
}

// The ids from a root down to the entry.
tui::TreePath path_of(const std::vector<Entry>& order, std::size_t entry) {
    tui::TreePath path;
    for (std::size_t i = entry; i != kNoParent; i = order[i].parent) path.push_back(order[i].experiment->id);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

std::vector<std::string> sibling_names_in_rooms(const std::vector<std::string_view>& names,
                                                const std::vector<std::size_t>& rooms) {
    std::vector<text::CutLabel> labels;
    labels.reserve(names.size());
    for (const std::string_view name : names) labels.push_back(text::CutLabel{name});
    return cut_apart_in_rooms(labels, rooms);
}

void TreeItemsMemo::build(const AppState& state, const Theme& theme) {
    entries_ = reachable_in_tree_order(group_by_parent(state.experiments));
    groups_ = group_siblings(entries_);
    names_.assign(entries_.size(), RowName{});
    for (const std::vector<std::size_t>& members : groups_) {
        std::vector<RowName> shown = group_names(entries_, members, state, room_);
        for (std::size_t k = 0; k < members.size(); ++k) names_[members[k]] = std::move(shown[k]);
    }
    tree_ = tui::Tree::create(items_of(entries_, names_, state, theme));
    ++built_;
}

void TreeItemsMemo::remark(const AppState& state, const Theme& theme, const std::set<std::string>& before) {
    std::set<std::string_view> changed;
    std::set_symmetric_difference(before.begin(), before.end(), state.marked_experiments.begin(),
                                  state.marked_experiments.end(), std::inserter(changed, changed.end()));
    // A row whose mark changed leaves its name another room, which may cut its siblings' names
    // anew: its whole group of siblings is cut again, and the rows that now read otherwise
    // are made again.
    std::set<std::size_t> groups;
    for (const Entry& entry : entries_) {
        if (changed.count(entry.experiment->id)) groups.insert(entry.group);
    }
    for (const std::size_t group : groups) {
        const std::vector<std::size_t>& members = groups_[group];
        std::vector<RowName> shown = group_names(entries_, members, state, room_);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::size_t i = members[k];
            if (shown[k] == names_[i] && !changed.count(entries_[i].experiment->id)) continue;
            names_[i] = std::move(shown[k]);
            const tui::TreePath path = path_of(entries_, i);
            // An entry the toolkit left out (with an ancestor it refused) has no item to change.
            const tui::TreeItem* item = tree_->find(path);
            if (item == nullptr) continue;
            Line text = row_text(*entries_[i].experiment, item->children().size(), state, theme, names_[i]);
            (void)tree_->set_text(path, std::move(text));
        }
    }
}

tui::Tree* TreeItemsMemo::get(const AppState& state, const Theme& theme, TreeRoom room) {
    const bool same_rows = kept_ && state.experiments.generation() == generation_ && room == room_ &&
                           theme.accent_dim == dim_;
    if (!same_rows) {
        kept_ = true;
        generation_ = state.experiments.generation();
        room_ = room;
        dim_ = theme.accent_dim;
        marks_ = state.marked_experiments;
        build(state, theme);
    } else if (state.marked_experiments != marks_) {
        const std::set<std::string> before = std::exchange(marks_, state.marked_experiments);
        if (tree_) remark(state, theme, before);
    }
    return tree_ ? &*tree_ : nullptr;
}

}  // namespace quillet
