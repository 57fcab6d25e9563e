// The RAII layer: statement cache leases, binding, errors and transactions.
#include "db/sqlite.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_store.h"

namespace {
using quillet::sqlite::Connection;
using quillet::sqlite::OpenMode;
using quillet::sqlite::Transaction;

// Builds a fresh in-memory table of three rows, ('a', 1), ('b', 2) and (NULL, 3), so later counts
// see 3 and a NULL key that no '=' comparison matches. It uses EXPECT rather than ASSERT because
// gtest's ASSERT macros only work in functions returning void.
Connection memory_db() {
    auto db = Connection::open(":memory:", OpenMode::ReadWriteCreate);
    EXPECT_TRUE(db.ok());
    EXPECT_TRUE(db->exec("CREATE TABLE t (k TEXT, v INTEGER); INSERT INTO t VALUES ('a', 1), ('b', 2), (NULL, 3);").ok());
    return std::move(db).value();
}

// Two leases of one SQL text held at once must be distinct statements. A shared handle would make
// first read b's row (2) instead of its own (1).
TEST(StatementCache, LeasesAreResetAndConcurrentLeasesIndependent) {
    Connection db = memory_db();
    const char* sql = "SELECT v FROM t WHERE k = ?";
    {
        auto first = db.prepare_cached(sql);
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(first->bind(1, "a").ok());
        ASSERT_TRUE(*first->step());
        // The same text while the first lease is out: a statement of its own.
        auto second = db.prepare_cached(sql);
        ASSERT_TRUE(second->bind(1, "b").ok());
        ASSERT_TRUE(*second->step());
        EXPECT_EQ(*second->int64(0), 2);
        EXPECT_EQ(*first->int64(0), 1);
    }
    // Back in the cache: reset, and the old binding cleared (NULL matches nothing).
    auto again = db.prepare_cached(sql);
    // A statement with no bound parameter compares k = NULL, which is never true, so this step
    // finding no row shows the returned lease lost its old "a" binding.
    ASSERT_FALSE(*again->step());
}

TEST(Statement, MoveAssignmentReleasesTheOldStatementAndTakesTheNewOne) {
    Connection db = memory_db();
    const char* cached_sql = "SELECT v FROM t WHERE k = ?";
    auto target = db.prepare_cached(cached_sql);
    ASSERT_TRUE(target.ok());
    ASSERT_TRUE(target->bind(1, "a").ok());
    ASSERT_TRUE(*target->step());
    // The leased handle is kept so the test can later check that overwriting target sent this
    // exact statement back to the cache.
    sqlite3_stmt* const leased = target->handle();
    auto source = db.prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(source.ok());
    sqlite3_stmt* const owned = source->handle();

    *target = std::move(*source);
    // Move assignment leaves the source empty, so the statement has one owner and is finalized
    // once.
    EXPECT_EQ(source->handle(), nullptr);
    EXPECT_EQ(target->handle(), owned);
    ASSERT_TRUE(*target->step());
    EXPECT_EQ(*target->int64(0), 3);
    // The lease went back to the cache, reset and unbound.
    auto again = db.prepare_cached(cached_sql);
    ASSERT_TRUE(again.ok());
    // The cache hands out the very statement target held before the move, which shows the
    // assignment returned it rather than dropping it.
    EXPECT_EQ(again->handle(), leased);
    EXPECT_FALSE(*again->step());

    // Moving a statement onto itself keeps it.
    auto& same = *target;
    *target = std::move(same);
    EXPECT_EQ(target->handle(), owned);
    // The reset is needed because the earlier step already consumed the one row COUNT(*) yields;
    // without it the next step would find nothing.
    target->reset();
    ASSERT_TRUE(*target->step());
    EXPECT_EQ(*target->int64(0), 3);
}

// Two rounds show a failed prepare is not cached. Each call prepares again and reports SQLite's
// message again.
TEST(StatementCache, FailedPrepareIsReportedEachTime) {
    Connection db = memory_db();
    for (int i = 0; i < 2; ++i) {
        auto st = db.prepare_cached("SELECT nope FROM t");
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message(), "no such column: nope");
    }
}

TEST(Statement, BindsTextIntegersAndNulls) {
    Connection db = memory_db();
    auto st = db.prepare("SELECT ?1 IS NULL, typeof(?2), ?3, typeof(?4)");
    // Arguments bind to parameters 1 to 4 in order. An empty optional binds NULL, an int64 binds
    // an integer, and both std::string and a C string bind text.
    ASSERT_TRUE(st->bind_all(std::optional<std::string_view>{}, std::int64_t{7}, std::string("text"), "x").ok());
    ASSERT_TRUE(*st->step());
    EXPECT_EQ(*st->int64(0), 1);
    EXPECT_EQ(*st->text(1), "integer");
    EXPECT_EQ(*st->text(2), "text");
    EXPECT_EQ(*st->text(3), "text");
    st->reset();
    // The statement has only four parameters, so index 9 fails with SQLite's range error instead
    // of being ignored.
    auto out_of_range = st->bind(9, "x");
    ASSERT_FALSE(out_of_range.ok());
    EXPECT_EQ(out_of_range.error().message(), "column index out of range");
}

TEST(Connection, ScriptErrorsCarrySQLiteMessages) {
    Connection db = memory_db();
    // The script runs statement by statement. The insert of 'c' commits, and the second statement
    // fails on the missing table.
    auto status = db.exec("INSERT INTO t VALUES ('c', 4); INSERT INTO missing VALUES (1);");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), "no such table: missing");
    auto count = db.prepare("SELECT COUNT(*) FROM t");
    ASSERT_TRUE(*count->step());
    EXPECT_EQ(*count->int64(0), 4);  // statements before the failing one stay done
}

TEST(Transaction, LockedDatabaseFailsWithBusyAfterTheTimeout) {
    test_support::TempStore store;
    auto holder = Connection::open(store.db_path());
    auto other = Connection::open(store.db_path());
    ASSERT_TRUE(holder.ok() && other.ok());
    // Connections opened on a file use the default open mode. An immediate transaction takes the
    // write lock at once, and holder keeps it until the end of the test.
    auto held = Transaction::begin(*holder, Transaction::Kind::Immediate);
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(other->exec("PRAGMA busy_timeout = 50").ok());  // keep the test quick
    // This waits up to the 50 ms busy timeout, then gives up with SQLite's busy message instead of
    // blocking.
    auto blocked = Transaction::begin(*other, Transaction::Kind::Immediate);
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().message(), "database is locked");
}

}  // namespace
