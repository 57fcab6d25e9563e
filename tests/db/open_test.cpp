/*
 * These tests cover opening and connecting to the store. Db::open must read an existing store and
 * add the experiments table's tags and notes columns only when they are absent. It must leave no
 * file behind for a missing database or directory, and its error must name the path. The read
 * connection refuses writes. The write connection runs in WAL mode with foreign keys on.
 * data_version and has_running_runs follow commits made by other connections, and a Transaction
 * rolls back unless commit() is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/db.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// The helper lists the experiments table's column names in declaration order, using a separate
// connection. Its results are dereferenced without checks.
std::vector<std::string> experiment_column_names(const TempStore& store) {
    auto db = quillet::sqlite::Connection::open(store.db_path());
    auto st = db->prepare("SELECT name FROM pragma_table_info('experiments') ORDER BY cid");
    std::vector<std::string> names;
    while (*st->step()) names.push_back(*st->text(0));
    return names;
}

TEST(DbOpen, OpensSchemaStore) {
    TempStore store;
    store.add_experiment("e1", "proj");
    auto db = quillet::Db::open(store.db_path());
    ASSERT_TRUE(db.ok()) << db.error().message();
    auto experiments = db->list_experiments();
    ASSERT_TRUE(experiments.ok()) << experiments.error().message();
    ASSERT_EQ(experiments->size(), 1u);
    EXPECT_EQ((*experiments)[0].path, "proj");
    EXPECT_EQ((*experiments)[0].name, "proj");
}

// expected_tail is the last columns after opening. "neither" gains tags and then notes after
// status. "notes only" gains just tags, after the existing notes.
TEST(DbOpen, MigratesOnlyTheMissingColumns) {
    struct Case {
        const char* label;
        const char* extra_columns;  // besides the base columns
        std::vector<std::string> expected_tail;
    };
    const std::vector<Case> cases = {
        {"neither", "", {"status", "tags", "notes"}},
        {"tags only", ", tags TEXT", {"tags", "notes"}},
        {"notes only", ", notes TEXT", {"notes", "tags"}},
        {"both", ", tags TEXT, notes TEXT", {"tags", "notes"}},
        // SQLite names ignore letter case: these are the columns, not missing ones.
        {"other letter case", ", Tags TEXT, NOTES TEXT", {"Tags", "NOTES"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempStore store = TempStore::empty_dir();
        {
            auto db = quillet::sqlite::Connection::open(store.db_path(), quillet::sqlite::OpenMode::ReadWriteCreate);
            ASSERT_TRUE(db->exec(std::string("CREATE TABLE experiments (id TEXT PRIMARY KEY, path TEXT, name TEXT, "
                                             "parent_id TEXT, created_at TEXT, metadata TEXT, node_type TEXT, "
                                             "status TEXT") +
                                 c.extra_columns + ");" +
                                 "INSERT INTO experiments (id, path, name, created_at, status) "
                                 "VALUES ('e1', 'p', 'p', 't', 'active');")
                            .ok());
        }
        // Opening twice must leave the same columns, so the second open adds nothing and does not
        // fail.
        for (int open = 0; open < 2; ++open) {  // a second open changes nothing
            auto db = quillet::Db::open(store.db_path());
            ASSERT_TRUE(db.ok()) << db.error().message();
            auto names = experiment_column_names(store);
            ASSERT_GE(names.size(), c.expected_tail.size());
            EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<long>(c.expected_tail.size()), names.end()),
                      c.expected_tail);
        }
    }
}

// Rows that exist before tags and notes are added must read those fields as absent, not as empty
// text.
TEST(DbOpen, MigratedRowsReadTagsAndNotesAsAbsent) {
    TempStore store = TempStore::empty_dir();
    {
        auto db = quillet::sqlite::Connection::open(store.db_path(), quillet::sqlite::OpenMode::ReadWriteCreate);
        ASSERT_TRUE(db->exec("CREATE TABLE experiments (id TEXT, path TEXT, name TEXT, parent_id TEXT, created_at TEXT,"
                             " metadata TEXT, status TEXT, node_type TEXT);"
                             "INSERT INTO experiments VALUES ('e1', 'p', 'p', NULL, 't', NULL, 'active', NULL);")
                        .ok());
    }
    auto db = quillet::Db::open(store.db_path());
    ASSERT_TRUE(db.ok()) << db.error().message();
    auto e = db->get_experiment("e1");
    ASSERT_TRUE(e.ok() && e->has_value()) << (e.ok() ? "absent" : e.error().message());
    EXPECT_FALSE((*e)->tags.has_value());
    EXPECT_FALSE((*e)->notes.has_value());
}

// The open must fail with the path in its message, and the directory must stay empty afterwards,
// with no database file created.
TEST(DbOpen, MissingDatabaseIsNotCreated) {
    TempStore store = TempStore::empty_dir();
    auto db = quillet::Db::open(store.db_path());
    ASSERT_FALSE(db.ok());
    EXPECT_NE(db.error().message().find(store.db_path().string()), std::string::npos) << db.error().message();
    EXPECT_TRUE(std::filesystem::is_empty(store.dir()));

    // An edit on a vanished database does not leave an empty one behind either.
    auto write = quillet::open_write_connection(store.db_path());
    ASSERT_FALSE(write.ok());
    EXPECT_NE(write.error().message().find(store.db_path().string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(store.dir()));
}

TEST(DbOpen, MissingDirectoryNamesThePath) {
    TempStore store = TempStore::empty_dir();
    const auto path = store.dir() / "no-such-dir" / "quillet.db";
    auto db = quillet::Db::open(path);
    ASSERT_FALSE(db.ok());
    EXPECT_NE(db.error().message().find(path.string()), std::string::npos);
}


// The expected message is SQLite's own text for a write on a read-only connection.
TEST(DbOpen, ReadConnectionRefusesWrites) {
    TempStore store;
    const quillet::Db db = store.open_db();
    auto status = db.read_connection().exec("INSERT INTO todos (id, scope_type, content) VALUES ('t', 'global', 'x')");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), "attempt to write a readonly database");
}

TEST(DbOpen, WriteConnectionUsesWalAndForeignKeys) {
    TempStore store;
    auto write = quillet::open_write_connection(store.db_path());
    ASSERT_TRUE(write.ok()) << write.error().message();
    auto mode = write->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(*mode->step());
    EXPECT_EQ(*mode->text(0), "wal");
    auto fk = write->prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(*fk->step());
    EXPECT_EQ(*fk->int64(0), 1);
}

// The Db's data_version stays the same across repeated reads with no writes in between. It changes
// only after the separate write connection commits.
TEST(DataVersion, MovesOnlyWhenAnotherConnectionCommits) {
    TempStore store;
    const quillet::Db db = store.open_db();
    auto first = db.data_version();
    auto second = db.data_version();
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(*first, *second);

    auto write = quillet::open_write_connection(store.db_path());
    ASSERT_TRUE(write.ok());
    ASSERT_TRUE(write->exec("INSERT INTO todos (id, scope_type, content) VALUES ('t1', 'global', 'x')").ok());
    auto third = db.data_version();
    ASSERT_TRUE(third.ok());
    EXPECT_NE(*third, *second);

    // An open, uncommitted transaction elsewhere does not move it.
    auto tx = quillet::sqlite::Transaction::begin(*write, quillet::sqlite::Transaction::Kind::Immediate);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(write->exec("INSERT INTO todos (id, scope_type, content) VALUES ('t2', 'global', 'y')").ok());
    EXPECT_EQ(*db.data_version(), *third);
    ASSERT_TRUE(tx->commit().ok());
    EXPECT_NE(*db.data_version(), *third);
}

// Only the exact status text "running" counts, so "Running" does not. Rows added through the store
// after the Db opened must change the answer.
TEST(HasRunningRuns, FollowsCommitsOfOtherConnections) {
    TempStore store;
    store.add_experiment("e1", "p");
    const quillet::Db db = store.open_db();
    EXPECT_FALSE(*db.has_running_runs());  // empty runs table

    store.add_run("r1", "e1", "Running");  // letter case matters
    EXPECT_FALSE(*db.has_running_runs());

    for (int i = 0; i < 50; ++i) store.add_run("c" + std::to_string(i), "e1", "completed");
    store.add_run("r2", "e1", "running");
    EXPECT_TRUE(*db.has_running_runs());
    EXPECT_TRUE(*db.has_running_runs());  // unchanged store: same answer

    store.exec("UPDATE runs SET status = 'completed' WHERE id = 'r2'");
    EXPECT_FALSE(*db.has_running_runs());
}

// The first transaction goes out of scope without commit(), so its insert is rolled back and the
// count stays 0. The second commits, and its row "kept" remains.
TEST(Transaction, RollsBackUnlessCommitted) {
    TempStore store;
    {
        auto write = quillet::open_write_connection(store.db_path());
        auto tx = quillet::sqlite::Transaction::begin(*write);
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(write->exec("INSERT INTO todos (id, scope_type, content) VALUES ('gone', 'global', 'x')").ok());
    }
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM todos"), 0);
    {
        auto write = quillet::open_write_connection(store.db_path());
        auto tx = quillet::sqlite::Transaction::begin(*write, quillet::sqlite::Transaction::Kind::Immediate);
        ASSERT_TRUE(write->exec("INSERT INTO todos (id, scope_type, content) VALUES ('kept', 'global', 'x')").ok());
        ASSERT_TRUE(tx->commit().ok());
    }
    EXPECT_EQ(store.query_text("SELECT id FROM todos"), "kept");
}

}  // namespace
