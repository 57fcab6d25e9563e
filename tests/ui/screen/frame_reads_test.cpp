// The records the selection window, the status bar, the TODO view and the registry show
// come through the store cache: drawing again over an unchanged store runs no statement,
// the program's own edit shows on the next frame, and the tracker's commit once the live
// refresh has seen it.
#include <gtest/gtest.h>

#include <functional>

#include "support/statement_log.h"
#include "ui/registry/registry.h"
#include "ui/screen/layout.h"
#include "ui/compare/selection.h"
#include "ui/screen/statusbar.h"
#include "ui/todo/todo.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

// A run that is running, named and marked, with a model and a TODO item that name it.
class FrameReads : public ui_test::UiFixture {
public:
    FrameReads() {
        store.add_experiment("e", "exp");
        store.add_run("r1", "e", "running", "2024-01-01T00:00:00Z", "first");
        store.add_run("r2", "e", "completed", "2024-01-02T00:00:00Z");
        store.exec(
            "INSERT INTO models (id, name, version, run_id, artifact_path, framework, created_at) VALUES "
            "('m1', 'net', 'v1', 'r1', 'models/a.pt', 'torch', '2024-03-04')");
        store.exec(
            "INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) VALUES "
            "('t1', 'run', 'r1', 'look', 0, 0, '2024-03-01')");
        AppState& s = start();
        s.marked_runs = {"r1", "r2"};
        EXPECT_TRUE(s.load_registry_data());
        EXPECT_TRUE(s.load_todo_data());
    }

    // Everything `draw` puts on a screen of w × h, as one text.
    template <class View>
    std::string text_of(View&& view, std::uint16_t w, std::uint16_t h) {
        std::string all;
        for (const std::string& row : draw_view(view, w, h).rows()) all += row + "\n";
        return all;
    }
};

struct StatusBarView {
    StatusBar bar{Theme{}};
    void render(tui::Frame& frame, tui::Rect area, const AppState& state) const {
        bar.render(frame, area, state, DetailTab::Summary);
    }
};

TEST(FrameReads, AFrameOverAnUnchangedStoreRunsNoStatementAndEditsShow) {
    struct Case {
        const char* name;
        std::function<std::string(FrameReads&)> draw;
        std::function<void(FrameReads&)> own_edit;      // through a write connection of ours
        std::function<void(FrameReads&)> tracker_edit;  // from another process
        const char* before;                             // shown before either edit
        const char* after_own;
        const char* after_tracker;
    };
    const auto rename_own = [](FrameReads& f) {
        ASSERT_TRUE(Db::rename_run(f.state().db_path(), "r1", "mine"));
    };
    const auto rename_tracked = [](FrameReads& f) { f.store.exec("UPDATE runs SET name = 'tracked' WHERE id = 'r1'"); };
    const std::vector<Case> cases = {
        {"selection window", [](FrameReads& f) { return f.text_of(SelectionWindow{Theme{}}, 60, 10); }, rename_own,
         rename_tracked, "exp/first", "exp/mine", "exp/tracked"},
        {"TODO view", [](FrameReads& f) { return f.text_of(TodoView{Theme{}}, 80, 10); }, rename_own, rename_tracked,
         "[run:first]", "[run:mine]", "[run:tracked]"},
        {"registry", [](FrameReads& f) { return f.text_of(RegistryView{Theme{}}, 100, 6); }, rename_own,
         rename_tracked, "first", "mine", "tracked"},
        {"status bar", [](FrameReads& f) { return f.text_of(StatusBarView{}, 100, 1); },
         [](FrameReads& f) {
             ASSERT_TRUE(Db::set_status(f.state().db_path(), EditTable::Runs, "r1", "completed"));
         },
         [](FrameReads& f) { f.store.exec("UPDATE runs SET status = 'running' WHERE id = 'r2'"); }, "\u25CF LIVE", "",
         "\u25CF LIVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReads f;
        const std::string first = c.draw(f);
        EXPECT_NE(first.find(c.before), std::string::npos) << first;

        test_support::StatementLog log(f.state().db.read_connection().handle());
        EXPECT_EQ(c.draw(f), first);
        EXPECT_EQ(log.stop(), std::vector<std::string>{}) << "the second frame read the store";

        c.own_edit(f);
        const std::string own = c.draw(f);
        if (*c.after_own != '\0') {
            EXPECT_NE(own.find(c.after_own), std::string::npos) << own;
        } else {
            EXPECT_EQ(own.find(c.before), std::string::npos) << own;
        }

        c.tracker_edit(f);
        ASSERT_TRUE(f.state().refresh_live());
        const std::string tracked = c.draw(f);
        EXPECT_NE(tracked.find(c.after_tracker), std::string::npos) << tracked;
    }
}

// A whole frame of each screen, overlays included, reads the store no more than its views
// do: drawn again over an unchanged store it runs no statement and draws the same.
TEST(FrameReads, AWholeFrameOfEveryScreenRunsNoStatementWhenDrawnAgain) {
    using tui::KeyCode;
    using tui::KeyEvent;
    using tui::KeyModifiers;
    const auto press = [](AppLayout& layout, AppState& state, KeyEvent key) {
        (void)layout.handle_event(AppEvent::key_event(key), state);
    };
    const auto shifted = [](char32_t c) { return KeyEvent::character(c, KeyModifiers::Shift); };
    const auto on_leaf = [](FrameReads& f) { f.state().follow_tree_selection(std::string("e")); };
    const auto on_run = [on_leaf](FrameReads& f) {
        on_leaf(f);
        f.state().focus_detail();
    };
    const auto none = [](FrameReads&) {};
    struct Case {
        const char* name;
        std::function<void(FrameReads&)> setup;
        std::vector<KeyEvent> keys;
        const char* shows;  // a text of that screen
    };
    const std::vector<Case> cases = {
        {"explorer with the selection window", none, {}, " 3 Selected "},
        {"leaf summary", on_leaf, {}, " 2 exp "},
        {"detail summary", on_run, {}, " 2 Detail"},
        {"detail info", on_run, {shifted(U'I')}, "Run ID"},
        {"compare", on_leaf, {KeyEvent::character(U'c')}, " Compare: "},
        {"diff", on_leaf, {KeyEvent::character(U'd')}, " Diff: "},
        {"registry", none, {shifted(U'M')}, " M Models "},
        {"TODO view", none, {shifted(U'T')}, "[run:first]"},
        {"lineage", none, {shifted(U'L')}, " L Lineage "},
        {"help", none, {KeyEvent::character(U'?')}, " ? Help "},
        {"run browser", on_leaf, {KeyEvent::character(U'r')}, " exp \u2014 runs "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReads f;
        AppLayout layout{Theme{}};
        const auto draw = [&] {
            tui::Buffer buffer(tui::Rect{0, 0, 120, 30});
            tui::Frame frame(buffer);
            layout.render(frame, f.state());
            return buffer.rows();
        };
        c.setup(f);
        (void)draw();
        for (const KeyEvent& key : c.keys) press(layout, f.state(), key);
        const auto first = draw();
        std::string all;
        for (const std::string& row : first) all += row + "\n";
        EXPECT_NE(all.find(c.shows), std::string::npos) << all;

        test_support::StatementLog log(f.state().db.read_connection().handle());
        EXPECT_EQ(draw(), first);
        EXPECT_EQ(log.stop(), std::vector<std::string>{}) << "the second frame read the store";
    }
}

}  // namespace
}  // namespace quillet
