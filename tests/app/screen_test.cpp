/*
 * Tests how AppState moves between the explorer and the compare, diff and full-screen list views.
 * Each test builds a fresh store with marked_pair, which gives one experiment and two runs that
 * are both marked. It then drives open_compare, show_compare_as, leave_compare, open_full_screen
 * and the back_to_explorer verbs. After each step it checks the view, the focus, the loaded
 * compare data and any notification.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app_store.h"
#include "support/selection.h"

namespace quillet {
namespace {

using testing::AppStore;

// A leaf with two runs, both marked; `readable` false stores a metric value that is no
// number, so that loading the compare data fails.
AppState marked_pair(AppStore& store, bool readable) {
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    store.add_run("r2", "e1", {}, "completed", "2024-01-02");
    store.add_metric("r1", 1, "loss", 0.5);
    // The value column gets the text 'x' for r2, so reading the metrics for compare fails; in the
    // readable store only r1 has a metric at all.
    if (!readable) store.exec("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('r2', 1, 'loss', 'x')");
    AppState state = store.open_state();
    // The marks are set straight on the state after it is opened, so open_compare finds two marked
    // runs without any marking verb being called.
    state.marked_runs = {"r1", "r2"};
    return state;
}

TEST(AppStateScreen, OpenCompareShowsTheViewOrKeepsItWithTheCallersReport) {
    using Failure = AppState::CompareLoadFailure;
    // One row per scenario: which store to build, the mode asked for, the failure policy, whether
    // the view should end up shown, and the start of the expected error message; nullopt there
    // means no notification at all.
    struct Case {
        const char* what;
        bool readable;
        ViewMode mode;
        Failure on_failure;
        bool shown;
        std::optional<std::string> report_prefix;
    };
    // When the data loads, the failure policy makes no difference. When it fails, Notify reports
    // with a prefix chosen by mode ("Compare failed: " or "Diff failed: "), and Quiet leaves no
    // notification.
    const Case cases[] = {
        {"compare loaded", true, ViewMode::Compare, Failure::Notify, true, std::nullopt},
        {"diff loaded", true, ViewMode::Diff, Failure::Quiet, true, std::nullopt},
        {"compare fails, reported", false, ViewMode::Compare, Failure::Notify, false, "Compare failed: "},
        {"diff fails, reported", false, ViewMode::Diff, Failure::Notify, false, "Diff failed: "},
        {"compare fails quietly", false, ViewMode::Compare, Failure::Quiet, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store per case, so no mark, view or notification carries over from the row before.
        AppStore store;
        AppState state = marked_pair(store, c.readable);
        // The return value says whether the view was shown; on failure the view stays Explorer and
        // no compare data is kept.
        EXPECT_EQ(state.open_compare(c.mode, c.on_failure), c.shown);
        EXPECT_EQ(state.view(), c.shown ? c.mode : ViewMode::Explorer);
        EXPECT_EQ(state.compare.has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(state.compare->scroll, 0u);
        }
        ASSERT_EQ(state.notification.has_value(), c.report_prefix.has_value());
        if (c.report_prefix) {
            EXPECT_EQ(state.notification->level, NotificationLevel::Error);
            // rfind with position 0 returns 0 only when the message starts with the prefix; the
            // full message is printed if it does not.
            EXPECT_EQ(state.notification->message.rfind(*c.report_prefix, 0), 0u) << state.notification->message;
        }
    }
}

// Registry is not a compare mode, and one mark is too few; both refusals leave the explorer, the
// compare data and the notification untouched, even under Notify.
TEST(AppStateScreen, OpenCompareNeedsTwoMarksAndACompareMode) {
    AppStore store;
    AppState state = marked_pair(store, true);
    EXPECT_FALSE(state.open_compare(ViewMode::Registry, AppState::CompareLoadFailure::Notify));
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    state.marked_runs = {"r1"};
    EXPECT_FALSE(state.open_compare(ViewMode::Compare, AppState::CompareLoadFailure::Notify));
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    EXPECT_FALSE(state.compare.has_value());
    EXPECT_FALSE(state.notification.has_value());
}

// Leaving compare drops its data and gives the tree the focus; the explorer verbs set the
// focus asked for, or keep it.
TEST(AppStateScreen, TheWaysBackToTheExplorerLeaveTheirFocus) {
    AppStore store;
    AppState state = marked_pair(store, true);
    // Diff is opened quietly and the selection window is focused first, so the test can show that
    // switching to Compare keeps the focus while leaving compare resets it to Tree.
    ASSERT_TRUE(state.open_compare(ViewMode::Diff, AppState::CompareLoadFailure::Quiet));
    test_support::place_selection_window(state);
    ASSERT_TRUE(state.focus_selection());
    state.show_compare_as(ViewMode::Compare);
    EXPECT_EQ(state.view(), ViewMode::Compare);
    EXPECT_EQ(state.focus(), Focus::Selection);
    state.leave_compare();
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    EXPECT_EQ(state.focus(), Focus::Tree);
    EXPECT_FALSE(state.compare.has_value());

    state.open_full_screen(ViewMode::Todo);
    EXPECT_EQ(state.view(), ViewMode::Todo);
    // open_full_screen takes only the list views; Compare is turned away without changing the
    // current view.
    state.open_full_screen(ViewMode::Compare);  // not a list view: nothing changes
    EXPECT_EQ(state.view(), ViewMode::Todo);
    state.back_to_explorer(Focus::Detail);
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    EXPECT_EQ(state.focus(), Focus::Detail);
    EXPECT_FALSE(state.current_run()) << "no run is selected on the way";
    // Focus is still Detail from back_to_explorer above, so the keeping variant must return to
    // Detail rather than to Tree.
    state.open_full_screen(ViewMode::Lineage);
    state.back_to_explorer_keeping_focus();
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    EXPECT_EQ(state.focus(), Focus::Detail);
}

}  // namespace
}  // namespace quillet
