#pragma once
// An expandable tree. Items carry an identifier (unique among their siblings), one line of
// text and children. TreeState holds the selected path (identifiers from a root down; empty
// means nothing is selected), the set of opened paths, the rows as flattened by the last
// render, and the scroll offset.
//
// Rows: the items in depth-first order, entering an item's children only when its path is
// opened. While a path is selected every row starts with a column as wide as the highlight
// symbol (the symbol on the selected row, blanks on the others); then two blanks per depth
// level, the node marker (open / closed / no children) and the item's text, cut at the
// width. The selected row gets the highlight style patched over the whole row.
//
// Every selection change asks the next render to scroll the selected row into view; the
// offset never leaves blank rows at the bottom that rows could fill. Moves work on the rows
// recorded by the last render.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/text.h"

namespace tui {

using TreePath = std::vector<std::string>;

class TreeItem {
public:
    static TreeItem leaf(std::string identifier, Line text);
    // Nothing when two children share an identifier.
    static std::optional<TreeItem> with_children(std::string identifier, Line text, std::vector<TreeItem> children);

    const std::string& identifier() const { return identifier_; }
    const Line& text() const { return text_; }
    const std::vector<TreeItem>& children() const { return children_; }

private:
    TreeItem(std::string id, Line text, std::vector<TreeItem> children)
        : identifier_(std::move(id)), text_(std::move(text)), children_(std::move(children)) {}
    std::string identifier_;
    Line text_;
    std::vector<TreeItem> children_;
};

class TreeState {
public:
    const TreePath& selected() const { return selected_; }
    const std::set<TreePath>& opened() const { return opened_; }
    std::size_t offset() const { return offset_; }
    // The rows (paths) of the last render, in display order, and whether the next render
    // brings the selection into view.
    const std::vector<TreePath>& visible_rows() const { return rows_; }
    bool scroll_pending() const { return ensure_visible_; }

    // Each returns whether something changed.
    bool select(TreePath path);
    bool open(TreePath path);
    bool close(const TreePath& path);
    bool toggle(TreePath path);
    bool toggle_selected();
    void close_all() { opened_.clear(); }

    // Moves on the rows of the last render. With no rows each leaves nothing selected.
    bool key_up();    // previous row; the last row when the selection is not among the rows
    bool key_down();  // next row; the first row when the selection is not among the rows
    // Closes the selected path when it is open, else selects its parent (nothing on a root).
    bool key_left();
    bool select_first();
    bool select_last();

private:
    friend class Tree;
    TreePath selected_;
    std::set<TreePath> opened_;
    std::vector<TreePath> rows_;
    std::size_t offset_ = 0;
    bool ensure_visible_ = false;
};

class Tree {
public:
    // Nothing when two root items share an identifier.
    static std::optional<Tree> create(std::vector<TreeItem> items);

    Tree& block(Block b) { block_ = std::move(b); return *this; }
    Tree& style(Style s) { style_ = s; return *this; }
    Tree& highlight_style(Style s) { highlight_style_ = s; return *this; }
    Tree& highlight_symbol(std::string s) { highlight_symbol_ = std::move(s); return *this; }
    Tree& node_closed_symbol(std::string s) { closed_symbol_ = std::move(s); return *this; }
    Tree& node_open_symbol(std::string s) { open_symbol_ = std::move(s); return *this; }
    Tree& node_no_children_symbol(std::string s) { leaf_symbol_ = std::move(s); return *this; }

    const std::vector<TreeItem>& items() const { return items_; }
    // The rows for a given opened set, as a render would record them.
    std::vector<TreePath> flatten(const std::set<TreePath>& opened) const;
    void render(Rect area, Buffer& buf, TreeState& state) const;

private:
    explicit Tree(std::vector<TreeItem> items) : items_(std::move(items)) {}
    struct FlatRow {
        TreePath path;
        const TreeItem* item;
    };
    std::vector<FlatRow> flat_rows(const std::set<TreePath>& opened) const;

    std::vector<TreeItem> items_;
    std::optional<Block> block_;
    Style style_;
    Style highlight_style_;
    std::string highlight_symbol_;
    std::string closed_symbol_ = "▶ ";
    std::string open_symbol_ = "▼ ";
    std::string leaf_symbol_ = "  ";
};

}  // namespace tui
