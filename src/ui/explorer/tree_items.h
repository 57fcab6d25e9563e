#pragma once
// The items of the experiment tree (TreePanel), built when what their rows show changes and
// kept from frame to frame, so that a frame costs the rows on screen and not the experiments:
// the tui::Tree kept here also keeps the rows it flattened while its items stay the same.
//
// The items: roots first, each with the children whose parent_id names it, in list order.
// Built without recursion, in time linear in the experiments whatever the depth (and the cut
// of each parent's names); when ids repeat (a store without unique ids) the children of an id
// stand under its first item only. A row reads the mark "● " when its experiment is marked,
// its icon, its name, then " (archived)" (the whole row dim) or a parent's child count "[n]"
// (dim). The mark and the icon stay whole; each name takes the room its own row leaves after
// them, whole when it fits there, and a row whose name does not fit whole beside its count or
// " (archived)" gives that up first. Names that must be cut are cut apart from their
// siblings' (text::cut_apart), each in its own row's room.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "tui/style.h"
#include "tui/tree.h"
#include "ui/common/theme.h"

namespace quillet {

// The symbol before the selected row; while something is selected every row starts with a
// column as wide.
inline constexpr std::string_view kTreeHighlightSymbol = ">> ";

// The room the rows are built for: the panel's width, borders included, and whether every row
// starts with the highlight symbol's column.
struct TreeRoom {
    std::uint16_t width = 0;
    bool highlight_column = false;
    bool operator==(const TreeRoom&) const = default;
};

namespace tree_rows {
// One entry of the tree as built: its experiment (in the list as it was then), its parent
// entry, its depth, how many entries stand under it, and the group of its siblings.
struct Entry {
    const Experiment* experiment = nullptr;
    std::size_t parent = 0;
    std::size_t depth = 0;
    std::size_t kids = 0;
    std::size_t group = 0;
};
// What a row shows of its experiment's name: the name as cut apart from its siblings' (the
// whole name when it fits), and whether the child count or " (archived)" still fits after it.
struct RowName {
    std::string name;
    bool with_suffix = true;
    bool operator==(const RowName&) const = default;
};
}  // namespace tree_rows

class TreeItemsMemo {
public:
    // The tree of state.experiments in `room`; nothing when the toolkit refuses its roots (two
    // with one id). Built again only when the experiments changed (their list's generation),
    // the room or the theme's dim colour differ from the last call; when only the marked
    // experiments differ, the rows of the experiments whose mark changed, and of their
    // siblings whose names that cuts anew, are made again in the tree kept (each such
    // sibling group costs its rows). The tree stays valid until the next get(); its look
    // (block, highlight, markers) is the caller's to set.
    tui::Tree* get(const AppState& state, const Theme& theme, TreeRoom room);

    // How many times the tree was built whole: what a test of the memo itself looks at.
    std::size_t times_built() const { return built_; }

private:
    void build(const AppState& state, const Theme& theme);
    void remark(const AppState& state, const Theme& theme, const std::set<std::string>& before);

    // The entries in tree order, the groups of siblings (entries of one parent, in order) and
    // what each row shows of its name, as the tree was last built or remarked.
    std::vector<tree_rows::Entry> entries_;
    std::vector<std::vector<std::size_t>> groups_;
    std::vector<tree_rows::RowName> names_;
    bool kept_ = false;
    std::uint64_t generation_ = 0;
    std::set<std::string> marks_;
    TreeRoom room_;
    tui::Color dim_;
    std::optional<tui::Tree> tree_;
    std::size_t built_ = 0;
};

// Each name of one parent's rows in the room its own row leaves it (rooms[i] for names[i]):
// whole where it fits; the others cut apart from every sibling (text::cut_apart of the whole
// group at each room they take). Should two names cut in different rooms read the same, they
// are all cut in the least of those rooms instead, where one cut tells them apart.
std::vector<std::string> sibling_names_in_rooms(const std::vector<std::string_view>& names,
                                                const std::vector<std::size_t>& rooms);

}  // namespace quillet
