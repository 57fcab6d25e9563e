// Adding, toggling, re-prioritising and deleting TODO items.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "db/db.h"
#include "db/ulid.h"
#include "db/utc_time.h"
#include "edit_fixture.h"
#include "support/temp_store.h"

namespace {

using edit_fixture::key;
using edit_fixture::Snapshot;
using quillet::Db;
using test_support::TempStore;

// Matches UTC text with exactly three fractional digits and a trailing Z, such as
// "2024-05-01T09:30:00.250Z". It is used both for the schema-default created_at and for the
// completed_at that a toggle writes.
const std::regex kMillisTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");

// Gives the current time in the same text form. For four-digit years every such text has the same
// width, so comparing two of them as strings orders them by time, which the toggle test relies on.
std::string now_text() { return quillet::utc_millis_text(std::chrono::system_clock::now()); }

// Gives milliseconds since the Unix epoch, the unit ulid_time_ms returns, so a new id's embedded
// time can be bracketed by two readings.
std::uint64_t now_ms() {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Each case adds one item to a fresh fixture store. It then checks that the store differs from its
// earlier snapshot by exactly one row and that this row's fields echo the arguments.
TEST(TodoEdits, AddStoresANewOpenItem) {
    struct Case {
        const char* content;
        std::int64_t priority;
        const char* scope_type;
        std::optional<std::string_view> scope_id;
    };
    // Every case is expected to succeed: empty content, an empty scope id, an id naming nothing,
    // an unchecked scope text, and experiment or run scopes without an id. INT64_MAX and INT64_MIN
    // check that priority keeps its full 64-bit range.
    const Case cases[] = {
        {"write the report", 0, "global", std::nullopt},
        {"compare with baseline", 2, "experiment", "R"},
        {"an archived experiment is still there", 0, "experiment", "G"},
        {"ünïcode and 'quotes' and \"more\"", -3, "run", "r1"},
        // Only an experiment or run named by an id must be stored.
        {"", INT64_MAX, "not checked", "no such id"},
        {"lowest", INT64_MIN, "global", ""},
        {"a global item's id names nothing", 1, "global", "no such id"},
        {"an experiment scope without an id", 0, "experiment", std::nullopt},
        {"a run scope without an id", 0, "run", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // A new store per case keeps an earlier case's row from being taken for this case's new
        // row.
        TempStore store = edit_fixture::tree_store();
        const Snapshot before = edit_fixture::snapshot(store);
        // t0 and t1 bracket the call, so the id's embedded time must fall between them.
        const std::uint64_t t0 = now_ms();
        auto status = Db::add_todo(store.db_path(), c.content, c.priority, quillet::TodoScope::from_text(c.scope_type), c.scope_id);
        const std::uint64_t t1 = now_ms();
        ASSERT_TRUE(status.ok()) << status.error().message();

        // Exactly one new row; nothing else changed.
        Snapshot after = edit_fixture::snapshot(store);
        // The fixture's ids, such as t_c1, begin with "t_", so the only row that fails the LIKE is
        // the new one. ESCAPE makes the underscore literal instead of LIKE's single-character
        // wildcard.
        const std::string id = store.query_text(
            "SELECT id FROM todos WHERE id NOT LIKE 't\\_%' ESCAPE '\\'");
        // erase returns how many entries it removed, so 1 proves the snapshot holds exactly this
        // row's key. Comparing what remains with before then proves no other row changed.
        ASSERT_EQ(after.erase(key("todos", id)), 1u);
        EXPECT_EQ(after, before);

        // The id must be a canonical ULID; nullopt here would mean its time prefix cannot be
        // decoded.
        auto t = quillet::ulid_time_ms(id);
        ASSERT_TRUE(t.has_value()) << id;
        EXPECT_GE(*t, t0);
        EXPECT_LE(*t, t1);
        const std::string where = " FROM todos WHERE id = '" + id + "'";
        EXPECT_EQ(store.query_text("SELECT scope_type" + where), c.scope_type);
        // quote() tells SQL NULL apart from text. An absent scope id must be stored as NULL, and
        // an empty one as ''.
        EXPECT_EQ(store.query_text("SELECT quote(scope_id)" + where),
                  c.scope_id ? "'" + std::string(*c.scope_id) + "'" : "NULL");
        EXPECT_EQ(store.query_text("SELECT content" + where), c.content);
        // quote(done) gives 0 only for an integer zero; a text '0' would come back as '0' with
        // quotes.
        EXPECT_EQ(store.query_text("SELECT quote(done)" + where), "0");
        EXPECT_EQ(store.query_int("SELECT priority" + where), c.priority);
        // typeof confirms that priority is stored as an integer and not as text or real.
        EXPECT_EQ(store.query_text("SELECT typeof(priority)" + where), "integer");
        EXPECT_EQ(store.query_text("SELECT quote(completed_at)" + where), "NULL");
        // created_at is the schema's default.
        EXPECT_TRUE(std::regex_match(store.query_text("SELECT created_at" + where), kMillisTime));
    }
}

TEST(TodoEdits, AddThatTheSchemaRefusesStoresNothing) {
    TempStore store;
    // The trigger refuses unknown scope types with a CHECK-style message. This lets the test check
    // that add_todo passes the database's message through unchanged and leaves the table empty.
    store.exec(R"sql(
        CREATE TRIGGER known_scopes BEFORE INSERT ON todos
        WHEN new.scope_type NOT IN ('global', 'experiment', 'run')
        BEGIN SELECT RAISE(ABORT, 'CHECK constraint failed: scope_type'); END;)sql");
    // "team" is a scope of kind Other; the database's refusal shows it reached the insert.
    auto status = Db::add_todo(store.db_path(), "x", 0, quillet::TodoScope::from_text("team"), std::nullopt);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message(), "CHECK constraint failed: scope_type");
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM todos"), 0);
}

// Each case writes a raw done/completed_at pair into t_c1, then toggles it. It checks the returned
// state, the stored pair, and that every other row is unchanged.
TEST(TodoEdits, ToggleFlipsTheStoredState) {
    struct Case {
        const char* stored_done;
        const char* stored_completed_at;
        bool now_done;
    };
    // done counts as true unless it is 0, so 0 becomes done while 2 and -1 become open.
    // completed_at is rewritten either way: a leftover text under done 0 is replaced by a fresh
    // time, and a stored time is cleared to NULL on reopening.
    const Case cases[] = {
        {"0", "NULL", true},
        {"1", "'2024-05-01T09:30:00.250Z'", false},
        {"2", "'2024-05-01T09:30:00.250Z'", false},  // anything but 0 counts as done
        {"-1", "NULL", false},
        {"0", "'left over'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored_done);
        TempStore store = edit_fixture::tree_store();
        store.exec(std::string("UPDATE todos SET done = ") + c.stored_done +
                   ", completed_at = " + c.stored_completed_at + " WHERE id = 't_c1'");
        // This snapshot is taken after the setup update, so only the toggle itself can change it.
        const Snapshot others = edit_fixture::without(edit_fixture::snapshot(store), {key("todos", "t_c1")});
        // The bounds for completed_at are texts and are compared as strings, which works because
        // the format is fixed-width.
        const std::string t0 = now_text();
        auto toggled = Db::toggle_todo(store.db_path(), "t_c1");
        const std::string t1 = now_text();
        ASSERT_TRUE(toggled.ok()) << toggled.error().message();
        EXPECT_EQ(*toggled, c.now_done);

        EXPECT_EQ(store.query_text("SELECT quote(done) FROM todos WHERE id = 't_c1'"), c.now_done ? "1" : "0");
        const std::string completed = store.query_text("SELECT quote(completed_at) FROM todos WHERE id = 't_c1'");
        if (c.now_done) {
            const std::string text = store.query_text("SELECT completed_at FROM todos WHERE id = 't_c1'");
            EXPECT_TRUE(std::regex_match(text, kMillisTime)) << text;
            EXPECT_LE(t0, text);
            EXPECT_LE(text, t1);
        } else {
            EXPECT_EQ(completed, "NULL");
        }
        EXPECT_EQ(edit_fixture::without(edit_fixture::snapshot(store), {key("todos", "t_c1")}), others);
    }
}

// An open item toggled twice returns true and then false. The whole store then equals its first
// snapshot, so reopening puts completed_at back to NULL exactly.
TEST(TodoEdits, ToggleTwiceComesBackOpen) {
    TempStore store = edit_fixture::tree_store();
    const Snapshot before = edit_fixture::snapshot(store);
    auto first = Db::toggle_todo(store.db_path(), "t_r1");
    auto second = Db::toggle_todo(store.db_path(), "t_r1");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_TRUE(*first);
    EXPECT_FALSE(*second);
    EXPECT_EQ(edit_fixture::snapshot(store), before);
}

TEST(TodoEdits, ToggleOfAMissingOrUnreadableItemFailsAndWritesNothing) {
    struct Case {
        const char* what;
        const char* setup;
        const char* id;
        const char* message;
    };
    // Besides a missing id, a NULL, text or real done fails. Each message names index 0 and the
    // done column, so the read of done is refused rather than coerced.
    const Case cases[] = {
        {"no such item", "", "nope", "the TODO item no longer exists"},
        {"done is NULL", "INSERT INTO todos (id, done) VALUES ('t', NULL)", "t",
         "Invalid column type Null at index: 0, name: done"},
        {"done is text", "INSERT INTO todos (id, done) VALUES ('t', 'yes')", "t",
         "Invalid column type Text at index: 0, name: done"},
        {"done is real", "INSERT INTO todos (id, done) VALUES ('t', 1.5)", "t",
         "Invalid column type Real at index: 0, name: done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No column types, so that any value can be stored.
        TempStore store = TempStore::untyped();
        // An unrelated row, so that the snapshot comparison also covers rows the toggle must not
        // touch.
        store.exec("INSERT INTO todos (id, done) VALUES ('other', 0)");
        // An empty setup leaves the id absent from the table.
        if (*c.setup) store.exec(c.setup);
        const Snapshot before = edit_fixture::snapshot(store);
        auto toggled = Db::toggle_todo(store.db_path(), c.id);
        ASSERT_FALSE(toggled.ok());
        EXPECT_EQ(toggled.error().message(), c.message);
        // The snapshot must match, so a failed toggle writes nothing.
        EXPECT_EQ(edit_fixture::snapshot(store), before);
    }
}

// Each case runs one edit and compares two views of the store: every column except priority, and
// the priority column alone.
TEST(TodoEdits, PriorityAndDeleteChangeOnlyTheirItem) {
    using Edit = std::function<quillet::Status(const std::filesystem::path&)>;
    struct Case {
        const char* what;
        Edit edit;
        const char* id;
        std::optional<std::string> priority;  // the new priority; absent with deleted
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"priority raised", [](auto& p) { return Db::set_todo_priority(p, "t_r1", 2); }, "t_r1", "2", false},
        {"negative priority kept", [](auto& p) { return Db::set_todo_priority(p, "t_g1", -5); }, "t_g1", "-5",
         false},
        {"delete", [](auto& p) { return Db::delete_todo(p, "t_global"); }, "t_global", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore store = edit_fixture::tree_store();
        // The first view is the store with priority left out, so a priority edit must leave it
        // unchanged.
        Snapshot expected = edit_fixture::snapshot(store, {"priority"});
        Snapshot expected_priorities = edit_fixture::column_values(store, "todos", "priority");
        // A delete removes the item's key from both views. A priority edit changes only that
        // item's entry in the priority view, and at() throws if the fixture lacks the id.
        if (c.deleted) {
            expected.erase(key("todos", c.id));
            expected_priorities.erase(key("todos", c.id));
        } else if (c.priority) {
            expected_priorities.at(key("todos", c.id)) = *c.priority;
        }
        auto status = c.edit(store.db_path());
        ASSERT_TRUE(status.ok()) << status.error().message();
        EXPECT_EQ(edit_fixture::snapshot(store, {"priority"}), expected);
        EXPECT_EQ(edit_fixture::column_values(store, "todos", "priority"), expected_priorities);
    }
}

// Milliseconds are cut, not rounded: 999999 microseconds give .999. One microsecond before the
// epoch gives 1969-12-31T23:59:59.999Z, so a negative time falls to the earlier millisecond.
TEST(UtcMillisText, FormatsWithCutMilliseconds) {
    using namespace std::chrono;
    struct Case {
        sys_time<microseconds> when;
        const char* want;
    };
    const Case cases[] = {
        {sys_days{1970y / January / 1}, "1970-01-01T00:00:00.000Z"},
        {sys_days{2024y / May / 1} + 9h + 30min + 250ms, "2024-05-01T09:30:00.250Z"},
        {sys_days{2024y / February / 29} + 23h + 59min + 59s + 999999us, "2024-02-29T23:59:59.999Z"},
        {sys_days{1999y / December / 31} + 1us, "1999-12-31T00:00:00.000Z"},
        {sys_days{1970y / January / 1} - 1us, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        // The microsecond time is cast to system_clock's own duration, the time-point type that
        // now() supplies elsewhere in this file.
        EXPECT_EQ(quillet::utc_millis_text(time_point_cast<system_clock::duration>(c.when)), c.want);
    }
}

}  // namespace
