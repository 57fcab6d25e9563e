// When the store cannot be read for a newly selected experiment (another tool stored a text
// that is not UTF-8), nothing of the experiment selected before stays on screen: no runs of
// its list, no summary, no params. The panel names the new selection and says its data could
// not be read, and the error is notified once. Taken key by key through the whole dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

// A parent "proj" with two leaves: A, whose runs alpha-1 and alpha-2 have a param lr and a
// loss, and B, whose runs beta-1 and beta-2 have a param wd and an acc.
class UnreadableSelection : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override {
        store.add_experiment("p", "proj");
        store.add_experiment("a", "proj/A", "p", "2024-01-02T00:00:00Z");
        store.add_experiment("b", "proj/B", "p", "2024-01-03T00:00:00Z");
        store.add_run("a1", "a", "completed", "2024-02-01T00:00:00Z", "alpha-1");
        store.add_run("a2", "a", "completed", "2024-02-02T00:00:00Z", "alpha-2");
        store.add_run("b1", "b", "completed", "2024-02-03T00:00:00Z", "beta-1");
        store.add_run("b2", "b", "completed", "2024-02-04T00:00:00Z", "beta-2");
        store.exec(
            "INSERT INTO run_params (run_id, name, value) VALUES ('a1', 'lr', '0.1'), ('a2', 'lr', '0.2'), "
            "('b1', 'wd', '9'), ('b2', 'wd', '8')");
        store.add_metric("a1", "loss", 1, 1.5);
        store.add_metric("a2", "loss", 1, 2.5);
        store.add_metric("b1", "acc", 1, 0.5);
        store.add_metric("b2", "acc", 1, 0.7);
        start();
    }

    void press_all(const std::vector<tui::KeyEvent>& keys) { road.press_all(state(), keys); }
    std::string screen() {
        std::string all;
        for (const std::string& row : road.screen(state())) all += row + "\n";
        return all;
    }

    ui_test::KeyRoad road;
};

struct Damage {
    const char* name;
    const char* spoil;         // what another tool stores after start-up
    const char* mend;          // and how it is put right again
    std::vector<tui::KeyEvent> from_a;  // the keys from leaf A onto the new selection
    const char* shown;         // the experiment the panel names
    std::vector<std::string> listed;    // the runs listed for it
};

TEST_F(UnreadableSelection, NothingOfThePreviousSelectionStaysUnderTheNewOne) {
    const std::vector<Damage> cases = {
        {"a leaf with a run name that is not UTF-8", "UPDATE runs SET name = CAST(X'62ff' AS TEXT) WHERE id = 'b2'",
         "UPDATE runs SET name = 'beta-2' WHERE id = 'b2'", {ch('j')}, "B", {}},
        {"a parent whose subtree holds a run status that is not UTF-8",
         "UPDATE runs SET status = CAST(X'ff' AS TEXT) WHERE id = 'b2'",
         "UPDATE runs SET status = 'completed' WHERE id = 'b2'", {ch('k')}, "proj", {}},
        {"a leaf whose runs read but whose metric name is not UTF-8",
         "UPDATE scalar_metrics SET name = CAST(X'ff' AS TEXT) WHERE run_id = 'b1'",
         "UPDATE scalar_metrics SET name = 'acc' WHERE run_id = 'b1'", {ch('j')}, "B", {"b1", "b2"}},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        road.restart();
        // Low enough that A's summary and B's overflow the pane.
        road.resize(100, 14);
        // Onto A: the parent's row, opened, then its first child.
        press_all({ch('j'), key(KeyCode::Enter), ch('j')});
        ASSERT_NE(state().selection_summary.leaf(), nullptr);
        ASSERT_NE(screen().find("alpha-2"), std::string::npos);
        ASSERT_GT(last_scroll_offset(state().summary_content_height, state().summary_viewport_height), 0u);
        store.exec(c.spoil);
        state().notification.reset();
        press_all(c.from_a);

        const auto* unreadable = state().selection_summary.unreadable();
        ASSERT_NE(unreadable, nullptr);
        EXPECT_EQ(unreadable->experiment_name, c.shown);
        EXPECT_NE(unreadable->message.find("invalid utf-8"), std::string::npos) << unreadable->message;
        ui_test::expect_notification(state(), NotificationLevel::Error, "Read failed: " + unreadable->message);
        std::vector<std::string> listed;
        for (const quillet::Run& run : state().runs) listed.push_back(run.id);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(state().current_run(), nullptr);
        // A preview, if any, is of one of B's runs.
        EXPECT_TRUE(std::none_of(state().run_params.begin(), state().run_params.end(),
                                 [](const RunParam& p) { return p.name == "lr"; }));
        std::string drawn = screen();
        EXPECT_NE(drawn.find(std::string(" 2 ") + c.shown + " "), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("This experiment's data could not be read:"), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find("alpha"), std::string::npos) << drawn;

        // The page measures itself, not the summary before it: in the detail panel's hands,
        // G and j find nothing to move, so the summary that comes back opens at its top.
        press_all({ch('2'), shift('G'), ch('j')});
        road.frame(state());
        EXPECT_EQ(state().summary_scroll, 0u);
        EXPECT_NE(screen().find("This experiment's data could not be read:"), std::string::npos);
        press_all({key(KeyCode::Esc)});
        ASSERT_EQ(state().focus(), Focus::Tree);

        // Enter selects none of A's runs; where the experiment's own runs are listed, the
        // Summary tab says the same as the dashboard did.
        press_all({key(KeyCode::Enter)});
        const quillet::Run* selected = state().current_run();
        if (c.listed.empty()) {
            EXPECT_EQ(selected, nullptr);
        } else {
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(selected->experiment_id, "b");
        }
        drawn = screen();
        EXPECT_NE(drawn.find("This experiment's data could not be read:"), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find("alpha"), std::string::npos) << drawn;

        // Notified once: a live refresh that fails the same way again says nothing new, and
        // the screen is stale until a refresh succeeds.
        state().notification.reset();
        EXPECT_FALSE(state().refresh_live().ok());
        EXPECT_FALSE(state().notification.has_value());
        EXPECT_NE(state().selection_summary.unreadable(), nullptr);
        EXPECT_TRUE(state().is_stale());

        // The page follows its experiment: renamed by the tracker, it shows the new name.
        store.exec(std::string("UPDATE experiments SET name = 'renamed' WHERE name = '") + c.shown + "'");
        EXPECT_FALSE(state().refresh_live().ok());
        EXPECT_FALSE(state().notification.has_value());
        ASSERT_NE(state().selection_summary.unreadable(), nullptr);
        EXPECT_EQ(state().selection_summary.unreadable()->experiment_name, "renamed");
        drawn = screen();
        EXPECT_NE(drawn.find("\u2502  renamed "), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find(std::string(" 2 ") + c.shown + " "), std::string::npos) << drawn;
        store.exec(std::string("UPDATE experiments SET name = '") + c.shown + "' WHERE name = 'renamed'");

        // Once the store reads again, the live refresh shows the experiment's own data.
        store.exec(c.mend);
        EXPECT_TRUE(state().refresh_live().ok());
        EXPECT_FALSE(state().is_stale());
        EXPECT_EQ(state().selection_summary.unreadable(), nullptr);
        drawn = screen();
        EXPECT_EQ(state().summary_scroll, 0u);
        EXPECT_EQ(drawn.find("could not be read"), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find("alpha"), std::string::npos) << drawn;
    }
}

// A live refresh of the selection already shown may keep what it showed: the list and the
// summary read before stay, the screen is stale, and that is notified once.
TEST_F(UnreadableSelection, AFailedRefreshOfTheSameSelectionKeepsItsData) {
    press_all({ch('j'), key(KeyCode::Enter), ch('j')});
    ASSERT_EQ(state().runs.size(), 2u);
    store.exec("UPDATE runs SET name = CAST(X'61ff' AS TEXT) WHERE id = 'a2'");
    state().notification.reset();
    const Status refreshed = state().refresh_live();
    ASSERT_FALSE(refreshed.ok());
    EXPECT_EQ(state().runs.size(), 2u);
    ASSERT_NE(state().selection_summary.leaf(), nullptr);
    EXPECT_EQ(state().selection_summary.leaf()->name, "A");
    EXPECT_TRUE(state().is_stale());
    ui_test::expect_notification(state(), NotificationLevel::Error, "Refresh failed: " + refreshed.error().message());
    state().notification.reset();
    EXPECT_FALSE(state().refresh_live().ok());
    EXPECT_FALSE(state().notification.has_value());
}

// Our own delete that moves the selection onto an experiment that cannot be read leaves
// that error shown: the confirmation of the delete does not cover it.
TEST_F(UnreadableSelection, ADeleteLandingOnAnUnreadableExperimentKeepsItsError) {
    press_all({ch('j'), key(KeyCode::Enter), ch('j')});
    ASSERT_EQ(state().current_experiment()->id, "a");
    store.exec("UPDATE runs SET name = CAST(X'62ff' AS TEXT) WHERE id = 'b2'");
    press_all({ch('x'), ch('y')});
    ASSERT_EQ(store.query_int("SELECT COUNT(*) FROM experiments WHERE id = 'a'"), 0);
    ASSERT_NE(state().current_experiment(), nullptr);
    EXPECT_EQ(state().current_experiment()->id, "b");
    const auto* unreadable = state().selection_summary.unreadable();
    ASSERT_NE(unreadable, nullptr);
    ui_test::expect_notification(state(), NotificationLevel::Error, "Read failed: " + unreadable->message);
    const std::string drawn = screen();
    EXPECT_NE(drawn.find("This experiment's data could not be read:"), std::string::npos) << drawn;
}

}  // namespace
