// The top-level screen: the toast, the overview frame, and the routing of keys.
#include "ui/screen/layout.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/selection.h"
#include "support/temp_store.h"
#include "tui/buffer.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using tui::KeyEvent;
using tui::KeyModifiers;

// Builds a key event from a character, with no modifier unless one is given, wrapped as the
// AppEvent that handle_event takes.
AppEvent key(char32_t c, KeyModifiers m = KeyModifiers::None) { return AppEvent::key_event(KeyEvent::character(c, m)); }
// The same for a named key such as Down, Esc, Tab or PageDown.
AppEvent key(KeyCode code, KeyModifiers m = KeyModifiers::None) { return AppEvent::key_event(KeyEvent::key(code, m)); }
// Capital letters go through here with the Shift modifier, as the layout receives them for G, M,
// T, L, R and A; key('M', Shift | Control) shows that adding Control makes the same letter fall
// through.
AppEvent shift(char32_t c) { return key(c, KeyModifiers::Shift); }

// A store with a parent "p" (children "p/a" with three runs, "p/b" archived) and a root
// leaf "solo" with one run.
class LayoutTest : public ::testing::Test {
public:
    // Each test fixture starts from the same store, so every test sees the same experiments and
    // runs.
    LayoutTest() { fresh_store(); }

    // Every case of a table gets a store of its own, since cases delete and archive.
    void fresh_store() {
        // Reassigning the pointer destroys the previous TempStore, so a table case that deleted or
        // archived something leaves nothing behind for the next case.
        store_ = std::make_unique<test_support::TempStore>();
        auto& store = *store_;
        // The parent "p" is a root; "p/a" and "p/b" name it as their parent by id, and the
        // timestamps give each experiment a distinct creation time.
        store.add_experiment("e-p", "p");
        store.add_experiment("e-a", "p/a", "e-p", "2024-01-02T00:00:00Z");
        store.add_experiment("e-b", "p/b", "e-p", "2024-01-03T00:00:00Z");
        // The archived status is set by plain SQL after creation; the cases later count three
        // experiments (p, p/a, solo), so the archived p/b is not among state.experiments.
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-b'");
        // std::nullopt as the parent makes "solo" a second root, listed after "p" in the tree.
        store.add_experiment("e-solo", "solo", std::nullopt, "2024-01-04T00:00:00Z");
        // The three runs of p/a differ in creation time, so "newest first" orders them r3, r2, r1;
        // their names "first", "second", "third" are what the rename, search and delete cases type
        // and look for.
        store.add_run("r1", "e-a", "completed", "2024-02-01T00:00:00Z", "first");
        store.add_run("r2", "e-a", "failed", "2024-02-02T00:00:00Z", "second");
        store.add_run("r3", "e-a", "completed", "2024-02-03T00:00:00Z", "third");
        store.add_run("r-solo", "e-solo", "completed", "2024-02-04T00:00:00Z", "only");
        // "p" also holds two runs of its own, which brings the total to six, the count that
        // nothing_asked_or_deleted checks, and gives the browse case with hidden children two runs
        // to show.
        store.add_run("r-p1", "e-p", "completed", "2024-02-05T00:00:00Z", "own1");
        store.add_run("r-p2", "e-p", "completed", "2024-02-06T00:00:00Z", "own2");
    }
    test_support::TempStore& store() { return *store_; }

    // Each call opens a new database connection on the current store and builds a new AppState
    // from it and the store's directory; EXPECT_TRUE only records a failed creation and does not
    // stop the test.
    AppState make_state() {
        auto state = AppState::create(store().open_db(), store().dir());
        EXPECT_TRUE(state.ok());
        return std::move(state).value();
    }

    // Selects by tree row: every experiment whose path matches has its index selected, and if none
    // matches nothing is selected, but the refreshes still run.
    void select(AppState& state, const std::string& path) {
        for (std::size_t i = 0; i < state.experiments.size(); ++i) {
            if (state.experiments[i].path == path) test_support::select_experiment_at(state, i);
        }
        // Selecting an index alone is not enough for the panels: the two refreshes reload
        // state.runs and the selection summary for the new selection. An ASSERT failing here
        // returns only from this helper, not from the calling test.
        ASSERT_TRUE(state.refresh_runs().ok());
        ASSERT_TRUE(state.refresh_selection_summary().ok());
    }

    // Renders one frame into a new buffer of w x h and returns its rows as text. The frame also
    // writes back into the state and the layout what it measured, such as viewport heights and
    // help sizes, which the next key then acts on.
    std::vector<std::string> draw(AppLayout& layout, AppState& state, std::uint16_t w, std::uint16_t h) {
        tui::Buffer buffer(tui::Rect{0, 0, w, h});
        tui::Frame frame(buffer);
        layout.render(frame, state);
        return buffer.rows();
    }

    // Held by pointer so that fresh_store can replace the whole store between cases.
    std::unique_ptr<test_support::TempStore> store_;
    // Shared by every case of a TEST_F unless it builds its own; what it remembers from the last
    // frame, such as the help's measured height, carries over from one draw to the next.
    AppLayout layout{Theme{}};
};

// The toast box is the message's bytes plus four columns wide, capped at the terminal's width
// minus two, and ends one column before the right edge. For example, at 80 columns 3 bytes give 7
// columns starting at 80 - 1 - 7 = 72, and 100 bytes are capped at 78 columns starting at 1.
TEST(ToastArea, SitsOneRowDownAndOneColumnInFromTheRight) {
    struct Case {
        std::uint16_t width;
        std::size_t bytes;
        tui::Rect box;
    };
    // At widths 2 and 0 the cap leaves no columns, and the height drops to zero with the width.
    // The x stays 1 at width 2 but becomes 0 at width 0.
    const Case cases[] = {
        {80, 3, {72, 1, 7, 3}},
        {80, 2, {73, 1, 6, 3}},
        {80, 100, {1, 1, 78, 3}},  // wider than the terminal: W - 2
        {3, 10, {1, 1, 1, 3}},
        {2, 10, {1, 1, 0, 0}},  // nothing left to draw into
        {0, 10, {0, 1, 0, 0}},
    };
    // The stream output names the failing width and byte count, since the cases share one line.
    for (const Case& c : cases) {
        EXPECT_EQ(toast_area(tui::Rect{0, 0, c.width, 24}, c.bytes), c.box) << c.width << " " << c.bytes;
    }
}

// A fresh state with an error notification, drawn at 80 x 24 with the fixture's layout.
TEST_F(LayoutTest, ToastShowsTheLevelAndTheMessage) {
    AppState state = make_state();
    // "abc" is 3 bytes, so, as in the first toast_area case, the box spans columns 72 to 78 on
    // rows 1 to 3.
    state.notify(NotificationLevel::Error, "abc");
    tui::Buffer buffer(tui::Rect{0, 0, 80, 24});
    tui::Frame frame(buffer);
    layout.render(frame, state);
    // Joins the cell symbols of row y from column `from` up to but not including `to`, so the
    // range 72 to 79 covers the whole seven-column box.
    auto row = [&](std::uint16_t y, std::uint16_t from, std::uint16_t to) {
        std::string text;
        for (std::uint16_t x = from; x < to; ++x) text += buffer.cell(x, y)->symbol;
        return text;
    };
    // Seven columns from 72: the title " error " is cut to the five cells between corners,
    // its last one the mark, and two blanks follow the message.
    EXPECT_EQ(row(1, 72, 79), "╭ err…╮");
    EXPECT_EQ(row(2, 72, 79), "│abc  │");
    EXPECT_EQ(row(3, 72, 79), "╰─────╯");
    const Theme theme;
    // The border corner and the title text both take the theme's error colour, and the title is
    // bold; the message cell at column 73 keeps the default foreground.
    EXPECT_EQ(buffer.cell(72, 1)->fg, theme.error);
    EXPECT_EQ(buffer.cell(74, 1)->fg, theme.error);
    EXPECT_TRUE(tui::has(buffer.cell(74, 1)->modifier, tui::Modifier::Bold));
    EXPECT_EQ(buffer.cell(73, 2)->fg, tui::colors::Reset);

    // A second notification replaces the first on the next frame. "Deleted first" is 13 bytes, so
    // the box is 17 columns wide and starts at 80 - 1 - 17 = 62, where its corner takes the
    // success colour.
    state.notify(NotificationLevel::Ok, "Deleted first");
    tui::Buffer ok_buffer(tui::Rect{0, 0, 80, 24});
    tui::Frame ok_frame(ok_buffer);
    layout.render(ok_frame, state);
    EXPECT_NE(ok_buffer.row_text(1).find("╭ ok ─"), std::string::npos);
    EXPECT_NE(ok_buffer.row_text(2).find("│Deleted first  │"), std::string::npos);
    EXPECT_EQ(ok_buffer.cell(62, 1)->fg, theme.success);
}

// The overview frame's title depends on the selection: "Overview" with nothing selected, the full
// path for a parent, and the last path segment for a leaf.
TEST_F(LayoutTest, OverviewFrameTitleFollowsTheSelection) {
    struct Case {
        std::optional<std::string> path;
        std::string title;
    };
    const Case cases[] = {
        {std::nullopt, "╭ 2 Overview "},
        {"p", "╭ 2 p "},      // a parent: its path
        {"p/a", "╭ 2 a "},    // a leaf: its name
    };
    // Each case builds a new state on the same store and renders with the shared layout at 100 x
    // 20; the title is looked for on the first row.
    for (const Case& c : cases) {
        AppState state = make_state();
        if (c.path) select(state, *c.path);
        const auto rows = draw(layout, state, 100, 20);
        EXPECT_NE(rows[0].find(c.title), std::string::npos) << rows[0];
    }
}

// The detail popups come after the confirmations, in the order note, rename, tag picker,
// and the toast covers them all.
TEST_F(LayoutTest, DetailPopupsDrawInTheirOrder) {
    // The note input and a delete confirmation are open together, and the note still shows on row
    // 10, drawn after the confirmation.
    AppState state = make_state();
    select(state, "p/a");
    test_support::select_run_at(state, 0);
    state.note_input = NoteInputState{EditTable::Runs, "r1", "typed"};
    state.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"};
    auto rows = draw(layout, state, 80, 24);
    EXPECT_NE(rows[10].find("Append Note"), std::string::npos) << rows[10];
    // Opening the rename popup over both puts its title on row 10 and the run's current name on
    // the next row.
    state.run_rename = RunRenameState{"r1", "first", 5};
    rows = draw(layout, state, 80, 24);
    EXPECT_NE(rows[10].find("Rename Run"), std::string::npos) << rows[10];
    EXPECT_NE(rows[11].find("first"), std::string::npos) << rows[11];
    // A 60-character query makes the tag picker's input row wide enough to run under the toast.
    // The warning is 33 bytes, so the toast box spans columns 42 to 78 on rows 1 to 3.
    state.tag_picker = TagPickerState{};
    state.tag_picker->query = std::string(60, 'x');
    state.notify(NotificationLevel::Warn, "the toast stays above every popup");
    rows = draw(layout, state, 80, 24);
    EXPECT_NE(rows[2].find("\u256d Tags \u2500"), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find("the toast stays above every popup"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find(" > xxx"), std::string::npos) << rows[3];
    // "x" directly left of the toast's lower corner shows the toast drawn over the query row.
    EXPECT_NE(rows[3].find("x\u2570"), std::string::npos) << rows[3];  // the toast's lower edge over the query
}

// The run index is set past the three runs of p/a without a refresh; the detail frame then shows
// its placeholder instead of falling back to the experiment's dashboard.
TEST_F(LayoutTest, ARunIndexPastTheEndShowsTheDetailPlaceholderNotTheDashboard) {
    AppState state = make_state();
    select(state, "p/a");
    test_support::select_run_at(state, 7);  // the list shrank under it
    const auto rows = draw(layout, state, 100, 20);
    EXPECT_NE(rows[0].find("╭ 2 Detail"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("Select an experiment and run to view details."), std::string::npos) << rows[1];
}

// With a single row there is room for nothing but the status row, which starts with the mark hint.
TEST_F(LayoutTest, OneRowTerminalShowsOnlyTheStatusRow) {
    AppState state = make_state();
    select(state, "p/a");
    const auto rows = draw(layout, state, 60, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(0, 16), " [Space] mark  [");
}

// With the help open, its scroll keys move it against what the last frame measured (at 80 x 24,
// 59 rows in a box of 20: the last scroll is 39) and keep it open; any other key closes it,
// doing nothing else.
TEST_F(LayoutTest, HelpScrollsOnItsKeysAndClosesOnAnyOther) {
    // Each case opens the help with ?, then draws at 80 x 24 before every key, so each scroll key
    // acts on the sizes of that frame. With 59 rows in a box of 20, the last offset is 59 - 20 =
    // 39.
    struct Case {
        const char* name;
        std::vector<AppEvent> keys;  // after ?
        std::size_t scroll;
        bool open;
    };
    // Named once because several cases reuse the Down key.
    const auto down = key(KeyCode::Down);
    const std::vector<Case> cases = {
        {"j and Down scroll by one", {key('j'), down}, 2, true},
        {"k and Up come back, stopping at the top", {key('j'), key('k'), key(KeyCode::Up), key('k')}, 0, true},
        {"PgDn pages by the box's height", {key(KeyCode::PageDown)}, 20, true},
        {"PgDn stops at the end", {key(KeyCode::PageDown), key(KeyCode::PageDown), key(KeyCode::PageDown)}, 39, true},
        {"PgUp pages back", {key(KeyCode::PageDown), key(KeyCode::PageDown), key(KeyCode::PageUp)}, 19, true},
        {"G goes to the end, j stays there", {shift('G'), key('j')}, 39, true},
        {"g goes to the top", {shift('G'), key('g')}, 0, true},
        {"q closes without quitting", {key('j'), key('q')}, 1, false},
        {"Esc closes", {key(KeyCode::Esc)}, 0, false},
        {"j with Control closes", {key('j', KeyModifiers::Control)}, 0, false},
        {"? closes", {key('?')}, 0, false},
    };
    // A new state per case, but the layout is shared, so the help's size comes from the frame
    // drawn just before each key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = make_state();
        // The first ? is sent without a draw; the frames before the following keys supply the
        // measurements.
        AppAction last = layout.handle_event(key('?'), state);
        for (const AppEvent& e : c.keys) {
            (void)draw(layout, state, 80, 24);
            last = layout.handle_event(e, state);
        }
        // After q the help is closed while help_scroll keeps its last value of 1, so closing does
        // not reset the offset.
        EXPECT_EQ(state.show_help, c.open);
        EXPECT_EQ(state.help_scroll, c.scroll);
        // Only the action of the last key is checked. Even q, which quits from the tree, returns
        // no action when it closes the help.
        EXPECT_EQ(last, AppAction::none());
        // No experiment is selected, so neither j nor Down reached the tree while the help was
        // open.
        EXPECT_FALSE(state.selected_experiment()) << "the key reached nothing else";
    }
    // Opened again, the help starts at its top; a smaller terminal pulls the scroll back.
    AppState state = make_state();
    (void)layout.handle_event(key('?'), state);
    (void)draw(layout, state, 80, 24);
    (void)layout.handle_event(shift('G'), state);
    (void)layout.handle_event(key(KeyCode::Esc), state);
    (void)layout.handle_event(key('?'), state);
    // Reopening the help puts it back at its top, even though G had moved it to 39 before Esc
    // closed it.
    EXPECT_EQ(state.help_scroll, 0u);
    (void)layout.handle_event(shift('G'), state);
    // No frame is drawn between reopening and G, so G goes to 39, the end measured by the last
    // frame at 80 x 24.
    EXPECT_EQ(state.help_scroll, 39u);
    (void)draw(layout, state, 200, 100);  // a box of 48 rows: 11 rows to scroll at most
    (void)layout.handle_event(key('k'), state);
    // At 200 x 100 the box holds 48 rows and the end becomes 59 - 48 = 11. The draw pulls the
    // offset of 39 back to that end, and k then takes it to 10.
    EXPECT_EQ(state.help_scroll, 10u);
}

// One routed key sequence and what it must leave behind.
struct DispatchCase {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* name;
    // May be empty; it runs on the new state before the first event, with the fixture passed in
    // for select and for raw SQL on the store.
    std::function<void(LayoutTest&, AppState&)> setup;
    // Sent in order, with a 100 x 30 frame drawn before each one.
    std::vector<AppEvent> events;
    // Receives the final state and the action that the last event returned; actions of earlier
    // events are discarded.
    std::function<void(const AppState&, const AppAction& last)> check;
};

// Each case on a store and a layout of its own, with a frame before every event, as the
// main loop does.
void run_dispatch_cases(LayoutTest& t, const std::vector<DispatchCase>& cases) {
    // Each case gets a new store, a new state and a new layout, so no deletion, archive, pending
    // tree selection or help measurement carries over from the case before it.
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.fresh_store();
        AppState state = t.make_state();
        AppLayout fresh{Theme{}};
        // A null setup is allowed and skipped, as std::function converts to false when empty.
        if (c.setup) c.setup(t, state);
        AppAction last;
        for (const AppEvent& e : c.events) {
            (void)t.draw(fresh, state, 100, 30);
            last = fresh.handle_event(e, state);
        }
        c.check(state, last);
    }
}

TEST_F(LayoutTest, RoutesKeysInOrder) {
    const std::vector<DispatchCase> cases = {
        {"g arms, the next key clears", nullptr, {key('g')},
         [](const AppState& s, const AppAction&) { EXPECT_TRUE(s.pending_g); }},
        {"g then j: the j reaches the tree", nullptr, {key('g'), key('j')},
         [](const AppState& s, const AppAction&) {
             // The second key is not a g, so the pending g is cleared and the j still reaches the
             // tree. From no selection, j lands on row 0.
             EXPECT_FALSE(s.pending_g);
             EXPECT_EQ(s.selected_experiment(), std::optional<std::size_t>(0));
         }},
        {"q in the tree quits", nullptr, {key('q')},
         [](const AppState&, const AppAction& a) { EXPECT_EQ(a, AppAction::quit()); }},
        {"a tick never reaches the panels as a key", nullptr, {AppEvent::tick(), AppEvent::resize()},
         [](const AppState& s, const AppAction& a) {
             // Neither a tick nor a resize selects anything, and both return no action.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_FALSE(s.selected_experiment().has_value());
         }},
        {"g then Down", nullptr, {key('g'), key(KeyCode::Down)},
         [](const AppState& s, const AppAction&) { EXPECT_FALSE(s.pending_g); }},
        {"g survives a tick", nullptr, {key('g'), AppEvent::tick(), AppEvent::resize()},
         [](const AppState& s, const AppAction&) { EXPECT_TRUE(s.pending_g); }},
        {"gg with the search open goes to the search",
         [](LayoutTest&, AppState& s) { s.search = SearchState{}; }, {key('g'), key('g')},
         [](const AppState& s, const AppAction&) {
             // With the search popup open, both g keys go to the search: no pending g is left and
             // the popup stays open.
             EXPECT_FALSE(s.pending_g);
             EXPECT_TRUE(s.search.has_value());
         }},
        {"? opens help, a tick keeps it", nullptr, {key('?'), AppEvent::tick()},
         [](const AppState& s, const AppAction&) { EXPECT_TRUE(s.show_help); }},
        {"the key closing help is consumed", nullptr, {key('?'), key('q')},
         [](const AppState& s, const AppAction& a) {
             // The q that closes the help is used up by it: the help closes and no quit action
             // comes back.
             EXPECT_FALSE(s.show_help);
             EXPECT_EQ(a, AppAction::none());
         }},
        {"text entry takes g and ?", [](LayoutTest&, AppState& s) { s.note_input = NoteInputState{}; }, {key('g'), key('?')},
         [](const AppState& s, const AppAction&) {
             // An open note input takes g and ? as text, so neither arms the g prefix nor opens
             // the help.
             EXPECT_FALSE(s.pending_g);
             EXPECT_FALSE(s.show_help);
         }},
        {"the tag picker takes q, 1 and r from the focused panel",
         [](LayoutTest& t, AppState& s) {
             // The tag picker opens over the detail panel focused on the first run of p/a.
             t.select(s, "p/a");
             test_support::select_run_at(s, 0);
             s.back_to_explorer(Focus::Detail);
             s.tag_picker = TagPickerState{};
         },
         {key('q'), key('1'), key('r')},
         [](const AppState& s, const AppAction& a) {
             // All three keys go into the picker's query: q does not quit, 1 does not move the
             // focus, and r does not open the run browser.
             EXPECT_EQ(a, AppAction::none());
             ASSERT_TRUE(s.tag_picker.has_value());
             EXPECT_EQ(s.tag_picker->query, "q1r");
             EXPECT_EQ(s.focus(), Focus::Detail);
             EXPECT_FALSE(s.run_browser.has_value());
         }},
        {"l cancels a delete confirmation (as Tab)",
         [](LayoutTest&, AppState& s) { s.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"}; },
         {key('l')},
         [](const AppState& s, const AppAction&) {
             // In a delete confirmation l counts as Tab, and it cancels without deleting, so no
             // notification is set.
             EXPECT_FALSE(s.delete_confirm.has_value());
             EXPECT_FALSE(s.notification.has_value());
         }},
        {"Ctrl+y cancels instead of confirming",
         [](LayoutTest&, AppState& s) { s.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"}; },
         {key('y', KeyModifiers::Control)},
         [](const AppState& s, const AppAction&) {
             // With Control held, y does not confirm: the question closes and no delete is
             // reported.
             EXPECT_FALSE(s.delete_confirm.has_value());
             EXPECT_FALSE(s.notification.has_value());
         }},
        {"? over a confirmation, then any key, then y deletes",
         [](LayoutTest& t, AppState& s) {
             // p/a is selected so that the confirmed delete reloads its runs and the count can be
             // checked after it.
             t.select(s, "p/a");
             s.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"};
         },
         {key('?'), key('x'), key('y')},
         [](const AppState& s, const AppAction&) {
             // ? opens the help over the question, x only closes the help, and y then answers the
             // question that is still open: the ok notice names the run's label, and p/a goes from
             // three runs to two.
             EXPECT_FALSE(s.delete_confirm.has_value());
             ASSERT_TRUE(s.notification.has_value());
             EXPECT_EQ(s.notification->message, "Deleted first");
             EXPECT_EQ(s.notification->level, NotificationLevel::Ok);
             EXPECT_EQ(s.runs.size(), 2u);
         }},
        {"deleting from a browser of two runs closes it",
         [](LayoutTest& t, AppState& s) {
             // A browser holding only two of the runs; after one is deleted from it, the browser
             // closes.
             t.select(s, "p/a");
             s.run_browser = RunBrowserState("a", {s.runs[0], s.runs[1]});
             s.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"};
         },
         {key('y')},
         [](const AppState& s, const AppAction&) {
             EXPECT_FALSE(s.run_browser.has_value());
             ASSERT_TRUE(s.notification.has_value());
             EXPECT_EQ(s.notification->message, "Deleted first");
         }},
        {"a failed delete says so",
         [](LayoutTest& t, AppState& s) {
             // Dropping the table that the run delete goes through makes it fail. rfind with
             // position 0 tests that the message starts with the failure prefix.
             t.store().exec("DROP TABLE run_params");
             s.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"};
         },
         {key('y')},
         [](const AppState& s, const AppAction&) {
             ASSERT_TRUE(s.notification.has_value());
             EXPECT_EQ(s.notification->message.rfind("Delete failed: ", 0), 0u) << s.notification->message;
             EXPECT_EQ(s.notification->level, NotificationLevel::Error);
         }},
        {"deleting an experiment",
         [](LayoutTest& t, AppState& s) {
             // The confirmation names the experiment by id and label; the notice uses the label.
             t.select(s, "solo");
             s.delete_confirm = DeleteConfirmState{DeleteKind::Experiment, "e-solo", "solo"};
         },
         {key('y')},
         [](const AppState& s, const AppAction&) {
             ASSERT_TRUE(s.notification.has_value());
             EXPECT_EQ(s.notification->message, "Deleted solo");
             // The root before it takes its place, in the panel and in the tree.
             ASSERT_NE(s.current_experiment(), nullptr);
             // After the delete, the root listed before solo, "p", becomes the current experiment,
             // and pending_select holds its id until the tree takes it on a later frame.
             EXPECT_EQ(s.current_experiment()->id, "e-p");
             EXPECT_EQ(s.pending_select, std::optional<std::string>("e-p"));
             for (const auto& e : s.experiments) EXPECT_NE(e.id, "e-solo");
         }},
        {"y archives and reloads the experiments",
         [](LayoutTest&, AppState& s) { s.archive_confirm = ArchiveConfirmState{"e-solo", "solo"}; }, {key('y')},
         [](const AppState& s, const AppAction&) {
             // The archive question closes, the notice quotes the label, and the reloaded list
             // leaves e-solo out.
             EXPECT_FALSE(s.archive_confirm.has_value());
             ASSERT_TRUE(s.notification.has_value());
             EXPECT_EQ(s.notification->message, "Archived 'solo'");
             for (const auto& e : s.experiments) EXPECT_NE(e.id, "e-solo");
         }},
        {"any other key cancels the archive",
         [](LayoutTest&, AppState& s) { s.archive_confirm = ArchiveConfirmState{"e-solo", "solo"}; }, {key('n')},
         [](const AppState& s, const AppAction&) {
             // Any key other than y cancels the archive: there is no notice, and the three
             // experiments are all still listed.
             EXPECT_FALSE(s.archive_confirm.has_value());
             EXPECT_FALSE(s.notification.has_value());
             EXPECT_EQ(s.experiments.size(), 3u);
         }},
        {"2 with nothing to show only moves the focus", nullptr, {key('2')},
         [](const AppState& s, const AppAction&) {
             // With no experiment selected, 2 focuses the detail panel but has no run to select.
             EXPECT_EQ(s.focus(), Focus::Detail);
             EXPECT_FALSE(s.selected_run().has_value());
         }},
        {"2 selects the last run", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {key('2')},
         [](const AppState& s, const AppAction&) {
             // With p/a selected, 2 selects the run at index 2, the last of its three runs.
             EXPECT_EQ(s.focus(), Focus::Detail);
             EXPECT_EQ(s.selected_run(), std::optional<std::size_t>(2));
         }},
        {"3 without marks does nothing", nullptr, {key('3')},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.focus(), Focus::Tree); }},
        {"h and l leave the selection window",
         [](LayoutTest&, AppState& s) {
             // A mark is needed for the selection window to exist; back_to_explorer then puts the
             // focus on it.
             s.marked_runs = {"r1"};
             s.back_to_explorer(Focus::Selection);
         },
         {key('h')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.focus(), Focus::Tree); }},
        {"l leaves the selection window",
         [](LayoutTest&, AppState& s) {
             s.marked_runs = {"r1"};
             s.back_to_explorer(Focus::Selection);
         },
         {key('l')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.focus(), Focus::Tree); }},
        {"q in the selection window quits",
         [](LayoutTest&, AppState& s) {
             s.marked_runs = {"r1"};
             s.back_to_explorer(Focus::Selection);
         },
         {key('q')}, [](const AppState&, const AppAction& a) { EXPECT_EQ(a, AppAction::quit()); }},
        {"M, T and L switch views", nullptr, {shift('M')},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.view(), ViewMode::Registry); }},
        {"T", nullptr, {shift('T')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.view(), ViewMode::Todo); }},
        {"L", nullptr, {shift('L')},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.view(), ViewMode::Lineage); }},
        {"L, then Enter on a run, lands in the explorer on it",
         [](LayoutTest& t, AppState&) {
             // Adds one lineage edge from r-solo to r2, so the lineage view lists run nodes that
             // Down and Enter can reach.
             t.store().exec("INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) "
                            "VALUES ('run', 'r-solo', 'run', 'r2', 'teacher', 't')");
         },
         {shift('L'), key(KeyCode::Down), key(KeyCode::Enter), AppEvent::tick()},
         [](const AppState& s, const AppAction&) {
             // Enter on the second node lands in the explorer with the detail panel on r2 under
             // its experiment p/a.
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Detail);
             ASSERT_NE(s.current_run(), nullptr);
             EXPECT_EQ(s.current_run()->id, "r2");
             EXPECT_EQ(s.current_experiment()->id, "e-a");
             // The frame drawn before the tick let the tree take the pending selection, leaving
             // pending_select empty.
             EXPECT_FALSE(s.pending_select.has_value());  // the tree took it in the next frame
         }},
        {"G in the lineage view goes to the last node",
         [](LayoutTest& t, AppState&) {
             // Two edges chain r1 to r2 to a model; G puts the lineage cursor on index 2, the
             // view's last node.
             t.store().exec("INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) "
                            "VALUES ('run', 'r1', 'run', 'r2', 'x', 't'), ('run', 'r2', 'model', 'm', 'y', 't')");
         },
         {shift('L'), shift('G')},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.lineage_cursor, 2u); }},
        {"Esc leaves the lineage view for the tree", [](LayoutTest&, AppState& s) { s.back_to_explorer(Focus::Detail); },
         {shift('L'), key(KeyCode::Esc)},
         [](const AppState& s, const AppAction& a) {
             // Esc from the lineage view returns to the explorer with the tree focused, even
             // though the setup had focused the detail panel.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
        {"M with Control falls through", nullptr, {key('M', KeyModifiers::Shift | KeyModifiers::Control)},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.view(), ViewMode::Explorer); }},
        {"/ opens the search", nullptr, {key('/')},
         [](const AppState& s, const AppAction&) { EXPECT_TRUE(s.search.has_value()); }},
        {"r browses a leaf's runs newest first", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {key('r')},
         [](const AppState& s, const AppAction&) {
             // r on the leaf p/a opens a browser titled with its name, holding its runs from
             // newest (r3) to oldest (r1).
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->title, "a");
             ASSERT_EQ(s.run_browser->runs.size(), 3u);
             EXPECT_EQ(s.run_browser->runs[0].id, "r3");
             EXPECT_EQ(s.run_browser->runs[2].id, "r1");
         }},
        {"r on a leaf of one run does nothing", [](LayoutTest& t, AppState& s) { t.select(s, "solo"); }, {key('r')},
         [](const AppState& s, const AppAction&) { EXPECT_FALSE(s.run_browser.has_value()); }},
        {"Esc closes an open run browser", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); },
         {key('r'), key(KeyCode::Esc)},
         [](const AppState& s, const AppAction&) { EXPECT_FALSE(s.run_browser.has_value()); }},
        {"an open run picker holds j, Esc closes it",
         [](LayoutTest&, AppState& s) { s.run_picker = RunPickerState("a", {s.runs.begin(), s.runs.end()}, {}); },
         {key('j'), key(KeyCode::Esc), key('j')},
         [](const AppState& s, const AppAction&) {
             // While the picker is open it takes the first j; after Esc closes it, the second j
             // reaches the tree and selects row 0.
             EXPECT_FALSE(s.run_picker.has_value());
             EXPECT_EQ(s.selected_experiment(), std::optional<std::size_t>(0));
         }},
        {"the search takes q and j as text; a tick is dropped", nullptr,
         {key('/'), key('q'), AppEvent::tick(), key('j')},
         [](const AppState& s, const AppAction& a) {
             // The search takes q and j as text, and the tick between them changes nothing and
             // selects nothing.
             EXPECT_EQ(a, AppAction::none());
             ASSERT_TRUE(s.search.has_value());
             EXPECT_EQ(s.search->query, "qj");
             EXPECT_FALSE(s.selected_experiment().has_value());
         }},
        {"Esc closes the search, then q quits", nullptr, {key('/'), key(KeyCode::Esc), key('q')},
         [](const AppState& s, const AppAction& a) {
             // Once Esc has closed the search, q goes to the tree and quits.
             EXPECT_FALSE(s.search.has_value());
             EXPECT_EQ(a, AppAction::quit());
         }},
        {"/, a name and Enter land on the run", nullptr,
         {key('/'), key('s'), key('e'), key('c'), key('o'), key('n'), key('d'), key(KeyCode::Enter)},
         [](const AppState& s, const AppAction&) {
             // Typing "second" matches run r2; Enter closes the search and shows that run in the
             // detail panel.
             EXPECT_FALSE(s.search.has_value());
             ASSERT_NE(s.current_run(), nullptr);
             EXPECT_EQ(s.current_run()->id, "r2");
             EXPECT_EQ(s.focus(), Focus::Detail);
         }},
        {"the picker's filter takes every key, Esc leaves it, Esc again applies",
         [](LayoutTest& t, AppState& s) {
             // The picker lists the runs of p/a with the current marks.
             t.select(s, "p/a");
             s.run_picker = run_picker_for("a", s.runs, s.marked_runs);
         },
         {key('/'), key('q'), key('?'), key(KeyCode::Esc), key(' '), key(KeyCode::Esc)},
         [](const AppState& s, const AppAction& a) {
             // / opens the picker's filter, which takes q and ? as text without quitting or
             // opening help; Esc leaves the filter, Space ticks the cursor row, and the second Esc
             // closes the picker and applies the ticks.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_FALSE(s.run_picker.has_value());
             EXPECT_FALSE(s.show_help);
             // The cursor row after leaving the filter holds r3, the newest run, so that run is
             // the only mark.
             EXPECT_EQ(s.marked_runs, std::vector<std::string>{"r3"});  // the newest run of a
         }},
        {"r, j, Enter shows the browser's run", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); },
         {key('r'), key('j'), key(KeyCode::Enter)},
         [](const AppState& s, const AppAction&) {
             // In the browser's newest-first list, j moves from r3 to r2; Enter closes the browser
             // and shows r2 in the detail panel.
             EXPECT_FALSE(s.run_browser.has_value());
             ASSERT_NE(s.current_run(), nullptr);
             EXPECT_EQ(s.current_run()->id, "r2");
             EXPECT_EQ(s.focus(), Focus::Detail);
         }},
        {"the browser's rename editor takes q and ?", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); },
         {key('r'), shift('R'), key('q'), key('?')},
         [](const AppState& s, const AppAction& a) {
             // R starts the browser's name editor on the cursor run's name, "third", and q and ?
             // are added to it as text, leaving "thirdq?".
             EXPECT_EQ(a, AppAction::none());
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>("thirdq?"));
             EXPECT_FALSE(s.show_help);
         }},
        {"x in the browser, then y: the browser keeps the other runs",
         [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {key('r'), key('x'), key('y')},
         [](const AppState& s, const AppAction&) {
             // x then y deletes r3, the browser's first row; the browser stays open with r2 and
             // r1, and its filtered list shrinks to match.
             ASSERT_TRUE(s.run_browser.has_value());
             ASSERT_EQ(s.run_browser->runs.size(), 2u);
             EXPECT_EQ(s.run_browser->runs[0].id, "r2");
             EXPECT_EQ(s.run_browser->filtered.size(), 2u);
             EXPECT_EQ(s.notification->message, "Deleted third");
         }},
        {"Esc in the registry returns to the tree", nullptr, {key('2'), shift('M'), key(KeyCode::Esc)},
         [](const AppState& s, const AppAction& a) {
             // Esc in the registry returns to the explorer with the tree focused, not the detail
             // panel that 2 had focused before M.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
        {"q in the registry quits", nullptr, {shift('M'), key('q')},
         [](const AppState&, const AppAction& a) { EXPECT_EQ(a, AppAction::quit()); }},
        {"r on a parent does nothing", [](LayoutTest& t, AppState& s) { t.select(s, "p"); }, {key('r')},
         [](const AppState& s, const AppAction&) { EXPECT_FALSE(s.run_browser.has_value()); }},
        {"G in the registry with no models", [](LayoutTest&, AppState& s) { s.open_full_screen(ViewMode::Registry); },
         {shift('G')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.registry_cursor, 0u); }},
        {"G in compare before the first draw",
         [](LayoutTest&, AppState& s) {
             // The compare view is set up by hand, with a scroll of 5 and a viewport height of 10.
             s.show_compare_as(ViewMode::Compare);
             s.compare = CompareData{};
             s.compare->scroll = 5;
             // No frame is drawn before G here, so G works only from these values, and the
             // expected scroll is 0.
             s.compare->viewport_height = 10;
         },
         {shift('G')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.compare->scroll, 0u); }},
        {"G and gg in the summary",
         [](LayoutTest& t, AppState& s) {
             // A leaf's page longer than the pane: 40 metrics.
             std::string metrics = "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ";
             // Builds one INSERT of 40 metric rows for r3, each value after the first preceded by
             // a comma, so the summary page is longer than its pane.
             for (int i = 0; i < 40; ++i) {
                 metrics += std::string(i > 0 ? ", " : "") + "('r3', 1, 'm" + std::to_string(i) + "', 1)";
             }
             t.store().exec(metrics);
             t.select(s, "p/a");
             s.back_to_explorer(Focus::Detail);
         },
         {shift('G')},
         [](const AppState& s, const AppAction&) {
             // G moves the summary to its last offset, computed from the content and viewport
             // heights that the frame before G measured; the offset must not be zero.
             EXPECT_GT(s.summary_scroll, 0u);
             EXPECT_EQ(s.summary_scroll, last_scroll_offset(s.summary_content_height, s.summary_viewport_height));
         }},
        {"gg back to the top",
         [](LayoutTest&, AppState& s) {
             // The scroll starts at 9 with the detail panel focused, and two g keys bring it to 0.
             s.back_to_explorer(Focus::Detail);
             s.summary_scroll = 9;
         },
         {key('g'), key('g')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.summary_scroll, 0u); }},
        {"G in the selection window",
         [](LayoutTest&, AppState& s) {
             // Three marks give the window rows 0 to 2; G puts its cursor on row 2.
             s.marked_runs = {"r1", "r2", "r3"};
             s.back_to_explorer(Focus::Selection);
         },
         {shift('G')}, [](const AppState& s, const AppAction&) { EXPECT_EQ(s.selection_cursor, 2u); }},
        {"gg in the tree selects the first row: the panel and A act on it", nullptr,
         {key('j'), key('j'), key('g'), key('g'), shift('A')},
         [](const AppState& s, const AppAction&) {
             // j twice moves down the tree and gg returns to its first row, "p". The panel loads
             // the parent summary, and A asks about archiving e-p.
             ASSERT_NE(s.current_experiment(), nullptr);
             EXPECT_EQ(s.current_experiment()->id, "e-p");
             ASSERT_NE(s.selection_summary.parent(), nullptr);
             ASSERT_TRUE(s.archive_confirm.has_value());
             EXPECT_EQ(s.archive_confirm->id, "e-p");
         }},
        {"G in the tree selects the last row: x asks about it",
         [](LayoutTest& t, AppState& s) { t.select(s, "p"); }, {key('j'), shift('G'), key('x')},
         [](const AppState& s, const AppAction&) {
             // From "p", j and then G reach the last row, "solo": the summary is a leaf's, and x
             // asks about deleting e-solo.
             ASSERT_NE(s.current_experiment(), nullptr);
             EXPECT_EQ(s.current_experiment()->id, "e-solo");
             EXPECT_NE(s.selection_summary.leaf(), nullptr);
             ASSERT_TRUE(s.delete_confirm.has_value());
             EXPECT_EQ(s.delete_confirm->id, "e-solo");
         }},
        {"G and gg over the run picker move its cursor, not the tree",
         [](LayoutTest& t, AppState& s) {
             // The run picker opens over p/a.
             t.select(s, "p/a");
             s.run_picker = run_picker_for("a", s.runs, s.marked_runs);
         },
         {shift('G')},
         [](const AppState& s, const AppAction&) {
             // G moves the picker's cursor to row 2, the last of three, while the tree keeps p/a.
             ASSERT_TRUE(s.run_picker.has_value());
             EXPECT_EQ(s.run_picker->cursor, 2u);
             EXPECT_EQ(s.current_experiment()->id, "e-a");
         }},
        {"gg over the run browser moves its cursor to the top",
         [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {key('r'), key('j'), key('j'), key('g'), key('g')},
         [](const AppState& s, const AppAction&) {
             // gg after two j keys takes the browser's cursor back to row 0 without moving the
             // tree.
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->cursor, 0u);
             EXPECT_EQ(s.current_experiment()->id, "e-a");
         }},
        {"G over the run browser moves its cursor to the bottom",
         [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {key('r'), shift('G')},
         [](const AppState& s, const AppAction&) {
             // G takes the browser's cursor to row 2, its last run.
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->cursor, 2u);
             EXPECT_EQ(s.current_experiment()->id, "e-a");
         }},
        {"gg and G over a confirmation move nothing behind it",
         [](LayoutTest& t, AppState& s) {
             // The confirmation stays open through gg and G, and the current experiment does not
             // change behind it.
             t.select(s, "solo");
             s.delete_confirm = DeleteConfirmState{DeleteKind::Experiment, "e-solo", "solo"};
         },
         {key('g'), key('g'), shift('G')},
         [](const AppState& s, const AppAction&) {
             ASSERT_TRUE(s.delete_confirm.has_value());
             EXPECT_EQ(s.current_experiment()->id, "e-solo");
         }},
        {"G over the TODO scope picker moves its cursor, not the list",
         [](LayoutTest&, AppState& s) {
             s.open_full_screen(ViewMode::Todo);
             s.todos = {Todo{}, Todo{}, Todo{}};
             s.todo_scope_picker = TodoScopePicker{{{"a", "A"}, {"b", "B"}}, TodoScopeKind::Run, 0};
         },
         {shift('G')},
         [](const AppState& s, const AppAction&) {
             ASSERT_TRUE(s.todo_scope_picker.has_value());
             EXPECT_EQ(s.todo_scope_picker->cursor, 1u);
             EXPECT_EQ(s.todo_cursor, 0u);
         }},
        {"G in the TODO list picks the Global filter, not the bottom; gg still goes to the top",
         [](LayoutTest& t, AppState& s) {
             t.store().exec("INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) VALUES "
                            "('t1', 'global', NULL, 'one', 0, 0, 't1'), ('t2', 'run', 'r1', 'two', 0, 0, 't2'), "
                            "('t3', 'global', NULL, 'three', 0, 0, 't3')");
             s.open_full_screen(ViewMode::Todo);
         },
         {key('j'), shift('G'), key('g'), key('g')},
         [](const AppState& s, const AppAction&) {
             EXPECT_EQ(s.todo_filter, TodoFilter::Global);
             ASSERT_EQ(s.todos.size(), 2u);
             EXPECT_EQ(s.todos[1].content, "three");
             EXPECT_EQ(s.todo_cursor, 0u);
         }},
        {"3 x y on the only mark: the window goes and the focus returns to the tree",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1"}; }, {key('3'), key('x'), key('y'), key('j')},
         [](const AppState& s, const AppAction&) {
             // 3 focuses the window, and x y deletes its only marked run. The window goes away and
             // the focus returns to the tree, where j selects row 0, "p".
             EXPECT_TRUE(s.marked_runs.empty());
             EXPECT_EQ(s.focus(), Focus::Tree);
             ASSERT_NE(s.current_experiment(), nullptr) << "j reached the tree";
             EXPECT_EQ(s.current_experiment()->id, "e-p");
         }},
        {"deleting the window's last row keeps its cursor on a row, and b stars that row",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2", "r3"}; },
         {key('3'), key('j'), key('j'), key('x'), key('y'), key('b')},
         [](const AppState& s, const AppAction&) {
             // j twice moves the window's cursor to row 2 (r3); deleting it leaves two marks, and
             // the cursor is pulled back to row 1 (r2). b then stars r2, the baseline at mark 1.
             EXPECT_EQ(s.marked_runs, (std::vector<std::string>{"r1", "r2"}));
             EXPECT_EQ(s.focus(), Focus::Selection);
             EXPECT_EQ(s.selection_cursor, 1u);
             EXPECT_EQ(s.baseline_run, std::optional<std::string>("r2"));
             EXPECT_EQ(s.baseline_mark(), 1u);
         }},
        {"the last mark deleted from the compare view: back to the explorer and the tree",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; },
         {key('c'), key('3'), key(' '), key('x'), key('y')},
         [](const AppState& s, const AppAction&) {
             // c opens the compare view, 3 focuses its window, Space unmarks one of the two runs,
             // and x y deletes the other. With no marks left, the compare data is dropped and the
             // explorer comes back with the tree focused.
             EXPECT_TRUE(s.marked_runs.empty());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Tree);
             EXPECT_FALSE(s.compare.has_value());
         }},
        {"c compares the marked runs, Esc goes back and drops the compare data",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; }, {key('c'), key('j'), key(KeyCode::Esc)},
         [](const AppState& s, const AppAction& a) {
             // Esc from the compare view returns to the explorer with the tree focused and drops
             // the compare data.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Tree);
             EXPECT_FALSE(s.compare.has_value());
         }},
        {"q in the compare view quits", [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; },
         {key('c'), key('q')}, [](const AppState&, const AppAction& a) { EXPECT_EQ(a, AppAction::quit()); }},
        {"3 in the compare view focuses the window, whose Space unmarks",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2", "r3"}; }, {key('c'), key('3'), key(' ')},
         [](const AppState& s, const AppAction&) {
             // Space unmarks r1 at the window's first row. With three marks there were still two
             // left, so the compare view stays and reloads with those two runs.
             EXPECT_EQ(s.view(), ViewMode::Compare);
             EXPECT_EQ(s.focus(), Focus::Selection);
             EXPECT_EQ(s.marked_runs, (std::vector<std::string>{"r2", "r3"}));
             ASSERT_TRUE(s.compare.has_value());
             EXPECT_EQ(s.compare->runs.size(), 2u);
         }},
        {"Esc in the window over the compare view gives the focus back, the view stays",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; },
         {key('c'), key(KeyCode::Tab), key(KeyCode::Esc), AppEvent::tick()},
         [](const AppState& s, const AppAction&) {
             // Tab focuses the window over the compare view; Esc there hands the focus to the
             // tree, and the compare view and its data remain through the tick.
             EXPECT_EQ(s.view(), ViewMode::Compare);
             EXPECT_EQ(s.focus(), Focus::Tree);
             EXPECT_TRUE(s.compare.has_value());
         }},
        {"unmarking the last runs from the compare view goes back to the explorer",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; },
         {key('c'), key('3'), key(' '), key(' ')},
         [](const AppState& s, const AppAction&) {
             // Two Spaces unmark both runs, which closes the compare view.
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Tree);
             EXPECT_FALSE(s.compare.has_value());
         }},
        {"g then Down: the Down reaches the tree", nullptr, {key('g'), key(KeyCode::Down)},
         [](const AppState& s, const AppAction&) {
             // Down is not a g either, so it clears the prefix and still moves the tree, from
             // nothing selected to row 0.
             EXPECT_FALSE(s.pending_g);
             EXPECT_EQ(s.selected_experiment(), std::optional<std::size_t>(0));
         }},
        {"g then l: the l is still Tab and leaves the selection window",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1"}; }, {key('3'), key('g'), key('l')},
         [](const AppState& s, const AppAction&) {
             // A pending g does not change l: it still counts as Tab, leaves the selection window
             // and clears the prefix.
             EXPECT_FALSE(s.pending_g);
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
        {"an open filter takes h and l as letters, not as tabs",
         [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {key('r'), key('/'), key('h'), key('l')},
         [](const AppState& s, const AppAction&) {
             // With the browser's filter open, h and l go into the filter as text. The focus stays
             // on the tree, where the browser was opened.
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->filter, std::optional<std::string>("hl"));
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
        {"the focused selection window keeps / and M from the explorer's shortcuts",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1"}; }, {key('3'), key('/'), shift('M')},
         [](const AppState& s, const AppAction&) {
             // With the selection window focused, / opens no search and M does not switch to the
             // registry; the window keeps the focus.
             EXPECT_FALSE(s.search.has_value());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Selection);
         }},
        {"1 in the selection window focuses the tree, whose j then moves",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; }, {key('3'), key('j'), key('1'), key('j')},
         [](const AppState& s, const AppAction&) {
             // 3 and j put the window's cursor on row 1. 1 then focuses the tree, and the last j
             // moves the tree to row 0 while the window's cursor stays at 1.
             EXPECT_EQ(s.focus(), Focus::Tree);
             EXPECT_EQ(s.selection_cursor, 1u) << "the j after 1 left the window's cursor";
             EXPECT_EQ(s.selected_experiment(), std::optional<std::size_t>(0));
         }},
        {"2 in the selection window focuses the detail panel on the last run, as 2 in the tree does",
         [](LayoutTest& t, AppState& s) {
             // One mark is in p/a and one in solo; the tree's p/a selection decides which runs 2
             // acts on.
             t.select(s, "p/a");
             s.marked_runs = {"r1", "r-solo"};
         },
         {key('3'), key('2')},
         [](const AppState& s, const AppAction&) {
             // 2 from the window focuses the detail panel on run index 2, the last of p/a, as it
             // does from the tree, and stays in the explorer.
             EXPECT_EQ(s.focus(), Focus::Detail);
             EXPECT_EQ(s.selected_run(), std::optional<std::size_t>(2));
             EXPECT_EQ(s.view(), ViewMode::Explorer);
         }},
        {"over the compare view, which has no panels 1 and 2, the window keeps them",
         [](LayoutTest&, AppState& s) { s.marked_runs = {"r1", "r2"}; }, {key('c'), key('3'), key('1'), key('2')},
         [](const AppState& s, const AppAction&) {
             // Over the compare view, 1 and 2 leave the window focused and the view unchanged.
             EXPECT_EQ(s.view(), ViewMode::Compare);
             EXPECT_EQ(s.focus(), Focus::Selection);
         }},
        {"a full-screen view keeps / and 2 from the explorer's shortcuts", nullptr,
         {shift('M'), key('/'), key('2')},
         [](const AppState& s, const AppAction&) {
             // In the registry, / opens no search and 2 moves no focus; the focus stays as it was,
             // on the tree.
             EXPECT_FALSE(s.search.has_value());
             EXPECT_EQ(s.view(), ViewMode::Registry);
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
    };
    // Every case runs on its own store, state and layout.
    run_dispatch_cases(*this, cases);
}

// A paste is text for the open input, inserted as one edit with its line breaks and tabs
// made blanks; it is never read as keys, so with no input open its letters do nothing.
TEST_F(LayoutTest, RoutesPastesAsText) {
    // Wraps text as a paste event, which the layout handles apart from key events.
    const auto paste = [](std::string text) { return AppEvent::paste(std::move(text)); };
    // Shared setup for the pastes that need a run: p/a is selected, with its first run open in the
    // focused detail panel.
    const auto detail_on_first_run = [](LayoutTest& t, AppState& s) {
        t.select(s, "p/a");
        test_support::select_run_at(s, 0);
        s.back_to_explorer(Focus::Detail);
    };
    // Checks that a paste read as keys would have had no effect: no question asked, no notice,
    // three experiments and all six runs still in the database.
    const auto nothing_asked_or_deleted = [](const AppState& s) {
        EXPECT_FALSE(s.delete_confirm.has_value());
        EXPECT_FALSE(s.archive_confirm.has_value());
        EXPECT_FALSE(s.notification.has_value());
        EXPECT_EQ(s.experiments.size(), 3u);
        EXPECT_EQ(*s.db.count_all_runs(), 6);
    };
    const std::vector<DispatchCase> cases = {
        {"two lines into the note: one line, the note stays open", detail_on_first_run,
         {key('n'), paste("see the\ngalaxy plot")},
         [&](const AppState& s, const AppAction& a) {
             // The line break becomes a blank, the note input stays open, and the focus is
             // unchanged.
             EXPECT_EQ(a, AppAction::none());
             ASSERT_TRUE(s.note_input.has_value());
             EXPECT_EQ(s.note_input->text, "see the galaxy plot");
             EXPECT_EQ(s.focus(), Focus::Detail);
             nothing_asked_or_deleted(s);
         }},
        {"the note then holds the joined text", detail_on_first_run,
         {key('n'), key('a'), paste("\r\nb\tc\x1b[A\r"), key(KeyCode::Enter)},
         [](const AppState& s, const AppAction&) {
             // a is typed, then the paste: the CR LF pair becomes one blank, the tab another, and
             // the ESC byte is not kept, so Enter stores "a b c[A" as the notes of r1.
             EXPECT_FALSE(s.note_input.has_value());
             EXPECT_EQ(s.db.get_run("r1")->value().notes, std::optional<std::string>("a b c[A"));
         }},
        {"no input open: the paste is dropped, its x and y delete nothing",
         [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); }, {paste("lxy\nx"), paste("y")},
         [&](const AppState& s, const AppAction& a) {
             // With nothing open in the tree, neither paste does anything: l does not move, x does
             // not ask, y does not confirm, and no g prefix is armed.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.focus(), Focus::Tree);
             EXPECT_FALSE(s.pending_g);
             nothing_asked_or_deleted(s);
         }},
        {"no input open in the detail panel: q, n and x do nothing", detail_on_first_run, {paste("qnx")},
         [&](const AppState& s, const AppAction& a) {
             // Pasted into the focused detail panel, q does not quit, n opens no note, and x asks
             // nothing.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_FALSE(s.note_input.has_value());
             nothing_asked_or_deleted(s);
         }},
        {"a paste neither answers nor cancels a delete question",
         [](LayoutTest&, AppState& s) { s.delete_confirm = DeleteConfirmState{DeleteKind::Run, "r1", "first"}; },
         {paste("y")},
         [](const AppState& s, const AppAction&) {
             // The question stays open after a pasted y, and all six runs remain.
             EXPECT_TRUE(s.delete_confirm.has_value());
             EXPECT_EQ(*s.db.count_all_runs(), 6);
         }},
        {"a paste keeps the help open", nullptr, {key('?'), paste("q")},
         [](const AppState& s, const AppAction& a) {
             // A key would close the help, but a paste leaves it open and returns no action.
             EXPECT_TRUE(s.show_help);
             EXPECT_EQ(a, AppAction::none());
         }},
        {"the selection window takes no paste",
         [](LayoutTest&, AppState& s) {
             s.marked_runs = {"r1"};
             s.back_to_explorer(Focus::Selection);
         },
         {paste(" x")},
         [&](const AppState& s, const AppAction&) {
             // A pasted Space does not unmark, and a pasted x does not delete.
             EXPECT_EQ(s.marked_runs, std::vector<std::string>{"r1"});
             nothing_asked_or_deleted(s);
         }},
        {"the search: one edit, searched", nullptr, {key('/'), key('s'), paste("eco\nnd")},
         [](const AppState& s, const AppAction&) {
             // The typed s and the pasted text join into one query, its line break made a blank.
             ASSERT_TRUE(s.search.has_value());
             EXPECT_EQ(s.search->query, "seco nd");
         }},
        {"the search finds what was pasted", nullptr, {key('/'), paste("second")},
         [](const AppState& s, const AppAction&) {
             // The pasted "second" alone gives results, so the paste also runs the search.
             ASSERT_TRUE(s.search.has_value());
             EXPECT_FALSE(s.search->results.empty());
         }},
        {"the rename popup: at the cursor, the cursor after it", detail_on_first_run,
         {shift('R'), key(KeyCode::Left), paste("1\r\n2")},
         [](const AppState& s, const AppAction&) {
             // R opens the editor on "first" with its cursor at the end (5), and Left moves it to
             // 4. "1\r\n2" becomes "1 2" and goes in at 4, giving "firs" + "1 2" + "t", with the
             // cursor at 4 + 3 = 7.
             ASSERT_TRUE(s.run_rename.has_value());
             EXPECT_EQ(s.run_rename->input, "firs1 2t");
             EXPECT_EQ(s.run_rename->cursor, 7u);
         }},
        {"the tag picker's query, filtered once", detail_on_first_run, {key('t'), paste("gp\nu")},
         [](const AppState& s, const AppAction&) {
             // The pasted line break becomes a blank, and the query "gp u" names no existing tag.
             ASSERT_TRUE(s.tag_picker.has_value());
             EXPECT_EQ(s.tag_picker->query, "gp u");
             EXPECT_TRUE(s.tag_picker->query_is_new_tag());
         }},
        {"the TODO input", [](LayoutTest&, AppState& s) { s.open_full_screen(ViewMode::Todo); }, {key('a'), paste("buy\nmilk")},
         [](const AppState& s, const AppAction&) {
             ASSERT_TRUE(s.todo_input.has_value());
             EXPECT_EQ(*s.todo_input, "buy milk");
             EXPECT_TRUE(s.todos.empty());
         }},
        {"the TODO list without its input drops it", [](LayoutTest&, AppState& s) { s.open_full_screen(ViewMode::Todo); },
         {paste("a\nq")},
         [](const AppState& s, const AppAction& a) {
             EXPECT_EQ(a, AppAction::none());
             EXPECT_FALSE(s.todo_input.has_value());
             EXPECT_EQ(s.view(), ViewMode::Todo);
         }},
        {"the picker's filter: filtered, cursor on the first row",
         [](LayoutTest& t, AppState& s) {
             t.select(s, "p/a");
             s.run_picker = run_picker_for("a", s.runs, s.marked_runs);
         },
         {key('j'), key('/'), paste("thi\trd")},
         [](const AppState& s, const AppAction&) {
             // j moves the picker's cursor to row 1, and / opens the filter. The tab becomes a
             // blank, "thi rd" matches no run, and the cursor goes back to 0.
             ASSERT_TRUE(s.run_picker.has_value());
             EXPECT_EQ(s.run_picker->filter, std::optional<std::string>("thi rd"));
             EXPECT_TRUE(s.run_picker->filtered.empty());
             EXPECT_EQ(s.run_picker->cursor, 0u);
         }},
        {"the picker without its filter drops it: Space ticks nothing",
         [](LayoutTest& t, AppState& s) {
             t.select(s, "p/a");
             s.run_picker = run_picker_for("a", s.runs, s.marked_runs);
         },
         {paste(" \r")},
         [](const AppState& s, const AppAction&) {
             // Without the filter open, a pasted Space ticks no run.
             ASSERT_TRUE(s.run_picker.has_value());
             EXPECT_TRUE(s.run_picker->selected.empty());
         }},
        {"the browser's filter", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); },
         {key('r'), key('/'), paste("third")},
         [](const AppState& s, const AppAction&) {
             // "third" in the browser's filter leaves one of the three runs.
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->filtered.size(), 1u);
         }},
        {"the browser's name editor, at its cursor", [](LayoutTest& t, AppState& s) { t.select(s, "p/a"); },
         {key('r'), shift('R'), key(KeyCode::Left), paste("\tX\n")},
         [](const AppState& s, const AppAction&) {
             // The editor starts on "third" with its cursor at 5, and Left moves it to 4. "\tX\n"
             // becomes " X " at 4, giving "thir X d", with the cursor at 4 + 3 = 7.
             ASSERT_TRUE(s.run_browser.has_value());
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>("thir X d"));
             EXPECT_EQ(s.run_browser->rename_cursor, 7u);
         }},
    };
    // Each paste case, like the key cases, gets a new store, state and layout.
    run_dispatch_cases(*this, cases);
}

// Searches for "third" and jumps to it with Enter, drawing a frame before each key.
TEST_F(LayoutTest, AJumpShowsInTheTreeOnTheNextFrame) {
    AppState state = make_state();
    for (const AppEvent& e : {key('/'), key('t'), key('h'), key('i'), key('r'), key('d'), key(KeyCode::Enter)}) {
        (void)draw(layout, state, 100, 30);
        (void)layout.handle_event(e, state);
    }
    // This frame is the one that takes the jump: the tree opens p and highlights its child a on
    // row 2, and the detail title on row 0 names the run.
    const auto rows = draw(layout, state, 100, 30);
    // p is opened and a, its child, highlighted; the detail panel shows the run.
    EXPECT_NE(rows[2].find(">> "), std::string::npos) << rows[2];
    EXPECT_NE(rows[2].find(" a"), std::string::npos) << rows[2];
    EXPECT_NE(rows[0].find("third"), std::string::npos) << rows[0];
}

// A 70-byte notice gives a toast 74 columns wide, from column 5, on rows 1 to 3; the search popup
// drawn on top covers part of it.
TEST_F(LayoutTest, TheSearchPopupIsDrawnOverTheToastAndUnderTheHelp) {
    AppState state = make_state();
    state.notify(NotificationLevel::Ok, std::string(70, 'n'));
    state.search = SearchState{};
    tui::Buffer buffer(tui::Rect{0, 0, 80, 24});
    tui::Frame frame(buffer);
    layout.render(frame, state);
    // The popup's box from column 10 covers the toast that sits on rows 1 to 3.
    EXPECT_EQ(buffer.cell(10, 2)->symbol, "\u256d");
    EXPECT_EQ(buffer.cell(69, 2)->symbol, "\u256e");
    EXPECT_EQ(buffer.cell(69, 3)->symbol, "\u2502");
    EXPECT_EQ(buffer.cell(12, 3)->symbol, ">");
    state.show_help = true;
    // With the help open as well, no row still shows the search's empty prompt, so the help covers
    // the popup.
    for (const auto& row : draw(layout, state, 80, 24)) EXPECT_EQ(row.find("\u2502 > _ "), std::string::npos) << row;
}

// G computes its offset from the totals without a frame. For compare, 70,000 - 10 = 69,990 does
// not fit in 16 bits, so the scroll stops at 65,535 instead of wrapping to 69,990 - 65,536 =
// 4,454.
TEST_F(LayoutTest, GInCompareStopsAtTheLastSixteenBitOffset) {
    AppState state = make_state();
    state.show_compare_as(ViewMode::Compare);
    state.compare = CompareData{};
    state.compare->total_lines = 70'000;
    state.compare->viewport_height = 10;
    (void)layout.handle_event(shift('G'), state);
    EXPECT_EQ(state.compare->scroll, 65'535u) << "saturates instead of wrapping to 4,454";
    state.back_to_explorer(Focus::Detail);
    // The summary follows the same rule: 100,000 - 5 exceeds the 16-bit range, so G gives 65,535.
    state.summary_content_height = 100'000;
    state.summary_viewport_height = 5;
    (void)layout.handle_event(shift('G'), state);
    EXPECT_EQ(state.summary_scroll, 65'535u);
}

TEST_F(LayoutTest, CompareViewFillsTheMainAreaWithTheSelectionWindowOverIt) {
    // c with two marks opens the compare view without a frame drawn first.
    AppState state = make_state();
    state.marked_runs = {"r1", "r2"};
    (void)layout.handle_event(key('c'), state);
    ASSERT_EQ(state.view(), ViewMode::Compare);
    // At 100 x 30, the compare frame fills the main area from row 0, its title naming both runs by
    // experiment and name, with the view's tabs on row 1.
    const auto rows = draw(layout, state, 100, 30);
    EXPECT_EQ(rows[0].rfind("\u256d Compare: a/first vs a/second ", 0), 0u) << rows[0];
    EXPECT_NE(rows[1].find("[Compare] [Diff]"), std::string::npos);
    // The window sits on the main area's bottom-right corner (the status row below it).
    EXPECT_NE(rows[25].find("\u256d 3 Selected "), std::string::npos) << rows[25];
    EXPECT_NE(rows[26].find("\u2605 a/first"), std::string::npos) << rows[26];
    // The frame records the compare view's visible height, 25 rows here.
    EXPECT_EQ(state.compare->viewport_height, 25u);

    // Over the diff screen too.
    state.show_compare_as(ViewMode::Diff);
    // The diff screen draws the same window at the same row.
    EXPECT_NE(draw(layout, state, 100, 30)[25].find("\u256d 3 Selected "), std::string::npos);
}

// Six marks need eight rows of main area: a terminal of seven rows has six and draws no
// window, so nothing can give it the focus and none of its keys act.
TEST_F(LayoutTest, TheSelectionWindowTakesTheFocusOnlyWhileDrawn) {
    // Six marks with p/a selected; the focus moves are compared between a 7-row and a 30-row
    // terminal.
    AppState state = make_state();
    state.marked_runs = {"r1", "r2", "r3", "r-solo", "r-p1", "r-p2"};
    select(state, "p/a");
    // Draws at the given height before each event, so the focus keys see whether that frame had
    // room for the window.
    const auto press = [&](const AppEvent& e, std::uint16_t height) {
        (void)draw(layout, state, 100, height);
        (void)layout.handle_event(e, state);
    };
    struct Case {
        const char* what;
        Focus from;
        AppEvent event;
        // With no window drawn at 7 rows, 3 leaves the focus on the tree, Tab from the detail
        // panel goes to the tree, and BackTab from the tree goes to the detail panel. At 30 rows
        // all three reach the window.
        Focus small, large;  // the focus after the key on 100 x 7 and on 100 x 30
    };
    const Case cases[] = {
        {"3", Focus::Tree, key('3'), Focus::Tree, Focus::Selection},
        {"Tab in the detail panel", Focus::Detail, key(KeyCode::Tab), Focus::Tree, Focus::Selection},
        {"BackTab in the tree", Focus::Tree, key(KeyCode::BackTab, KeyModifiers::Shift), Focus::Detail,
         Focus::Selection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.back_to_explorer(c.from);
        press(c.event, 7);
        EXPECT_EQ(state.focus(), c.small);
        state.back_to_explorer(c.from);
        press(c.event, 30);
        EXPECT_EQ(state.focus(), c.large);
    }

    // The window focused, then the terminal shrinks: the next frame gives the focus back to
    // the tree, and Space and x there never touch the marks.
    state.back_to_explorer(Focus::Selection);
    (void)draw(layout, state, 100, 30);
    EXPECT_EQ(state.focus(), Focus::Selection);
    // The window is focused after the 30-row frame, but the 7-row frame drawn before Space hands
    // the focus back to the tree, so Space and x act there and not on the marks.
    press(key(' '), 7);
    press(key('x'), 7);
    EXPECT_EQ(state.focus(), Focus::Tree);
    EXPECT_EQ(state.marked_runs.size(), 6u);
    // x in the tree may still ask about an experiment, but never about deleting a run.
    EXPECT_FALSE(state.delete_confirm.has_value() && state.delete_confirm->kind == DeleteKind::Run);
    const auto rows = draw(layout, state, 100, 7);
    // The status row at 7 rows shows no unmark hint, since the window is not drawn.
    EXPECT_EQ(rows[6].find("unmark"), std::string::npos) << rows[6];
}

// Marks A, B, C with B starred; A is then deleted by another process. The window and the
// diff both go on using B.
TEST_F(LayoutTest, TheStarredBaselineIsTheBaselineOfTheDiff) {
    // 3 focuses the window, j moves to r2, b stars it, and Esc leaves the window.
    AppState state = make_state();
    state.marked_runs = {"r1", "r2", "r3"};
    for (const AppEvent& e : {key('3'), key('j'), key('b'), key(KeyCode::Esc)}) {
        (void)draw(layout, state, 120, 30);
        (void)layout.handle_event(e, state);
    }
    // Deleting r1 straight through the store stands for another process removing the first mark.
    store().exec("DELETE FROM runs WHERE id = 'r1'");
    (void)draw(layout, state, 120, 30);
    (void)layout.handle_event(key('d'), state);
    ASSERT_EQ(state.view(), ViewMode::Diff);
    const auto rows = draw(layout, state, 120, 30);
    // d opens the diff with r2 as its baseline: the title names a/second first, then a/third.
    EXPECT_EQ(rows[0].rfind("\u256d Diff: a/second vs a/third ", 0), 0u) << rows[0];
    std::string starred;
    // Keeps the last row that has a star, cut to start at the star, so the check is on the
    // window's starred row.
    for (const auto& row : rows) {
        if (const auto at = row.find("\u2605 "); at != std::string::npos) starred = row.substr(at);
    }
    EXPECT_EQ(starred.rfind("\u2605 a/second", 0), 0u) << starred;
}

TEST_F(LayoutTest, RBrowsesAnExperimentWhoseChildrenAreAllHidden) {
    // With p/a archived as well, "p" has no visible children. r on it then browses its own two
    // runs, unlike on a parent with visible children, where r does nothing.
    store().exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-a'");
    AppState state = make_state();
    select(state, "p");
    (void)layout.handle_event(key('r'), state);
    ASSERT_TRUE(state.run_browser.has_value());
    EXPECT_EQ(state.run_browser->runs.size(), 2u);
}

}  // namespace
