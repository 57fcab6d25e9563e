#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "app/app_store.h"
#include "support/selection.h"
#include "app/artifact_dirs.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::AppStore;

// Only a single ordinary name passes. "..." counts because it is neither "." nor "..". An empty
// string, the dot entries, anything with a slash and a string holding a NUL all fail.
TEST(PlainPathComponent, OnlyOneOrdinaryName) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"01HZX3K9", true}, {"run.1", true}, {"...", true}, {"", false}, {".", false},
        {"..", false},      {"a/b", false},  {"/", false},   {std::string("a\0b", 3), false},
    };
    // The id is streamed after a failed expectation so the failing case is named. The NUL case is
    // built with an explicit length of 3 so the character after the NUL is kept.
    for (const auto& [id, plain] : cases) EXPECT_EQ(is_plain_path_component(id), plain) << id;
}

// Two runs of one experiment each get artifact files. Deleting r1 must remove its whole directory,
// nested file included, and leave r2's file alone.
TEST(DeleteRun, RemovesOnlyTheRunsOwnArtifactDirectory) {
    AppStore store;
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    store.add_run("r2", "e1", {}, "completed", "2024-01-02");
    store.write_file("artifacts/r1/nested/t.npy", "x");
    store.write_file("artifacts/r2/t.npy", "y");
    // The state is opened after all seeding, so it sees the rows and files just written.
    AppState state = store.open_state();
    ASSERT_TRUE(state.delete_run("r1").ok());
    EXPECT_FALSE(fs::exists(store.dir() / "artifacts/r1"));
    EXPECT_TRUE(fs::exists(store.dir() / "artifacts/r2/t.npy"));
    // The lookup itself must succeed, and its value must be false once the row is gone.
    EXPECT_FALSE(state.db.get_run("r1").value());
    // A run without an artifact directory is deleted silently.
    ASSERT_TRUE(state.delete_run("r2").ok());
    EXPECT_FALSE(state.db.get_run("r2").value());
}

// Each case gives either an id that is no plain component, or a plain id whose place under
// artifacts is a file or a link, together with a prepare step that lays out files first. Deletion
// must still succeed and drop the row, while every file outside that run's own directory survives.
TEST(DeleteRun, HostileIdsRemoveNothingOutsideTheirDirectory) {
    struct Case {
        const char* name;
        std::string id;
        std::function<void(AppStore&, const fs::path& outside)> prepare;
    };
    const std::vector<Case> cases = {
        {"empty id", "", [](AppStore&, const fs::path&) {}},
        {"dot", ".", [](AppStore&, const fs::path&) {}},
        {"dot dot", "..", [](AppStore&, const fs::path&) {}},
        {"slash", "a/b", [](AppStore& s, const fs::path&) { s.write_file("artifacts/a/b/f", "x"); }},
        {"plain file", "file", [](AppStore& s, const fs::path&) { s.write_file("artifacts/file", "x"); }},
        {"link outside", "link",
         [](AppStore& s, const fs::path& outside) {
             // A link named like the run id points at a directory in another store, and that
             // directory's keep.txt must survive the delete.
             fs::create_directory_symlink(outside, s.dir() / "artifacts/link");
         }},
        {"link inside the run directory", "inner",
         [](AppStore& s, const fs::path& outside) {
             // The id names a real directory that holds a link to the outside directory. Deleting
             // must remove the directory without descending through the link.
             s.write_file("artifacts/inner/f", "x");
             fs::create_directory_symlink(outside, s.dir() / "artifacts/inner/out");
         }},
    };
    // Every case starts from fresh stores, so no case sees another's files or rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        AppStore elsewhere;  // a directory outside the store
        // The outside path is handed to prepare so that links can point at it.
        const fs::path outside = elsewhere.dir() / "precious";
        elsewhere.write_file("precious/keep.txt", "keep");
        // Files beside the run's place and at the store root that no case may touch.
        store.write_file("artifacts/other/keep.txt", "keep");
        store.write_file("keep.txt", "keep");
        // Prepare runs before the run row is added and before the state opens.
        c.prepare(store, outside);
        store.add_experiment("e1", "a", "a");
        store.add_run(c.id, "e1", {}, "completed", "2024-01-01");
        AppState state = store.open_state();
        ASSERT_TRUE(state.delete_run(c.id).ok());
        EXPECT_FALSE(state.db.get_run(c.id).value());
        EXPECT_TRUE(fs::exists(outside / "keep.txt"));
        EXPECT_TRUE(fs::exists(store.dir() / "artifacts/other/keep.txt"));
        EXPECT_TRUE(fs::exists(store.dir() / "keep.txt"));
        // The database file must survive even for the empty, "." and ".." ids, which joined to
        // artifacts would name artifacts itself or the store directory.
        EXPECT_TRUE(fs::exists(store.dir() / "quillet.db"));
        // An id with a slash is not a plain component, so the nested directory it would name is
        // left in place.
        if (c.id == "a/b") {
            EXPECT_TRUE(fs::exists(store.dir() / "artifacts/a/b/f"));
        }
        // A plain file bearing the run id is not a run directory, so it stays.
        if (c.id == "file") {
            EXPECT_TRUE(fs::exists(store.dir() / "artifacts/file"));
        }
        // symlink_status inspects the entry itself, so this also fails if a link were left behind.
        // The inner directory is gone, while its link's target survives, as checked above.
        if (c.id == "inner") {
            EXPECT_FALSE(fs::exists(fs::symlink_status(store.dir() / "artifacts/inner")));
        }
    }
}

// The run's place under artifacts is itself a link, to a directory or to a file in another store.
// Deleting must remove the link only.
TEST(DeleteRun, ALinkInTheRunsPlaceIsRemovedItselfAndItsTargetIsLeftAlone) {
    struct Case {
        const char* name;
        bool to_directory;  // else to a file
    };
    for (const Case c : {Case{"link to a directory", true}, Case{"link to a file", false}}) {
        SCOPED_TRACE(c.name);
        AppStore store;
        AppStore elsewhere;  // outside the store
        elsewhere.write_file("target/keep.txt", "keep");
        elsewhere.write_file("target/nested/deep.txt", "deep");
        // In the file case the link points straight at keep.txt.
        const fs::path target = c.to_directory ? elsewhere.dir() / "target" : elsewhere.dir() / "target/keep.txt";
        fs::create_directories(store.dir() / "artifacts");
        fs::create_symlink(target, store.dir() / "artifacts/r1");
        store.add_experiment("e1", "a", "a");
        store.add_run("r1", "e1", {}, "completed", "2024-01-01");
        AppState state = store.open_state();
        ASSERT_TRUE(state.delete_run("r1").ok());
        // symlink_status looks at the link and not its target, so this holds only if the link
        // itself was removed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(store.dir() / "artifacts/r1")));
        // Both target files survive, the nested one included, which shows nothing behind the link
        // was removed.
        EXPECT_EQ(testing::read_file(elsewhere.dir() / "target/keep.txt"), "keep");
        EXPECT_EQ(testing::read_file(elsewhere.dir() / "target/nested/deep.txt"), "deep");
    }
}

// When artifacts is itself a link, deletion goes through it to the run's directory on the other
// side. It does not follow a link found inside that run's directory, and it does not remove a
// plain file bearing a run id.
TEST(DeleteRun, ALinkedArtifactsDirectoryIsFollowedAndNothingBelowIt) {
    // Users point artifacts at a bigger disk through a link.
    AppStore store;
    AppStore disk;
    disk.write_file("arts/r1/nested/t.npy", "x");
    disk.write_file("arts/r2/t.npy", "y");
    disk.write_file("arts/file", "plain file bearing the id");
    disk.write_file("precious/keep.txt", "keep");
    // The store's artifacts entry points at disk/arts, and r1's directory there holds a link out
    // to disk/precious.
    fs::create_directory_symlink(disk.dir() / "arts", store.dir() / "artifacts");
    fs::create_directory_symlink(disk.dir() / "precious", disk.dir() / "arts/r1/out");
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    // A run whose id matches the plain file arts/file, which must survive.
    store.add_run("file", "e1", {}, "completed", "2024-01-02");
    AppState state = store.open_state();
    ASSERT_TRUE(state.delete_run("r1").ok());
    ASSERT_TRUE(state.delete_run("file").ok());
    EXPECT_FALSE(fs::exists(fs::symlink_status(disk.dir() / "arts/r1")));
    // The artifacts entry must still be a link afterwards; only the run's directory behind it
    // goes.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(store.dir() / "artifacts")));
    EXPECT_EQ(testing::read_file(disk.dir() / "arts/r2/t.npy"), "y");
    EXPECT_EQ(testing::read_file(disk.dir() / "arts/file"), "plain file bearing the id");
    EXPECT_EQ(testing::read_file(disk.dir() / "precious/keep.txt"), "keep");
}

// Each row gives the runs, the deleted run, and the marks, baseline, mark cursor and selected row
// before and after the delete. Second case: marks r2 r1 r3 r2 with baseline r1 lose both copies of
// r2, leaving r1 r3. The baseline stays on r1, now mark 0, and cursor 1 stays 1.
TEST(DeleteRun, MarksBaselineAndSelectionFollow) {
    struct Case {
        const char* name;
        std::vector<std::string> runs;
        std::string deleted;
        std::vector<std::string> marks;
        std::optional<std::string> baseline;  // the run chosen as the baseline
        std::size_t cursor;                   // in the selection window
        std::size_t selected;
        std::vector<std::string> marks_after;
        std::size_t baseline_after;  // index into the marks left
        std::size_t cursor_after;
        std::optional<std::size_t> selected_after;
    };
    // Third case: the deleted r3 was the baseline, so the baseline falls to mark 0. Cursor 1 drops
    // to 0 with one mark left, and selected row 2 of three becomes row 1, the new last row. In the
    // last case, deleting the only run leaves no row selected.
    const std::vector<Case> cases = {
        {"only marked run", {"r1", "r2"}, "r1", {"r1"}, "r1", 0, 0, {}, 0, 0, 0},
        {"the baseline stays on its run", {"r1", "r2", "r3"}, "r2", {"r2", "r1", "r3", "r2"}, "r1", 1, 0,
         {"r1", "r3"}, 0, 1, 0},
        {"the baseline deleted: the first mark", {"r1", "r2", "r3"}, "r3", {"r1", "r3"}, "r3", 1, 2, {"r1"}, 0, 0,
         1},
        {"the cursor's row deleted last: the cursor on the new last row", {"r1", "r2", "r3"}, "r3",
         {"r1", "r2", "r3"}, std::nullopt, 2, 0, {"r1", "r2"}, 0, 1, 0},
        {"only run", {"r1"}, "r1", {}, std::nullopt, 0, 0, {}, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        store.add_experiment("e1", "a", "a");
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            // Each run gets its own timestamp built from its index.
            store.add_run(c.runs[i], "e1", {}, "completed", "2024-01-0" + std::to_string(i + 1));
        }
        AppState state = store.open_state();
        // The first experiment is selected and its runs are loaded before a row can be selected.
        test_support::select_experiment_at(state, 0);
        ASSERT_TRUE(state.refresh_runs().ok());
        test_support::select_run_at(state, c.selected);
        // Marks, baseline and cursor are set directly, and marked experiments are then recomputed
        // from them, so the delete starts from a consistent state.
        state.marked_runs = c.marks;
        state.baseline_run = c.baseline;
        state.selection_cursor = c.cursor;
        state.refresh_marked_experiments();
        ASSERT_TRUE(state.delete_run(c.deleted).ok());
        EXPECT_EQ(state.marked_runs, c.marks_after);
        EXPECT_EQ(state.baseline_mark(), c.baseline_after);
        EXPECT_EQ(state.selection_cursor, c.cursor_after);
        EXPECT_EQ(state.selected_run(), c.selected_after);
        // Marked experiments must follow the marks: the set is empty exactly when no mark is left.
        EXPECT_EQ(state.marked_experiments.empty(), c.marks_after.empty());
    }
}

// Deleting root also removes its child experiment. Both runs' artifact directories therefore go,
// while the unrelated experiment's run keeps its file.
TEST(DeleteExperiment, RemovesTheSubtreesDirectories) {
    AppStore store;
    store.add_experiment("root", "root", "root");
    store.add_experiment("child", "root/child", "child", "root");
    store.add_experiment("other", "other", "other");
    store.add_run("r1", "root", {}, "completed", "2024-01-01");
    store.add_run("r2", "child", {}, "completed", "2024-01-02");
    store.add_run("r3", "other", {}, "completed", "2024-01-03");
    for (const char* id : {"r1", "r2", "r3"}) store.write_file(fs::path("artifacts") / id / "f", "x");
    AppState state = store.open_state();
    // Marks are set without refreshing marked experiments, so the delete itself must leave
    // marked_experiments computed from what remains.
    state.marked_runs = {"r3", "r2", "r1"};
    state.baseline_run = "r1";
    ASSERT_TRUE(state.delete_experiment("root").ok());
    EXPECT_FALSE(fs::exists(store.dir() / "artifacts/r1"));
    EXPECT_FALSE(fs::exists(store.dir() / "artifacts/r2"));
    EXPECT_TRUE(fs::exists(store.dir() / "artifacts/r3/f"));
    // r2 and r1 belong to the deleted subtree, so only r3 stays marked.
    EXPECT_EQ(state.marked_runs, std::vector<std::string>{"r3"});
    EXPECT_FALSE(state.baseline_run) << "the deleted baseline is no longer chosen";
    // With no baseline chosen, baseline_mark gives 0.
    EXPECT_EQ(state.baseline_mark(), 0u);
    EXPECT_EQ(state.marked_experiments, std::set<std::string>{"other"});
    ASSERT_EQ(state.experiments.size(), 1u);
    // Only the other root remains loaded, because the child went with root.
    EXPECT_EQ(state.experiments[0].id, "other");
}

// The selection after a subtree delete stays on its experiment, or takes the place of the
// deleted one in the tree, with the tree asked to highlight it.
TEST(DeleteExperiment, TheSelectionKeepsItsPlace) {
    // selected is the experiment chosen before the delete. tree_asked says whether pending_select
    // must then carry the new choice.
    struct Case {
        const char* name;
        const char* selected;
        const char* deleted;
        const char* selected_after;
        bool tree_asked;
    };
    const Case cases[] = {
        {"another experiment stays selected", "other", "root", "other", false},
        {"the deleted root: its next sibling", "root", "root", "other", true},
        {"a child of the deleted root: the root's next sibling", "child", "root", "other", true},
        {"the last root: the sibling before it", "other", "other", "root", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        store.add_experiment("root", "root", "root");
        store.add_experiment("child", "root/child", "child", "root");
        store.add_experiment("other", "other", "other");
        store.add_run("r1", "root", {}, "completed", "2024-01-01");
        store.add_run("r3", "other", {}, "completed", "2024-01-03");
        AppState state = store.open_state();
        // This makes c.selected the current experiment, as choosing it in the tree would.
        state.follow_tree_selection(std::string(c.selected));
        ASSERT_TRUE(state.delete_experiment(c.deleted).ok());
        ASSERT_NE(state.current_experiment(), nullptr);
        EXPECT_EQ(state.current_experiment()->id, c.selected_after);
        // pending_select is set only when the selection had to move; otherwise it stays empty.
        EXPECT_EQ(state.pending_select, c.tree_asked ? std::optional<std::string>(c.selected_after) : std::nullopt);
        // The runs and the summary are the new experiment's own.
        ASSERT_EQ(state.runs.size(), 1u);
        EXPECT_EQ(state.runs[0].experiment_id, c.selected_after);
        // No run is selected in the newly loaded list.
        EXPECT_FALSE(state.selected_run());
        const auto* leaf = state.selection_summary.leaf();
        const auto* parent = state.selection_summary.parent();
        // The summary holds either a leaf or a parent entry, and whichever it is must name the new
        // experiment. The names equal the ids in this test.
        EXPECT_EQ(leaf ? leaf->name : parent ? parent->name : "", c.selected_after);
    }
}

// Marked experiments are taken from marked runs that exist: x has no row and is skipped, and the
// duplicate r1 collapses in the set.
TEST(Marks, UnmarkRemovesEveryCopyAndMarkedExperimentsSkipMissingRuns) {
    AppStore store;
    store.add_experiment("e1", "a", "a");
    store.add_experiment("e2", "b", "b");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    store.add_run("r2", "e2", {}, "completed", "2024-01-02");
    AppState state = store.open_state();
    state.marked_runs = {"r1", "x", "r2", "r1"};
    state.refresh_marked_experiments();
    EXPECT_EQ(state.marked_experiments, (std::set<std::string>{"e1", "e2"}));
    // Unmarking removes every copy of r1 and keeps the other marks in order.
    state.unmark_run("r1");
    EXPECT_EQ(state.marked_runs, (std::vector<std::string>{"x", "r2"}));
    // The list overload removes several ids at once and ignores zzz, which is not marked.
    state.unmark_run(std::vector<std::string>{"x", "r2", "zzz"});
    EXPECT_TRUE(state.marked_runs.empty());
}

// Each loader replaces its list and sets its cursor. Models come out with bert first though it was
// added second, and the registry cursor 3 ends at 0.
TEST(Loaders, RegistryAndTodosReplaceTheirListsAndCursors) {
    AppStore store;
    store.add_model("m2", "resnet", "2");
    store.add_model("m1", "bert", "1");
    store.exec(
        "INSERT INTO todos (id, scope_type, scope_id, content, priority) VALUES "
        "('t1', 'global', NULL, 'g', 0), ('t2', 'run', 'r1', 'a', 5), ('t3', 'run', 'r2', 'b', 1),"
        "('t4', 'experiment', 'e1', 'c', 0);");
    AppState state = store.open_state();
    state.registry_cursor = 3;
    ASSERT_TRUE(state.load_registry_data().ok());
    ASSERT_EQ(state.models.size(), 2u);
    EXPECT_EQ(state.models[0].name, "bert");
    EXPECT_EQ(state.registry_cursor, 0u);

    state.todo_filter = TodoFilter::Run;
    state.todo_cursor = 9;
    ASSERT_TRUE(state.load_todo_data().ok());
    ASSERT_EQ(state.todos.size(), 2u);
    EXPECT_EQ(state.todos[0].id, "t2");
    EXPECT_EQ(state.todo_cursor, 1u);
    state.todo_filter = TodoFilter::All;
    ASSERT_TRUE(state.load_todo_data().ok());
    EXPECT_EQ(state.todos.size(), 4u);
    EXPECT_EQ(state.todo_cursor, 1u);
}

// The path lists ids from the outermost loaded ancestor down to the given id, and an unknown id
// stands alone. The walk stops once an id would repeat, so the x/y parent cycle gives y then x for
// x.
TEST(ExperimentIdPath, FollowsLoadedParentsAndEndsOnACycle) {
    AppStore store;
    store.add_experiment("root", "r", "r");
    store.add_experiment("child", "r/c", "c", "root");
    store.add_experiment("grand", "r/c/g", "g", "child");
    store.add_experiment("x", "x", "x", "y");
    store.add_experiment("y", "y", "y", "x");
    AppState state = store.open_state();
    EXPECT_EQ(state.experiment_id_path("root"), std::vector<std::string>{"root"});
    EXPECT_EQ(state.experiment_id_path("grand"), (std::vector<std::string>{"root", "child", "grand"}));
    EXPECT_EQ(state.experiment_id_path("unknown"), std::vector<std::string>{"unknown"});
    EXPECT_EQ(state.experiment_id_path("x"), (std::vector<std::string>{"y", "x"}));
}

}  // namespace
}  // namespace quillet
