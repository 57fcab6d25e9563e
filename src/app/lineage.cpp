// Loading the lineage graph: the edges as stored and one labelled node per
// distinct endpoint, in first-seen order (each edge's parent before its child).
#include "app/lineage.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "app/app_state.h"
#include "app/list_labels.h"
#include "app/read_snapshot.h"

namespace quillet {
namespace {

// A node's label, and the path that may stand in front of it where another node of its kind
// reads alike (labels_apart): a run's experiment's path, an experiment's parents'. A run is
// labelled as every view labels it (run_label: its name, else its short id). Lookup failures
// (errors or missing rows) fall back silently.
ListRecord record_for(const Db& db, const LineageType& kind, const std::string& id) {
    if (kind.is_run()) {
        auto run = db.get_run(id);
        if (run.ok() && run->has_value()) {
            const Run& r = **run;
            auto experiment = db.get_experiment(r.experiment_id);
            const bool found = experiment.ok() && experiment->has_value();
            return {id, run_label(r), found ? path_components((*experiment)->path) : std::vector<std::string>{}};
        }
        return {id, fmt::format("run:{}", short_id(id)), {}};
    }
    if (kind.is_model()) {
        auto model = db.get_model(id);
        if (model.ok() && model->has_value()) return {id, fmt::format("{} v{}", (*model)->name, (*model)->version), {}};
        return {id, fmt::format("model:{}", short_id(id)), {}};
    }
    if (kind.is_experiment()) {
        auto experiment = db.get_experiment(id);
        if (experiment.ok() && experiment->has_value()) {
            std::vector<std::string> parents = path_components((*experiment)->path);
            parents.pop_back();
            return {id, (*experiment)->name, std::move(parents)};
        }
        return {id, fmt::format("exp:{}", short_id(id)), {}};
    }
    return {id, fmt::format("{}:{}", kind.text(), short_id(id)), {}};
}

// Labels every node; nodes of one kind that read alike are told apart (labels_apart). Nodes
// of two kinds read apart by their kind's tag.
void label_nodes(const Db& db, std::vector<LineageNode>& nodes) {
    std::map<std::string, std::vector<std::size_t>> by_kind;
    for (std::size_t i = 0; i < nodes.size(); ++i) by_kind[nodes[i].kind.text()].push_back(i);
    for (const auto& [kind, members] : by_kind) {
        std::vector<ListRecord> records;
        records.reserve(members.size());
        for (std::size_t i : members) records.push_back(record_for(db, nodes[i].kind, nodes[i].id));
        std::vector<ListLabel> labels = labels_apart(records);
        for (std::size_t k = 0; k < members.size(); ++k) {
            nodes[members[k]].label = std::move(labels[k].text);
            nodes[members[k]].label_own_from = labels[k].own_from;
        }
    }
}

}  // namespace

std::vector<LineageNode> lineage_nodes_of(const std::vector<LineageEdge>& edges) {
    std::vector<LineageNode> nodes;
    std::set<std::pair<std::string, std::string>> seen;
    auto add = [&](const LineageType& kind, const std::string& id) {
        if (seen.emplace(kind.text(), id).second) nodes.push_back(LineageNode{kind, id, {}, 0, 0, 0});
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
    label_nodes(db, nodes);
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
