#pragma once
// The nodes of the lineage graph: one per distinct (type text, id) endpoint of the edges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model.h"

namespace quillet {

struct LineageNode {
    LineageType kind;   // the edge's type, its text as stored
    std::string id;
    std::string label;  // the text shown for the node
    // Layout slots; the lineage view lays the graph out from the edges and leaves these at 0.
    std::uint64_t depth = 0;
    std::uint64_t position = 0;
    // Where the node's own label starts in `label`: what stands before it (the path that tells
    // it from a node of its kind called alike) is what a cut gives up first.
    std::size_t label_own_from = 0;
};

// One unlabelled node per distinct endpoint of `edges`, in the order they are first met,
// each edge's parent before its child.
std::vector<LineageNode> lineage_nodes_of(const std::vector<LineageEdge>& edges);

}  // namespace quillet
