// Experiment, run, model, lineage, artifact, param and TODO reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// Maps a read's rows to strings with field so a whole list compares in one EXPECT_EQ. A failed
// read is reported through ADD_FAILURE and gives an empty vector, so the test still fails even
// where an empty list was expected.
template <typename T, typename F>
std::vector<std::string> ids(const quillet::Result<std::vector<T>>& list, F field) {
    std::vector<std::string> out;
    if (!list.ok()) {
        ADD_FAILURE() << list.error().message();
        return out;
    }
    for (const auto& item : *list) out.push_back(field(item));
    return out;
}

// Rows are inserted b, a, c with creation dates a < b < c, so the expected a, b, c order comes
// from created_at and not from insertion.
TEST(ExperimentReads, ListsAllByCreationTimeAndFetchesOne) {
    TempStore store;
    store.add_experiment("b", "proj/b", "a", "2024-01-02");
    store.add_experiment("a", "proj", {}, "2024-01-01");
    store.add_experiment("c", "proj/c", "a", "2024-01-03");
    // Status, node type and tags are set by hand because add_experiment does not take them, so
    // get_experiment's reading of each column is checked.
    store.exec("UPDATE experiments SET status = 'archived', node_type = 'model', tags = '[\"x\"]' WHERE id = 'c'");
    const quillet::Db db = store.open_db();
    auto all = db.list_experiments();
    EXPECT_EQ(ids(all, [](const quillet::Experiment& e) { return e.id; }), (std::vector<std::string>{"a", "b", "c"}));
    auto c = db.get_experiment("c");
    ASSERT_TRUE(c.ok() && c->has_value());
    EXPECT_EQ((*c)->status.text(), "archived");
    EXPECT_TRUE((*c)->status.is_archived());
    EXPECT_EQ((*c)->parent_id, "a");
    EXPECT_EQ((*c)->node_type, quillet::ExperimentNodeType::from_text("model"));
    EXPECT_EQ((*c)->tags, "[\"x\"]");
    // An unknown id is a successful read holding an empty optional, not an error.
    auto none = db.get_experiment("zzz");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

TEST(RunReads, ListsOwnRunsRecentRunsAndCounts) {
    TempStore store;
    store.add_experiment("p", "p");
    store.add_experiment("c", "p/c", "p");
    // Creation dates put r1 first, then r2, then r3; r3 belongs to the child experiment c.
    store.add_run("r2", "p", "completed", "2024-01-02");
    store.add_run("r1", "p", "running", "2024-01-01", "first");
    store.add_run("r3", "c", "archived", "2024-01-03");
    store.exec("UPDATE runs SET config = '{\"lr\": 1}', total_steps = 100, ended_at = 'e' WHERE id = 'r1'");
    const quillet::Db db = store.open_db();
    auto id = [](const quillet::Run& r) { return r.id; };
    EXPECT_EQ(ids(db.list_runs("p"), id), (std::vector<std::string>{"r1", "r2"}));  // children's runs excluded
    EXPECT_EQ(ids(db.list_runs("nothing"), id), std::vector<std::string>{});
    // Newest first and across the whole tree: r3 from the child comes before r2, and a limit of 2
    // drops r1.
    EXPECT_EQ(ids(db.recent_runs(2), id), (std::vector<std::string>{"r3", "r2"}));
    EXPECT_EQ(ids(db.recent_runs(0), id), std::vector<std::string>{});
    // A limit of zero returns nothing, while a negative limit returns every run.
    EXPECT_EQ(ids(db.recent_runs(-1), id), (std::vector<std::string>{"r3", "r2", "r1"}));
    EXPECT_EQ(*db.count_all_runs(), 3);
    auto r1 = db.get_run("r1");
    ASSERT_TRUE(r1.ok() && r1->has_value());
    EXPECT_EQ((*r1)->name, "first");
    EXPECT_EQ((*r1)->config, "{\"lr\": 1}");
    EXPECT_EQ((*r1)->total_steps, 100);
    EXPECT_EQ((*r1)->ended_at, "e");
    // hostname was never written, so its NULL reads back as an empty optional.
    EXPECT_FALSE((*r1)->hostname.has_value());
    auto missing = db.get_run("nope");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
}

// Versions compare as text, so '10' sorts before '9' and m10 precedes m9; name is the first key,
// putting alpha ahead of net.
TEST(ModelReads, OrderByNameThenVersionAsText) {
    TempStore store;
    store.exec(
        "INSERT INTO models (id, name, version, run_id, artifact_path, framework, metadata, created_at) VALUES "
        "('m9', 'net', '9', 'r1', 'a/9', 'torch', NULL, 't'), "
        "('m10', 'net', '10', NULL, 'a/10', NULL, '{}', 't'), "
        "('mA', 'alpha', '1', NULL, 'a/1', NULL, NULL, 't')");
    const quillet::Db db = store.open_db();
    EXPECT_EQ(ids(db.list_models(), [](const quillet::Model& m) { return m.id; }),
              (std::vector<std::string>{"mA", "m10", "m9"}));
    auto m9 = db.get_model("m9");
    ASSERT_TRUE(m9.ok() && m9->has_value());
    EXPECT_EQ((*m9)->framework, "torch");
    EXPECT_EQ((*m9)->run_id, "r1");
    auto none = db.get_model("missing");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

TEST(LineageReads, AllEdgesByCreationTime) {
    TempStore store;
    store.exec(
        "INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, metadata, created_at) "
        "VALUES (1, 'run', 'r1', 'model', 'm1', 'produced', NULL, '2024-02'), "
        "(2, 'experiment', 'e1', 'run', 'r1', 'contains', '{}', '2024-01')");
    const quillet::Db db = store.open_db();
    // Edge 2 was created earlier (2024-01) than edge 1 (2024-02), so it comes first even with the
    // higher id.
    auto edges = db.list_all_lineage();
    ASSERT_TRUE(edges.ok());
    ASSERT_EQ(edges->size(), 2u);
    EXPECT_EQ((*edges)[0].id, 2);
    EXPECT_EQ((*edges)[0].metadata, "{}");
    EXPECT_EQ((*edges)[1].child_type.text(), "model");
}

TEST(ArtifactAndParamReads, OwnRowsInOrderWithOptionalFields) {
    TempStore store;
    store.exec(
        "INSERT INTO artifacts (id, run_id, name, kind, step, rel_path, shape, dtype, metadata, created_at) VALUES "
        "('a2', 'r1', 'conf', 'matrix', 5, 'artifacts/r1/conf.npy', '[2, 2]', 'float64', '{}', '2024-02'), "
        "('a1', 'r1', 'notes', 'text', NULL, 'artifacts/r1/n.txt', NULL, NULL, NULL, '2024-01'), "
        "('a3', 'r2', 'other', 'text', NULL, 'x', NULL, NULL, NULL, '2024-01');"
        "INSERT INTO run_params (run_id, name, value) VALUES ('r1', 'lr', '0.1'), ('r1', 'batch', '32'), "
        "('r2', 'lr', '1')");
    const quillet::Db db = store.open_db();
    auto artifacts = db.list_artifacts("r1");
    // a1 is older than a2, so it comes first; a3 belongs to r2 and is left out.
    EXPECT_EQ(ids(artifacts, [](const quillet::Artifact& a) { return a.id; }), (std::vector<std::string>{"a1", "a2"}));
    ASSERT_TRUE(artifacts.ok());
    // NULL step, shape and dtype read back as empty optionals, and set ones keep their values.
    EXPECT_FALSE((*artifacts)[0].step.has_value());
    EXPECT_FALSE((*artifacts)[0].shape.has_value());
    EXPECT_EQ((*artifacts)[1].step, 5);
    EXPECT_EQ((*artifacts)[1].dtype, "float64");
    // Returned as batch before lr, although lr was inserted first.
    EXPECT_EQ(ids(db.list_run_params("r1"), [](const quillet::RunParam& p) { return p.name + "=" + p.value; }),
              (std::vector<std::string>{"batch=32", "lr=0.1"}));
    EXPECT_EQ(ids(db.list_artifacts("none"), [](const quillet::Artifact& a) { return a.id; }),
              std::vector<std::string>{});
}

// In the untyped store the 3 stays an integer, and one such value fails the whole read instead of
// being converted; the message names the column by index and name.
TEST(ParamReads, NumericValueFailsTheRead) {
    TempStore store = TempStore::untyped();
    store.exec("INSERT INTO run_params (run_id, name, value) VALUES ('r1', 'lr', '0.1'), ('r1', 'n', 3)");
    const quillet::Db db = store.open_db();
    auto params = db.list_run_params("r1");
    ASSERT_FALSE(params.ok());
    EXPECT_EQ(params.error().message(), "Invalid column type Integer at index: 2, name: value");
}

// Expected order is priority descending, then older first within a priority: g3 (3), e2old before
// e2 (2), g1 (1), then the priority-0 rows. A done flag does not hide a row.
TEST(TodoReads, FilterByScopeAndOrderByPriorityThenAge) {
    TempStore store;
    store.exec(
        "INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) VALUES "
        "('g1', 'global', NULL, 'a', 0, 1, '2024-01-01'), "
        "('g3', 'global', NULL, 'b', 1, 3, '2024-01-02'), "
        "('e2', 'experiment', 'e1', 'c', 0, 2, '2024-01-03'), "
        "('e2old', 'experiment', 'e1', 'd', 0, 2, '2024-01-01'), "
        "('ex', 'experiment', 'e2', 'e', 0, 0, '2024-01-01'), "
        "('r', 'run', 'r1', 'f', 0, 0, '2024-01-01')");
    const quillet::Db db = store.open_db();
    struct Case {
        std::optional<std::string_view> scope_type;
        std::optional<std::string_view> scope_id;
        std::vector<std::string> expected;
    };
    // A scope id counts only together with a scope type, and the type text must match exactly, so
    // "Global" finds nothing.
    const std::vector<Case> cases = {
        {{}, {}, {"g3", "e2old", "e2", "g1", "ex", "r"}},
        {{}, "e1", {"g3", "e2old", "e2", "g1", "ex", "r"}},  // the scope id alone is ignored
        {"global", {}, {"g3", "g1"}},
        {"experiment", {}, {"e2old", "e2", "ex"}},
        {"experiment", "e1", {"e2old", "e2"}},
        {"Global", {}, {}},
        {"global", "anything", {}},  // NULL scope ids never equal a given one
    };
    for (const auto& c : cases) {
        // "-" marks an absent filter in the trace.
        SCOPED_TRACE(std::string(c.scope_type.value_or("-")) + "/" + std::string(c.scope_id.value_or("-")));
        const std::optional<quillet::TodoScope> scope =
            c.scope_type ? std::optional(quillet::TodoScope::from_text(std::string(*c.scope_type))) : std::nullopt;
        EXPECT_EQ(ids(db.list_todos(scope, c.scope_id), [](const quillet::Todo& t) { return t.id; }),
                  c.expected);
    }
    auto all = db.list_todos({}, {});
    ASSERT_TRUE(all.ok());
    // g3 sorts first by its priority of 3, and its stored done of 1 reads as true.
    EXPECT_TRUE((*all)[0].done);
    EXPECT_EQ((*all)[0].priority, 3);
}

TEST(TodoReads, SchemaDefaultCreationTimeIsReadable) {
    TempStore store;
    // Only id, scope type and content are given, so creation time, done and priority come from the
    // schema defaults and must still read.
    store.exec("INSERT INTO todos (id, scope_type, content) VALUES ('t', 'global', 'x')");
    const quillet::Db db = store.open_db();
    auto all = db.list_todos({}, {});
    ASSERT_TRUE(all.ok()) << all.error().message();
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0].created_at.back(), 'Z');
    EXPECT_FALSE((*all)[0].done);
}

}  // namespace
