// models, lineage and todos.
#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ids_and_times.h"
#include "table_writers.h"

namespace quillet::demo {
namespace {

using nlohmann::json;

// One model version to register: node is the index of a depth-1 experiment, version counts up from
// 1 within that node, and run is an index into plan.runs of a completed run found under the node's
// leaves.
struct ModelPick {
    std::size_t node = 0;  // the "model" experiment it belongs to
    int version = 1;
    std::size_t run = 0;
};

// The leaves of each model node, and the runs of each leaf, in plan order.
struct TreeIndex {
    // Keyed by the experiment index of a model node; a leaf whose parent_id names a depth-1
    // experiment is listed under that experiment.
    std::map<std::size_t, std::vector<std::size_t>> leaves_of_node;
    // Keyed by experiment index; the values are RunPlan::index, in the order the runs appear in
    // the plan.
    std::map<std::size_t, std::vector<std::size_t>> runs_of_leaf;
    std::map<std::string, std::size_t> experiment_by_id;
};

// The id map is filled by a full first pass so the second pass can turn each leaf's parent_id into
// an index, whatever order parents and leaves appear in.
TreeIndex index_tree(const StorePlan& plan) {
    TreeIndex t;
    for (std::size_t i = 0; i < plan.experiments.size(); ++i) t.experiment_by_id[plan.experiments[i].id] = i;
    for (std::size_t i = 0; i < plan.experiments.size(); ++i) {
        const auto& e = plan.experiments[i];
        if (e.depth == 2 && e.parent_id) t.leaves_of_node[t.experiment_by_id[*e.parent_id]].push_back(i);
    }
    for (const auto& r : plan.runs) t.runs_of_leaf[r.experiment].push_back(r.index);
    return t;
}

// Walks the depth-1 nodes in plan order and pools the completed runs of all their leaves. Each
// node draws from its own stream derived from seed, "models" and the node index, so it gets the
// same picks however many nodes came before it. Both model_runs and write_registry call this with
// the same plan and seed and get identical lists, which keeps artifact files and model rows
// matched.
std::vector<ModelPick> pick_models(const StorePlan& plan, std::uint64_t seed) {
    TreeIndex tree = index_tree(plan);
    std::vector<ModelPick> picks;
    bool first = true;
    for (std::size_t node = 0; node < plan.experiments.size(); ++node) {
        if (plan.experiments[node].depth != 1) continue;
        std::vector<std::size_t> completed;
        for (std::size_t leaf : tree.leaves_of_node[node])
            for (std::size_t run : tree.runs_of_leaf[leaf])
                if (plan.runs[run].status == "completed") completed.push_back(run);
        // Skipping here, before first is cleared, means the ten-version case goes to the first
        // node that has a completed run, not to the first node overall.
        if (completed.empty()) continue;
        Rng rng = Rng::derived(seed, "models", node);
        // The first model has ten versions, so that "10" sorts before "9" as text.
        int versions = first ? 10 : static_cast<int>(rng.range(1, 3));
        first = false;
        // Runs are drawn with replacement, so one run can back several versions. completed is
        // never empty here, so the modulo is defined.
        for (int v = 1; v <= versions; ++v) picks.push_back({node, v, completed[static_cast<std::size_t>(rng.next() % completed.size())]});
    }
    return picks;
}

// A fixed mapping from domain to the framework column; the return after the switch covers a value
// outside the three enumerators.
std::string framework_for(Domain domain) {
    switch (domain) {
        case Domain::Vision: return "pytorch";
        case Domain::Language: return "transformers";
        case Domain::Other: return "jax";
    }
    return "pytorch";
}

// One lineage row, held in memory so that every edge can be sorted by time before any is inserted.
struct Edge {
    std::string parent_type, parent_id, child_type, child_id, relation;
    std::optional<std::string> metadata;
    std::int64_t created_ms = 0;
};

const std::vector<std::string> kGlobalTodos = {
    "Write the results section", "Re-run the baselines with the fixed data loader", "Clean up old checkpoints",
    "Ask for more GPU quota", "Compare against the published numbers", "Fix the NaN in val loss (fp16 overflow?)",
};
const std::vector<std::string> kExperimentTodos = {
    "Add a seed sweep", "Try a longer warm-up", "Plot lr against final accuracy", "Archive the failed variants",
    "Check the augmentation pipeline", "Ablate the dropout",
};
const std::vector<std::string> kRunTodos = {
    "Evaluate on the held-out split", "Export to ONNX", "Find out why it diverged", "Register as a model",
    "Compare its confusion matrix with the baseline", "Résumé from the last checkpoint",
};

}  // namespace

// Replays pick_models, so the order matches the model rows write_registry inserts for the same
// plan and seed.
std::vector<std::size_t> model_runs(const StorePlan& plan, std::uint64_t seed) {
    std::vector<std::size_t> runs;
    for (const auto& p : pick_models(plan, seed)) runs.push_back(p.run);
    return runs;
}

Status write_registry(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                      WrittenCounts& counts) {
    TreeIndex tree = index_tree(plan);
    Rng rng = Rng::derived(seed, "registry", 0);
    std::vector<Edge> edges;

    // Prepared once; run() resets it after each row, so the same statement is rebound for every
    // model.
    QTRY(auto model, Statement::prepare(db, "INSERT INTO models (id, name, version, run_id, artifact_path, "
                                            "framework, metadata, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    auto write_model = [&](const std::string& id, const std::string& name, const std::string& version,
                           const std::optional<std::string>& run_id, const std::string& path,
                           const std::optional<std::string>& framework, const std::optional<std::string>& metadata,
                           std::int64_t created_ms) -> Status {
        // Kept as a local for the whole call, because bind keeps only a view of the text until
        // run() steps the statement.
        std::string created = iso_time(created_ms);
        model.bind(1, std::string_view(id));
        model.bind(2, std::string_view(name));
        model.bind(3, std::string_view(version));
        model.bind(4, run_id);
        model.bind(5, std::string_view(path));
        model.bind(6, framework);
        model.bind(7, metadata);
        model.bind(8, std::string_view(created));
        QTRY_STATUS(model.run());
        ++counts.models;
        return {};
    };

    // Picks for a node arrive in rising version order, so this ends up holding the id of each
    // node's highest version.
    std::map<std::size_t, std::string> latest_model_of_node;
    for (const auto& pick : pick_models(plan, seed)) {
        const RunPlan& run = plan.runs[pick.run];
        const ExperimentPlan& node = plan.experiments[pick.node];
        // Five minutes after the run ended, or after it started if it has no end time, plus the
        // version in milliseconds. For example, an end time T and version 3 give T + 300003, so
        // versions drawn from the same run still get distinct times.
        std::int64_t created_ms = run.ended_ms.value_or(run.started_ms) + 5 * 60'000 + pick.version;
        std::string id = make_ulid(created_ms, rng);
        // The first path segment, a dash and the node name: path "a/b" with name "b" gives "a-b".
        // Without a '/', find returns npos and the whole path is used.
        std::string name = node.path.substr(0, node.path.find('/')) + "-" + node.name;
        json meta = {{"val_accuracy", final_accuracy(run)},
                     {"params_m", std::round(rng.uniform(5, 350) * 10) / 10},
                     {"stage", pick.version == 1 ? "archived" : rng.chance(0.5) ? "staging" : "production"}};
        QTRY_STATUS(write_model(id, name, std::to_string(pick.version), run.id, "artifacts/" + run.id + "/model.pt",
                                framework_for(node.domain), meta.dump(), created_ms));
        edges.push_back({"run", run.id, "model", id, "produced", std::nullopt, created_ms});
        latest_model_of_node[pick.node] = id;
    }
    if (!plan.experiments.empty()) {
        // Imported from elsewhere: no run produced it.
        QTRY_STATUS(write_model(make_ulid(plan.experiments[0].created_ms + 1000, rng), "imagenet-pretrained", "1",
                                std::nullopt, "models/imagenet-pretrained.pt", std::nullopt, std::nullopt,
                                plan.experiments[0].created_ms + 1000));
    }

    // Fine-tunes and distillation start from other work of the same model node.
    for (const auto& [node, leaves] : tree.leaves_of_node) {
        std::optional<std::size_t> baseline_run, sweep_leaf, fork_leaf;
        for (std::size_t leaf : leaves) {
            const auto& e = plan.experiments[leaf];
            const auto& runs = tree.runs_of_leaf[leaf];
            // The last run of the baseline leaf serves as the teacher; a baseline leaf with no
            // runs leaves this unset, and no teacher edges are made.
            if (e.name == "baseline" && !runs.empty()) baseline_run = runs.back();
            if (e.name == "sweep_1") sweep_leaf = leaf;
            if (e.name == "sweepX1") fork_leaf = leaf;
        }
        for (std::size_t leaf : leaves) {
            const auto& e = plan.experiments[leaf];
            const auto& runs = tree.runs_of_leaf[leaf];
            for (std::size_t k = 0; k < runs.size(); ++k) {
                const RunPlan& child = plan.runs[runs[k]];
                // Only the first three runs of a distill leaf get a teacher edge, and only when
                // the node has a baseline run.
                if (e.name == "distill" && k < 3 && baseline_run) {
                    edges.push_back({"run", plan.runs[*baseline_run].id, "run", child.id, "teacher",
                                     json{{"temperature", 2.0}}.dump(), child.started_ms});
                }
                // The first mixup run is fine-tuned from the node's latest model, and only when
                // the node registered one.
                if (e.name == "mixup" && k == 0 && latest_model_of_node.count(node)) {
                    edges.push_back({"model", latest_model_of_node[node], "run", child.id, "fine_tuned",
                                     std::nullopt, child.started_ms});
                }
                // A resumed run is linked to the run just before it in the same leaf; the first
                // run has no predecessor, so it gets no edge.
                if (child.resumed && k > 0) {
                    edges.push_back({"run", plan.runs[runs[k - 1]].id, "run", child.id, "resumed_from",
                                     json{{"reason", "preempted"}}.dump(), child.started_ms});
                }
            }
        }
        // A fork edge is written only when the node has both a sweep_1 leaf and a sweepX1 leaf.
        if (sweep_leaf && fork_leaf) {
            edges.push_back({"experiment", plan.experiments[*sweep_leaf].id, "experiment",
                             plan.experiments[*fork_leaf].id, "forked_from", std::nullopt,
                             plan.experiments[*fork_leaf].created_ms});
        }
    }
    // A stable sort keeps edges with equal times in the order they were generated, so the row
    // order depends only on the plan and seed.
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.created_ms < b.created_ms; });
    QTRY(auto edge, Statement::prepare(db, "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, "
                                           "relation, metadata, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& e : edges) {
        std::string created = iso_time(e.created_ms);
        edge.bind(1, std::string_view(e.parent_type));
        edge.bind(2, std::string_view(e.parent_id));
        edge.bind(3, std::string_view(e.child_type));
        edge.bind(4, std::string_view(e.child_id));
        edge.bind(5, std::string_view(e.relation));
        edge.bind(6, e.metadata);
        edge.bind(7, std::string_view(created));
        QTRY_STATUS(edge.run());
        ++counts.lineage;
    }

    QTRY(auto todo, Statement::prepare(db, "INSERT INTO todos (id, scope_type, scope_id, content, done, priority, "
                                           "created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    std::int64_t start_ms = plan.experiments.empty() ? 0 : plan.experiments[0].created_ms;
    for (std::size_t i = 0; i < size.todos; ++i) {
        std::string scope = i % 4 == 0 ? "global" : i % 4 == 1 || plan.runs.empty() ? "experiment" : "run";
        std::optional<std::string> scope_id;
        std::string content;
        // Written some hours after what it is about was created.
        std::int64_t after_ms = start_ms + static_cast<std::int64_t>(i) * 3'600'000;
        if (scope == "global") {
            content = kGlobalTodos[i / 4 % kGlobalTodos.size()];
        } else if (scope == "experiment") {
            const auto& e = plan.experiments[static_cast<std::size_t>(rng.next() % plan.experiments.size())];
            scope_id = e.id;
            after_ms = e.created_ms;
            content = rng.pick(kExperimentTodos);
        } else {
            const auto& r = plan.runs[static_cast<std::size_t>(rng.next() % plan.runs.size())];
            scope_id = r.id;
            after_ms = r.started_ms;
            content = rng.pick(kRunTodos);
        }
        std::int64_t created_ms = after_ms + rng.range(1, 48) * 3'600'000 + rng.range(0, 999);
        bool done = rng.chance(0.3);
        std::optional<std::string> completed;
        if (done) completed = iso_time_z(created_ms + rng.range(1, 72) * 3'600'000);
        std::string id = make_ulid(created_ms, rng);
        std::string created = iso_time_z(created_ms);
        todo.bind(1, std::string_view(id));
        todo.bind(2, std::string_view(scope));
        todo.bind(3, scope_id);
        todo.bind(4, std::string_view(content));
        todo.bind(5, std::int64_t{done ? 1 : 0});
        // The priority, from 0 to 2, is the last draw for the row, after the id's.
        todo.bind(6, rng.range(0, 2));
        todo.bind(7, std::string_view(created));
        todo.bind(8, completed);
        QTRY_STATUS(todo.run());
        ++counts.todos;
    }
    return {};
}

}  // namespace quillet::demo
