// How a stored value of each storage class reads into each kind of record field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/db.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// One storage case: setup stores a value of one storage class into a field, read decodes that
// field through a real Db call, and the result must match expected_error exactly.
struct StorageCase {
    const char* label;
    std::string setup;  // SQL run on an untyped store
    // Reads the field through a real Db read; returns the error message or "" on success.
    std::string (*read)(const quillet::Db&);
    std::string expected_error;  // "" when the read must succeed
};

// Reduces a result to its error text, empty on success, so each case compares one string.
template <typename T>
std::string message_of(const quillet::Result<T>& r) {
    return r.ok() ? std::string() : r.error().message();
}

// Experiment e1, which run r1 points to; it starts every run setup.
const char* kExperiment =
    "INSERT INTO experiments (id, path, name, parent_id, created_at, status) VALUES ('e1', 'p', 'p', NULL, 't', "
    "'active');";
// Run r1 with a valid status and one more column set to raw SQL. The value is pasted as it is, so
// "10" stores an integer and "'10'" stores text.
std::string run_with(const std::string& column, const std::string& value) {
    return std::string(kExperiment) + "INSERT INTO runs (id, experiment_id, started_at, status, " + column +
           ") VALUES ('r1', 'e1', 't', 'completed', " + value + ");";
}
// Run r1 with only status varying; every other field is valid, so a failure comes from status.
std::string run_status(const std::string& value) {
    return std::string(kExperiment) +
           "INSERT INTO runs (id, experiment_id, started_at, status) VALUES ('r1', 'e1', 't', " + value + ");";
}
// One metric named loss for run r1; step, value and wall time are raw SQL, and wall time is NULL
// unless given.
std::string metric_with(const std::string& step, const std::string& value, const std::string& wall = "NULL") {
    return "INSERT INTO scalar_metrics (id, run_id, step, name, value, wall_time) VALUES (1, 'r1', " + step +
           ", 'loss', " + value + ", " + wall + ");";
}
std::string todo_done(const std::string& done) {
    return "INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) VALUES ('t1', "
           "'global', NULL, 'x', " + done + ", 0, 't');";
}

std::string list_runs(const quillet::Db& db) { return message_of(db.list_runs("e1")); }
std::string latest(const quillet::Db& db) { return message_of(db.get_latest_metrics("r1")); }
// Both arguments are default-constructed.
std::string todos(const quillet::Db& db) { return message_of(db.list_todos({}, {})); }

TEST(ColumnRules, StorageClassByFieldType) {
    // A message names the storage class, the column's index in the read's row and its name: status
    // is index 6 of a run row, and total_steps is index 11. A float field reads NULL as NaN but
    // rejects text, and a boolean reads 2 without error.
    const std::vector<StorageCase> cases = {
        // text field
        {"text: TEXT", run_status("'completed'"), list_runs, ""},
        {"text: NULL", run_status("NULL"), list_runs, "Invalid column type Null at index: 6, name: status"},
        {"text: INTEGER", run_status("42"), list_runs, "Invalid column type Integer at index: 6, name: status"},
        {"text: REAL", run_status("1.5"), list_runs, "Invalid column type Real at index: 6, name: status"},
        {"text: BLOB", run_status("x'00'"), list_runs, "Invalid column type Blob at index: 6, name: status"},
        // optional text field
        {"optional text: NULL", run_with("name", "NULL"), list_runs, ""},
        {"optional text: INTEGER", run_with("name", "42"), list_runs, "Invalid column type Integer at index: 2, name: name"},
        {"optional text: invalid UTF-8", run_with("name", "CAST(x'61ff' AS TEXT)"), list_runs,
         "Conversion error from type Text at index: 2, invalid utf-8 sequence of 1 bytes from index 1"},
        // optional integer field
        {"optional int: NULL", run_with("total_steps", "NULL"), list_runs, ""},
        {"optional int: INTEGER", run_with("total_steps", "10"), list_runs, ""},
        {"optional int: REAL", run_with("total_steps", "10.0"), list_runs,
         "Invalid column type Real at index: 11, name: total_steps"},
        {"optional int: TEXT", run_with("total_steps", "'10'"), list_runs,
         "Invalid column type Text at index: 11, name: total_steps"},
        // integer field (step)
        {"int: REAL step", metric_with("3.0", "1.0"), latest, "Invalid column type Real at index: 2, name: step"},
        // float field
        {"float: INTEGER widens", metric_with("1", "3"), latest, ""},
        {"float: TEXT", metric_with("1", "'3.5'"), latest, "Invalid column type Text at index: 4, name: value"},
        {"float: NULL is a NaN", metric_with("1", "NULL"), latest, ""},
        {"optional float: INTEGER wall time", metric_with("1", "1.0", "3"), latest, ""},
        {"optional float: TEXT wall time", metric_with("1", "1.0", "'noon'"), latest,
         "Invalid column type Text at index: 5, name: wall_time"},
        // boolean field
        {"bool: 2", todo_done("2"), todos, ""},
        {"bool: NULL", todo_done("NULL"), todos, "Invalid column type Null at index: 4, name: done"},
        {"bool: REAL", todo_done("1.0"), todos, "Invalid column type Real at index: 4, name: done"},
    };
    // Each case gets a fresh untyped store, so one case's rows never reach another case's read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempStore store = TempStore::untyped();
        store.exec(c.setup);
        const quillet::Db db = store.open_db();
        EXPECT_EQ(c.read(db), c.expected_error);
    }
}

TEST(ColumnRules, ValuesReadAsStored) {
    TempStore store = TempStore::untyped();
    store.exec(std::string(kExperiment) +
               "INSERT INTO runs (id, experiment_id, started_at, status) VALUES ('r1', 'e1', 't', 'completed');" +
               metric_with("4", "3", "7") + todo_done("2") +
               "INSERT INTO todos (id, scope_type, content, done, priority, created_at) VALUES "
               "('t0', 'global', 'y', 0, -1, 't');");
    const quillet::Db db = store.open_db();
    auto metrics = db.get_latest_metrics("r1");
    ASSERT_TRUE(metrics.ok()) << metrics.error().message();
    ASSERT_EQ(metrics->size(), 1u);
    // The stored integers widen to exactly 3.0 and 7.0.
    EXPECT_EQ((*metrics)[0].value, 3.0);
    EXPECT_EQ((*metrics)[0].wall_time, 7.0);
    auto items = db.list_todos({}, {});
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 2u);
    // The checks expect t1 first and t0 second.
    EXPECT_TRUE((*items)[0].done);   // 2 reads as done
    EXPECT_FALSE((*items)[1].done);  // 0 reads as open
}

TEST(ColumnRules, OneBadRowFailsTheWholeList) {
    TempStore store = TempStore::untyped();
    store.exec(std::string(kExperiment) +
               "INSERT INTO runs (id, experiment_id, started_at, status) VALUES "
               "('r1', 'e1', 'a', 'completed'), ('r2', 'e1', 'b', NULL), ('r3', 'e1', 'c', 'failed');");
    const quillet::Db db = store.open_db();
    auto runs = db.list_runs("e1");
    ASSERT_FALSE(runs.ok());
    // r2's NULL status fails the whole list, even though r1 and r3 are valid, and no partial list
    // comes back.
    EXPECT_EQ(runs.error().message(), "Invalid column type Null at index: 6, name: status");
    // A single-record read looks only at its row.
    auto good = db.get_run("r1");
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(good->has_value());
}

// r3 has no start time; sorted newest first, it comes third after r2 and r1.
TEST(ColumnRules, NullStartTimeFailsRecentRunsOnlyWithinTheLimit) {
    TempStore store = TempStore::untyped();
    store.exec(std::string(kExperiment) +
               "INSERT INTO runs (id, experiment_id, started_at, status) VALUES "
               "('r1', 'e1', '2024-01-02', 'completed'), ('r2', 'e1', '2024-01-03', 'completed'), "
               "('r3', 'e1', NULL, 'completed');");
    const quillet::Db db = store.open_db();
    // NULL sorts below every text, so it comes last in descending order.
    EXPECT_TRUE(db.recent_runs(2).ok());
    // A limit of 3 takes in r3 and fails; a limit of 2 stops at r2 and r1.
    EXPECT_FALSE(db.recent_runs(3).ok());
    // list_runs reads every run of e1, including r3.
    EXPECT_FALSE(db.list_runs("e1").ok());
}

}  // namespace
