/*
 * Tests the detail panel's own frame and keys outside its popups: the title with its position
 * counter and name cutting, the tab bar, the placeholder for a stale selection, stepping between
 * runs, scroll limits, status keys, delete labels, and the editor and compare actions. DetailTest
 * seeds five runs whose statuses differ, and open() selects them as the tree does, loading preview
 * data only for an index that exists. draw() renders through draw_view and keeps the buffer for
 * style checks. A final test checks that TreePanel and DetailPanel act only on key events.
 */
#include "ui/explorer/detail.h"
#include "ui/explorer/tree.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;

// One leaf experiment "mnist" (e1) with five runs r0..r4 started in order.
class DetailTest : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e1", "mnist");
        // r1 running, r2 failed and r3 archived give StatusKeys and the archiving test one run in
        // each status.
        const char* statuses[] = {"completed", "running", "failed", "archived", "completed"};
        for (int i = 0; i < 5; ++i) {
            // Start times increase with i, so the run list is ordered r0 to r4.
            store.add_run("r" + std::to_string(i), "e1", statuses[i], "2024-02-0" + std::to_string(i + 1) + "T00:00:00Z",
                          "run" + std::to_string(i));
        }
    }
    // Selects the experiment and run `index` as opening the run from the tree does.
    AppState& open(std::optional<std::size_t> index, Focus focus = Focus::Detail) {
        AppState& s = start();
        // Archived runs are shown, so r3 is listed and indices 0 to 4 stay r0 to r4.
        s.show_archived = true;
        test_support::select_experiment_at(s, 0);
        (void)s.refresh_runs();
        (void)s.refresh_selection_summary();
        test_support::select_run_at(s, index);
        s.back_to_explorer(focus);
        // Preview data is loaded only for an index inside the list; 9 of 5 is left stale.
        if (index && *index < s.runs.size()) (void)s.reload_run_preview_data(*index);
        return s;
    }
    std::vector<std::string> draw(std::uint16_t w = 70, std::uint16_t h = 12) { return draw_view(panel, w, h).rows(); }
    AppAction press(const tui::KeyEvent& k) { return panel.handle_key(k, state()); }

    DetailPanel panel{Theme{}};
};

std::string title_of(const std::string& top_row) {
    // The text between the corner and the first run of border dashes.
    auto start = top_row.find("\u256d") + 3;
    auto end = top_row.find("\u2500\u2500", start);
    return top_row.substr(start, end - start);
}

TEST_F(DetailTest, TitleCounter) {
    struct Case {
        const char* what;
        std::optional<std::size_t> selected;
        Focus focus;
        std::optional<std::string> name_of_third;
        std::string title;
    };
    // The counter is the 1-based position among the runs, 3/5 for index 2, and shows only while
    // the panel is focused; a nameless run shows its short id instead of a name.
    const std::vector<Case> cases = {
        {"named run, focused", 2, Focus::Detail, std::nullopt, " 2 Detail run2 3/5 "},
        {"nameless run: its short id", 2, Focus::Detail, "", " 2 Detail r2 3/5 "},
        {"not focused", 2, Focus::Tree, std::nullopt, " 2 Detail"},
    };
    for (const auto& c : cases) {
        // The blanked name stays for the later cases, which does not matter for the unfocused
        // title, as it shows no name.
        if (c.name_of_third) store.exec("UPDATE runs SET name = '' WHERE id = 'r2'");
        open(c.selected, c.focus);
        EXPECT_EQ(title_of(draw()[0]), c.title) << c.what;
    }
}

// The title fits the top border between its corners, and the run's name gives way before the
// counter: " i/n " shows whole, and the name, cut apart from the names of the experiment's
// other runs, takes what is left, so that runs alike but for their ends tell apart.
TEST_F(DetailTest, TheRunsNameGivesWayBeforeTheCounter) {
    struct Case {
        const char* what;
        std::string name;  // of run k of 8, with "{}" for k
        std::uint16_t width;  // the panel's: 84, 56 and 42 at 120, 80 and 60 columns
        std::string first, last;  // the titles of runs 1/8 and 8/8
    };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    const std::vector<Case> cases = {
        {"one narrower than the room", "temperature_value_00{}_cosine_seed_0001", 56,
         " 2 Detail temperature_value_001_cosine_seed_0001 1/8 ", " 2 Detail temperature_value_008_cosine_seed_0001 8/8 "},
        {"as wide as the room", "temperature_value_00{}_cosine_seed_00001", 56,
         " 2 Detail temperature_value_001_cosine_seed_00001 1/8 ", " 2 Detail temperature_value_008_cosine_seed_00001 8/8 "},
        {"longer", "temperature_value_00{}_cosine_seed_000001", 56,
         " 2 Detail temperature_value_001_cosine_seed_0000\u2026 1/8 ",
         " 2 Detail temperature_value_008_cosine_seed_0000\u2026 8/8 "},
        {"a sweep alike but for its ends, at 120 columns", "temperature_value_003_cosine_seed_000{}", 84,
         " 2 Detail temperature_value_003_cosine_seed_0001 1/8 ", " 2 Detail temperature_value_003_cosine_seed_0008 8/8 "},
        {"a sweep alike but for its ends, at 60 columns", "temperature_value_003_cosine_seed_000{}", 42,
         " 2 Detail temperature_value_00\u20260001 1/8 ", " 2 Detail temperature_value_00\u20260008 8/8 "},
        {"wide characters count two columns", cjk + "{}", 42,
         " 2 Detail " + cjk.substr(0, 11 * 3) + "\u20261 1/8 ", " 2 Detail " + cjk.substr(0, 11 * 3) + "\u20268 8/8 "},
        {"far wider than the panel", std::string(200, 'x') + "{}", 84, " 2 Detail " + std::string(65, 'x') + "\u20261 1/8 ",
         " 2 Detail " + std::string(65, 'x') + "\u20268 8/8 "},
        {"no room for a name beside the counter", "run{}", 14, " 2 Det\u2026 1/8 ", " 2 Det\u2026 8/8 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.exec("DELETE FROM runs");
        for (int k = 1; k <= 8; ++k) {
            // The name pattern comes from the case at run time, so it goes through fmt::runtime.
            store.add_run(fmt::format("r{}", k), "e1", "completed", fmt::format("2024-02-0{}T00:00:00Z", k),
                          fmt::format(fmt::runtime(c.name), k));
        }
        // Only the first and last run are checked, which differ only in k.
        for (const auto& [index, title] : {std::pair{std::size_t{0}, &c.first}, std::pair{std::size_t{7}, &c.last}}) {
            open(index);
            draw(c.width, 12);
            // The top border between its corners; after the title only dashes may follow, so title
            // and dashes together fill the width exactly.
            const std::string top = cells_text(buffer, 0, 1, static_cast<std::uint16_t>(c.width - 1));
            ASSERT_EQ(top.substr(0, title->size()), *title) << top;
            EXPECT_EQ(top.substr(title->size()), dashes(c.width - 2 - text::display_width(*title)));
        }
    }
}

// The name is cut apart from the labels of the experiment's other runs: a run without a name
// reads as its short id, also when it stands before the selected run, and each title reads
// its own run's label. After a rename the title reads the new name, cut apart from the
// names as they are now.
TEST_F(DetailTest, TheTitleReadsTheSelectedRunsOwnNameAmongTheNamedRuns) {
    store.exec("DELETE FROM runs");
    store.add_run("r1", "e1", "completed", "2024-02-01T00:00:00Z");
    store.add_run("r2", "e1", "completed", "2024-02-02T00:00:00Z", "temperature_value_003_cosine_seed_0001");
    store.add_run("r3", "e1", "completed", "2024-02-03T00:00:00Z");
    store.add_run("r4", "e1", "completed", "2024-02-04T00:00:00Z", "temperature_value_003_cosine_seed_0002");
    const auto title = [&] {
        draw(42, 12);
        const std::string top = cells_text(buffer, 0, 1, 41);
        // The title ends at the first dash after it.
        return top.substr(0, top.find("\u2500"));
    };
    const std::vector<std::pair<std::size_t, std::string>> titles = {
        {0, " 2 Detail r1 1/4 "},
        {1, " 2 Detail temperature_value_00\u20260001 2/4 "},
        {2, " 2 Detail r3 3/4 "},
        {3, " 2 Detail temperature_value_00\u20260002 4/4 "},
    };
    for (const auto& [index, shown] : titles) {
        open(index);
        EXPECT_EQ(title(), shown) << index;
    }

    // Renamed in its popup to a name that differs from the other only at its end again.
    open(3);
    EXPECT_EQ(title(), " 2 Detail temperature_value_00\u20260002 4/4 ");
    press(shift('R'));
    // The rename popup opens with the current name, cursor at its end.
    ASSERT_TRUE(state().run_rename.has_value());
    press(key(KeyCode::Backspace));
    // Backspace drops the final '2' and '9' takes its place, giving "..._0009".
    press(ch('9'));
    press(key(KeyCode::Enter));
    ASSERT_EQ(stored("runs", "name", "r4"), "temperature_value_003_cosine_seed_0009");
    // The title is cut again against the names as stored now.
    EXPECT_EQ(title(), " 2 Detail temperature_value_00\u20260009 4/4 ");
}

TEST_F(DetailTest, SingleRunHasNoCounter) {
    store.exec("DELETE FROM runs WHERE id <> 'r0'");
    open(0);
    // With one run there is no counter even while focused.
    EXPECT_EQ(title_of(draw()[0]), " 2 Detail");
}

TEST_F(DetailTest, TabBarOnlyWhileFocused) {
    open(4);
    auto rows = draw();
    // The tab bar shows only while focused; the hotkey letter "S" is in the accent colour and
    // underlined, and the rest of the active tab uses the active style.
    EXPECT_EQ(rows[1].rfind("\u2502 [Summary] [Info]", 0), 0u) << rows[1];
    EXPECT_EQ(buffer.cell_style(3, 1).fg, Theme{}.accent);  // "S"
    EXPECT_TRUE(tui::has(buffer.cell_style(3, 1).add_modifier, tui::Modifier::Underlined));
    EXPECT_EQ(buffer.cell_style(4, 1).fg, Theme{}.tab_active_style.fg);     // "ummary]"
    EXPECT_EQ(buffer.cell_style(14, 1).fg, Theme{}.tab_inactive_style.fg);  // "nfo]"
    EXPECT_EQ(rows[4].find("mnist"), 5u) << rows[4];  // body after the two bar rows

    state().back_to_explorer(Focus::Tree);
    rows = draw();
    EXPECT_EQ(rows[2].find("mnist"), 5u) << rows[2];  // body on the first inner row
    // Unfocused, the bar is gone and the viewport gets all 12 - 2 border rows.
    EXPECT_EQ(state().summary_viewport_height, 10u);
}

TEST_F(DetailTest, OutOfRangeSelectionDrawsThePlaceholderAndDisablesRunKeys) {
    open(9);
    const auto rows = draw();
    // Index 9 of 5 runs is stale, so the panel shows the placeholder.
    EXPECT_EQ(rows[1].rfind("\u2502Select an experiment and run to view details.", 0), 0u) << rows[1];
    // Run keys do nothing on a stale index; even Ctrl-E does not fall back to the selected
    // experiment.
    for (const auto& k : {ch('x'), shift('F'), shift('C'), shift('A'), shift('U'), ch('e', tui::KeyModifiers::Control)}) {
        EXPECT_EQ(press(k), AppAction::none());
    }
    EXPECT_FALSE(state().delete_confirm);
    EXPECT_FALSE(state().notification);
}

TEST_F(DetailTest, SteppingThroughRuns) {
    open(0);
    state().summary_scroll = 3;
    // Left on the first run stays there and keeps the scroll offset.
    press(key(KeyCode::Left));
    EXPECT_EQ(state().selected_run(), 0u);
    EXPECT_EQ(state().summary_scroll, 3);
    press(key(KeyCode::Right));
    EXPECT_EQ(state().selected_run(), 1u);
    // Moving to another run resets the summary scroll.
    EXPECT_EQ(state().summary_scroll, 0);
    test_support::select_run_at(state(), 4);
    state().info_scroll = 2;
    press(key(KeyCode::Right));
    EXPECT_EQ(state().selected_run(), 4u);
    // Right on the last run stays there and keeps the Info scroll.
    EXPECT_EQ(state().info_scroll, 2);
}

TEST_F(DetailTest, ScrollingStaysWithinTheLastDraw) {
    open(0);
    // The scroll limit comes from the last draw's content and viewport heights; when all fits, the
    // limit is 0 and 'j' stays at 0.
    draw(70, 40);  // everything fits
    press(ch('j'));
    EXPECT_EQ(state().summary_scroll, 0);
    draw(70, 6);
    const auto limit = state().summary_content_height - state().summary_viewport_height;
    // Down pressed past the limit stops at content minus viewport.
    for (std::uint64_t i = 0; i < limit + 5; ++i) press(key(KeyCode::Down));
    EXPECT_EQ(state().summary_scroll, limit);
    press(ch('k'));
    EXPECT_EQ(state().summary_scroll, limit - 1);
    // The Info tab has its own offset.
    press(shift('I'));
    press(ch('k'));
    // Shift-I switches to the Info tab; 'k' there leaves the summary offset alone and does not go
    // below 0.
    EXPECT_EQ(state().summary_scroll, limit - 1);
    EXPECT_EQ(state().info_scroll, 0);
}

TEST_F(DetailTest, StatusKeys) {
    struct Case {
        std::size_t run;
        char32_t key;
        std::string status;  // afterwards in the store
        const char* message;  // nullptr: nothing happens
    };
    // F marks a running run failed and C a failed run completed; A archives the completed r0 and U
    // brings the archived r3 back as completed. On a run in any other status shown, the key writes
    // nothing and raises no notification.
    const std::vector<Case> cases = {
        {1, U'F', "failed", "Run marked failed"},
        {0, U'F', "completed", nullptr},
        {2, U'C', "completed", "Run marked completed"},
        {3, U'C', "archived", nullptr},
        {0, U'A', "archived", "Run archived"},
        {3, U'A', "archived", nullptr},
        {3, U'U', "completed", "Run unarchived"},
        {1, U'U', "running", nullptr},
    };
    for (const auto& c : cases) {
        // Statuses are restored for each case, since earlier cases change them.
        store.exec("UPDATE runs SET status = CASE id WHEN 'r1' THEN 'running' WHEN 'r2' THEN 'failed' "
                   "WHEN 'r3' THEN 'archived' ELSE 'completed' END");
        open(c.run);
        // The id is read from the list, so the check follows the run that was actually shown.
        const std::string id = state().runs[c.run].id;
        press(shift(c.key));
        EXPECT_EQ(store.query_text("SELECT status FROM runs WHERE id = '" + id + "'"), c.status) << id;
        if (c.message) {
            ASSERT_TRUE(state().notification) << c.message;
            EXPECT_EQ(state().notification->message, c.message);
            EXPECT_EQ(state().notification->level, NotificationLevel::Ok);
        } else {
            EXPECT_FALSE(state().notification) << id;
        }
    }
}

// With archived runs hidden, archiving the shown run leaves the panel on the run that takes
// its place: the next one, or the last; the counter and the run keys go on working.
TEST_F(DetailTest, ArchivingTheShownRunWhileArchivedRunsAreHiddenShowsTheNext) {
    AppState& s = open(std::nullopt);
    s.show_archived = false;
    // With r3 hidden the list is r0, r1, r2, r4, so index 1 is r1.
    ASSERT_TRUE(s.refresh_runs().ok());  // r0, r1, r2, r4
    ASSERT_TRUE(s.select_run(1, RunLoad::PreviewAndLatestMetrics));
    press(shift('A'));
    ASSERT_NE(s.current_run(), nullptr);
    EXPECT_EQ(s.current_run()->id, "r2");
    // r2 takes r1's place at index 1 of the three runs left.
    EXPECT_EQ(title_of(draw()[0]), " 2 Detail run2 2/3 ");
    press(key(KeyCode::Right));
    EXPECT_EQ(s.current_run()->id, "r4");
    press(shift('A'));
    ASSERT_NE(s.current_run(), nullptr);
    // r4 was last, so the panel falls back to the new last run, r2, of r0 and r2.
    EXPECT_EQ(s.current_run()->id, "r2") << "the last run";
    press(key(KeyCode::Left));
    EXPECT_EQ(s.current_run()->id, "r0");
}

TEST_F(DetailTest, FailedStatusWriteIsReportedAsAFailure) {
    open(1);
    make_updates_fail("runs");
    press(shift('F'));
    ASSERT_TRUE(state().notification);
    EXPECT_EQ(state().notification->level, NotificationLevel::Error);
    EXPECT_EQ(state().notification->message.rfind("Status change failed: ", 0), 0u) << state().notification->message;
    // The failed write leaves the status as it was.
    EXPECT_EQ(store.query_text("SELECT status FROM runs WHERE id = 'r1'"), "running");
}

TEST_F(DetailTest, DeleteLabels) {
    struct Case {
        std::optional<std::string> name;
        std::string id;
        std::string label;
    };
    // The label is the run's name, or else the last eight characters of its id: "abcdefghij" gives
    // "cdefghij", and a six-character id shows whole. The id with a multi-byte character is shown
    // whole here, though it has ten characters.
    const std::vector<Case> cases = {
        {"", "abcdefghij", "cdefghij"},  // an empty name counts as none
        {std::nullopt, "abcdef", "abcdef"},
        {std::nullopt, "01HZX3ABCDEFGHJKMNPQRSTVWX", "PQRSTVWX"},
        {std::nullopt, "xx\xc3\xa9" "1234567", "xx\xc3\xa9" "1234567"},
    };
    open(0);
    for (const auto& c : cases) {
        // Only the list in memory is edited; the confirmation takes its id and label from it.
        state().runs[0].name = c.name;
        state().runs[0].id = c.id;
        press(ch('x'));
        ASSERT_TRUE(state().delete_confirm);
        EXPECT_EQ(state().delete_confirm->kind, DeleteKind::Run);
        EXPECT_EQ(state().delete_confirm->id, c.id);
        EXPECT_EQ(state().delete_confirm->label, c.label) << c.id;
    }
}

TEST_F(DetailTest, EditorRequest) {
    open(2);
    // Ctrl-E asks for an editor on the shown run; with the run selection cleared it targets the
    // experiment, and with nothing selected it returns none.
    EXPECT_EQ(press(ch('e', tui::KeyModifiers::Control)), AppAction::open_editor(EditTable::Runs, "r2"));
    state().clear_run_selection();
    EXPECT_EQ(press(ch('e', tui::KeyModifiers::Control)), AppAction::open_editor(EditTable::Experiments, "e1"));
    state().clear_selection();
    EXPECT_EQ(press(ch('e', tui::KeyModifiers::Control)), AppAction::none());
}

TEST_F(DetailTest, CompareNeedsTwoMarksAndFocusKeys) {
    open(0);
    state().marked_runs = {"r0"};
    // One mark is too few: 'c' leaves the view alone.
    EXPECT_EQ(press(ch('c')), AppAction::none());
    EXPECT_EQ(state().view(), ViewMode::Explorer);
    state().marked_runs = {"r0", "r1"};
    EXPECT_EQ(press(ch('c')), AppAction::none());
    // Two marks switch to Compare in place, while the action returned is still none.
    EXPECT_EQ(state().view(), ViewMode::Compare);

    // Tab can reach the selection panel only once a window has been placed for it.
    test_support::place_selection_window(state());  // as the last frame found
    press(key(KeyCode::Tab));
    EXPECT_EQ(state().focus(), Focus::Selection);
    press(key(KeyCode::BackTab, tui::KeyModifiers::Shift));
    EXPECT_EQ(state().focus(), Focus::Tree);
    ui_test::show(state(), ViewMode::Compare, Focus::Detail);
    press(key(KeyCode::Esc));
    EXPECT_EQ(state().focus(), Focus::Tree);
    EXPECT_EQ(state().view(), ViewMode::Explorer);
    // Plain 'q' quits from the detail panel; with Alt it does nothing.
    EXPECT_EQ(press(ch('q')), AppAction::quit());
    EXPECT_EQ(press(ch('q', tui::KeyModifiers::Alt)), AppAction::none());
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(PanelEvents, OnlyKeysAct) {
    ui_test::UiFixture f;
    f.store.add_experiment("e1", "a");
    AppState& s = f.start();
    TreePanel tree{Theme{}};
    DetailPanel detail{Theme{}};
    ui_test::Screen screen(30, 6);
    // The tree is drawn first so its state holds the experiment that 'j' then selects.
    tree.render(screen.frame, screen.buf.area(), s);
    for (const auto& e : {AppEvent::tick(), AppEvent::resize()}) {
        EXPECT_EQ(tree.handle_event(e, s), AppAction::none());
        EXPECT_EQ(detail.handle_event(e, s), AppAction::none());
    }
    // Tick and resize events leave the tree's selection empty.
    EXPECT_TRUE(tree.tree_state.selected().empty());
    EXPECT_EQ(tree.handle_event(AppEvent::key_event(tui::KeyEvent::character(U'j')), s), AppAction::none());
    EXPECT_EQ(tree.tree_state.selected(), tui::TreePath{"e1"});
    // A key event reaches the same handling as a key press, so 'q' quits.
    EXPECT_EQ(detail.handle_event(AppEvent::key_event(tui::KeyEvent::character(U'q')), s), AppAction::quit());
}

}  // namespace
}  // namespace quillet
