#pragma once
// The lineage graph laid out as an indented tree, built once per load of the graph.
//
// Every node without a parent is a root; each root's subtree is walked depth first, children
// in the order their edges were first met, so a node with several parents stands under each
// of them with its whole subtree. A blank line separates two root trees. Nodes whose every
// ancestor chain runs in a circle have no root and get no line.
//
// Contract:
//   - the walk is iterative (no recursion, whatever the depth) and keeps the nodes of the
//     current path: a child that is already on the path (a self-loop, or an edge back to an
//     ancestor) gets its line, flagged `closes_cycle`, and is not descended into, so a cycle
//     is drawn once;
//   - the layout holds at most kMaxLineageLines lines of the graph; an expansion that would
//     pass it (a graph of many shared descendants grows with the number of paths) stops
//     there and one more line, of kind Cut, says so;
//   - connectors are not stored per line (a deep chain would make them quadratic): a line
//     keeps its depth, whether it is its parent's last child and its parent's line, and
//     lineage_connectors() rebuilds the texts of a window of lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/lineage.h"
#include "model.h"

namespace quillet {

inline constexpr std::size_t kMaxLineageLines = 100'000;
inline constexpr std::size_t kNoLineageIndex = static_cast<std::size_t>(-1);

struct LineageTreeLine {
    enum class Kind : std::uint8_t {
        Node,   // one node of the graph
        Blank,  // between two root trees
        Cut,    // the last line of a layout stopped at kMaxLineageLines
    };
    Kind kind = Kind::Node;
    std::size_t node = kNoLineageIndex;         // index into the nodes (Node lines only)
    std::size_t parent_line = kNoLineageIndex;  // the line this one stands under (none for a root)
    std::size_t depth = 0;                      // 0 for a root
    bool last_child = false;                    // the last child of its parent
    bool closes_cycle = false;                  // already on the path: shown, not descended
    // The edge whose relation the line shows: for a line under a parent, the first edge (in
    // edge order) from that parent to this node, so each appearance of a node with several
    // parents shows its own relation; for a root, the first edge naming it as the child.
    std::size_t edge = kNoLineageIndex;

    friend bool operator==(const LineageTreeLine&, const LineageTreeLine&) = default;
};

struct LineageTree {
    std::vector<LineageTreeLine> lines;
    // Per node: its first line (kNoLineageIndex when it has none), and the first edge, in
    // edge order, that names it as the child (kNoLineageIndex when none does).
    std::vector<std::size_t> first_line;
    std::vector<std::size_t> relation_edge;
    // The layout stopped at kMaxLineageLines: its last line is the Cut line.
    bool cut() const { return !lines.empty() && lines.back().kind == LineageTreeLine::Kind::Cut; }
};

// Lays the graph out. An edge whose parent is not among `nodes` adds no child; the node
// lookup takes the first node with the edge's (type, id).
LineageTree build_lineage_tree(const std::vector<LineageEdge>& edges, const std::vector<LineageNode>& nodes);

// The connector texts drawn before lines first .. first + count − 1 (fewer at the end of
// the layout): empty for a root and for blank and cut lines, else "│   " or "    " for each
// ancestor below the root (whether it still has siblings to come), then "├── " or "└── ".
// Each text stops once it is `max_columns` columns wide, since nothing past the view's
// width shows. Costs the depth of the first line plus the texts built.
std::vector<std::string> lineage_connectors(const LineageTree& tree, std::size_t first, std::size_t count,
                                            std::size_t max_columns);

}  // namespace quillet
