/*
 * Lays the lineage graph out as the lines of an indented tree, and rebuilds the connector texts
 * for any window of those lines. build_lineage_tree first turns the edges into per-node child
 * lists with link_nodes, filling the tree's relation_edge on the way. It then starts one Walk at
 * each parentless node, in node order; the Walk appends to the tree's lines and first_line. No
 * root is walked after one reports the line limit. lineage_connectors reads only the finished
 * lines, through their depth, last_child and parent_line.
 */
#include "app/lineage_tree.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quillet {
namespace {

using NodeKey = std::pair<std::string_view, std::string_view>;  // (type text, id)

// Mixes the first half's hash, shifted, into the second's. A plain xor would map every pair of
// equal halves to 0 and a swapped pair to the same value.
struct NodeKeyHash {
    std::size_t operator()(const NodeKey& key) const noexcept {
        const std::size_t a = std::hash<std::string_view>{}(key.first);
        const std::size_t b = std::hash<std::string_view>{}(key.second);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

// Multiplies the first index before the xor, so (p, c) and (c, p) rarely hash alike.
struct PairHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& p) const noexcept {
        return std::hash<std::size_t>{}(p.first * 0x9e3779b97f4a7c15ULL ^ p.second);
    }
};

// children and child_edges run in step per node. has_parent marks each node that an edge names as
// child under a parent found among the nodes.
struct Graph {
    std::vector<std::vector<std::size_t>> children;  // per node, without repeats, first-met order
    std::vector<std::vector<std::size_t>> child_edges;  // beside children: the edge that linked each
    std::vector<bool> has_parent;
};

// Example: edges e0 A→B, e1 A→B, e2 C→B give A the children [B] through edge 0 and C the children
// [B] through edge 2, with relation_edge[B] = 0. An edge whose child is unknown is skipped
// entirely.
Graph link_nodes(const std::vector<LineageEdge>& edges, const std::vector<LineageNode>& nodes,
                 std::vector<std::size_t>& relation_edge) {
    std::unordered_map<NodeKey, std::size_t, NodeKeyHash> index;
    index.reserve(nodes.size());
    // try_emplace keeps the first index for a repeated (type, id), so every lookup lands on the
    // first such node.
    for (std::size_t i = 0; i < nodes.size(); ++i) index.try_emplace(NodeKey{nodes[i].kind.text(), nodes[i].id}, i);
    auto find = [&](const LineageType& kind, const std::string& id) {
        const auto it = index.find(NodeKey{kind.text(), id});
        return it == index.end() ? kNoLineageIndex : it->second;
    };

    Graph graph{std::vector<std::vector<std::size_t>>(nodes.size()), std::vector<std::vector<std::size_t>>(nodes.size()),
                std::vector<bool>(nodes.size(), false)};
    relation_edge.assign(nodes.size(), kNoLineageIndex);
    std::unordered_set<std::pair<std::size_t, std::size_t>, PairHash> linked;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const LineageEdge& edge = edges[e];
        const std::size_t child = find(edge.child_type, edge.child_id);
        if (child == kNoLineageIndex) continue;
        // This is set before the parent lookup, so a root still gets the first edge naming it as
        // child even when that edge's parent is unknown.
        if (relation_edge[child] == kNoLineageIndex) relation_edge[child] = e;
        const std::size_t parent = find(edge.parent_type, edge.parent_id);
        if (parent == kNoLineageIndex) continue;
        // Only the first edge of a repeated (parent, child) pair adds a child, and that first edge
        // is the one kept.
        if (linked.emplace(parent, child).second) {
            graph.children[parent].push_back(child);
            graph.child_edges[parent].push_back(e);
        }
        // A self-loop sets this too, so a node whose only parent is itself never becomes a root.
        graph.has_parent[child] = true;
    }
    return graph;
}

// The depth-first walk, with an explicit stack of the nodes on the current path.
class Walk {
public:
    // on_path_ is shared by every root() call. Each call drains stack_ and clears the flags of
    // each node it pops.
    Walk(const Graph& graph, LineageTree& tree)
        : graph_(graph), tree_(tree), on_path_(graph.children.size(), false) {}

    // False once the layout is full.
    bool root(std::size_t node) {
        // A blank line goes before every root tree but the first. If even that line does not fit,
        // add() has already appended the Cut.
        if (!tree_.lines.empty() && !add({LineageTreeLine::Kind::Blank})) return false;
        // A root line has no parent line, depth 0 and the node's relation_edge.
        if (!add_node(node, kNoLineageIndex, 0, false, tree_.relation_edge[node])) return false;
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            const std::vector<std::size_t>& kids = graph_.children[top.node];
            // When a node's children are all walked, it leaves the path. A shared descendant can
            // then appear again under another parent, with its whole subtree.
            if (top.next == kids.size()) {
                on_path_[top.node] = false;
                stack_.pop_back();
                continue;
            }
            const std::size_t edge = graph_.child_edges[top.node][top.next];
            const std::size_t child = kids[top.next++];
            const bool last = top.next == kids.size();
            // The depth is the stack size: the root sits at index 0, so the top node's depth is
            // size − 1. Example: for root R → C → D, the stack is [R, C] when D is added, which
            // gives D depth 2.
            if (!add_node(child, top.line, stack_.size(), last, edge)) return false;
        }
        return true;
    }

private:
    struct Frame {
        std::size_t node;
        std::size_t line;
        std::size_t next = 0;  // the next child to walk
    };

    // The layout ends with kMaxLineageLines + 1 lines at most, and the Cut line is last;
    // LineageTree::cut() checks for it.
    bool add(LineageTreeLine line) {
        if (tree_.lines.size() >= kMaxLineageLines) {
            tree_.lines.push_back({LineageTreeLine::Kind::Cut});
            return false;
        }
        tree_.lines.push_back(line);
        return true;
    }

    // A node already on the path still gets its line, flagged as closing a cycle. It gets no
    // frame, though, so it is not descended into and its path flag is left alone.
    bool add_node(std::size_t node, std::size_t parent_line, std::size_t depth, bool last, std::size_t edge) {
        const bool cycle = on_path_[node];
        if (!add({LineageTreeLine::Kind::Node, node, parent_line, depth, last, cycle, edge})) return false;
        const std::size_t line = tree_.lines.size() - 1;
        // A node drawn under several parents keeps the index of its earliest line.
        if (tree_.first_line[node] == kNoLineageIndex) tree_.first_line[node] = line;
        if (!cycle) {
            on_path_[node] = true;
            stack_.push_back(Frame{node, line});
        }
        return true;
    }

    const Graph& graph_;
    LineageTree& tree_;
    std::vector<bool> on_path_;
    std::vector<Frame> stack_;
};

}  // namespace

// Roots are taken in node index order. After a cut, the remaining nodes keep first_line at
// kNoLineageIndex.
LineageTree build_lineage_tree(const std::vector<LineageEdge>& edges, const std::vector<LineageNode>& nodes) {
    LineageTree tree;
    const Graph graph = link_nodes(edges, nodes, tree.relation_edge);
    tree.first_line.assign(nodes.size(), kNoLineageIndex);
    Walk walk(graph, tree);
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        if (!graph.has_parent[node] && !walk.root(node)) break;
    }
    return tree;
}

// Seeds `last` from the first line's ancestors through parent_line, then walks the window in
// depth-first order. Each line updates only the entry for its own depth. Each segment adds 4
// columns, and none starts at or past max_columns.
std::vector<std::string> lineage_connectors(const LineageTree& tree, std::size_t first, std::size_t count,
                                            std::size_t max_columns) {
    std::vector<std::string> out;
    if (first >= tree.lines.size()) return out;
    // A zero count, or a first index past the end, gives no texts.
    const std::size_t end = first + std::min(count, tree.lines.size() - first);
    // last[j]: whether the ancestor at depth j + 1 of the current line (the line itself at
    // its own depth) is the last child of its parent.
    std::vector<bool> last;
    {
        const LineageTreeLine& line = tree.lines[first];
        if (line.kind == LineageTreeLine::Kind::Node) {
            // If the first line is blank or a cut, `last` stays empty here and is cleared in the
            // loop anyway.
            last.resize(line.depth);
            std::size_t at = first;
            while (at != kNoLineageIndex && tree.lines[at].depth > 0) {
                last[tree.lines[at].depth - 1] = tree.lines[at].last_child;
                at = tree.lines[at].parent_line;
            }
        }
    }
    out.reserve(end - first);
    for (std::size_t i = first; i < end; ++i) {
        const LineageTreeLine& line = tree.lines[i];
        std::string text;
        // A root, blank or cut line starts over: the next node line is either a root or a root's
        // first child.
        if (line.kind != LineageTreeLine::Kind::Node || line.depth == 0) {
            last.clear();
            out.push_back(std::move(text));
            continue;
        }
        // In depth-first order a line's ancestors are the latest lines at each lower depth.
        last.resize(line.depth);
        last[line.depth - 1] = line.last_child;
        std::size_t columns = 0;
        // Example: at depth 3, with last = [true, false, x], the text is "    │   " followed by
        // the branch for x.
        for (std::size_t j = 0; j + 1 < line.depth && columns < max_columns; ++j, columns += 4) {
            text += last[j] ? "    " : "\u2502   ";
        }
        if (columns < max_columns) text += line.last_child ? "\u2514\u2500\u2500 " : "\u251c\u2500\u2500 ";
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace quillet
