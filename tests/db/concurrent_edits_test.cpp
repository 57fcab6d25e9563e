// Edits made while the tracker is in the middle of writing: each edit waits for the
// tracker's transaction (the test sees it sleep on the lock before the tracker commits)
// and then acts on what it committed, losing none of it, and failing when the tracker
// deleted what the edit needs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "db/db.h"
#include "db/sqlite.h"
#include "edit_fixture.h"
#include "support/lock_waits.h"
#include "support/temp_store.h"

namespace {

using quillet::Db;
using quillet::EditTable;
using test_support::TempStore;

using Edit = std::function<quillet::Status(const std::filesystem::path&)>;

// A query to run against the store once both writers are done, paired with the text its result
// must read as.
struct Check {
    const char* query;
    const char* want;
};

struct ConcurrentCase {
    const char* what;
    const char* tracker_writes;  // inside the tracker's open transaction
    Edit edit;
    // Checks run after the tracker has committed and the edit has returned, so they see what both
    // writers left together.
    std::vector<Check> after;
    const char* fails_with = nullptr;  // the edit's error, when the tracker took away what it needs
};

// Each case takes the write lock through a raw connection standing for the tracker, writes inside
// that open transaction, starts the edit on another thread and commits only after the edit has
// been seen waiting. An edit that read before the commit would miss or undo the tracker's rows,
// which the checks then show.
TEST(ConcurrentEdits, AnEditWaitingForTheTrackerSeesWhatItCommitted) {
    const std::vector<ConcurrentCase> cases = {
        {"append keeps the tracker's note",
         "UPDATE runs SET notes = notes || char(10) || 'tracker' WHERE id = 'r1';",
         [](auto& p) { return Db::append_note(p, EditTable::Runs, "r1", "user"); },
         {{"SELECT notes FROM runs WHERE id = 'r1'", "old\ntracker\nuser"}}},
        {"toggle flips the state the tracker stored",
         "UPDATE todos SET done = 1, completed_at = '2024-05-01T09:30:00.250Z' WHERE id = 't_c1';",
         [](auto& p) {
             // t_c1 is stored undone and the tracker sets done = 1, so a toggle that reads the
             // committed row yields false, and the after checks expect completed_at cleared to
             // NULL rather than left at the tracker's time.
             auto toggled = Db::toggle_todo(p, "t_c1");
             if (!toggled.ok()) return quillet::Status(std::move(toggled).error());
             EXPECT_FALSE(*toggled);
             return quillet::Status();
         },
         {{"SELECT done FROM todos WHERE id = 't_c1'", "0"},
          {"SELECT quote(completed_at) FROM todos WHERE id = 't_c1'", "NULL"}}},
        {"delete takes along a run and an experiment the tracker added",
         R"sql(INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES ('late_exp', 'root/child/late', 'late', 'C', 't');
               INSERT INTO runs (id, experiment_id, started_at) VALUES ('late', 'G', 't'), ('later', 'late_exp', 't');
               INSERT INTO scalar_metrics (run_id, name, step, value) VALUES ('late', 'm_late', 1, 1.0), ('later', 'm_later', 1, 1.0);
               INSERT INTO todos (id, scope_type, scope_id, content) VALUES ('t_late', 'run', 'late', 'x');)sql",
         [](auto& p) {
             // The expected ids include late (a new run under G) and later (under late_exp, a new
             // child of C), which the edit can only find if it reads after the tracker's commit.
             auto deleted = Db::delete_experiment(p, "C");
             if (!deleted.ok()) return quillet::Status(std::move(deleted).error());
             EXPECT_EQ(*deleted, (std::vector<std::string>{"c1", "g1", "late", "later"}));
             return quillet::Status();
         },
         {{"SELECT COUNT(*) FROM runs WHERE experiment_id IN ('C', 'G', 'late_exp')", "0"},
          {"SELECT COUNT(*) FROM experiments WHERE id IN ('C', 'G', 'late_exp')", "0"},
          {"SELECT COUNT(*) FROM scalar_metrics WHERE run_id IN ('c1', 'g1', 'late', 'later')", "0"},
          {"SELECT COUNT(*) FROM todos WHERE id = 't_late'", "0"}}},
        {"archive takes along what the tracker added",
         R"sql(INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES ('late_exp', 'root/child/late', 'late', 'C', 't');
               INSERT INTO runs (id, experiment_id, started_at, status) VALUES ('late', 'late_exp', 't', 'running');)sql",
         [](auto& p) { return Db::archive_experiment(p, "R"); },
         {{"SELECT status FROM experiments WHERE id = 'late_exp'", "archived"},
          {"SELECT status FROM runs WHERE id = 'late'", "archived"}}},
        {"an item for an experiment the tracker deletes is not written",
         "DELETE FROM todos WHERE scope_id = 'O'; DELETE FROM experiments WHERE id = 'O';",
         [](auto& p) { return Db::add_todo(p, "late", 0, quillet::TodoScope(quillet::TodoScopeKind::Experiment), "O"); },
         {{"SELECT COUNT(*) FROM todos WHERE content = 'late'", "0"}},
         "the experiment no longer exists"},
        {"an item for a run the tracker deletes is not written", "DELETE FROM runs WHERE id = 'o1';",
         [](auto& p) { return Db::add_todo(p, "late", 0, quillet::TodoScope(quillet::TodoScopeKind::Run), "o1"); },
         {{"SELECT COUNT(*) FROM todos WHERE content = 'late'", "0"}},
         "the run no longer exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the tree per case, so one case's writes never reach the next.
        TempStore store = edit_fixture::tree_store();
        auto tracker = quillet::sqlite::Connection::open(store.db_path());
        ASSERT_TRUE(tracker.ok()) << tracker.error().message();
        // BEGIN IMMEDIATE takes SQLite's write lock at once, so the edit's own write has to wait
        // until COMMIT releases it.
        ASSERT_TRUE(tracker->exec("BEGIN IMMEDIATE").ok());
        // These writes stay uncommitted, and invisible to other connections, until the COMMIT
        // below.
        auto written = tracker->exec(c.tracker_writes);
        ASSERT_TRUE(written.ok()) << written.error().message();

        // edited is read only after join; done is atomic because it is read while the editor
        // thread may still be running.
        quillet::Status edited;
        std::atomic<bool> done{false};
        test_support::LockWaits waits;
        // There is no ASSERT between starting this thread and join, so no fatal failure can leave
        // the iteration while the thread still uses these locals by reference.
        std::thread editor([&] {
            edited = c.edit(store.db_path());
            done = true;
        });
        // The tracker commits only once the edit is blocked on its lock.
        const bool waited = waits.wait_for_first(std::chrono::seconds(4));
        // Read before COMMIT: if the edit had already finished here, it did not wait for the lock
        // and so acted without the tracker's writes.
        const bool finished_early = done.load();
        // The commit's result is kept rather than asserted, so join always runs first even when
        // COMMIT fails.
        auto committed = tracker->exec("COMMIT");
        editor.join();
        // If no wait showed up within 4 seconds the tracker commits anyway, so a missing wait is
        // reported here instead of hanging the test.
        EXPECT_TRUE(waited) << "the edit never waited for the tracker's lock";
        EXPECT_FALSE(finished_early) << "the edit ended while the tracker held the lock";
        ASSERT_TRUE(committed.ok()) << committed.error().message();
        // When the tracker deleted O or o1, the edit reads after the commit, finds no target and
        // must fail with exactly that message.
        if (c.fails_with) {
            ASSERT_FALSE(edited.ok());
            EXPECT_EQ(edited.error().message(), c.fails_with);
        } else {
            ASSERT_TRUE(edited.ok()) << edited.error().message();
        }
        for (const auto& check : c.after) {
            EXPECT_EQ(store.query_text(check.query), check.want) << check.query;
        }
    }
}

}  // namespace
