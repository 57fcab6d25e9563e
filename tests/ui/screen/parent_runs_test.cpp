// A run of an experiment that also has child experiments is shown as a leaf's run is: the
// Summary tab draws the experiment's own runs with their aggregates and the selected run's
// charts and parameters. A child the tracker adds under a leaf whose run is open changes
// nothing in the panel, and every jump onto such a run lands on the filled page. Taken key
// by key through the whole dispatch, the live refresh run as a tick runs it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using ui_test::ch;
using ui_test::key;

// A root leaf "cls" of four runs, the newest "live-run" running, with a loss each and a
// param of the newest; a second root "other" with one run.
class ParentRuns : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-cls", "cls", std::nullopt, "2024-01-01T00:00:00Z");
        store.add_experiment("e-other", "other", std::nullopt, "2024-01-02T00:00:00Z");
        store.add_run("r1", "e-cls", "completed", "2024-02-01T00:00:00Z", "run-1");
        store.add_run("r2", "e-cls", "failed", "2024-02-02T00:00:00Z", "run-2");
        store.add_run("r3", "e-cls", "completed", "2024-02-03T00:00:00Z", "run-3");
        store.add_run("r4", "e-cls", "running", "2024-02-04T00:00:00Z", "live-run");
        store.add_run("o1", "e-other", "completed", "2024-02-05T00:00:00Z", "other-1");
        for (const char* run : {"r1", "r2", "r3", "r4"}) store.add_metric(run, "loss", 1, 0.5);
        store.add_metric("r4", "accuracy", 1, 0.75);
        store.exec("INSERT INTO run_params (run_id, name, value) VALUES ('r4', 'learning_rate', '0.01')");
        start();
        tick();
    }

    void tick() { road.tick(state()); }
    void press_all(const std::vector<tui::KeyEvent>& keys) { road.press_all(state(), keys); }
    // The search popup opened, the query typed, and Enter on its first hit.
    void search_and_enter(std::string_view query) {
        press_all({ch('/')});
        press_all(ui_test::keys_of(query));
        press_all({key(KeyCode::Enter)});
    }
    // The right-hand pane of the explorer on a frame drawn now: the 70 columns right of the
    // tree on the screen of 100.
    std::vector<std::string> pane() {
        std::vector<std::string> rows;
        for (const std::string& row : road.screen(state())) rows.emplace_back(text::suffix_by_width(row, 70));
        rows.pop_back();  // the status bar
        return rows;
    }
    static std::string joined(const std::vector<std::string>& rows) {
        std::string all;
        for (const std::string& row : rows) all += row + "\n";
        return all;
    }
    void add_child_under_cls() {
        store.add_experiment("e-sub", "cls/sub", "e-cls", "2024-01-03T00:00:00Z");
        store.add_run("s1", "e-sub", "completed", "2024-02-06T00:00:00Z", "sub-1");
        store.add_metric("s1", "loss", 1, 0.1);
    }

    ui_test::KeyRoad road;
};

TEST_F(ParentRuns, AChildAddedUnderAnOpenLeafChangesNothingInThePanel) {
    press_all({ch('j'), key(KeyCode::Enter)});
    ASSERT_EQ(state().view(), ViewMode::Detail);
    const std::vector<std::string> as_leaf = pane();
    const std::string leaf_text = joined(as_leaf);
    ASSERT_NE(leaf_text.find(" 2 Detail live-run 4/4 "), std::string::npos) << leaf_text;
    ASSERT_NE(leaf_text.find("learning_rate"), std::string::npos) << leaf_text;
    ASSERT_NE(leaf_text.find("run-1"), std::string::npos) << leaf_text;
    const std::uint64_t leaf_height = state().summary_content_height;

    add_child_under_cls();
    tick();
    ASSERT_NE(state().selection_summary.parent(), nullptr);
    const std::vector<std::string> rows = road.screen(state());
    EXPECT_NE(joined(rows).find("sub"), std::string::npos) << "the tree shows the child\n" << joined(rows);
    EXPECT_EQ(pane(), as_leaf) << joined(pane());
    EXPECT_EQ(state().summary_content_height, leaf_height);

    // Unfocused, the panel still shows the runs; the tab bar and the counter go as for a leaf.
    press_all({key(KeyCode::Esc)});
    ASSERT_EQ(state().focus(), Focus::Tree);
    ASSERT_NE(state().current_run(), nullptr);
    const std::string unfocused = joined(pane());
    EXPECT_NE(unfocused.find("\u256d 2 Detail\u2500"), std::string::npos) << unfocused;
    EXPECT_EQ(unfocused.find("4/4"), std::string::npos) << unfocused;
    EXPECT_NE(unfocused.find("run-1"), std::string::npos) << unfocused;
    EXPECT_NE(unfocused.find("learning_rate"), std::string::npos) << unfocused;
}

// From "other", onto cls's run-3 once cls has a child, by each way of jumping to a run.
TEST_F(ParentRuns, EveryJumpOntoARunOfAParentLandsOnItsRuns) {
    add_child_under_cls();
    tick();
    struct Jump {
        const char* name;
        std::function<void(ParentRuns&)> go;
        const char* selected;  // the run then selected
    };
    const std::vector<Jump> jumps = {
        {"a search hit of the run", [](ParentRuns& t) { t.search_and_enter("run-3"); }, "r3"},
        {"a search hit of the experiment, its newest run", [](ParentRuns& t) { t.search_and_enter("cls"); }, "r4"},
        {"a model's or a lineage node's run (open_run_in_explorer)",
         [](ParentRuns& t) { ASSERT_TRUE(t.state().open_run_in_explorer("r3")); }, "r3"},
    };
    for (const Jump& jump : jumps) {
        SCOPED_TRACE(jump.name);
        ASSERT_TRUE(state().jump_to_experiment("e-other"));
        state().back_to_explorer(Focus::Tree);
        road.frame(state());
        jump.go(*this);
        ASSERT_NE(state().current_run(), nullptr);
        EXPECT_EQ(state().current_run()->id, jump.selected);
        ASSERT_NE(state().selection_summary.parent(), nullptr);
        const std::string shown = joined(pane());
        EXPECT_NE(shown.find(" 2 Detail "), std::string::npos) << shown;
        for (const char* run : {"run-1", "run-2", "run-3", "live-run"}) {
            EXPECT_NE(shown.find(run), std::string::npos) << run << "\n" << shown;
        }
        EXPECT_EQ(shown.find("other-1"), std::string::npos) << shown;
        EXPECT_GT(state().summary_content_height, 0u);
    }
}

// Own runs whose figures cannot be read (another tool stored a metric name that is not
// UTF-8) cost the parent nothing it shows: its dashboard still lists its children, and only
// the Summary tab of one of those runs says that their data could not be read.
TEST_F(ParentRuns, OwnRunsThatCannotBeReadLeaveTheParentsDashboard) {
    press_all({ch('j'), ch('j')});  // onto "other"
    add_child_under_cls();
    store.exec("UPDATE scalar_metrics SET name = CAST(X'ff' AS TEXT) WHERE run_id = 'r1'");
    tick();
    press_all({ch('k')});  // onto "cls", now a parent
    ASSERT_NE(state().selection_summary.parent(), nullptr);
    const std::string dashboard = joined(pane());
    EXPECT_NE(dashboard.find("Children"), std::string::npos) << dashboard;
    EXPECT_EQ(dashboard.find("could not be read"), std::string::npos) << dashboard;

    press_all({ch('2')});  // the detail panel, on the newest run
    ASSERT_NE(state().current_run(), nullptr);
    const std::string summary = joined(pane());
    EXPECT_NE(summary.find("This experiment's data could not be read:"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("run-1"), std::string::npos) << summary;
}

}  // namespace
