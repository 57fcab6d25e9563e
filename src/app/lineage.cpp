// Loading the lineage graph: the edges as stored and one labelled node per
// distinct endpoint, in first-seen order (each edge's parent before its child).
#include "app/lineage.h"

#include <fmt/format.h>

#include <set>

#include "app/app_state.h"
#include "app/read_snapshot.h"

namespace quillet {
namespace {

// Lookup failures (errors or missing rows) fall back silently.
std::string label_for(const Db& db, const LineageType& kind, const std::string& id) {
    if (kind.is_run()) {
        auto run = db.get_run(id);
        if (run.ok() && run->has_value()) {
            const Run& r = **run;
            if (r.name) return *r.name;
            auto experiment = db.get_experiment(r.experiment_id);
            if (experiment.ok() && experiment->has_value()) return (*experiment)->name;
        }
        return fmt::format("run:{}", short_id(id));
    }
    if (kind.is_model()) {
        auto model = db.get_model(id);
        if (model.ok() && model->has_value()) {
            return fmt::format("{} v{}", (*model)->name, (*model)->version);
        }
        return fmt::format("model:{}", short_id(id));
    }
    if (kind.is_experiment()) {
        auto experiment = db.get_experiment(id);
        if (experiment.ok() && experiment->has_value()) return (*experiment)->name;
        return fmt::format("exp:{}", short_id(id));
    }
    return fmt::format("{}:{}", kind.text(), short_id(id));
}

}  // namespace

std::vector<LineageNode> lineage_nodes_of(const std::vector<LineageEdge>& edges) {
    std::vector<LineageNode> nodes;
    std::set<std::pair<std::string, std::string>> seen;
    auto add = [&](const LineageType& kind, const std::string& id) {
        if (seen.emplace(kind.text(), id).second) nodes.push_back(LineageNode{kind, id, {}, 0, 0});
    };
    for (const LineageEdge& edge : edges) {
        add(edge.parent_type, edge.parent_id);
        add(edge.child_type, edge.child_id);
    }
    return nodes;
}

Status AppState::load_lineage_data() {
    ReadSnapshot snapshot(db);
    QTRY(std::vector<LineageEdge> edges, db.list_all_lineage());
    std::vector<LineageNode> nodes = lineage_nodes_of(edges);
    for (LineageNode& node : nodes) node.label = label_for(db, node.kind, node.id);
    replace_lineage(std::move(edges), std::move(nodes));
    return {};
}

void AppState::replace_lineage(std::vector<LineageEdge> edges, std::vector<LineageNode> nodes) {
    lineage_edges = std::move(edges);
    lineage_nodes = std::move(nodes);
    lineage_tree = build_lineage_tree(lineage_edges, lineage_nodes);
    lineage_cursor = 0;
}

}  // namespace quillet
