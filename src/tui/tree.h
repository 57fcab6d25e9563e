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
// Scroll: every render scrolls the selected row into view when it is among the rows,
// whatever happened since the last one (a move, an area that shrank, rows added or opened
// above it), by the least change of the offset; a selection not among the rows keeps the
// offset. The offset never leaves blank rows at the bottom that rows could fill, but for
// the rows something drawn over the tree hides (hidden_bottom_rows): "in view" means above
// them, and the last row scrolls up above them. Moves work on the rows recorded by the last
// render.
//
// Cost: a render flattens the items into rows only when the tree or the opened set changed
// since the state's last render (each Tree has an identity of its own, new when it is made or
// copied), in time linear in the rows it records: each row keeps its parent row and one
// identifier, and the opened set is looked up child by child. The selected row is found in
// one pass over the rows after the rows changed or a path was selected (a move knows its
// row). Otherwise a render costs the rows it draws, however many items the tree holds: keep
// the Tree from frame to frame while its items stay the same.
//
// Depth: nothing here recurses over the items, and no cost grows with depth times rows.
// Items are copied and destroyed with work lists; a move builds one path. A chain thousands
// of items deep is as safe as a wide list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/opened_paths.h"
#include "tui/text.h"

namespace tui {

class TreeItem {
public:
    static TreeItem leaf(std::string identifier, Line text);
    // Nothing when two children share an identifier.
    static std::optional<TreeItem> with_children(std::string identifier, Line text, std::vector<TreeItem> children);

    TreeItem(const TreeItem& other);
    TreeItem(TreeItem&&) noexcept = default;
    TreeItem& operator=(const TreeItem& other);
    TreeItem& operator=(TreeItem&&) noexcept = default;
    ~TreeItem();

    const std::string& identifier() const { return identifier_; }
    const Line& text() const { return text_; }
    const std::vector<TreeItem>& children() const { return children_; }

private:
    friend class Tree;
    TreeItem(std::string id, Line text, std::vector<TreeItem> children)
        : identifier_(std::move(id)), text_(std::move(text)), children_(std::move(children)) {}
    std::string identifier_;
    Line text_;
    std::vector<TreeItem> children_;
};

class TreeState {
public:
    const TreePath& selected() const { return selected_; }
    bool is_open(const TreePath& path) const { return opened_.contains(path); }
    // The opened set itself, for a walk down the items that asks child by child (as a render
    // does) rather than path by path.
    const OpenedPaths& opened() const { return opened_; }
    std::size_t offset() const { return offset_; }
    // The rows of the last render, in display order: how many, and the path of one (costs
    // its depth; empty past the last row).
    std::size_t row_count() const { return rows_.size(); }
    TreePath row_path(std::size_t row) const;

    // Each returns whether something changed.
    bool select(TreePath path);
    bool open(const TreePath& path);
    // Opens every ancestor of the path (its proper prefixes), in one walk down.
    bool open_ancestors(const TreePath& path);
    bool close(const TreePath& path);
    bool toggle(const TreePath& path);
    bool toggle_selected();
    void close_all();

    // Moves on the rows of the last render. With no rows each leaves nothing selected.
    bool key_up();    // previous row; the last row when the selection is not among the rows
    bool key_down();  // next row; the first row when the selection is not among the rows
    // Closes the selected path when it is open, else selects its parent (nothing on a root).
    bool key_left();
    bool select_first();
    bool select_last();

private:
    friend class Tree;
    // One row of the last render: its parent row (kNoRow for a root), its depth, the last
    // identifier of its path, and its item and whether it is open, which only a render of
    // the tree that made the rows reads (the moves work on the identifiers alone).
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    struct Row {
        std::size_t parent;
        std::size_t depth;
        std::string identifier;
        const TreeItem* item;
        bool open;
    };
    // The row whose path is `path`, in one pass over the rows.
    std::optional<std::size_t> row_of(const TreePath& path) const;
    // The selected path's row: row_of, again only after the rows or the selection changed.
    std::optional<std::size_t> selected_row();
    void set_selected(TreePath path);
    // Selects the path of one of the rows (nothing past the last), its row known.
    bool select_row(std::size_t row);
    // Each change of the opened set is counted, so that a render sees whether the rows it
    // made still stand.
    bool opened_change(bool changed) {
        if (changed) ++opened_changes_;
        return changed;
    }

    TreePath selected_;
    OpenedPaths opened_;
    std::uint64_t opened_changes_ = 0;
    std::vector<Row> rows_;
    std::uint64_t rows_tree_ = 0;            // the identity of the Tree that made rows_; 0 none
    std::uint64_t rows_opened_changes_ = 0;  // opened_changes_ when rows_ were made
    std::optional<std::optional<std::size_t>> selected_row_;  // absent: to be found again
    std::size_t offset_ = 0;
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
    // The rows at the bottom of the area inside the block that something drawn after the
    // tree covers (all but the top row at most count).
    Tree& hidden_bottom_rows(std::uint16_t rows) { hidden_rows_ = rows; return *this; }

    const std::vector<TreeItem>& items() const { return items_; }
    // The item at `path` (identifiers from a root down), or null; each level costs a look
    // along its siblings.
    const TreeItem* find(const TreePath& path) const;
    // Gives the item at `path` another text and changes nothing else, so that the rows a state
    // flattened from this tree stay, and its next render shows the new text: a change of one
    // row's text costs that row, not the tree. False when no item is at the path.
    bool set_text(const TreePath& path, Line text);
    void render(Rect area, Buffer& buf, TreeState& state) const;

private:
    explicit Tree(std::vector<TreeItem> items) : items_(std::move(items)) {}
    // Tells a TreeState whether the rows it holds were made from these items: new for every
    // tree made or copied, and moved with the items (a moved-from tree takes a new one).
    class Identity {
    public:
        Identity() : value_(next()) {}
        Identity(const Identity&) : value_(next()) {}
        Identity& operator=(const Identity&) {
            value_ = next();
            return *this;
        }
        Identity(Identity&& other) noexcept : value_(std::exchange(other.value_, next())) {}
        Identity& operator=(Identity&& other) noexcept {
            value_ = std::exchange(other.value_, next());
            return *this;
        }
        std::uint64_t value() const { return value_; }

    private:
        static std::uint64_t next() noexcept;  // never 0
        std::uint64_t value_;
    };
    // The rows of the items, as a render records them, with the opened set.
    void flatten(TreeState& state) const;

    std::vector<TreeItem> items_;
    Identity identity_;
    std::optional<Block> block_;
    Style style_;
    Style highlight_style_;
    std::string highlight_symbol_;
    std::uint16_t hidden_rows_ = 0;
    std::string closed_symbol_ = "▶ ";
    std::string open_symbol_ = "▼ ";
    std::string leaf_symbol_ = "  ";
};

}  // namespace tui
