/*
 * Checks that loading lineage builds one node per distinct kind and id from the stored edges,
 * labels each node from the run, experiment or model it names, and keeps the previous graph when a
 * read fails. Each test seeds edges through AppStore, opens an AppState, calls load_lineage_data,
 * then reads the edges, nodes and cursor.
 */
#include <gtest/gtest.h>

#include "app/app_store.h"

namespace quillet {
namespace {

using testing::AppStore;

// One stored edge, with both endpoint kinds written as text.
struct Edge {
    std::string parent_type, parent_id, child_type, child_id;
};

// Renders each node as kind text and id, so both parts are compared.
std::vector<std::string> node_keys(const AppState& state) {
    std::vector<std::string> out;
    for (const LineageNode& n : state.lineage_nodes) out.push_back(n.kind.text() + ":" + n.id);
    return out;
}

// Nodes are collected parent first, then child, for each edge in order. A repeated endpoint adds
// nothing, and the same id under two kinds gives two nodes. A successful load resets the cursor to
// 0.
TEST(LineageNodes, OnePerDistinctEndpointInFirstSeenOrder) {
    struct Case {
        const char* name;
        std::vector<Edge> edges;
        std::vector<std::string> nodes;
    };
    const std::vector<Case> cases = {
        {"no edges", {}, {}},
        {"run to model", {{"run", "R", "model", "M"}}, {"run:R", "model:M"}},
        {"shared child", {{"run", "A", "run", "B"}, {"run", "C", "run", "B"}},
         {"run:A", "run:B", "run:C"}},
        {"same id under two kinds", {{"run", "X", "model", "X"}}, {"run:X", "model:X"}},
        {"self edge", {{"run", "A", "run", "A"}}, {"run:A"}},
        {"cycle", {{"run", "A", "run", "B"}, {"run", "B", "run", "A"}}, {"run:A", "run:B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        for (const Edge& e : c.edges) store.add_lineage(e.parent_type, e.parent_id, e.child_type, e.child_id);
        AppState state = store.open_state();
        // 4 lies past every case's node count, so reading 0 afterwards shows a reset.
        state.lineage_cursor = 4;
        ASSERT_TRUE(state.load_lineage_data().ok());
        EXPECT_EQ(state.lineage_edges.size(), c.edges.size());
        EXPECT_EQ(node_keys(state), c.nodes);
        EXPECT_EQ(state.lineage_cursor, 0u);
    }
}

TEST(LineageNodes, LabelsAndFallbacks) {
    AppStore store;
    store.add_experiment("e1", "vision", "vision");
    store.add_run("named", "e1", "baseline", "completed", "2024-01-01");
    store.add_run("unnamed", "e1", {}, "completed", "2024-01-02");
    store.add_run("empty", "e1", "", "completed", "2024-01-03");
    store.add_run("orphan", "gone", {}, "completed", "2024-01-04");
    store.add_model("m1", "resnet", "3");
    // A longer id is shortened to its last eight characters: the model id gives 12345678, and the
    // experiment is shown under exp. An unknown kind spelled Run keeps its text and full id, and
    // the dataset id holding a multibyte character is shown whole.
    const std::vector<std::pair<Edge, std::pair<std::string, std::string>>> cases = {
        {{"run", "named", "model", "m1"}, {"baseline", "resnet v3"}},
        // A run without a name (an empty one counts as none) reads as its short id, whether or
        // not its experiment is there; one no longer stored as "run:" and its short id.
        {{"run", "unnamed", "experiment", "e1"}, {"unnamed", "vision"}},
        {{"run", "empty", "run", "01HZX3K9ABCDEFGH"}, {"empty", "run:ABCDEFGH"}},
        {{"run", "orphan", "model", "nomodel-12345678"}, {"orphan", "model:12345678"}},
        {{"experiment", "missing-experiment", "dataset", "abc"}, {"exp:periment", "dataset:abc"}},
        {{"Run", "named", "dataset", "abcdefgéxxxxxxx"}, {"Run:named", "dataset:abcdefgéxxxxxxx"}},
    };
    // All edges are stored before the state opens, and the labels are checked only after one load.
    for (const auto& [edge, _] : cases) {
        store.add_lineage(edge.parent_type, edge.parent_id, edge.child_type, edge.child_id);
    }
    AppState state = store.open_state();
    ASSERT_TRUE(state.load_lineage_data().ok());
    for (const auto& [edge, labels] : cases) {
        for (const auto& [kind, id, label] :
             {std::tuple{edge.parent_type, edge.parent_id, labels.first},
              std::tuple{edge.child_type, edge.child_id, labels.second}}) {
            // Nodes are found by kind text and id, so Run and run stay distinct.
            auto it = std::find_if(state.lineage_nodes.begin(), state.lineage_nodes.end(),
                                   [&](const LineageNode& n) { return n.kind.text() == kind && n.id == id; });
            ASSERT_NE(it, state.lineage_nodes.end()) << kind << ":" << id;
            EXPECT_EQ(it->label, label) << kind << ":" << id;
        }
    }
}

// A failed load must leave both nodes and cursor as they were, and a later successful load must
// replace them, even with nothing.
TEST(LineageNodes, AFailedReadKeepsThePreviousGraph) {
    AppStore store;
    store.add_lineage("run", "A", "run", "B");
    AppState state = store.open_state();
    ASSERT_TRUE(state.load_lineage_data().ok());
    state.lineage_cursor = 1;
    // Adds a row whose parent id is written as a blob literal; the next load is expected to fail
    // on it.
    store.exec(
        "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) "
        "VALUES ('run', X'35', 'run', 'C', 'x', '2030');");
    ASSERT_FALSE(state.load_lineage_data().ok());
    EXPECT_EQ(node_keys(state), (std::vector<std::string>{"run:A", "run:B"}));
    EXPECT_EQ(state.lineage_cursor, 1u);

    // With the table cleared, the next read succeeds and empties both lists.
    store.exec("DELETE FROM lineage;");
    ASSERT_TRUE(state.load_lineage_data().ok());
    EXPECT_TRUE(state.lineage_edges.empty());
    EXPECT_TRUE(state.lineage_nodes.empty());
}

}  // namespace
}  // namespace quillet
