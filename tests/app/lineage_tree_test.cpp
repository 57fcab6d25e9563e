/*
 * Checks the drawn lineage tree. build_lineage_tree turns edges and nodes into lines, and
 * lineage_connectors gives each line's prefix for a window of lines at a given width. Graphs are
 * written as short "P>C" strings, parsed into edges, given nodes through lineage_nodes_of and
 * labelled with their ids. They are then rendered back to strings, so whole layouts compare in one
 * expectation. Cases cover sibling order, shared children, roots, cycles, the line limit, a very
 * deep chain and connector windows.
 */
#include "app/lineage_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillet {
namespace {

// "P>C" is an edge from run P to run C; other kinds are written "kind:id".
struct Graph {
    std::vector<LineageEdge> edges;
    std::vector<LineageNode> nodes;
};

// Text without a colon is a run id; otherwise the kind comes before the first colon and the id
// after it.
std::pair<std::string, std::string> endpoint(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return {"run", text};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// The nodes as the store load makes them, labelled with their ids.
Graph graph_of(const std::vector<std::string>& edges) {
    Graph g;
    for (const std::string& e : edges) {
        // Everything before the first > is the parent and everything after it the child. Edges
        // keep their input order.
        const auto arrow = e.find('>');
        const auto parent = endpoint(e.substr(0, arrow));
        const auto child = endpoint(e.substr(arrow + 1));
        LineageEdge edge;
        edge.parent_type = LineageType::from_text(parent.first);
        edge.parent_id = parent.second;
        edge.child_type = LineageType::from_text(child.first);
        edge.child_id = child.second;
        g.edges.push_back(edge);
    }
    // Nodes are made from the edges as the store load would make them, then each label is set to
    // its id.
    g.nodes = lineage_nodes_of(g.edges);
    for (LineageNode& n : g.nodes) n.label = n.id;
    return g;
}

// Each line as its connector and node id, "~" after a node that closes a cycle, "" for a
// blank line and "CUT" for the cut line.
std::vector<std::string> drawn(const LineageTree& tree, const Graph& g) {
    // Width 1000 leaves every prefix in these small graphs whole.
    const auto connectors = lineage_connectors(tree, 0, tree.lines.size(), 1000);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < tree.lines.size(); ++i) {
        const LineageTreeLine& line = tree.lines[i];
        if (line.kind == LineageTreeLine::Kind::Blank) {
            out.emplace_back();
        } else if (line.kind == LineageTreeLine::Kind::Cut) {
            out.emplace_back("CUT");
        } else {
            // Connectors and lines share indices, and line.node indexes g.nodes.
            out.push_back(connectors[i] + g.nodes[line.node].id + (line.closes_cycle ? "~" : ""));
        }
    }
    return out;
}

// A root is a node that is no child of a known node. A node reached under several parents is drawn
// with its subtree under each. A node already on the current path is shown once more with ~ and
// not descended, so a cycle with no root draws nothing.
TEST(LineageTree, LinesOfSmallGraphs) {
    struct Case {
        const char* name;
        std::vector<std::string> edges;
        std::vector<std::string> lines;
    };
    // In the bars case B has a later sibling C, so B's descendants carry │ in B's column, while C,
    // the last child, leaves four blanks for G.
    const std::vector<Case> cases = {
        {"no edges", {}, {}},
        {"one edge", {"A>B"}, {"A", "└── B"}},
        {"siblings in edge order", {"A>B", "A>C", "A>D"}, {"A", "├── B", "├── C", "└── D"}},
        {"a repeated edge adds the child once", {"A>B", "A>B", "A>C"}, {"A", "├── B", "└── C"}},
        {"bars under ancestors with siblings to come",
         {"A>B", "A>C", "B>D", "D>E", "D>F", "C>G"},
         {"A", "├── B", "│   └── D", "│       ├── E", "│       └── F", "└── C", "    └── G"}},
        {"several parents: the child and its subtree under each",
         {"A>C", "B>C", "C>D"},
         {"A", "└── C", "    └── D", "", "B", "└── C", "    └── D"}},
        {"blank lines between roots", {"A>B", "C>D", "E>F"}, {"A", "└── B", "", "C", "└── D", "", "E", "└── F"}},
        {"a lone self-loop has no root", {"A>A"}, {}},
        {"a reachable self-loop is shown once, not descended", {"R>A", "A>A", "A>B"},
         {"R", "└── A", "    ├── A~", "    └── B"}},
        {"a two-node cycle without a root draws nothing", {"A>B", "B>A"}, {}},
        {"a rootless cycle beside a tree", {"A>B", "B>A", "C>D"}, {"C", "└── D"}},
        {"a reachable cycle is closed once",
         {"R>A", "A>B", "B>C", "C>A", "B>D"},
         {"R", "└── A", "    └── B", "        ├── C", "        │   └── A~", "        └── D"}},
        {"a cycle reached from two roots is closed under each",
         {"R>A", "S>A", "A>B", "B>A"},
         {"R", "└── A", "    └── B", "        └── A~", "", "S", "└── A", "    └── B", "        └── A~"}},
        {"kinds keep same ids apart", {"run:X>model:X", "model:X>experiment:X"}, {"X", "└── X", "    └── X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Graph g = graph_of(c.edges);
        const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
        EXPECT_EQ(drawn(tree, g), c.lines);
        // None of these small graphs reaches the line limit, so none is cut.
        EXPECT_FALSE(tree.cut());
    }
}

// The stray edge is added after the nodes were made, so its parent is no node. It is put first to
// shift the other edge to index 1.
TEST(LineageTree, AnEdgeFromAnUnknownParentAddsNoChild) {
    Graph g = graph_of({"A>B"});
    LineageEdge stray;
    stray.parent_type = LineageType(LineageTypeKind::Run);
    stray.parent_id = "nowhere";
    stray.child_type = LineageType(LineageTypeKind::Run);
    stray.child_id = "A";
    stray.relation = "stray";
    g.edges.insert(g.edges.begin(), stray);
    const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
    // A still counts as a root, and its relation is still that of the first edge naming it.
    EXPECT_EQ(drawn(tree, g), (std::vector<std::string>{"A", "└── B"}));
    // relation_edge gives, per node, the first edge naming it as child: the stray edge 0 for A,
    // and A>B, now index 1, for B.
    EXPECT_EQ(tree.relation_edge, (std::vector<std::size_t>{0, 1}));
}

// Nodes run A C B X Y. X and Y draw no lines because their cycle has no root, yet each has a
// relation edge from the other. A and B, the roots, have none.
TEST(LineageTree, FirstLinesAndRelations) {
    const Graph g = graph_of({"A>C", "B>C", "X>Y", "Y>X"});
    const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
    // Nodes A C B X Y: lines A, C, blank, B, C.
    EXPECT_EQ(tree.first_line, (std::vector<std::size_t>{0, 1, 3, kNoLineageIndex, kNoLineageIndex}));
    EXPECT_EQ(tree.relation_edge, (std::vector<std::size_t>{kNoLineageIndex, 0, kNoLineageIndex, 3, 2}));
}

// A chain of diamonds doubles its paths at every step: 40 of them would be 2^40 lines.
TEST(LineageTree, AnExpansionPastTheLimitIsCutWithALastLine) {
    // Step i links t i to both l i and r i, and both of them on to t i+1.
    std::vector<std::string> edges;
    for (int i = 0; i < 40; ++i) {
        const std::string top = "t" + std::to_string(i);
        const std::string bottom = "t" + std::to_string(i + 1);
        for (const char* side : {"l", "r"}) {
            edges.push_back(top + ">" + side + std::to_string(i));
            edges.push_back(side + std::to_string(i) + ">" + bottom);
        }
    }
    const Graph g = graph_of(edges);
    const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
    // The walk stops at kMaxLineageLines node lines and adds one Cut line after them.
    ASSERT_EQ(tree.lines.size(), kMaxLineageLines + 1);
    EXPECT_TRUE(tree.cut());
    EXPECT_EQ(tree.lines.back().kind, LineageTreeLine::Kind::Cut);
    for (std::size_t i = 0; i + 1 < tree.lines.size(); ++i) {
        ASSERT_EQ(tree.lines[i].kind, LineageTreeLine::Kind::Node) << i;
    }
}

TEST(LineageTree, ExactlyTheLimitIsNotCut) {
    // One root with kMaxLineageLines - 1 children: the limit is reached, not passed.
    std::vector<std::string> edges;
    for (std::size_t i = 0; i + 1 < kMaxLineageLines; ++i) edges.push_back("R>c" + std::to_string(i));
    const Graph g = graph_of(edges);
    const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
    EXPECT_EQ(tree.lines.size(), kMaxLineageLines);
    EXPECT_FALSE(tree.cut());
}

// Far deeper than any call stack would allow a recursive walk to go.
TEST(LineageTree, ADeepChainIsWalkedWithoutRecursionAndItsConnectorsStopAtTheWidth) {
    // 60,000 edges give 60,001 lines, the last at depth 60,000.
    const std::size_t n = 60'000;
    std::vector<std::string> edges;
    edges.reserve(n);
    for (std::size_t i = 0; i < n; ++i) edges.push_back("n" + std::to_string(i) + ">n" + std::to_string(i + 1));
    const Graph g = graph_of(edges);
    const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
    ASSERT_EQ(tree.lines.size(), n + 1);
    EXPECT_EQ(tree.lines.back().depth, n);

    // Deep lines: blanks for every ancestor (each was a last child), cut once wide enough.
    const auto window = lineage_connectors(tree, n - 1, 5, 10);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[0], "            ");
    EXPECT_EQ(window[1], "            ");
    // At the top, the root has no prefix, and each last child adds └── after four blanks per
    // ancestor.
    const auto top = lineage_connectors(tree, 0, 3, 80);
    EXPECT_EQ(top, (std::vector<std::string>{"", "└── ", "    └── "}));
}

// Every 3-line window, including the shorter ones at the end, must equal the same slice of the
// prefixes built for the whole tree.
TEST(LineageTree, ConnectorWindowsMatchTheWholeLayout) {
    const Graph g = graph_of({"A>B", "A>C", "B>D", "D>E", "D>F", "C>G", "H>I"});
    const LineageTree tree = build_lineage_tree(g.edges, g.nodes);
    const auto whole = lineage_connectors(tree, 0, tree.lines.size(), 1000);
    for (std::size_t first = 0; first < tree.lines.size(); ++first) {
        SCOPED_TRACE(first);
        const auto window = lineage_connectors(tree, first, 3, 1000);
        const std::size_t n = std::min<std::size_t>(3, tree.lines.size() - first);
        ASSERT_EQ(window.size(), n);
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(window[k], whole[first + k]);
    }
    // A window starting at the end of the lines is empty.
    EXPECT_TRUE(lineage_connectors(tree, tree.lines.size(), 3, 80).empty());
}

}  // namespace
}  // namespace quillet
