// Deleting runs and experiment subtrees and archiving subtrees: which rows go, which
// stay, and that a failure anywhere leaves the store exactly as it was.
#include <gtest/gtest.h>

#include <functional>

#include "db/db.h"
#include "db/sqlite.h"
#include "edit_fixture.h"
#include "support/temp_store.h"

namespace {

using edit_fixture::key;
using edit_fixture::run_rows;
using edit_fixture::Snapshot;
using quillet::Db;
using test_support::TempStore;

// Flattens the groups into one list, keeping the order of the groups and of the keys within each.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// gone lists the snapshot keys a delete must remove. returned_runs is the exact, ordered list of
// run ids that delete_experiment must return.
struct DeleteCase {
    const char* what;
    bool experiment;  // delete_experiment, else delete_run
    const char* id;
    std::vector<std::string> gone;
    std::vector<std::string> returned_runs;  // delete_experiment only
};

TEST(SubtreeEdits, DeletesRemoveExactlyTheirRows) {
    const std::vector<DeleteCase> cases = {
        {"run with lineage as parent; its TODO item, model and same-id edges of other types stay", false, "r1",
         concat({run_rows("r1"), {key("lineage", "r1>o1")}}), {}},
        {"run with lineage as child", false, "g1", concat({run_rows("g1"), {key("lineage", "o1>g1")}}), {}},
        {"leaf experiment", true, "G",
         concat({{key("experiments", "G")},
                 run_rows("g1"),
                 {key("lineage", "o1>g1"), key("todos", "t_G"), key("todos", "t_g1")}}),
         {"g1"}},
        {"middle experiment takes its child along", true, "C",
         concat({{key("experiments", "C"), key("experiments", "G")},
                 run_rows("c1"),
                 run_rows("g1"),
                 {key("lineage", "O>C"), key("lineage", "o1>g1"), key("todos", "t_C"), key("todos", "t_G"),
                  key("todos", "t_c1"), key("todos", "t_g1")}}),
         {"c1", "g1"}},
        {"root with child and grandchild; unrelated rows with the same ids stay", true, "R",
         concat({{key("experiments", "R"), key("experiments", "C"), key("experiments", "G")},
                 run_rows("r1"),
                 run_rows("r2"),
                 run_rows("c1"),
                 run_rows("g1"),
                 {key("lineage", "r1>o1"), key("lineage", "o1>g1"), key("lineage", "R>O"), key("lineage", "O>C"),
                  key("todos", "t_R"), key("todos", "t_C"), key("todos", "t_G"), key("todos", "t_r1"),
                  key("todos", "t_c1"), key("todos", "t_g1")}}),
         {"r1", "r2", "c1", "g1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree per case is needed because each case removes rows that later cases expect
        // to find.
        TempStore store = edit_fixture::tree_store();
        const Snapshot before = edit_fixture::snapshot(store);
        if (c.experiment) {
            auto deleted = Db::delete_experiment(store.db_path(), c.id);
            ASSERT_TRUE(deleted.ok()) << deleted.error().message();
            EXPECT_EQ(*deleted, c.returned_runs);
        } else {
            auto status = Db::delete_run(store.db_path(), c.id);
            ASSERT_TRUE(status.ok()) << status.error().message();
        }
        const Snapshot after = edit_fixture::snapshot(store);
        const Snapshot expected = edit_fixture::without(before, c.gone);
        // On failure, the keys whose rows differ are printed, which is far shorter than dumping
        // both snapshots.
        EXPECT_EQ(after, expected) << ::testing::PrintToString(edit_fixture::differing_keys(after, expected));
    }
}

// "table:'id'" to the quoted status, for experiments and runs.
Snapshot statuses(const TempStore& store) {
    // Keys carry their table name, so experiment and run statuses can share one snapshot without
    // clashing.
    Snapshot out = edit_fixture::column_values(store, "experiments", "status");
    out.merge(edit_fixture::column_values(store, "runs", "status"));
    return out;
}

struct ArchiveCase {
    const char* what;
    const char* id;
    std::vector<std::string> archived;  // experiments and runs; every other row is unchanged
};

// Archiving must change only the status column, and only for the experiments and runs in the
// subtree, whatever each run's status was before.
TEST(SubtreeEdits, ArchiveSetsTheWholeSubtreeArchived) {
    const std::vector<ArchiveCase> cases = {
        {"leaf: its running run too", "G", {key("experiments", "G"), key("runs", "g1")}},
        {"middle", "C", {key("experiments", "C"), key("experiments", "G"), key("runs", "c1"), key("runs", "g1")}},
        {"root: running, failed and completed runs alike", "R",
         {key("experiments", "R"), key("experiments", "C"), key("experiments", "G"), key("runs", "r1"),
          key("runs", "r2"), key("runs", "c1"), key("runs", "g1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore store = edit_fixture::tree_store();
        // This snapshot leaves out the status column, so any change it shows is a change other
        // than archiving.
        const Snapshot before = edit_fixture::snapshot(store, {"status"});
        const Snapshot statuses_before = statuses(store);
        auto status = Db::archive_experiment(store.db_path(), c.id);
        ASSERT_TRUE(status.ok()) << status.error().message();
        // Nothing but statuses changes, and only those of the subtree.
        EXPECT_EQ(edit_fixture::snapshot(store, {"status"}), before);
        Snapshot expected = statuses_before;
        // Every listed key is set to the quoted text 'archived', matching the form in which
        // statuses stores values. All other statuses keep their old values.
        for (const auto& k : c.archived) expected.at(k) = "'archived'";
        EXPECT_EQ(statuses(store), expected);
    }
}

using Edit = std::function<quillet::Status(const std::filesystem::path&)>;

// Adapts delete_experiment, whose success value is the list of deleted run ids, to a plain Status
// so it fits the Edit signature. The ids are dropped.
quillet::Status delete_experiment_status(const std::filesystem::path& path, const char* id) {
    auto deleted = Db::delete_experiment(path, id);
    if (!deleted.ok()) return std::move(deleted).error();
    return {};
}

const Edit kDeleteRunR1 = [](const std::filesystem::path& p) { return Db::delete_run(p, "r1"); };
const Edit kDeleteRootR = [](const std::filesystem::path& p) { return delete_experiment_status(p, "R"); };
const Edit kArchiveRootR = [](const std::filesystem::path& p) { return Db::archive_experiment(p, "R"); };

// Rebuilds models with run_id referencing runs(id) and adds a model pointing at r1. Deleting r1,
// alone or inside R's subtree, then breaks a foreign key. The expected "FOREIGN KEY constraint
// failed" shows the edit's connection enforces foreign keys.
constexpr const char* kModelsReferencingRuns = R"sql(
DROP TABLE models;
CREATE TABLE models (id TEXT PRIMARY KEY, name TEXT NOT NULL, version TEXT NOT NULL,
                     run_id TEXT REFERENCES runs(id), artifact_path TEXT NOT NULL, framework TEXT,
                     metadata TEXT, created_at TEXT NOT NULL);
INSERT INTO models (id, name, version, run_id, artifact_path, created_at)
  VALUES ('model_r1', 'net', '1', 'r1', 'artifacts/r1/model.bin', 't');
)sql";

// setup plants one fault in the tree. message is the exact error the edit must return.
struct FaultCase {
    const char* what;
    const char* setup;  // run on the fixture tree before the edit
    Edit edit;
    const char* message;
};

// Each fault strikes partway through an edit, for example after the archive has already updated
// the root and the child. The snapshot must still match the one taken before, so every earlier
// step is rolled back. Child and run ids that are NULL or a blob make the edit fail with a type
// error rather than skipping those rows.
TEST(SubtreeEdits, AFailureAnywhereRollsBackEverything) {
    const std::vector<FaultCase> cases = {
        {"delete run: last statement refused", R"sql(
            CREATE TRIGGER keep_r1 BEFORE DELETE ON runs WHEN old.id = 'r1'
            BEGIN SELECT RAISE(ABORT, 'run r1 is kept'); END;)sql",
         kDeleteRunR1, "run r1 is kept"},
        {"delete run: a table is missing", "DROP TABLE curve_points;", kDeleteRunR1, "no such table: curve_points"},
        {"delete run: a foreign key would break", kModelsReferencingRuns, kDeleteRunR1,
         "FOREIGN KEY constraint failed"},
        {"delete experiment: the root's row refused after all else went", R"sql(
            CREATE TRIGGER keep_root BEFORE DELETE ON experiments WHEN old.id = 'R'
            BEGIN SELECT RAISE(ABORT, 'root is kept'); END;)sql",
         kDeleteRootR, "root is kept"},
        {"delete experiment: a foreign key would break", kModelsReferencingRuns, kDeleteRootR,
         "FOREIGN KEY constraint failed"},
        {"delete experiment: a child experiment with a NULL id", R"sql(
            INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES (NULL, 'root/x', 'x', 'C', 't');)sql",
         kDeleteRootR, "Invalid column type Null at index: 0, name: id"},
        {"delete experiment: a child experiment with a blob id", R"sql(
            INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES (x'00ff', 'root/x', 'x', 'C', 't');)sql",
         kDeleteRootR, "Invalid column type Blob at index: 0, name: id"},
        {"delete experiment: a run with a NULL id in the grandchild", R"sql(
            INSERT INTO runs (id, experiment_id, started_at) VALUES (NULL, 'G', 't');)sql",
         kDeleteRootR, "Invalid column type Null at index: 0, name: id"},
        {"archive: the grandchild's runs refused after the root and child changed", R"sql(
            CREATE TRIGGER keep_g_runs BEFORE UPDATE ON runs WHEN old.experiment_id = 'G'
            BEGIN SELECT RAISE(ABORT, 'grandchild runs are kept'); END;)sql",
         kArchiveRootR, "grandchild runs are kept"},
        {"archive: a child experiment with a NULL id", R"sql(
            INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES (NULL, 'root/x', 'x', 'C', 't');)sql",
         kArchiveRootR, "Invalid column type Null at index: 0, name: id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore store = edit_fixture::tree_store();
        // Setup runs after the tree is built, so triggers and altered tables affect only the edit
        // under test.
        store.exec(c.setup);
        const Snapshot before = edit_fixture::snapshot(store);
        auto status = c.edit(store.db_path());
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message(), c.message);
        const Snapshot after = edit_fixture::snapshot(store);
        EXPECT_EQ(after, before) << ::testing::PrintToString(edit_fixture::differing_keys(after, before));
    }
}

TEST(SubtreeEdits, DeleteWaitsForTheTrackerThenFailsWithoutChangingAnything) {
    TempStore store = edit_fixture::tree_store();
    const Snapshot before = edit_fixture::snapshot(store);
    auto tracker = quillet::sqlite::Connection::open(store.db_path());
    ASSERT_TRUE(tracker.ok()) << tracker.error().message();
    // The tracker holds the write lock for longer than the busy time-out.
    ASSERT_TRUE(tracker->exec("BEGIN IMMEDIATE; INSERT INTO runs (id, experiment_id, started_at) "
                              "VALUES ('late', 'R', 't');")
                    .ok());
    // The delete waits out the busy timeout while the tracker holds the write lock, then fails
    // with SQLite's busy message.
    auto deleted = Db::delete_experiment(store.db_path(), "R");
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error().message(), "database is locked");
    ASSERT_TRUE(tracker->exec("ROLLBACK").ok());
    // After the tracker rolls back, neither its 'late' run nor any part of the delete remains.
    EXPECT_EQ(edit_fixture::snapshot(store), before);
}

// With parent and experiment references in place, deleting R succeeds only if children go before
// parents and runs before their experiment.
TEST(SubtreeEdits, ChildrenAreDeletedBeforeTheirParentsUnderForeignKeys) {
    TempStore store;
    // Experiments reference their parent and runs their experiment, so that deleting a
    // parent before its child, or an experiment before its runs, is refused.
    store.exec(R"sql(
        DROP TABLE experiments;
        DROP TABLE runs;
        CREATE TABLE experiments (id TEXT PRIMARY KEY, path TEXT NOT NULL, name TEXT NOT NULL,
            parent_id TEXT REFERENCES experiments(id), created_at TEXT NOT NULL, metadata TEXT,
            status TEXT NOT NULL DEFAULT 'active', node_type TEXT, tags TEXT, notes TEXT);
        CREATE TABLE runs (id TEXT PRIMARY KEY, experiment_id TEXT NOT NULL REFERENCES experiments(id),
            name TEXT, config TEXT, started_at TEXT NOT NULL, ended_at TEXT,
            status TEXT NOT NULL DEFAULT 'running', hostname TEXT, git_sha TEXT, tags TEXT, notes TEXT,
            total_steps INTEGER);)sql");
    edit_fixture::add_tree(store);
    auto deleted = Db::delete_experiment(store.db_path(), "R");
    ASSERT_TRUE(deleted.ok()) << deleted.error().message();
    EXPECT_EQ(*deleted, (std::vector<std::string>{"r1", "r2", "c1", "g1"}));
    // Only the one experiment and the one run outside R's subtree remain.
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM experiments"), 1);
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM runs"), 1);
}

// archive picks archive_experiment over delete_experiment. experiments_left is the count of
// experiments after the edit, out of six inserted.
struct CycleCase {
    const char* what;
    const char* id;
    bool archive;
    std::vector<std::string> returned_runs;
    std::int64_t experiments_left;
};

// Parent links form three cycles: A and B are each other's parent, S is its own parent, and T, U
// and V form a ring through V, U and T. The subtree walk must visit each experiment once and stop.
// Deleting A removes A and B and leaves 4. Deleting S leaves 5. Deleting T removes T, U and V,
// leaves 3, and returns t1 and u1, since V has no runs.
TEST(SubtreeEdits, ACycleInParentLinksEnds) {
    const std::vector<CycleCase> cases = {
        {"two experiments that are each other's parent, deleted", "A", false, {"a1", "b1", "b2"}, 4},
        {"two experiments that are each other's parent, archived", "B", true, {}, 6},
        {"an experiment that is its own parent, deleted", "S", false, {"s1"}, 5},
        {"three experiments in a ring", "T", false, {"t1", "u1"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore store;
        store.exec(R"sql(
            BEGIN;
            INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES
              ('A', 'a', 'a', 'B', 't'), ('B', 'b', 'b', 'A', 't'), ('S', 's', 's', 'S', 't'),
              ('T', 't', 't', 'V', 't'), ('U', 't/u', 'u', 'T', 't'), ('V', 't/u/v', 'v', 'U', 't');
            INSERT INTO runs (id, experiment_id, started_at, status) VALUES
              ('a1', 'A', 't', 'running'), ('b1', 'B', 't', 'completed'), ('b2', 'B', 't', 'completed'),
              ('s1', 'S', 't', 'completed'), ('t1', 'T', 't', 'completed'), ('u1', 'U', 't', 'completed');
            COMMIT;)sql");
        if (c.archive) {
            auto status = Db::archive_experiment(store.db_path(), c.id);
            ASSERT_TRUE(status.ok()) << status.error().message();
            // Archiving B also reaches A, its child through the cycle, so both experiments and all
            // three of their runs become archived, and all six experiments remain.
            EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM experiments WHERE status = 'archived'"), 2);
            EXPECT_EQ(store.query_text("SELECT group_concat(id) FROM (SELECT id FROM runs WHERE status = "
                                       "'archived' ORDER BY id)"),
                      "a1,b1,b2");
        } else {
            auto deleted = Db::delete_experiment(store.db_path(), c.id);
            ASSERT_TRUE(deleted.ok()) << deleted.error().message();
            EXPECT_EQ(*deleted, c.returned_runs);
        }
        EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM experiments"), c.experiments_left);
    }
}

}  // namespace
