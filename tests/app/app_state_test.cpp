/*
 * Checks how AppState, opened over a temporary store by AppStore::open_state, loads and refreshes
 * its experiment and run lists, the selection summary and the live metric preview, and how
 * notifications and the text forms of its modes behave. Each test writes its rows, opens a state,
 * and then changes the store through the store's own connection between explicit refresh calls,
 * standing for the tracker writing while the program runs. Lists are read only after the refresh
 * that should have changed them, since opening or selecting alone does not reload runs.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/app_store.h"
#include "support/selection.h"

namespace quillet {
namespace {

using testing::AppStore;

// Ids in list order, so comparing with a vector checks the order of the list as well as its
// contents.
std::vector<std::string> ids_of(const std::vector<Experiment>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.id);
    return out;
}
std::vector<std::string> ids_of(const std::vector<Run>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.id);
    return out;
}

// An empty store still yields an overview summary, never a null one, with zero counts, and opening
// raises no notification.
TEST(AppStateStart, EmptyStoreStartsWithNothing) {
    AppStore store;
    AppState state = store.open_state();
    EXPECT_TRUE(state.experiments.empty());
    EXPECT_TRUE(state.runs.empty());
    EXPECT_EQ(state.current_experiment(), nullptr);
    EXPECT_EQ(state.current_run(), nullptr);
    const auto* overview = state.selection_summary.overview();
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->recent_runs.empty());
    EXPECT_EQ(overview->leaf_experiment_count, 0);
    EXPECT_EQ(overview->total_runs, 0);
    EXPECT_FALSE(state.notification);
}

TEST(AppStateStart, OverviewListsTheFiveNewestRuns) {
    AppStore store;
    store.add_experiment("e1", "a", "a");
    store.add_experiment("e2", "a/b", "b", "e1");
    // The start days rise with i, so r7 is the newest run; the overview keeps five of the seven,
    // newest first, while total_runs counts all seven.
    for (int i = 1; i <= 7; ++i) {
        store.add_run("r" + std::to_string(i), "e2", {}, "completed", "2024-01-0" + std::to_string(i));
    }
    AppState state = store.open_state();
    const auto* overview = state.selection_summary.overview();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(ids_of(overview->recent_runs), (std::vector<std::string>{"r7", "r6", "r5", "r4", "r3"}));
    EXPECT_EQ(overview->total_runs, 7);
    // e1 is e2's parent, so only e2 counts as a leaf experiment.
    EXPECT_EQ(overview->leaf_experiment_count, 1);
}

// Only the exact lowercase status "archived" hides a row: e3's "Archived" and r2's "ARCHIVED" are
// listed like any other status.
TEST(AppStateRefresh, ArchivedItemsAreHiddenByExactStatus) {
    AppStore store;
    store.add_experiment("e1", "a", "a");
    store.add_experiment("e2", "b", "b", {}, "", "archived");
    store.add_experiment("e3", "c", "c", {}, "", "Archived");
    store.add_run("r1", "e1", {}, "archived", "2024-01-01");
    store.add_run("r2", "e1", {}, "ARCHIVED", "2024-01-02");
    store.add_run("r3", "e1", {}, "running", "2024-01-03");
    AppState state = store.open_state();
    EXPECT_EQ(ids_of(state.experiments), (std::vector<std::string>{"e1", "e3"}));
    // Runs belong to the selected experiment and appear only after refresh_runs.
    test_support::select_experiment_at(state, 0);
    ASSERT_TRUE(state.refresh_runs().ok());
    EXPECT_EQ(ids_of(state.runs), (std::vector<std::string>{"r2", "r3"}));

    // show_archived acts only through the refreshes, so both lists are read again before checking
    // that the hidden rows return.
    state.show_archived = true;
    ASSERT_TRUE(state.refresh_experiments().ok());
    ASSERT_TRUE(state.refresh_runs().ok());
    EXPECT_EQ(ids_of(state.experiments), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_EQ(ids_of(state.runs), (std::vector<std::string>{"r1", "r2", "r3"}));
}

// A selection index past the end of its list counts as no selection, for runs and experiments
// alike.
TEST(AppStateRefresh, AnIndexPastTheEndIsNoSelection) {
    AppStore store;
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    AppState state = store.open_state();
    ASSERT_TRUE(state.select_experiment("e1"));
    // There is one run, so index 3 points past it.
    test_support::select_run_at(state, 3);
    EXPECT_EQ(state.current_run(), nullptr);

    // A selected experiment past the end leaves the runs as they were.
    test_support::select_experiment_at(state, 4);
    EXPECT_EQ(state.current_experiment(), nullptr);
    // The refresh succeeds and keeps r1 rather than emptying the run list.
    ASSERT_TRUE(state.refresh_runs().ok());
    EXPECT_EQ(ids_of(state.runs), std::vector<std::string>{"r1"});
}

// One refresh reads several lists in turn; a failure in one returns an error but leaves that list
// as it was and does not undo lists already read.
TEST(AppStateRefresh, AFailingReadMidwayKeepsTheEarlierLists) {
    AppStore store;
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", "first", "completed", "2024-01-01");
    AppState state = store.open_state();
    test_support::select_experiment_at(state, 0);
    ASSERT_TRUE(state.refresh_live().ok());
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    ASSERT_EQ(state.selection_summary.leaf()->runs.size(), 1u);

    // The tracker adds an experiment and a run whose name is stored as a blob,
    // which the run list cannot read.
    store.add_experiment("e2", "b", "b");
    store.exec(
        "INSERT INTO runs (id, experiment_id, name, started_at, status) "
        "VALUES ('r2', 'e1', X'34', '2024-01-02', 'running');");
    // The error's message carries the database's own text, which is checked so that the failure is
    // the unreadable name and not some other fault.
    Status result = state.refresh_live();
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message().find("Invalid column type"), std::string::npos)
        << result.error().message();
    // The experiment list was read before the failure, so e2 is already there, while the runs and
    // the leaf summary keep their single run.
    EXPECT_EQ(ids_of(state.experiments), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_EQ(ids_of(state.runs), std::vector<std::string>{"r1"});
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    EXPECT_EQ(state.selection_summary.leaf()->runs.size(), 1u);

    // When the experiment list itself fails, it keeps what it held, and the steps after it
    // still run: the runs follow the store.
    store.exec("DELETE FROM runs WHERE id = 'r2';");
    store.exec(
        "INSERT INTO experiments (id, path, name, created_at) VALUES ('e3', 'c', X'37', '2030-01-01');");
    store.add_run("r3", "e1", "third", "completed", "2024-01-03");
    // e3's blob name fails the experiment read: e3 is not added, yet the run list and summary are
    // still read and take in r3.
    ASSERT_FALSE(state.refresh_live().ok());
    EXPECT_EQ(ids_of(state.experiments), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_EQ(ids_of(state.runs), (std::vector<std::string>{"r1", "r3"}));
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    EXPECT_EQ(state.selection_summary.leaf()->runs.size(), 2u);
}

// The preview source depends on what is selected: a parent experiment, a leaf alone, or a run.
TEST(AppStateRefresh, LivePreviewFollowsTheSelection) {
    AppStore store;
    store.add_experiment("p", "p", "p");
    store.add_experiment("leaf", "p/leaf", "leaf", "p");
    store.add_run("r1", "leaf", {}, "completed", "2024-01-01");
    store.add_run("r2", "leaf", {}, "running", "2024-01-02");
    store.add_curve("r1", "loss", {{1, 0.5}});
    store.add_curve("r2", "acc", {{1, 0.9}});
    AppState state = store.open_state();

    // A parent experiment gets no preview.
    test_support::select_experiment_at(state, 0);
    ASSERT_TRUE(state.refresh_live().ok());
    EXPECT_TRUE(state.metric_histories.empty());

    // A leaf without a selected run previews its last completed run.
    test_support::select_experiment_at(state, 1);
    ASSERT_TRUE(state.refresh_live().ok());
    ASSERT_EQ(state.metric_histories.size(), 1u);
    EXPECT_EQ(state.metric_histories[0].first, "loss");

    // A selected run is previewed itself, never the leaf's representative run.
    test_support::select_run_at(state, 1);
    ASSERT_TRUE(state.refresh_live().ok());
    ASSERT_EQ(state.metric_histories.size(), 1u);
    EXPECT_EQ(state.metric_histories[0].first, "acc");
}

TEST(AppStateNotify, ANewMessageReplacesTheOld) {
    AppStore store;
    AppState state = store.open_state();
    state.notify(NotificationLevel::Error, "Delete failed: x");
    // Posted an hour ago, so that a creation instant kept from it would show.
    state.notification->created -= std::chrono::hours(1);
    // Taken before the second notify, so the new creation instant must be at least this.
    const auto before = std::chrono::steady_clock::now();
    std::string owned = "Run renamed";
    // The message is passed by move, checking the rvalue overload stores the text itself.
    state.notify(NotificationLevel::Ok, std::move(owned));
    ASSERT_TRUE(state.notification);
    EXPECT_EQ(state.notification->message, "Run renamed");
    EXPECT_EQ(state.notification->level, NotificationLevel::Ok);
    // The new message starts its own time-out.
    EXPECT_GE(state.notification->created, before);
    EXPECT_LE(state.notification->created, std::chrono::steady_clock::now());
}

// Each view mode's text reads back as the same mode, and text that matches no variant, compared
// case-sensitively, gives the first variant.
TEST(Modes, TextFormsRoundTripAndUnknownTextsGiveTheFirstVariant) {
    for (ViewMode m : {ViewMode::Explorer, ViewMode::Detail, ViewMode::Compare, ViewMode::Diff,
                       ViewMode::Registry, ViewMode::Lineage, ViewMode::Todo}) {
        EXPECT_EQ(view_mode_from_text(view_mode_text(m)), m);
    }
    EXPECT_EQ(view_mode_text(ViewMode::Lineage), "lineage");
    EXPECT_EQ(view_mode_from_text("Todo"), ViewMode::Explorer);
    EXPECT_EQ(detail_tab_from_text("INFO"), DetailTab::Summary);
    EXPECT_EQ(detail_tab_from_text("info"), DetailTab::Info);
    EXPECT_EQ(todo_filter_from_text("experiment"), TodoFilter::Experiment);
    EXPECT_EQ(focus_from_text(""), Focus::Tree);
}

}  // namespace
}  // namespace quillet
