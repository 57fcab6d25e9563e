/*
 * Checks the Tree widget and its TreeState. A Tree is built from TreeItems whose identifiers are
 * unique among siblings. TreeState keeps the opened paths, the selected path and the scroll
 * offset. Each render flattens the visible items into rows that the state records, and moves and
 * select_first/select_last work on those rows, so most tests draw before moving. The offset
 * follows the area of the last render, keeping the selected row in view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "tui/tree.h"

namespace {

using tui::Line;
using tui::Tree;
using tui::TreeItem;
using tui::TreePath;
using tui::TreeState;
using Rows = std::vector<std::string>;
namespace colors = tui::colors;

// a ─ a1
//   └ a2 ─ a2x
// b
std::vector<TreeItem> sample_items() {
    // with_children gives an empty result when siblings share an identifier, so its results are
    // dereferenced.
    auto a2 = TreeItem::with_children("a2", Line("A2"), {TreeItem::leaf("a2x", Line("A2X"))});
    auto a = TreeItem::with_children("a", Line("A"), {TreeItem::leaf("a1", Line("A1")), *a2});
    return {*a, TreeItem::leaf("b", Line("B"))};
}

Tree sample_tree() {
    // The node symbols are emptied, so rows show only the highlight column, the indentation and
    // the text.
    return Tree::create(sample_items())
        ->highlight_symbol(">> ")
        .highlight_style(tui::Style{}.bg_(colors::Blue))
        .node_closed_symbol("")
        .node_open_symbol("")
        .node_no_children_symbol("");
}

// The rows the last render recorded, as paths.
std::vector<TreePath> recorded_rows(const TreeState& state) {
    std::vector<TreePath> rows;
    for (std::size_t i = 0; i < state.row_count(); ++i) rows.push_back(state.row_path(i));
    return rows;
}

Rows draw(const Tree& tree, TreeState& state, std::uint16_t w = 10, std::uint16_t h = 5) {
    tui::Buffer buf(tui::Rect{0, 0, w, h});
    tree.render(buf.area(), buf, state);
    return buf.rows();
}

TEST(TreeWidget, RowsWithoutAndWithASelection) {
    const Tree tree = sample_tree();
    TreeState state;
    // With nothing selected no highlight column is reserved, so A starts at column 0, and the
    // closed a hides its children.
    EXPECT_EQ(draw(tree, state, 8, 3), (Rows{"A       ", "B       ", "        "}));
    state.open({"a"});
    state.open({"a", "a2"});
    state.select({"a", "a2"});
    // A selection reserves on every row the three columns of ">> ". Each level indents two more,
    // so A1 starts at 3 + 2 = 5 and A2X at 3 + 4 = 7.
    EXPECT_EQ(draw(tree, state, 10, 6), (Rows{
                                            "   A      ",
                                            "     A1   ",
                                            ">>   A2   ",
                                            "       A2X",
                                            "   B      ",
                                            "          ",
                                        }));
    EXPECT_EQ(recorded_rows(state),
              (std::vector<TreePath>{{"a"}, {"a", "a1"}, {"a", "a2"}, {"a", "a2", "a2x"}, {"b"}}));
}

TEST(TreeWidget, SelectedRowIsHighlightedAcrossTheWholeRowAndCut) {
    const Tree tree = sample_tree();
    TreeState state;
    state.open({"a"});
    state.open({"a", "a2"});
    state.select({"a", "a2", "a2x"});
    tui::Buffer buf(tui::Rect{0, 0, 8, 5});
    tree.render(buf.area(), buf, state);
    // Row 3 is a2x. Three columns of symbol and four of indent leave one of the 8 columns, so
    // "A2X" shows only as the cut mark.
    EXPECT_EQ(buf.row_text(3), ">>     \u2026") << "a cut name ends in its mark";
    for (std::uint16_t x = 0; x < 8; ++x) EXPECT_EQ(buf.cell(x, 3)->bg, colors::Blue);
    EXPECT_EQ(buf.cell(0, 2)->bg, colors::Reset);
}

TEST(TreeWidget, MarkersAndStaleSelection) {
    const Tree tree = Tree::create(sample_items())->highlight_symbol("> ");
    TreeState state;
    state.open({"a"});
    state.select({"gone"});  // e.g. the item was deleted: the column stays, nothing is highlighted
    // The default markers take two columns each: ▼ for the open a, ▶ for the closed a2, and two
    // blanks for leaves. They follow the two-column highlight column, which the unmatched
    // selection still reserves.
    EXPECT_EQ(draw(tree, state, 10, 4), (Rows{"  ▼ A     ", "      A1  ", "    ▶ A2  ", "    B     "}));
}

struct MoveCase {
    const char* name;
    TreePath start;
    // The TreeState member to call; each returns a bool.
    bool (TreeState::*move)();
    TreePath expected;
};

TEST(TreeState, MovesOnTheRowsOfTheLastRender) {
    // The rows are a, a/a1, a/a2 and b, with a open. Up from b lands on a/a2, the row just above
    // it. a/a2/a2x is hidden under the closed a2, so down treats it as no selection. Left closes
    // an open row and keeps it selected, climbs from a closed child to its parent, and clears the
    // selection on a closed root.
    const std::vector<MoveCase> cases = {
        {"down with nothing selected takes the first row", {}, &TreeState::key_down, {"a"}},
        {"up with nothing selected takes the last row", {}, &TreeState::key_up, {"b"}},
        {"up on the first row stays", {"a"}, &TreeState::key_up, {"a"}},
        {"down on the last row stays", {"b"}, &TreeState::key_down, {"b"}},
        {"down into children", {"a"}, &TreeState::key_down, {"a", "a1"}},
        {"up out of children", {"b"}, &TreeState::key_up, {"a", "a2"}},
        {"a selection not among the rows: down takes the first", {"a", "a2", "a2x"}, &TreeState::key_down, {"a"}},
        {"left on an open row closes it and keeps it", {"a"}, &TreeState::key_left, {"a"}},
        {"left on a closed child selects the parent", {"a", "a2"}, &TreeState::key_left, {"a"}},
        {"left on a closed root selects nothing", {"b"}, &TreeState::key_left, {}},
        {"first", {"b"}, &TreeState::select_first, {"a"}},
        {"last", {"a"}, &TreeState::select_last, {"b"}},
    };
    const Tree tree = sample_tree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state per case, so no opened path or offset carries over from the case before.
        TreeState state;
        state.open({"a"});
        // The render comes before the move because moves use the rows recorded by the last render.
        draw(tree, state);  // rows: a, a/a1, a/a2, b
        state.select(c.start);
        (state.*c.move)();
        EXPECT_EQ(state.selected(), c.expected);
    }
}

TEST(TreeState, LeftClosesTheOpenRow) {
    TreeState state;
    state.open({"a"});
    state.select({"a"});
    // Closing the open selected row needs no recorded rows, so key_left returns true without any
    // render.
    EXPECT_TRUE(state.key_left());
    EXPECT_FALSE(state.is_open({"a"}));
    EXPECT_EQ(state.selected(), (TreePath{"a"}));
}

TEST(TreeState, MovesWithoutRowsSelectNothing) {
    TreeState state;
    state.select({"x"});
    // With no rows recorded, down and select_last clear the selection instead of keeping a path
    // they cannot place.
    state.key_down();
    EXPECT_TRUE(state.selected().empty());
    state.select({"x"});
    state.select_last();
    EXPECT_TRUE(state.selected().empty());
}

TEST(TreeState, ToggleSelected) {
    TreeState state;
    // toggle_selected opens or closes the selected path itself, also without a render. With an
    // empty selection it changes nothing and returns false.
    EXPECT_FALSE(state.toggle_selected()) << "nothing selected, nothing to open";
    state.select({"a"});
    state.toggle_selected();
    EXPECT_TRUE(state.is_open({"a"}));
    state.toggle_selected();
    EXPECT_FALSE(state.is_open({"a"}));
}

TEST(TreeWidget, ScrollsTheSelectionIntoViewAndNeverPastTheEnd) {
    std::vector<TreeItem> items;
    for (int i = 0; i < 6; ++i) items.push_back(TreeItem::leaf(std::to_string(i), Line("row" + std::to_string(i))));
    const Tree tree = Tree::create(items)->highlight_symbol(">").node_no_children_symbol("");
    TreeState state;
    state.select({"4"});
    // Six rows in a height of three: row 4 becomes the last row shown, so the offset is 4 - 3 + 1
    // = 2.
    EXPECT_EQ(draw(tree, state, 5, 3), (Rows{" row2", " row3", ">row4"}));
    EXPECT_EQ(state.offset(), 2u);
    state.select({"0"});
    EXPECT_EQ(draw(tree, state, 5, 3), (Rows{">row0", " row1", " row2"}));
    state.select({"5"});
    draw(tree, state, 5, 3);
    // For the last row the offset is 6 - 3 = 3, the largest that leaves no blank row below.
    EXPECT_EQ(state.offset(), 3u);
    // Taller area: the offset shrinks so no row is left out above blank space.
    EXPECT_EQ(draw(tree, state, 5, 6)[0], " row0");
}

// No move between the renders: the selected row is scrolled into view all the same.
TEST(TreeWidget, TheSelectedRowStaysInViewWithoutAMove) {
    // Each case first renders in height 4 with row5 selected, giving offset 2. It then renders in
    // height 6, where all six rows fit and the offset is 0, applies change and renders once more.
    struct Case {
        const char* name;
        std::function<void(TreeState&)> change;  // after a render in 5 x 4 with row 5 of 0..5 selected
        std::uint16_t height;                    // of the next render
        Rows rows;
    };
    // In height 2 the offset must become 4 for row5 to stay on screen. Opening 0 adds two kid rows
    // above, putting row5 at index 7 of 8, so height 6 needs offset 2. The top row is then the
    // second kid, cut to "k…" after the highlight column and two columns of indent.
    const std::vector<Case> cases = {
        {"the area shrank", [](TreeState&) {}, 2, Rows{" row4", ">row5"}},
        {"rows opened above it", [](TreeState& s) { s.open({"0"}); }, 6,
         Rows{"   k\u2026", " row1", " row2", " row3", " row4", ">row5"}},
    };
    std::vector<TreeItem> items;
    items.push_back(*TreeItem::with_children("0", Line("row0"), {TreeItem::leaf("a", Line("kid")), TreeItem::leaf("b", Line("kid"))}));
    for (int i = 1; i < 6; ++i) items.push_back(TreeItem::leaf(std::to_string(i), Line("row" + std::to_string(i))));
    const Tree tree = Tree::create(items)->highlight_symbol(">").node_closed_symbol("").node_open_symbol("").node_no_children_symbol("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeState state;
        state.select({"5"});
        ASSERT_EQ(draw(tree, state, 5, 4), (Rows{" row2", " row3", " row4", ">row5"}));
        draw(tree, state, 5, 6);  // all six fit: back to the top
        c.change(state);
        EXPECT_EQ(draw(tree, state, 5, c.height), c.rows);
    }
}

// One step at a time past the bottom and back past the top: after every move the
// selected row is drawn, with the highlight symbol, in areas as low as one row.
TEST(TreeWidget, StepsPastEitherEdgeKeepTheSelectedRowDrawn) {
    constexpr int kRows = 7;
    std::vector<TreeItem> items;
    for (int i = 0; i < kRows; ++i) items.push_back(TreeItem::leaf(std::to_string(i), Line("row" + std::to_string(i))));
    const Tree tree = Tree::create(items)->highlight_symbol(">").node_no_children_symbol("");
    for (const std::uint16_t height : {1, 2, 3, 5}) {
        SCOPED_TRACE(height);
        TreeState state;
        // One render with nothing selected records the rows the first key_down needs.
        draw(tree, state, 5, height);
        const auto expect_drawn = [&](int row) {
            const Rows rows = draw(tree, state, 5, height);
            EXPECT_EQ(std::count(rows.begin(), rows.end(), ">row" + std::to_string(row)), 1) << testing::PrintToString(rows);
        };
        // Seven downs: the first selects row0 from no selection, and each later one moves down one
        // row. Every check renders, which both tests the highlight and records the rows and offset
        // the next move uses.
        for (int row = 0; row < kRows; ++row) {
            state.key_down();
            expect_drawn(row);
        }
        // Six ups lead back from row6 to row0. In height 1 the offset has to follow every single
        // step.
        for (int row = kRows - 2; row >= 0; --row) {
            state.key_up();
            expect_drawn(row);
        }
    }
}

TEST(TreeWidget, RefusesDuplicateIdentifiers) {
    // Shared identifiers among siblings make with_children and create fail; uniqueness is checked
    // per level only.
    EXPECT_FALSE(TreeItem::with_children("p", Line("P"), {TreeItem::leaf("x", Line("1")), TreeItem::leaf("x", Line("2"))}));
    EXPECT_FALSE(Tree::create({TreeItem::leaf("x", Line("1")), TreeItem::leaf("x", Line("2"))}));
    // The same identifier at different levels is fine.
    EXPECT_TRUE(TreeItem::with_children("x", Line("P"), {TreeItem::leaf("x", Line("1"))}));
}

TEST(TreeWidget, EmptyTreeAndTinyAreas) {
    const Tree tree = *Tree::create({});
    TreeState state;
    // An empty tree draws blanks and records no rows.
    EXPECT_EQ(draw(tree, state, 3, 1), (Rows{"   "}));
    EXPECT_EQ(state.row_count(), 0u);
    const Tree sample = sample_tree();
    state.select({"a"});
    // A 0 x 0 area draws nothing, yet the two top-level rows a and b are still recorded.
    draw(sample, state, 0, 0);
    EXPECT_EQ(state.row_count(), 2u) << "rows are recorded even when nothing fits";
    // The three-column highlight symbol is cut to the two columns available, leaving no room for
    // the row text.
    EXPECT_EQ(draw(sample, state, 2, 1), (Rows{">>"}));
}


namespace deep {

// A chain of `depth` items, "0" the root and each the only child of the one before.
TreeItem chain(std::size_t depth) {
    // Built from the leaf upward in a loop, so building needs no recursion. The leaf's identifier
    // is depth - 1, and i runs from depth - 2 down to 0. depth counts every item including the
    // leaf, so 1 gives a lone leaf.
    TreeItem item = TreeItem::leaf(std::to_string(depth - 1), Line("leaf"));
    for (std::size_t i = depth - 1; i-- > 0;) {
        std::vector<TreeItem> children;
        children.push_back(std::move(item));
        item = *TreeItem::with_children(std::to_string(i), Line("n" + std::to_string(i)), std::move(children));
    }
    return item;
}

// The identifiers "0" to depth - 1 in order, which is the path of the leaf of chain(depth).
TreePath chain_path(std::size_t depth) {
    TreePath path;
    for (std::size_t i = 0; i < depth; ++i) path.push_back(std::to_string(i));
    return path;
}

}  // namespace deep

// Far deeper than any stack: copying, flattening, moving and destroying must not recurse.
TEST(TreeWidget, AChainFarDeeperThanTheStackDrawsAndMoves) {
    constexpr std::size_t kDepth = 100'000;
    const TreeItem original = deep::chain(kDepth);
    std::vector<TreeItem> items;
    // push_back copies the whole chain, and the original is still destroyed on its own at the end
    // of the test.
    items.push_back(original);  // a copy
    const Tree tree = Tree::create(std::move(items))->highlight_symbol(">").node_no_children_symbol("");
    TreeState state;
    const TreePath bottom = deep::chain_path(kDepth);
    // open_ancestors opens every proper prefix of the path, so all 99,999 parents are open and the
    // leaf is not.
    state.open_ancestors(bottom);
    EXPECT_TRUE(state.is_open(TreePath(bottom.begin(), bottom.end() - 1)));
    EXPECT_FALSE(state.is_open(bottom));
    state.select(bottom);
    // The indentation fills the narrow rows; the selected row is the last and in view.
    EXPECT_EQ(draw(tree, state, 6, 3), (Rows{"      ", "      ", ">     "}));
    EXPECT_EQ(state.row_count(), kDepth);
    EXPECT_EQ(state.offset(), kDepth - 3);
    // key_up moves to the row above the leaf, which is its parent.
    EXPECT_TRUE(state.key_up());
    EXPECT_EQ(state.selected(), TreePath(bottom.begin(), bottom.end() - 1));
    state.close_all();
    // close_all leaves a single row, the root, with the default closed marker. The selection is
    // not among the rows, but its one-column highlight column stays.
    EXPECT_EQ(draw(tree, state, 6, 3), (Rows{" ▶ n0 ", "      ", "      "}));
}

TEST(TreeState, OpenedPathsByPrefix) {
    TreeState state;
    // open returns true only when the path was not already open.
    EXPECT_FALSE(state.open({})) << "the empty path is no row";
    EXPECT_TRUE(state.open({"a", "b"}));
    EXPECT_FALSE(state.open({"a", "b"}));
    // Opened paths are whole paths, so opening a/b opens neither a nor any other path ending in b.
    EXPECT_FALSE(state.is_open({"a"})) << "a deeper path opens no prefix";
    EXPECT_FALSE(state.is_open({"b"}));
    // Here open_ancestors opens a, the only prefix not yet open, and returns true. The same call
    // again changes nothing.
    EXPECT_TRUE(state.open_ancestors({"a", "b", "c"}));
    EXPECT_TRUE(state.is_open({"a"}));
    EXPECT_FALSE(state.is_open({"a", "b", "c"}));
    EXPECT_FALSE(state.open_ancestors({"a", "b", "c"})) << "already open";
    // Closing a parent keeps what is open below it, for when it opens again.
    EXPECT_TRUE(state.close({"a"}));
    EXPECT_FALSE(state.close({"a"}));
    EXPECT_TRUE(state.is_open({"a", "b"}));
    EXPECT_TRUE(state.toggle({"a"}));
    EXPECT_TRUE(state.is_open({"a"}));
    // The same identifiers under another parent are another path.
    EXPECT_FALSE(state.is_open({"x", "a"}));
    // close_all drops the kept descendants as well.
    state.close_all();
    EXPECT_FALSE(state.is_open({"a"}));
    EXPECT_FALSE(state.is_open({"a", "b"}));
}

TEST(TreeWidget, ClosedAncestorsHideOpenDescendants) {
    const Tree tree = sample_tree();
    TreeState state;
    // Opening a/a2 under a closed a adds no rows; a row shows only when all its ancestors are
    // open.
    state.open({"a", "a2"});
    draw(tree, state);
    EXPECT_EQ(recorded_rows(state), (std::vector<TreePath>{{"a"}, {"b"}}));
    state.open({"a"});
    draw(tree, state);
    EXPECT_EQ(recorded_rows(state), (std::vector<TreePath>{{"a"}, {"a", "a1"}, {"a", "a2"}, {"a", "a2", "a2x"}, {"b"}}));
    EXPECT_EQ(state.row_path(5), TreePath{}) << "past the last row";
}

// A state keeps the rows it flattened while the tree and the opened rows stay the same; the
// rows belong to the tree that made them: a copy (its original gone), another tree and a
// tree moved into place each draw their own items.
TEST(TreeWidget, KeptRowsBelongToTheTreeThatMadeThem) {
    TreeState state;
    state.open({"a"});
    std::optional<Tree> original = sample_tree();
    const Rows sample = {"A         ", "  A1      ", "  A2      ", "B         ", "          "};
    ASSERT_EQ(draw(*original, state), sample);
    // The copy must draw on its own once the original is destroyed.
    const Tree copy = *original;
    original.reset();
    EXPECT_EQ(draw(copy, state), sample);
    // other has an item with the same identifier a, and the opened paths are unchanged, yet
    // other's text is drawn. Kept rows are therefore not reused across trees.
    Tree other = *Tree::create({TreeItem::leaf("a", Line("other"))});
    other.node_no_children_symbol("");
    EXPECT_EQ(draw(other, state)[0], "other     ");
    const Tree moved = std::move(other);
    EXPECT_EQ(draw(moved, state)[0], "other     ");
    // Drawing the copy after another tree gives the sample rows again.
    EXPECT_EQ(draw(copy, state), sample);
}

TEST(TreeWidget, CopiedItemsAreDeepCopies) {
    std::vector<TreeItem> items = sample_items();
    TreeItem copy = items.front();
    // Assigning over an item with children must replace them with a deep copy.
    copy = items.front();  // assignment over an item with children
    // Clearing the source destroys the original items, and the copy's children and grandchild must
    // still be there.
    items.clear();
    ASSERT_EQ(copy.children().size(), 2u);
    EXPECT_EQ(copy.children()[1].identifier(), "a2");
    ASSERT_EQ(copy.children()[1].children().size(), 1u);
    EXPECT_EQ(copy.children()[1].children()[0].identifier(), "a2x");
}

}  // namespace
