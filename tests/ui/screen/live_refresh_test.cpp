// What another process writes reaches the screen at the next tick: a marked run it deletes
// leaves the marks, the window and the compare and diff views as a run we delete does, one it
// moves, renames or archives stays marked and reads as the store holds it now, and a record it
// stores unreadable freezes only what shows that record while the status bar says the screen
// no longer follows the store. Taken key by key through the whole dispatch, the
// live refresh run as the main loop's tick runs it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using ui_test::ch;
using ui_test::key;

// Three root leaves: "cls" with run-1 .. run-3 (run-3 running), "other" with other-1 and
// other-2, and "bad" with bad-1.
class LiveRoad : public ui_test::UiFixture {
public:
    LiveRoad() {
        store.add_experiment("e-cls", "cls", std::nullopt, "2024-01-01T00:00:00Z");
        store.add_experiment("e-other", "other", std::nullopt, "2024-01-02T00:00:00Z");
        store.add_experiment("e-bad", "bad", std::nullopt, "2024-01-03T00:00:00Z");
        store.add_run("r1", "e-cls", "completed", "2024-02-01T00:00:00Z", "run-1");
        store.add_run("r2", "e-cls", "completed", "2024-02-02T00:00:00Z", "run-2");
        store.add_run("r3", "e-cls", "running", "2024-02-03T00:00:00Z", "run-3");
        store.add_run("o1", "e-other", "completed", "2024-02-04T00:00:00Z", "other-1");
        store.add_run("o2", "e-other", "completed", "2024-02-05T00:00:00Z", "other-2");
        store.add_run("b1", "e-bad", "completed", "2024-02-06T00:00:00Z", "bad-1");
        for (const char* run : {"r1", "r2", "r3", "o1", "o2"}) store.add_metric(run, "loss", 1, 0.5);
        start();
        tick();
    }

    void tick() { road.tick(state()); }
    void press_all(const std::vector<tui::KeyEvent>& keys) { road.press_all(state(), keys); }
    std::string screen() {
        std::string all;
        for (const std::string& row : road.screen(state())) all += row + "\n";
        return all;
    }
    std::string status_row() { return road.screen(state()).back(); }
    void mark(std::vector<std::string> runs) {
        state().marked_runs = std::move(runs);
        state().marks_changed();
    }
    std::vector<std::string> compared() const {
        std::vector<std::string> ids;
        if (app->compare) {
            for (const CompareRunData& r : app->compare->runs) ids.push_back(r.run.id);
        }
        return ids;
    }

    ui_test::KeyRoad road;
};

// A leaf's row in the tree, with the mark of an experiment that holds a marked run.
std::string marked_leaf(const std::string& name) { return "\u25cf \U000F0668 " + name; }

struct MarkedRunChangeCase {
    const char* name;
    std::vector<std::string> marks;
    std::function<void(LiveRoad&)> open;  // from the tree on cls, the marks set
    std::string written;                  // what another process commits
    std::vector<std::string> marks_left;
    std::set<std::string> marked_experiments;
    ViewMode view;                        // shown after the next tick
    std::vector<std::string> compared;    // the compare data then
    std::vector<std::string> shown;       // texts on that screen
    std::vector<std::string> gone;        // texts not on it
};

TEST(LiveRefresh, AStoreChangeToAMarkedRunReachesTheMarksAndTheViews) {
    const std::string one_left = "Nothing to diff: a diff needs two runs, and only one marked run is left.";
    const auto deleted = [](const char* runs) { return std::string("DELETE FROM runs WHERE id IN (") + runs + ")"; };
    const auto moved = [](const char* runs, const char* to) {
        return std::string("UPDATE runs SET experiment_id = '") + to + "' WHERE id IN (" + runs + ")";
    };
    const auto nothing = [](LiveRoad&) {};
    const std::vector<MarkedRunChangeCase> cases = {
        {"the tree shown: the mark goes, and d opens no diff of one run", {"r1", "r2"},
         [](LiveRoad& t) { t.state().set_baseline(1); }, deleted("'r2'"), {"r1"}, {"e-cls"}, ViewMode::Explorer, {},
         {"\u2605 cls/run-1"}, {"run-2", "\u2605 r2"}},
        {"the diff open, one of its runs deleted: its frame says why", {"r1", "o1"},
         [](LiveRoad& t) { t.press_all({ch('d')}); }, deleted("'o1'"), {"r1"}, {"e-cls"}, ViewMode::Diff, {"r1"},
         {"\u256d Diff ", "[Compare] [Diff]", one_left}, {"other-1"}},
        {"the diff open, both its runs deleted: back to the explorer", {"r1", "o1"},
         [](LiveRoad& t) { t.press_all({ch('d')}); }, deleted("'r1', 'o1'"), {}, {}, ViewMode::Explorer, {},
         {"\u256d 1 "}, {"\u2605"}},
        {"compare of three, one deleted: the two left", {"r1", "r2", "o2"},
         [](LiveRoad& t) { t.press_all({ch('c')}); }, deleted("'r2'"), {"r1", "o2"}, {"e-cls", "e-other"},
         ViewMode::Compare, {"r1", "o2"}, {"cls/run-1", "other/other-2"}, {"run-2"}},
        // Moved: the tree's mark stands on the experiment that holds the run now.
        {"the tree shown, one of two marked runs moved: both experiments marked", {"r1", "r2"}, nothing,
         moved("'r2'", "e-other"), {"r1", "r2"}, {"e-cls", "e-other"}, ViewMode::Explorer, {},
         {"\u2605 cls/run-1", "\u00b7 other/run-2"}, {"cls/run-2"}},
        {"the tree shown, every marked run moved: the old experiment unmarked", {"r1", "r2"}, nothing,
         moved("'r1', 'r2'", "e-other"), {"r1", "r2"}, {"e-other"}, ViewMode::Explorer, {},
         {"\u2605 other/run-1", "\u00b7 other/run-2"}, {"cls/run"}},
        {"compare open, a compared run moved: back in the tree, its new experiment marked", {"r1", "o1"},
         [](LiveRoad& t) { t.press_all({ch('c')}); }, moved("'o1'", "e-bad"), {"r1", "o1"}, {"e-cls", "e-bad"},
         ViewMode::Compare, {"r1", "o1"}, {"cls/run-1", "bad/other-1"}, {"other/other-1"}},
        // Renamed and archived: still marked, read as the store holds them now.
        {"the tree shown, a marked run renamed", {"r1", "r2"}, nothing,
         "UPDATE runs SET name = 'run-2-rerun' WHERE id = 'r2'", {"r1", "r2"}, {"e-cls"}, ViewMode::Explorer, {},
         {"\u00b7 cls/run-2-rerun"}, {"\u00b7 cls/run-2 "}},
        {"compare open, a compared run archived: still compared", {"r1", "o1"},
         [](LiveRoad& t) { t.press_all({ch('c')}); }, "UPDATE runs SET status = 'archived' WHERE id = 'o1'",
         {"r1", "o1"}, {"e-cls", "e-other"}, ViewMode::Compare, {"r1", "o1"}, {"cls/run-1", "other/other-1"}, {}},
    };
    for (const MarkedRunChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRoad t;
        t.press_all({ch('j')});
        t.mark(c.marks);
        c.open(t);
        t.road.frame(t.state());
        t.store.exec(c.written);
        t.tick();

        EXPECT_EQ(t.state().marked_runs, c.marks_left);
        EXPECT_EQ(t.state().marked_experiments, c.marked_experiments);
        EXPECT_LT(t.state().baseline_mark(), std::max<std::size_t>(1, c.marks_left.size()));
        EXPECT_EQ(t.state().view(), c.view);
        EXPECT_EQ(t.compared(), c.compared);
        const std::string drawn = t.screen();
        for (const std::string& text : c.shown) EXPECT_NE(drawn.find(text), std::string::npos) << text << "\n" << drawn;
        for (const std::string& text : c.gone) EXPECT_EQ(drawn.find(text), std::string::npos) << text << "\n" << drawn;

        // Esc leaves a view left with too few runs; the tree's d opens the diff only of two.
        if (c.view != ViewMode::Explorer) {
            t.press_all({key(KeyCode::Esc)});
            EXPECT_EQ(t.state().view(), ViewMode::Explorer);
        }
        // The tree marks the experiments that hold the marked runs now, and no other.
        const std::string tree = t.screen();
        for (const auto& [id, leaf] : {std::pair{"e-cls", "cls"}, {"e-other", "other"}, {"e-bad", "bad"}}) {
            EXPECT_EQ(tree.find(marked_leaf(leaf)) != std::string::npos, c.marked_experiments.contains(id))
                << leaf << "\n" << tree;
        }
        t.press_all({ch('d')});
        EXPECT_EQ(t.state().view(), c.marks_left.size() >= 2 ? ViewMode::Diff : ViewMode::Explorer);
    }
}

// An experiment name another tool stored as bytes that are not UTF-8: the tree cannot be
// read, and keeps what it showed, while every other step of the refresh goes on and the status
// bar says STALE in place of LIVE. Mending the name brings the tree and LIVE back.
TEST(LiveRefresh, AnUnreadableRecordFreezesOnlyWhatShowsItAndTheBarSaysStale) {
    LiveRoad t;
    t.press_all({ch('j'), key(KeyCode::Enter)});
    ASSERT_NE(t.screen().find(" 2 Detail run-3 3/3 "), std::string::npos) << t.screen();
    EXPECT_NE(t.status_row().find("\u25CF LIVE"), std::string::npos) << t.status_row();

    t.store.exec("UPDATE experiments SET name = CAST(X'ff' AS TEXT) WHERE id = 'e-other'");
    t.store.add_experiment("e-late", "late", std::nullopt, "2024-01-04T00:00:00Z");
    t.store.add_run("r4", "e-cls", "completed", "2024-02-07T00:00:00Z", "run-4");
    t.state().notification.reset();
    t.tick();
    EXPECT_TRUE(t.state().is_stale());
    ui_test::expect_notification_prefix(t.state(), NotificationLevel::Error, "Refresh failed: Conversion error");
    std::string drawn = t.screen();
    EXPECT_EQ(drawn.find("late"), std::string::npos) << "the tree keeps what it read\n" << drawn;
    EXPECT_NE(drawn.find(" 2 Detail run-3 3/4 "), std::string::npos) << "the runs follow the store\n" << drawn;
    const std::string bar = t.status_row();
    const std::size_t mark = bar.find("\u25CF STALE");
    ASSERT_NE(mark, std::string::npos) << bar;
    EXPECT_EQ(bar.find("LIVE"), std::string::npos) << "a run is running, but the screen does not follow";
    const std::uint16_t column = static_cast<std::uint16_t>(text::display_width(bar.substr(0, mark)));
    const tui::Buffer& frame = t.road.last_frame();
    EXPECT_EQ(frame.cell_style(column, frame.area().bottom() - 1).fg, Theme{}.error);

    // Told once: the next commits find the name as unreadable and say nothing new.
    t.state().notification.reset();
    t.store.add_metric("r4", "loss", 2, 0.25);
    t.tick();
    EXPECT_TRUE(t.state().is_stale());
    EXPECT_FALSE(t.state().notification.has_value());

    t.store.exec("UPDATE experiments SET name = 'other' WHERE id = 'e-other'");
    t.tick();
    EXPECT_FALSE(t.state().is_stale());
    drawn = t.screen();
    EXPECT_NE(drawn.find("late"), std::string::npos) << drawn;
    EXPECT_NE(t.status_row().find("\u25CF LIVE"), std::string::npos) << t.status_row();
    EXPECT_EQ(t.status_row().find("STALE"), std::string::npos) << t.status_row();
}

// A refresh that fails in several steps says what failed first (the tree's list, here the
// experiments' names), also over the page of a selection that could not be read: only the
// page's own error, notified when it was selected, goes unsaid again.
TEST(LiveRefresh, AFailedRefreshNotifiesItsFirstError) {
    struct Case {
        const char* what;
        const char* spoil_first;           // before the keys
        std::vector<tui::KeyEvent> keys;   // onto the selection
        const char* spoil_then;            // with the experiment's name, before the tick
        const char* later_runs_of;         // the experiment whose runs then fail too
    };
    const std::vector<Case> cases = {
        {"the detail panel on a run of cls, whose list a run name then spoils", "", {ch('j'), key(KeyCode::Enter)},
         "UPDATE runs SET name = CAST(X'62ff' AS TEXT) WHERE id = 'r2'", "e-cls"},
        {"the page of bad, whose runs could not be read when it was selected",
         "UPDATE runs SET name = CAST(X'62ff' AS TEXT) WHERE id = 'b1'", {ch('j'), ch('j'), ch('j')}, "", "e-bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveRoad t;
        if (*c.spoil_first) t.store.exec(c.spoil_first);
        t.press_all(c.keys);
        t.store.exec("UPDATE experiments SET name = CAST(X'ff' AS TEXT) WHERE id = 'e-other'");
        if (*c.spoil_then) t.store.exec(c.spoil_then);
        const auto first = t.state().db.list_experiments();
        const auto later = t.state().db.list_runs(c.later_runs_of);
        ASSERT_FALSE(first.ok());
        ASSERT_FALSE(later.ok());
        ASSERT_NE(first.error().message(), later.error().message()) << "the two failures must read apart";
        t.state().notification.reset();
        t.tick();
        EXPECT_TRUE(t.state().is_stale());
        ui_test::expect_notification(t.state(), NotificationLevel::Error, "Refresh failed: " + first.error().message());
    }
}

// The tree on an experiment whose runs cannot be read freezes that page only: compare, of the
// marked runs of another experiment, still drops a run another process deletes.
TEST(LiveRefresh, AnUnreadableSelectionLeavesCompareFollowingTheStore) {
    LiveRoad t;
    t.store.exec("UPDATE runs SET name = CAST(X'ff' AS TEXT) WHERE id = 'b1'");
    t.mark({"r1", "r2", "r3"});
    t.press_all({ch('j'), ch('j'), ch('j')});
    ASSERT_NE(t.state().selection_summary.unreadable(), nullptr);
    ASSERT_EQ(t.state().selection_summary.unreadable()->experiment_name, "bad");
    t.press_all({ch('c')});
    ASSERT_EQ(t.state().view(), ViewMode::Compare);
    ASSERT_EQ(t.compared(), (std::vector<std::string>{"r1", "r2", "r3"}));

    t.store.exec("DELETE FROM runs WHERE id = 'r2'");
    t.tick();
    EXPECT_TRUE(t.state().is_stale());
    EXPECT_EQ(t.state().marked_runs, (std::vector<std::string>{"r1", "r3"}));
    EXPECT_EQ(t.compared(), (std::vector<std::string>{"r1", "r3"}));
    const std::string drawn = t.screen();
    EXPECT_EQ(drawn.find("run-2"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("cls/run-3"), std::string::npos) << drawn;
}

}  // namespace
