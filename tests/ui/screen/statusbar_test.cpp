// The status row: hints by view, focus and run, the run position and the two marks.
#include "ui/screen/statusbar.h"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "support/temp_store.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;

// Seeds one store for every case: experiment "a" with three completed runs r1, r2, r3 started a
// day apart, and a second experiment "old" that is archived. Each case builds its own AppState
// from that store, so state set up by one case never reaches the next.
class StatusBarTest : public ::testing::Test {
public:
    StatusBarTest() {
        store.add_experiment("e-a", "a");
        store.add_experiment("e-old", "old", std::nullopt, "2024-01-02T00:00:00Z");
        // The archived status is set by SQL after the insert; "old" is then listed only once
        // show_archived is on and the experiments are refreshed, as the archived-experiment case
        // does.
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-old'");
        store.add_run("r1", "e-a", "completed", "2024-02-01T00:00:00Z");
        store.add_run("r2", "e-a", "completed", "2024-02-02T00:00:00Z");
        store.add_run("r3", "e-a", "completed", "2024-02-03T00:00:00Z");
    }
    // Loads whatever the store holds at the moment of the call, so a test that edits the store
    // must do so before this call or refresh afterwards.
    AppState make_state() {
        auto state = AppState::create(store.open_db(), store.dir());
        EXPECT_TRUE(state.ok());
        return std::move(state).value();
    }
    // The order matters: the experiment is selected first, then its runs are reloaded, and only
    // then does the run index mean anything. Runs load oldest first, so index 1 is r2 and is shown
    // as "run 2/3".
    static void select_run(AppState& s, std::size_t run) {
        test_support::select_experiment_at(s, 0);
        ASSERT_TRUE(s.refresh_runs().ok());
        test_support::select_run_at(s, run);
    }

    test_support::TempStore store;
    // Built with the default theme, the same Theme{} the style checks below compare against.
    StatusBar bar{Theme{}};
};

// With a null setup the state is as created, with nothing selected; the line is then only its
// leading space.
TEST_F(StatusBarTest, HintsFollowTheViewFocusAndRun) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> setup;
        DetailTab tab;
        std::string text;
    };
    const Case cases[] = {
        {"tree, nothing selected: none of its keys acts", nullptr, DetailTab::Summary, " "},
        {"tree on a leaf with runs",
         [](AppState& s) { select_run(s, 0); s.clear_run_selection(); },
         DetailTab::Summary, " [Space] mark  [x] delete  [S-A] archive"},
        {"tree on an archived experiment",
         [](AppState& s) {
             // Setting the flag alone does not list "old": the refresh reloads the tree, so "old"
             // becomes the second row, at index 1.
             s.show_archived = true;
             ASSERT_TRUE(s.refresh_experiments().ok());
             test_support::select_experiment_at(s, 1);
         },
         DetailTab::Summary, " [S-U] unarchive  SHOW ALL"},
        {"selection window",
         [](AppState& s) {
             // Selection focus with one mark; the next case shows that without marks this focus
             // gives no hints.
             s.back_to_explorer(Focus::Selection);
             s.marked_runs = {"r1"};
         },
         DetailTab::Summary, " [Space] unmark  [b] baseline"},
        {"selection focus without marks: the window takes no keys", [](AppState& s) { s.back_to_explorer(Focus::Selection); },
         DetailTab::Summary, " "},
        {"info tab, second of three",
         [](AppState& s) {
             select_run(s, 1);
             s.back_to_explorer(Focus::Detail);
         },
         DetailTab::Info, " [n] note  [C-e] edit notes  [S-A] archive  run 2/3"},
        {"summary tab, second of three",
         [](AppState& s) {
             select_run(s, 1);
             s.back_to_explorer(Focus::Detail);
         },
         DetailTab::Summary, " [S-r] rename  [t] tags  [n] note  [C-e] edit notes  [S-A] archive  run 2/3"},
        {"detail view with tree focus: the tree's keys, and the run position",
         [](AppState& s) {
             select_run(s, 0);
             // Sets view and focus directly: the tree's hints show, yet the run position still
             // counts the selected run.
             ui_test::show(s, ViewMode::Detail, Focus::Tree);
         },
         DetailTab::Summary, " [Space] mark  [x] delete  [S-A] archive  run 1/3"},
        {"a running run",
         [](AppState& s) {
             select_run(s, 2);
             // The status changes only in the loaded runs and not in the store, so the hints
             // switch to fail and complete, while no LIVE mark appears because the store has
             // nothing running.
             s.runs[2].status = RunStatus(RunStatusKind::Running);
             s.back_to_explorer(Focus::Detail);
         },
         DetailTab::Info, " [n] note  [C-e] edit notes  [S-F] fail  [S-C] complete  run 3/3"},
        {"an archived run",
         [](AppState& s) {
             select_run(s, 0);
             s.runs[0].status = RunStatus(RunStatusKind::Archived);
             s.back_to_explorer(Focus::Detail);
         },
         DetailTab::Summary, " [S-r] rename  [S-U] unarchive  run 1/3"},
        {"a status differing in case",
         [](AppState& s) {
             select_run(s, 0);
             // A status text that differs only in case gets just the archive hint, the same as
             // "queued" in the table below.
             s.runs[0].status = RunStatus::from_text("Running");
             s.back_to_explorer(Focus::Detail);
         },
         DetailTab::Summary, " [S-A] archive  run 1/3"},
        {"no run selected in the detail panel", [](AppState& s) { s.back_to_explorer(Focus::Detail); }, DetailTab::Summary,
         " "},
        {"compare: b belongs to the selection window", [](AppState& s) { s.show_compare_as(ViewMode::Compare); },
         DetailTab::Summary, " "},
        {"compare with the selection window focused",
         [](AppState& s) {
             ui_test::show(s, ViewMode::Compare, Focus::Selection);
             s.marked_runs = {"r1", "r2"};
         },
         DetailTab::Summary, " [Space] unmark  [b] baseline"},
        {"todo",
         [](AppState& s) {
             s.open_full_screen(ViewMode::Todo);
             s.todos.push_back(Todo{});
         },
         DetailTab::Summary, " [Space] toggle  [a] add  [x] delete  [0/1/2] priority"},
        {"todo with an empty list", [](AppState& s) { s.open_full_screen(ViewMode::Todo); }, DetailTab::Summary, " [a] add"},
        {"todo with its input line open",
         [](AppState& s) {
             s.open_full_screen(ViewMode::Todo);
             // Setting the input line opens it; while it is open it takes the keys, so no hints
             // show.
             s.todo_input = "";
         },
         DetailTab::Summary, " "},
        {"a popup takes the keys", [](AppState& s) { select_run(s, 1); s.back_to_explorer(Focus::Detail); s.note_input = NoteInputState{}; },
         DetailTab::Summary, "   run 2/3"},
        {"registry with archived shown",
         [](AppState& s) {
             // No hints here: the leading space and a two-space gap come before the mark, which
             // gives the three spaces.
             s.open_full_screen(ViewMode::Registry);
             s.show_archived = true;
         },
         DetailTab::Summary, "   SHOW ALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = make_state();
        if (c.setup) c.setup(state);
        // Only the plain text is compared; span styles are checked in StylesOfTheParts.
        EXPECT_EQ(bar.build_line(state, c.tab).plain(), c.text);
    }
}

// The run hints of every run status, in both tabs, wherever the detail panel has the keys:
// exactly the table's hints, in its order, drawn on the row.
TEST_F(StatusBarTest, RunHintsByStatusAndTab) {
    struct Case {
        const char* status;
        // Hints are separated by two spaces, and this table's order is the order drawn.
        std::string summary;  // the hints on the Summary tab
        std::string info;     // on the Info tab, where rename and tags are left out
    };
    const std::vector<Case> cases = {
        {"running", "[S-r] rename  [t] tags  [n] note  [C-e] edit notes  [S-F] fail  [S-C] complete",
         "[n] note  [C-e] edit notes  [S-F] fail  [S-C] complete"},
        {"completed", "[S-r] rename  [t] tags  [n] note  [C-e] edit notes  [S-A] archive",
         "[n] note  [C-e] edit notes  [S-A] archive"},
        {"failed", "[S-r] rename  [t] tags  [n] note  [C-e] edit notes  [S-A] archive",
         "[n] note  [C-e] edit notes  [S-A] archive"},
        {"archived", "[S-r] rename  [S-U] unarchive", "[S-U] unarchive"},
        {"queued", "[S-A] archive", "[S-A] archive"},
    };
    // The hints depend on the detail focus and not on which of the two views holds the panel.
    const std::vector<std::pair<const char*, ViewMode>> panels = {{"explorer, detail focused", ViewMode::Explorer},
                                                                  {"detail view, detail focused", ViewMode::Detail}};
    for (const Case& c : cases) {
        // Written to the store before make_state, so the loaded r2 carries the status; the rows of
        // r1 and r3 are never changed.
        store.exec(fmt::format("UPDATE runs SET status = '{}' WHERE id = 'r2'", c.status));
        for (const auto& [panel, view] : panels) {
            for (const DetailTab tab : {DetailTab::Summary, DetailTab::Info}) {
                SCOPED_TRACE(fmt::format("{}, {}, {} tab", c.status, panel, tab == DetailTab::Summary ? "Summary" : "Info"));
                AppState state = make_state();
                // An archived run is listed only while archived items are shown.
                const bool archived = std::string_view(c.status) == "archived";
                state.show_archived = archived;
                select_run(state, 1);
                // Confirms the store's text comes back unchanged as the loaded run's status.
                ASSERT_EQ(state.runs[1].status.text(), c.status);
                ui_test::show(state, view, Focus::Detail);
                // Checks that showing the view keeps the selection on r2.
                ASSERT_EQ(state.selected_run(), 1u);
                // A single row 100 columns wide; the bar pads what it draws with spaces to the
                // full width.
                ui_test::Screen screen(100, 1);
                bar.render(screen.frame, screen.buf.area(), state, tab);
                // Nothing is running but r2 itself, whose LIVE mark follows its status.
                const std::string live = std::string_view(c.status) == "running" ? "  \u25CF LIVE" : "";
                const std::string row = " " + (tab == DetailTab::Summary ? c.summary : c.info) + "  run 2/3" + live +
                                        (archived ? "  SHOW ALL" : "");
                // The padding uses display width, not byte count, because the dot before LIVE is
                // one column but several UTF-8 bytes; e.g. for queued on Summary the row " [S-A]
                // archive  run 2/3" is 23 columns, followed by 77 spaces.
                EXPECT_EQ(screen.buf.row_text(0), row + std::string(100 - text::display_width(row), ' '));
            }
        }
    }
}

// With a single run, "run 1/1" is left out entirely.
TEST_F(StatusBarTest, OneRunShowsNoPosition) {
    store.exec("DELETE FROM runs WHERE id <> 'r1'");
    AppState state = make_state();
    select_run(state, 0);
    state.back_to_explorer(Focus::Detail);
    EXPECT_EQ(bar.build_line(state, DetailTab::Info).plain(), " [n] note  [C-e] edit notes  [S-A] archive");
}

TEST_F(StatusBarTest, LiveFollowsTheStoreAndFallsBackOnTheLoadedRuns) {
    AppState state = make_state();
    // Nothing in the store is running, so no LIVE mark.
    EXPECT_EQ(bar.build_line(state, DetailTab::Summary).plain().find("LIVE"), std::string::npos);
    // The tracker's commit shows once the live refresh has seen it, as on the next tick.
    store.exec("UPDATE runs SET status = 'running' WHERE id = 'r2'");
    // LIVE appears only after the live refresh has read the store.
    ASSERT_TRUE(state.refresh_live());
    EXPECT_NE(bar.build_line(state, DetailTab::Summary).plain().find("  \u25CF LIVE"), std::string::npos);

    // Without a runs table the query fails: the loaded runs decide. (A read of the runs lets
    // the store cache see the change; the live refresh would fail and mark the screen stale.)
    select_run(state, 0);
    store.exec("ALTER TABLE runs RENAME TO runs_gone");
    (void)state.refresh_runs();
    // The live query fails without the table, and the loaded runs still show r2 running, so LIVE
    // stays.
    EXPECT_NE(bar.build_line(state, DetailTab::Summary).plain().find("LIVE"), std::string::npos);
    // Editing only the loaded list removes LIVE, which shows the fallback reads that list.
    for (auto& r : state.runs) r.status = RunStatus(RunStatusKind::Completed);
    EXPECT_EQ(bar.build_line(state, DetailTab::Summary).plain().find("LIVE"), std::string::npos);
}

// While the live refresh fails, STALE stands in LIVE's place, in the error colour, whether a
// run is running or not; the first refresh that succeeds brings LIVE back.
TEST_F(StatusBarTest, StaleTakesThePlaceOfLiveWhileTheLiveRefreshFails) {
    AppState state = make_state();
    // The STALE mark is drawn in the theme's error colour, in bold.
    const tui::Style stale = tui::Style{}.fg_(Theme{}.error).add(tui::Modifier::Bold);
    store.exec("UPDATE runs SET status = 'running' WHERE id = 'r2'");
    // Gives "old" a name the refresh cannot read, which is enough to make the whole live refresh
    // fail, as the next line asserts.
    store.exec("UPDATE experiments SET name = CAST(X'ff' AS TEXT) WHERE id = 'e-old'");
    ASSERT_FALSE(state.refresh_live().ok());
    tui::Line line = bar.build_line(state, DetailTab::Summary);
    // Nothing is selected, so there are no hints: the leading space, the two-space gap, then the
    // mark.
    EXPECT_EQ(line.plain(), "   \u25CF STALE");
    // The mark is the last span of the line.
    EXPECT_EQ(line.spans.back().style, stale);
    store.exec("UPDATE runs SET status = 'completed' WHERE id = 'r2'");
    ASSERT_FALSE(state.refresh_live().ok());
    // STALE stays even though nothing is running any more.
    EXPECT_EQ(bar.build_line(state, DetailTab::Summary).plain(), "   \u25CF STALE");

    store.exec("UPDATE runs SET status = 'running' WHERE id = 'r2'");
    store.exec("UPDATE experiments SET name = 'old' WHERE id = 'e-old'");
    // Once the name is readable again the refresh succeeds; r2 is running again, so LIVE returns.
    ASSERT_TRUE(state.refresh_live().ok());
    EXPECT_EQ(bar.build_line(state, DetailTab::Summary).plain(), "   \u25CF LIVE");
}

// A row too narrow for everything gives up its hints first: the run position and the marks
// show whole at its end, and the cut hints end in their mark.
TEST_F(StatusBarTest, TheMarksShowWholeWhenTheHintsDoNotFit) {
    AppState state = make_state();
    // Updated after make_state; the runs reload inside select_run reads it, so r2 is loaded as
    // running.
    store.exec("UPDATE runs SET status = 'running' WHERE id = 'r2'");
    select_run(state, 1);
    state.back_to_explorer(Focus::Detail);
    // Turned on only so the SHOW ALL mark is drawn at the end.
    state.show_archived = true;
    struct Case {
        const char* name;
        bool stale;
        std::uint16_t width;
        std::string row;
    };
    // 79 columns. With "  run 2/3" (9), "  ● LIVE" (8) and "  SHOW ALL" (10) that makes 106, so
    // 120 columns leave 14 spaces.
    const std::string hints = " [S-r] rename  [t] tags  [n] note  [C-e] edit notes  [S-F] fail  [S-C] complete";
    // At 80 columns the marks take 27 and the hints get 53: the first 52 columns, ending in the
    // space after "notes", then "…". STALE is one column wider, so the hints get 52: 51 columns
    // and then "…".
    const std::vector<Case> cases = {
        {"wide enough: one row as built", false, 120,
         hints + "  run 2/3  \u25CF LIVE  SHOW ALL" + std::string(14, ' ')},
        {"80 columns: LIVE whole", false, 80,
         " [S-r] rename  [t] tags  [n] note  [C-e] edit notes \u2026  run 2/3  \u25CF LIVE  SHOW ALL"},
        {"80 columns: STALE whole", true, 80,
         " [S-r] rename  [t] tags  [n] note  [C-e] edit notes\u2026  run 2/3  \u25CF STALE  SHOW ALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one state and run in order; after the stale case fails the refresh, the
        // state stays stale, so that case comes last.
        if (c.stale) {
            store.exec("UPDATE experiments SET name = CAST(X'ff' AS TEXT) WHERE id = 'e-old'");
            ASSERT_FALSE(state.refresh_live().ok());
        }
        ui_test::Screen screen(c.width, 1);
        bar.render(screen.frame, screen.buf.area(), state, DetailTab::Summary);
        EXPECT_EQ(screen.buf.row_text(0), c.row);
    }
}

TEST_F(StatusBarTest, StylesOfTheParts) {
    AppState state = make_state();
    state.show_archived = true;
    select_run(state, 0);
    state.clear_run_selection();  // the tree on a leaf with runs: [Space] mark comes first
    const Theme theme;
    tui::Line line = bar.build_line(state, DetailTab::Summary);
    // At least the leading space, the first key, its label and the gap after it.
    ASSERT_GE(line.spans.size(), 4u);
    EXPECT_EQ(line.spans[0].style, tui::Style{});                                      // leading space
    EXPECT_EQ(line.spans[1].style, tui::Style{}.fg_(theme.accent).add(tui::Modifier::Bold));  // [Space]
    EXPECT_EQ(line.spans[2].style, tui::Style{});                                      // " mark"
    EXPECT_EQ(line.spans[3].style, tui::Style{}.fg_(theme.accent_dim));                // gap
    // Nothing is running, so the last span is the SHOW ALL mark, drawn in the warning colour in
    // bold.
    EXPECT_EQ(line.spans.back().style, tui::Style{}.fg_(theme.warning).add(tui::Modifier::Bold));
}

}  // namespace
