// Every edit of a record that is gone (deleted meanwhile by the tracker or by hand) changes
// no row: it fails, saying which record is gone, rather than report what did not happen,
// and leaves every row of the store as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/db.h"
#include "edit_fixture.h"
#include "support/temp_store.h"

namespace {

using edit_fixture::Snapshot;
using quillet::Db;
using quillet::EditTable;
using quillet::RunStatusEdit;
using test_support::TempStore;

using Edit = std::function<quillet::Status(const std::filesystem::path&)>;

// Messages are compared with exact string equality, so any change to the wording breaks these
// cases.
constexpr const char* kRunGone = "the run no longer exists";
constexpr const char* kExperimentGone = "the experiment no longer exists";
constexpr const char* kTodoGone = "the TODO item no longer exists";

struct GoneCase {
    const char* what;
    Edit edit;
    const char* message;
};

// Besides the unstored id "nope", cases pass an id of the other kind (G or R where a run is meant,
// r1 where an experiment is meant), and these must fail the same way.
TEST(GoneRecordEdits, EveryEditOfAnIdThatIsNotStoredFailsAndChangesNothing) {
    // set_status, unarchive_item, update_tags and append_note are called both with EditTable and
    // with the table's text, so that both forms are covered.
    const std::vector<GoneCase> cases = {
        {"rename", [](auto& p) { return Db::rename_run(p, "nope", "x"); }, kRunGone},
        {"rename to nothing", [](auto& p) { return Db::rename_run(p, "nope", " "); }, kRunGone},
        {"status of a run", [](auto& p) { return Db::set_status(p, EditTable::Runs, "nope", "failed"); }, kRunGone},
        {"status of an experiment", [](auto& p) { return Db::set_status(p, "experiments", "nope", "active"); },
         kExperimentGone},
        {"mark failed", [](auto& p) { return Db::edit_run_status(p, "nope", RunStatusEdit::MarkFailed); }, kRunGone},
        {"mark completed", [](auto& p) { return Db::edit_run_status(p, "nope", RunStatusEdit::MarkCompleted); },
         kRunGone},
        {"archive a run", [](auto& p) { return Db::edit_run_status(p, "nope", RunStatusEdit::Archive); }, kRunGone},
        {"unarchive a run", [](auto& p) { return Db::edit_run_status(p, "nope", RunStatusEdit::Unarchive); },
         kRunGone},
        {"a status edit of an experiment's id is no run's",
         [](auto& p) { return Db::edit_run_status(p, "G", RunStatusEdit::Archive); }, kRunGone},
        {"unarchive of a run by the table's text", [](auto& p) { return Db::unarchive_item(p, "runs", "nope"); },
         kRunGone},
        {"unarchive of an experiment",
         [](auto& p) { return Db::unarchive_item(p, EditTable::Experiments, "nope"); }, kExperimentGone},
        {"tags of a run", [](auto& p) { return Db::update_tags(p, EditTable::Runs, "nope", "[\"a\"]"); }, kRunGone},
        {"tags of an experiment", [](auto& p) { return Db::update_tags(p, "experiments", "nope", "x"); },
         kExperimentGone},
        {"a note on a run", [](auto& p) { return Db::append_note(p, EditTable::Runs, "nope", "n"); }, kRunGone},
        {"a note on an experiment", [](auto& p) { return Db::append_note(p, "experiments", "nope", "n"); },
         kExperimentGone},
        {"an experiment's id takes no run's note",
         [](auto& p) { return Db::append_note(p, EditTable::Runs, "G", "n"); }, kRunGone},
        {"the editor's notes of a run", [](auto& p) { return Db::replace_notes(p, EditTable::Runs, "nope", "n"); },
         kRunGone},
        {"the editor's empty notes of an experiment",
         [](auto& p) { return Db::replace_notes(p, EditTable::Experiments, "nope", ""); }, kExperimentGone},
        {"archive an experiment subtree", [](auto& p) { return Db::archive_experiment(p, "nope"); }, kExperimentGone},
        {"a run's id is no experiment to archive", [](auto& p) { return Db::archive_experiment(p, "r1"); },
         kExperimentGone},
        {"delete a run", [](auto& p) { return Db::delete_run(p, "nope"); }, kRunGone},
        {"delete an experiment subtree",
         [](auto& p) -> quillet::Status {
             // Only the error matters here; the list of deleted ids is dropped on success.
             auto deleted = Db::delete_experiment(p, "nope");
             if (!deleted.ok()) return std::move(deleted).error();
             return {};
         },
         kExperimentGone},
        {"toggle a TODO item", [](auto& p) -> quillet::Status {
             // The toggled state is dropped; only the error is passed on.
             auto toggled = Db::toggle_todo(p, "nope");
             if (!toggled.ok()) return std::move(toggled).error();
             return {};
         },
         kTodoGone},
        {"a TODO item's priority", [](auto& p) { return Db::set_todo_priority(p, "nope", 1); }, kTodoGone},
        {"delete a TODO item", [](auto& p) { return Db::delete_todo(p, "nope"); }, kTodoGone},
        {"a TODO item for an experiment",
         [](auto& p) { return Db::add_todo(p, "x", 0, quillet::TodoScope(quillet::TodoScopeKind::Experiment), "nope"); },
         kExperimentGone},
        {"a TODO item for a run",
         [](auto& p) { return Db::add_todo(p, "x", 0, quillet::TodoScope(quillet::TodoScopeKind::Run), "nope"); },
         kRunGone},
        {"a run's id names no experiment to add a TODO item for",
         [](auto& p) { return Db::add_todo(p, "x", 0, quillet::TodoScope(quillet::TodoScopeKind::Experiment), "r1"); },
         kExperimentGone},
        {"an experiment's id names no run to add a TODO item for",
         [](auto& p) { return Db::add_todo(p, "x", 2, quillet::TodoScope(quillet::TodoScopeKind::Run), "R"); },
         kRunGone},
    };
    // Each case gets a fresh copy of the tree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempStore store = edit_fixture::tree_store();
        // The snapshot covers every row of every labelled table, so any write made before the
        // failure would show as a difference at the end.
        const Snapshot before = edit_fixture::snapshot(store);
        auto status = c.edit(store.db_path());
        // The ASSERT comes first so that error() is read only when the status really failed.
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message(), c.message);
        EXPECT_EQ(edit_fixture::snapshot(store), before);
    }
}

// An experiment row gone while its runs and its child experiments stay (their parent_id
// still names it): deleting or archiving that experiment id fails as a whole, so neither the
// orphaned runs nor the children and their runs are touched by half an edit.
TEST(GoneRecordEdits, ASubtreeEditOfAGoneExperimentLeavesItsOrphansAlone) {
    struct Gone {
        const char* id;
        const char* what;
    };
    // Deleting G orphans run g1 only; deleting C orphans run c1 and its child G, and through G run
    // g1.
    for (const Gone gone : {Gone{"G", "a leaf with a run"}, Gone{"C", "a parent with a run and a child"}}) {
        for (const bool archive : {true, false}) {
            SCOPED_TRACE(std::string(gone.what) + (archive ? ", archive" : ", delete"));
            TempStore store = edit_fixture::tree_store();
            // Foreign keys are switched off first so the experiment row can be deleted while runs
            // and child experiments still name it in their parent columns.
            store.exec(std::string("PRAGMA foreign_keys=OFF; DELETE FROM experiments WHERE id = '") + gone.id + "'");
            const Snapshot before = edit_fixture::snapshot(store);
            // On the delete path the status starts as success and is replaced only if the delete
            // fails, so a delete that went through makes the ASSERT below fail.
            quillet::Status status = archive ? Db::archive_experiment(store.db_path(), gone.id) : quillet::Status{};
            if (!archive) {
                auto deleted = Db::delete_experiment(store.db_path(), gone.id);
                if (!deleted.ok()) status = std::move(deleted).error();
            }
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error().message(), kExperimentGone);
            // Equal snapshots show that the orphaned runs, the children and their rows were
            // neither archived nor deleted.
            EXPECT_EQ(edit_fixture::snapshot(store), before);
        }
    }
}

}  // namespace
