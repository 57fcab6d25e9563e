// Whatever selects a run loads that run's preview in the same step: the detail panel never
// shows one run's title over another run's params, curves, artifacts or table. Each way onto
// a run is taken as the user takes it, key by key through the whole dispatch, with a frame
// drawn before every key (the tree moves on the rows of the last frame).
#include <gtest/gtest.h>

#include <functional>

#include "shell/startup.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using tui::KeyEvent;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

// A parent "vision" with one leaf "resnet50" of three runs: two completed and the newest
// running. Moving onto the leaf previews its last completed run, b-019; the newest, b-020,
// is what Enter selects. Each run has a param and a curve of its own, r1 a model, and a
// lineage edge leads from r1 to r2.
class SelectionPreview : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-vision", "vision");
        store.add_experiment("e-resnet", "vision/resnet50", "e-vision", "2024-01-02T00:00:00Z");
        store.add_run("r1", "e-resnet", "completed", "2024-02-01T00:00:00Z", "b-018");
        store.add_run("r2", "e-resnet", "completed", "2024-02-02T00:00:00Z", "b-019");
        store.add_run("r3", "e-resnet", "running", "2024-02-03T00:00:00Z", "b-020");
        store.exec(
            "INSERT INTO run_params (run_id, name, value) VALUES ('r1', 'batch_size', '512'), "
            "('r2', 'batch_size', '128'), ('r3', 'batch_size', '256')");
        for (const char* run : {"r1", "r2", "r3"}) store.add_curve_point(run, std::string("loss_") + run, 0, 1.0);
        store.exec(
            "INSERT INTO models (id, name, version, run_id, artifact_path, created_at) VALUES "
            "('m1', 'net', '1', 'r1', 'models/net.pt', '2024-03-01')");
        store.exec(
            "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
            "('run', 'r1', 'run', 'r2', 'teacher', '1')");
        start();
    }

    void press(const KeyEvent& k) { (void)road.press(state(), k); }
    void press_all(const std::vector<KeyEvent>& keys) { road.press_all(state(), keys); }
    // Onto the leaf in the tree: the first row, opened, then the row below it.
    void onto_leaf() { press_all({ch('j'), key(KeyCode::Enter), ch('j')}); }

    ui_test::KeyRoad road;
};

struct Way {
    const char* name;
    std::function<void(SelectionPreview&)> take;
    const char* run;  // the run selected afterwards
};

TEST_F(SelectionPreview, EveryWayOntoARunShowsThatRunsPreview) {
    const std::vector<Way> ways = {
        {"Enter on a leaf", [](SelectionPreview& t) { t.onto_leaf(); t.press(key(KeyCode::Enter)); }, "r3"},
        {"Right on a leaf", [](SelectionPreview& t) { t.onto_leaf(); t.press(key(KeyCode::Right)); }, "r3"},
        {"Tab on a leaf", [](SelectionPreview& t) { t.onto_leaf(); t.press(key(KeyCode::Tab)); }, "r3"},
        {"2 on a leaf", [](SelectionPreview& t) { t.onto_leaf(); t.press(ch('2')); }, "r3"},
        {"Left in the detail panel",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press_all({key(KeyCode::Enter), key(KeyCode::Left), key(KeyCode::Left)});
         },
         "r1"},
        {"Right in the detail panel",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press_all({key(KeyCode::Enter), key(KeyCode::Left), key(KeyCode::Left), key(KeyCode::Right)});
         },
         "r2"},
        {"Enter in the run browser",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press_all({ch('r'), ch('j'), ch('j'), key(KeyCode::Enter)});  // newest first: the third is r1
         },
         "r1"},
        {"a search hit",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press(ch('/'));
             for (const KeyEvent& k : ui_test::keys_of("b-018")) t.press(k);
             t.press(key(KeyCode::Enter));
         },
         "r1"},
        {"a model in the registry",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press_all({shift('M'), key(KeyCode::Enter)});
         },
         "r1"},
        {"a run in the lineage view",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press(shift('L'));
             const auto& nodes = t.state().lineage_nodes;
             for (std::size_t i = 0; i < nodes.size(); ++i) {
                 if (nodes[i].kind.is_run() && nodes[i].id == "r2") t.state().lineage_cursor = i;
             }
             t.press(key(KeyCode::Enter));
         },
         "r2"},
        {"a session restore",
         [](SelectionPreview& t) {
             Session session;
             session.experiment_path = "vision/resnet50";
             session.run_id = "r3";
             restore_selection(t.state(), session);
         },
         "r3"},
        {"the next run taking a deleted run's place",
         [](SelectionPreview& t) {
             t.onto_leaf();
             // r2 selected, deleted: r3 takes its place.
             t.press_all({key(KeyCode::Enter), key(KeyCode::Left), ch('x'), ch('y')});
         },
         "r3"},
        {"the next run taking the place of one the tracker deleted",
         [](SelectionPreview& t) {
             t.onto_leaf();
             t.press_all({key(KeyCode::Enter), key(KeyCode::Left)});
             t.store.exec("DELETE FROM runs WHERE id = 'r2'");
             ASSERT_TRUE(t.state().refresh_live().ok());
         },
         "r3"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        road.restart();
        way.take(*this);
        const quillet::Run* run = state().current_run();
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->id, way.run);
        EXPECT_EQ(state().preview_run, run->id);
        ASSERT_EQ(state().run_params.size(), 1u);
        EXPECT_EQ(state().run_params[0].run_id, run->id);
        ASSERT_EQ(state().metric_histories.size(), 1u);
        EXPECT_EQ(state().metric_histories[0].first, "loss_" + run->id);
        // What the store held before the case, for the next one.
        store.exec("DELETE FROM runs WHERE id = 'r2'");
        store.add_run("r2", "e-resnet", "completed", "2024-02-02T00:00:00Z", "b-019");
        store.exec("DELETE FROM run_params WHERE run_id = 'r2'; DELETE FROM curve_points WHERE run_id = 'r2'");
        store.exec("INSERT INTO run_params (run_id, name, value) VALUES ('r2', 'batch_size', '128')");
        store.add_curve_point("r2", "loss_r2", 0, 1.0);
    }
}

// A jump to a run that its leaf does not list (an archived run while archived runs are
// hidden) selects the leaf and no run, and shows the leaf's own preview: nothing of the
// experiment shown before the jump stays.
TEST_F(SelectionPreview, AJumpToARunTheLeafDoesNotListShowsTheLeafsPreview) {
    store.add_experiment("e-nlp", "nlp", std::nullopt, "2024-01-03T00:00:00Z");
    store.add_run("n1", "e-nlp", "completed", "2024-03-01T00:00:00Z", "n-1");
    store.add_run("n2", "e-nlp", "archived", "2024-03-02T00:00:00Z", "n-old");
    store.exec("INSERT INTO run_params (run_id, name, value) VALUES ('n1', 'batch_size', '64')");
    store.add_curve_point("n1", "loss_n1", 0, 1.0);
    store.exec(
        "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
        "('run', 'r3', 'run', 'n2', 'distilled', '2')");
    const std::vector<Way> ways = {
        {"a search hit",
         [](SelectionPreview& t) {
             t.press(ch('/'));
             for (const KeyEvent& k : ui_test::keys_of("n-old")) t.press(k);
             t.press(key(KeyCode::Enter));
         },
         nullptr},
        {"a run in the lineage view",
         [](SelectionPreview& t) {
             t.press(shift('L'));
             const auto& nodes = t.state().lineage_nodes;
             for (std::size_t i = 0; i < nodes.size(); ++i) {
                 if (nodes[i].kind.is_run() && nodes[i].id == "n2") t.state().lineage_cursor = i;
             }
             t.press(key(KeyCode::Enter));
         },
         nullptr},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start();
        road.restart();
        onto_leaf();
        press(key(KeyCode::Enter));
        ASSERT_EQ(state().preview_run, "r3");
        way.take(*this);
        ASSERT_NE(state().current_experiment(), nullptr);
        EXPECT_EQ(state().current_experiment()->id, "e-nlp");
        EXPECT_EQ(state().current_run(), nullptr);
        EXPECT_EQ(state().preview_run, "n1");
        ASSERT_EQ(state().run_params.size(), 1u);
        EXPECT_EQ(state().run_params[0].run_id, "n1");
        ASSERT_EQ(state().metric_histories.size(), 1u);
        EXPECT_EQ(state().metric_histories[0].first, "loss_n1");
    }
}

// The demo store's road: the leaf's preview is of its last completed run until Enter, and
// from Enter on of the run the title names.
TEST_F(SelectionPreview, EnterOnALeafReplacesThePreviewOfTheTreeMove) {
    onto_leaf();
    EXPECT_FALSE(state().current_run());
    EXPECT_EQ(state().preview_run, "r2");
    press(key(KeyCode::Enter));
    ASSERT_NE(state().current_run(), nullptr);
    EXPECT_EQ(state().current_run()->id, "r3");
    EXPECT_EQ(state().preview_run, "r3");
    ASSERT_EQ(state().run_params.size(), 1u);
    EXPECT_EQ(state().run_params[0].value, "256");
}

// A preview that cannot be read leaves none rather than the last run's.
TEST_F(SelectionPreview, AnUnreadablePreviewOfAnotherRunLeavesNone) {
    onto_leaf();
    ASSERT_EQ(state().preview_run, "r2");
    store.exec("ALTER TABLE run_params RENAME TO run_params_gone");
    press(key(KeyCode::Enter));
    ASSERT_NE(state().current_run(), nullptr);
    EXPECT_EQ(state().current_run()->id, "r3");
    EXPECT_FALSE(state().preview_run);
    EXPECT_TRUE(state().run_params.empty());
    EXPECT_TRUE(state().metric_histories.empty());
}

}  // namespace
