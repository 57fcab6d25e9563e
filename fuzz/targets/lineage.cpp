// The lineage layout: any graph of edges (cycles, shared descendants, deep chains) laid
// out as an indented tree, and the connectors of windows of it.
#include <algorithm>
#include <string>
#include <vector>

#include "app/lineage.h"
#include "app/lineage_tree.h"
#include "support.h"
#include "targets.h"

namespace quillet::fuzz {

namespace {

const char* kind_of(std::uint8_t b) {
    static constexpr const char* kKinds[4] = {"run", "experiment", "model", "dataset"};
    return kKinds[b >> 6];
}

// The edges one input expands to at most: twice the deepest chain one pair makes. The layout
// costs a few microseconds an edge (more under the sanitizers), so an input stays well inside
// a second, and a time-out means a fault, not a long input. The layout's own cut stays within
// reach: shared descendants grow its lines with the paths, not the edges.
constexpr std::size_t kMaxEdges = std::size_t{1} << 15;

}  // namespace

// Input: a byte giving the connectors' column budget, then edges of two bytes each (the
// parent's, the child's): the top two bits pick the kind, the other six the id, so that
// endpoints repeat and cycles form. A chain byte 0xFF followed by a count byte appends a
// chain of count × 64 edges, for depth. Edges past kMaxEdges are left out.
int lineage(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::size_t columns = in.byte();
    std::vector<LineageEdge> edges;
    const auto add = [&](const char* parent_type, std::string parent_id, const char* child_type, std::string child_id) {
        LineageEdge e;
        e.id = static_cast<std::int64_t>(edges.size());
        e.parent_type = LineageType::from_text(parent_type);
        e.parent_id = std::move(parent_id);
        e.child_type = LineageType::from_text(child_type);
        e.child_id = std::move(child_id);
        e.relation = "derived";
        edges.push_back(std::move(e));
    };
    while (in.left() >= 2 && edges.size() < kMaxEdges) {
        const std::uint8_t parent = in.byte();
        const std::uint8_t child = in.byte();
        if (parent == 0xFF) {
            const std::size_t count = std::min(std::size_t{child} * 64, kMaxEdges - edges.size());
            for (std::size_t i = 0; i < count; ++i) add("run", "c" + std::to_string(i), "run", "c" + std::to_string(i + 1));
            continue;
        }
        add(kind_of(parent), std::to_string(parent & 63), kind_of(child), std::to_string(child & 63));
    }
    const std::vector<LineageNode> nodes = lineage_nodes_of(edges);
    const LineageTree tree = build_lineage_tree(edges, nodes);
    fuzz_check(tree.lines.size() <= kMaxLineageLines + 1);
    fuzz_check(tree.first_line.size() == nodes.size());
    for (const LineageTreeLine& line : tree.lines) {
        if (line.kind == LineageTreeLine::Kind::Node) fuzz_check(line.node < nodes.size());
        if (line.parent_line != kNoLineageIndex) fuzz_check(line.parent_line < tree.lines.size());
    }
    // Windows at the start, in the middle and at the end, as the view scrolls.
    for (std::size_t first : {std::size_t{0}, tree.lines.size() / 2, tree.lines.size()}) {
        const std::vector<std::string> texts = lineage_connectors(tree, first, 50, columns);
        fuzz_check(texts.size() <= 50);
    }
    return 0;
}

}  // namespace quillet::fuzz
