// The selection window: where it sits, its labels and rows, and the keys that move its
// cursor, unmark runs, set the baseline and ask to delete.
#include "ui/compare/selection.h"

#include <gtest/gtest.h>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using tui::KeyCode;
using tui::Rect;
using tui::Style;
using ui_test::ch;
using ui_test::key;

TEST(SelectionWindowArea, SitsInTheBottomRightCornerWhenItFits) {
    struct Case {
        Rect area;
        std::size_t marks;
        Rect box;
    };
    const std::vector<Case> cases = {
        {{0, 0, 100, 30}, 3, {65, 25, 35, 5}},
        {{10, 2, 35, 10}, 3, {10, 7, 35, 5}},  // exactly 35 wide: the window fills the width
        {{0, 0, 34, 30}, 3, {}},               // one column short
        {{0, 0, 100, 4}, 3, {}},               // 3 marks need 5 rows
        {{0, 0, 100, 5}, 3, {65, 0, 35, 5}},
        {{0, 0, 100, 30}, 0, {}},
        {{0, 0, 100, 30}, 6, {65, 22, 35, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectionWindow::window_area(c.area, c.marks), c.box) << c.area.width << "x" << c.area.height;
    }
}

class SelectionTest : public ::testing::Test {
public:
    ui_test::UiFixture fx;

    void SetUp() override {
        fx.store.add_experiment("e-a", "a");
        fx.store.add_experiment("e-a-exp", "a/exp", "e-a");
        fx.store.add_experiment("e-b", "b");
        fx.store.add_experiment("e-b-exp", "b/exp", "e-b");
        fx.store.add_run("run-a-1", "e-a-exp", "completed", "2024-01-01T00:00:00Z", "r1");
        fx.store.add_run("run-b-1", "e-b-exp", "completed", "2024-01-01T00:00:00Z", "r1");
        fx.store.add_run("run-nameless", "e-a-exp");
        fx.store.add_run("run-orphan-long-id", "e-gone");
        fx.store.add_run("orphan", "e-gone");
        fx.store.add_run("run-x", "e-a-exp", "completed", "2024-01-01T00:00:00Z", "x");
    }

    // The window drawn over the whole screen for the state fx.start() made.
    std::vector<std::string> rows(std::uint16_t w = 60, std::uint16_t h = 12) {
        return fx.draw_view(SelectionWindow{Theme{}}, w, h).rows();
    }
};

TEST_F(SelectionTest, LabelsFromTheStoreMadeDistinct) {
    AppState& state = fx.start();
    // a/exp's r1 and b/exp's r1 both label as exp/r1: each shows its experiment's whole path
    // in place of its name, once.
    const std::string missing = "01HZZZZZZZZZZZZZZZZZZABCDE";  // 26 bytes, not in the store
    const std::string split = "a\xc3\xa9" "bcdefgh";             // the 8th byte from the end is inside é
    state.marked_runs = {"run-a-1", "run-b-1", "run-nameless", "run-orphan-long-id", missing, split};
    const auto shown = rows(60, 12);
    EXPECT_EQ(shown[4].substr(25), "\u256d 3 Selected \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256e");
    const std::vector<std::string> labels = {"\u2605 a/exp/r1", "\u00b7 b/exp/r1", "\u00b7 exp/nameless",
                                             "\u00b7 -long-id", "\u00b7 ZZZABCDE", "\u00b7 " + split};
    for (std::size_t j = 0; j < labels.size(); ++j) {
        EXPECT_EQ(shown[5 + j].substr(25, 3 + labels[j].size()), "\u2502" + labels[j]) << j;
    }

    EXPECT_EQ(run_label_short("run-a-1", state), "r1");
    EXPECT_EQ(run_label_short("run-nameless", state), "nameless") << "a nameless run: its short id";
    EXPECT_EQ(run_label_short("orphan", state), "orphan") << "8 bytes or fewer: the whole id";
    EXPECT_EQ(run_label_short("run-orphan-long-id", state), "-long-id");
    EXPECT_EQ(run_label_short(missing, state), "ZZZABCDE");
    EXPECT_EQ(run_label_short(split, state), split);

    // A store that fails every lookup still gives one row per mark (once the live refresh
    // has seen the change: the labels are read through the store cache).
    fx.store.exec("DROP TABLE runs");
    (void)state.refresh_live();
    const auto broken = rows(60, 12);
    EXPECT_EQ(broken[5].substr(25, 3 + 3 + 1 + 7), "\u2502\u2605 run-a-1");
}

// A run without a name is known by its short id in the window, in the question of its
// delete and in the delete's confirmation, so that two nameless runs of one experiment never
// read the same. Marked in the tree's run picker, deleted from the window, key by key.
TEST(SelectionNamelessRun, ReadsAsItsShortIdInTheWindowAndItsDelete) {
    ui_test::UiFixture fx;
    fx.store.add_experiment("e-cls", "cls");
    fx.store.add_run("01J9ZK3Wrun1tail", "e-cls", "completed", "2024-02-01T00:00:00Z");
    fx.store.add_run("r-base", "e-cls", "completed", "2024-02-02T00:00:00Z", "baseline");
    fx.store.add_run("01J9ZK3Wrun2tail", "e-cls", "completed", "2024-02-03T00:00:00Z");
    AppState& state = fx.start();
    ui_test::KeyRoad road;
    const auto window_rows = [&] {
        std::vector<std::string> rows;
        const std::vector<std::string> screen = road.screen(state);
        for (const std::string& row : screen) {
            for (const char* mark : {"\u2605 ", "\u00b7 "}) {
                const std::size_t at = row.find(mark);
                if (at == std::string::npos) continue;
                std::string label = row.substr(at, row.find("\u2502", at) - at);
                while (!label.empty() && label.back() == ' ') label.pop_back();
                rows.push_back(label);
            }
        }
        return rows;
    };
    // The picker lists the newest first: run2tail, then baseline, then run1tail.
    road.press_all(state, {ch('j'), ch(' '), ch(' '), ch('j'), ch(' '), ch('j'), ch(' '), key(KeyCode::Enter)});
    ASSERT_EQ(state.marked_runs.size(), 3u);
    EXPECT_EQ(window_rows(), (std::vector<std::string>{"\u2605 cls/run2tail", "\u00b7 cls/baseline", "\u00b7 cls/run1tail"}));

    road.press_all(state, {ch('3'), ch('x')});
    std::string screen;
    for (const std::string& row : road.screen(state)) screen += row + "\n";
    EXPECT_NE(screen.find(" Delete run run2tail?"), std::string::npos) << screen;
    road.press_all(state, {ch('y')});
    EXPECT_EQ(fx.store.query_int("SELECT COUNT(*) FROM runs WHERE id = '01J9ZK3Wrun2tail'"), 0);
    ui_test::expect_notification(state, NotificationLevel::Ok, "Deleted run2tail");
    EXPECT_EQ(window_rows(), (std::vector<std::string>{"\u2605 cls/baseline", "\u00b7 cls/run1tail"}));
}

TEST_F(SelectionTest, RowStylesFollowTheFocusTheCursorAndTheBaseline) {
    AppState& state = fx.start();
    const Theme theme;
    state.marked_runs = {"run-a-1", "run-x", "run-b-1"};
    state.set_baseline(1);
    state.selection_cursor = 0;

    rows(40, 10);
    const auto at = [&](std::uint16_t row) { return fx.buffer.cell_style(6, row); };
    EXPECT_EQ(fx.buffer.cell(5, 5)->fg, theme.border) << "not focused: the border colour";
    EXPECT_EQ(at(6), Style{}.fg_(tui::colors::Reset).bg_(tui::colors::Reset)) << "no cursor shown without focus";
    EXPECT_EQ(fx.buffer.cell(6, 7)->fg, tui::colors::Yellow) << "the baseline row";
    EXPECT_EQ(fx.buffer.cell(6, 7)->symbol, "\u2605");

    state.back_to_explorer(Focus::Selection);
    rows(40, 10);
    EXPECT_EQ(fx.buffer.cell(5, 5)->fg, theme.border_focused);
    EXPECT_EQ(fx.buffer.cell(6, 6)->bg, theme.highlight_style.bg.value()) << "the cursor row";
    EXPECT_EQ(fx.buffer.cell(6, 7)->fg, tui::colors::Yellow);

    state.selection_cursor = 1;  // the cursor on the baseline: highlighted, star included
    rows(40, 10);
    EXPECT_EQ(fx.buffer.cell(6, 7)->symbol, "\u2605");
    EXPECT_EQ(fx.buffer.cell(6, 7)->fg, theme.highlight_style.fg.value());
    EXPECT_EQ(fx.buffer.cell(6, 7)->bg, theme.highlight_style.bg.value());

    // A long label gives up its experiment's part, then is cut at its end, and says so.
    state.marked_runs = {"run-a-1"};
    state.marks_changed();
    fx.store.exec("UPDATE runs SET name = '" + std::string(60, 'n') + "' WHERE id = 'run-a-1'");
    ASSERT_TRUE(state.refresh_live());
    rows(40, 10);
    EXPECT_EQ(fx.buffer.row_text(8).substr(5), "\u2502\u2605 \u2026/" + std::string(28, 'n') + "\u2026\u2502");
}

TEST_F(SelectionTest, KeysMoveTheCursorSetTheBaselineAndAskToDelete) {
    AppState& state = fx.start();
    const SelectionWindow window{Theme{}};
    state.marked_runs = {"run-a-1", "run-x", "run-b-1"};
    window.handle_event(key(KeyCode::Up), state);
    EXPECT_EQ(state.selection_cursor, 0u);
    for (int i = 0; i < 4; ++i) window.handle_event(ch('j'), state);
    EXPECT_EQ(state.selection_cursor, 2u) << "stops on the last mark";
    window.handle_event(ch('k'), state);
    window.handle_event(ch('b'), state);
    EXPECT_EQ(state.baseline_run, std::optional<std::string>("run-x"));
    EXPECT_EQ(state.baseline_mark(), 1u);
    window.handle_event(ch('b', tui::KeyModifiers::Alt), state);
    window.handle_event(ch('x', tui::KeyModifiers::Control), state);
    EXPECT_FALSE(state.delete_confirm.has_value()) << "modified keys do nothing";
    window.handle_event(ch('x'), state);
    ASSERT_TRUE(state.delete_confirm.has_value());
    EXPECT_EQ(state.delete_confirm->kind, DeleteKind::Run);
    EXPECT_EQ(state.delete_confirm->id, "run-x");
    EXPECT_EQ(state.delete_confirm->label, "x");

    state.selection_cursor = 7;  // out of range after marks went elsewhere
    window.handle_event(ch(' '), state);
    window.handle_event(ch('x'), state);
    EXPECT_EQ(state.marked_runs.size(), 3u);
    EXPECT_EQ(state.delete_confirm->id, "run-x");
}

TEST_F(SelectionTest, UnmarkKeepsTheBaselineOnItsRunAndTheCursorInRange) {
    struct Case {
        const char* what;
        std::size_t baseline, cursor;
        std::vector<std::string> marks;
        std::size_t new_baseline, new_cursor;
        std::size_t marked_experiments;
    };
    // Marks A (run-a-1), X (run-x), B (run-b-1).
    const std::vector<Case> cases = {
        {"an earlier mark goes: the star stays on B", 2, 0, {"run-x", "run-b-1"}, 1, 0, 2},
        {"an earlier mark goes: the star stays on X", 1, 0, {"run-x", "run-b-1"}, 0, 0, 2},
        {"the baseline itself goes: the first mark is the baseline", 1, 1, {"run-a-1", "run-b-1"}, 0, 1, 2},
        {"the last mark unmarked: the cursor moves up", 0, 2, {"run-a-1", "run-x"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState& state = fx.start();
        state.marked_runs = {"run-a-1", "run-x", "run-b-1"};
        state.refresh_marked_experiments();
        state.set_baseline(c.baseline);
        state.selection_cursor = c.cursor;
        test_support::place_selection_window(state);
        state.back_to_explorer(Focus::Selection);
        SelectionWindow{Theme{}}.handle_event(ch(' '), state);
        EXPECT_EQ(state.marked_runs, c.marks);
        EXPECT_EQ(state.baseline_mark(), c.new_baseline);
        EXPECT_EQ(state.selection_cursor, c.new_cursor);
        EXPECT_EQ(state.focus(), Focus::Selection);
        EXPECT_EQ(state.marked_experiments.size(), c.marked_experiments);
    }
}

TEST_F(SelectionTest, UnmarkInTheCompareViewReloadsOrLeavesWithTheLastMark) {
    AppState& state = fx.start();
    const SelectionWindow window{Theme{}};
    state.marked_runs = {"run-a-1", "run-x", "run-b-1"};
    ASSERT_TRUE(state.reload_compare_data().ok());
    ui_test::show(state, ViewMode::Compare, Focus::Selection);
    state.compare->scroll = 9;

    window.handle_event(ch(' '), state);
    ASSERT_TRUE(state.compare.has_value());
    EXPECT_EQ(state.compare->runs.size(), 2u) << "the compare data follows the marks";
    EXPECT_EQ(state.compare->scroll, 0u);
    EXPECT_EQ(state.view(), ViewMode::Compare);

    window.handle_event(ch(' '), state);
    window.handle_event(ch(' '), state);
    EXPECT_TRUE(state.marked_runs.empty());
    EXPECT_FALSE(state.compare.has_value());
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    EXPECT_EQ(state.focus(), Focus::Tree);
    EXPECT_TRUE(state.marked_experiments.empty());
    EXPECT_EQ(rows(), std::vector<std::string>(12, std::string(60, ' '))) << "no window without marks";
}

}  // namespace
}  // namespace quillet
