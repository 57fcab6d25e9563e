// The run browser: its keys in list, filter and rename mode as (state, key) -> state,
// renaming in the store, picking a run for the detail panel, and its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "ui/finders/popup.h"
#include "ui/common/theme.h"
#include "text/width.h"
#include "ui/finders/run_list_draw.h"
#include "ui/finders/run_list_popup.h"
#include "ui/screen/layout.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;

const char* const kLongId = "0123456789ABCDEF";

// Leaf "a" with three runs (newest first: r-third "été", r2x without a name, the 16-byte id
// "alpha") and a leaf "b" with one run.
class RunBrowserTest : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-a", "a");
        store.add_experiment("e-b", "b");
        store.add_run(kLongId, "e-a", "completed", "2024-01-01T00:00:00", "alpha");
        store.add_run("r2x", "e-a", "failed", "2024-01-02T00:00:00");
        store.add_run("r-third", "e-a", "completed", "2024-01-03T00:00:00", "\u00e9t\u00e9");
        store.add_run("r-b", "e-b", "completed", "2024-01-04T00:00:00", "bee");
        store.exec("UPDATE runs SET config = '{\"lr\": 0.1, \"seed\": 1}' WHERE id = '0123456789ABCDEF'");
        store.exec("UPDATE runs SET config = '{\"lr\": 0.2, \"seed\": 1}' WHERE id = 'r2x'");
        store.exec("UPDATE runs SET config = '{\"lr\": 0.3, \"seed\": 1}' WHERE id = 'r-third'");
        store.add_metric("r-third", "loss", 5, 0.25);
        start();
    }

    void open() {
        ASSERT_TRUE(state().select_experiment("e-a"));
        state().run_browser = run_browser_for("a", state().runs);
    }
    bool press(const tui::KeyEvent& k) { return popups.handle_run_browser_key(k, state()); }
    void type(std::string_view typed) {
        for (const tui::KeyEvent& k : keys_of(typed)) (void)press(k);
    }

    PopupRenderer popups{Theme{}};
};

TEST_F(RunBrowserTest, KeysOfTheThreeModes) {
    struct Case {
        const char* name;
        std::vector<tui::KeyEvent> keys;
        std::function<void(const AppState&, bool closed_by_last)> check;
    };
    using Rows = std::vector<std::size_t>;
    const std::vector<Case> cases = {
        {"j and k move within the rows", {ch('j'), ch('j'), ch('j'), ch('k')},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_browser->cursor, 1u); }},
        {"/ opens an empty filter", {ch('j'), ch('/')},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->filter, std::optional<std::string>(""));
             EXPECT_EQ(s.run_browser->cursor, 1u);
         }},
        {"R in the filter is typed, not a rename", {ch('/'), shift('R')},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->filter, std::optional<std::string>("R"));
             EXPECT_FALSE(s.run_browser->rename_input);
             EXPECT_EQ(s.run_browser->filtered, (Rows{0, 1, 2}));  // every config holds "lr"
         }},
        {"typing resets the cursor to the first row", {ch('j'), ch('j'), ch('/'), ch('e')},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->filtered, (Rows{0, 1, 2}));  // été, failed, completed
             EXPECT_EQ(s.run_browser->cursor, 0u);
         }},
        {"a filter on Unicode case", {ch('/'), ch(U'\u00c9'), ch('T')},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_browser->filtered, Rows{0}); }},
        {"Enter keeps a filter's rows", {ch('/'), ch('a'), ch('l'), key(KeyCode::Enter)},
         [](const AppState& s, bool closed) {
             EXPECT_FALSE(closed);
             EXPECT_FALSE(s.run_browser->filter);
             EXPECT_EQ(s.run_browser->filtered, Rows{2});
         }},
        {"Esc leaves the filter with every row", {ch('/'), ch('a'), ch('l'), key(KeyCode::Esc)},
         [](const AppState& s, bool closed) {
             EXPECT_FALSE(closed);
             ASSERT_TRUE(s.run_browser);
             EXPECT_EQ(s.run_browser->filtered, (Rows{0, 1, 2}));
         }},
        {"R edits the name with the cursor at its end", {shift('R')},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>("\u00e9t\u00e9"));
             EXPECT_EQ(s.run_browser->rename_cursor, 3u);
         }},
        {"plain R also renames; a run without a name starts empty", {ch('j'), ch('R')},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>(""));
             EXPECT_EQ(s.run_browser->rename_cursor, 0u);
         }},
        {"R with Control does nothing", {ch('R', KeyModifiers::Control | KeyModifiers::Shift)},
         [](const AppState& s, bool) { EXPECT_FALSE(s.run_browser->rename_input); }},
        {"R with no row under the cursor does nothing", {ch('/'), ch('z'), key(KeyCode::Enter), shift('R')},
         [](const AppState& s, bool) { EXPECT_FALSE(s.run_browser->rename_input); }},
        {"editing by character position in a multi-byte name",
         {shift('R'), key(KeyCode::Left), key(KeyCode::Left), ch('X'), shift('Y'), ch('z', KeyModifiers::Control),
          key(KeyCode::Right), key(KeyCode::Right), key(KeyCode::Right), key(KeyCode::Backspace)},
         [](const AppState& s, bool) {
             // "é" "X" "Y" "t" "é": Right stops at the end, then the last é goes.
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>("\u00e9XYt"));
             EXPECT_EQ(s.run_browser->rename_cursor, 4u);
         }},
        {"Backspace at the start removes nothing",
         {shift('R'), key(KeyCode::Left), key(KeyCode::Left), key(KeyCode::Left), key(KeyCode::Left),
          key(KeyCode::Backspace)},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>("\u00e9t\u00e9"));
             EXPECT_EQ(s.run_browser->rename_cursor, 0u);
         }},
        {"Up and Down do nothing while renaming", {shift('R'), key(KeyCode::Down), ch('j')},
         [](const AppState& s, bool) {
             EXPECT_EQ(s.run_browser->cursor, 0u);
             EXPECT_EQ(s.run_browser->rename_input, std::optional<std::string>("\u00e9t\u00e9j"));
         }},
        {"Esc cancels the rename only", {shift('R'), ch('!'), key(KeyCode::Esc)},
         [](const AppState& s, bool closed) {
             EXPECT_FALSE(closed);
             ASSERT_TRUE(s.run_browser);
             EXPECT_FALSE(s.run_browser->rename_input);
             EXPECT_EQ(s.run_browser->rename_cursor, 0u);
             EXPECT_EQ(s.run_browser->runs[0].name, std::optional<std::string>("\u00e9t\u00e9"));
         }},
        {"x asks to delete the run by its name", {ch('x')},
         [](const AppState& s, bool closed) {
             EXPECT_FALSE(closed);
             ASSERT_TRUE(s.delete_confirm);
             EXPECT_EQ(s.delete_confirm->kind, DeleteKind::Run);
             EXPECT_EQ(s.delete_confirm->id, "r-third");
             EXPECT_EQ(s.delete_confirm->label, "\u00e9t\u00e9");
             EXPECT_TRUE(s.run_browser);
         }},
        {"x on a nameless run with a 3-byte id labels it by the whole id", {ch('j'), ch('x')},
         [](const AppState& s, bool) { EXPECT_EQ(s.delete_confirm->label, "r2x"); }},
        {"x with Alt does nothing", {ch('x', KeyModifiers::Alt)},
         [](const AppState& s, bool) { EXPECT_FALSE(s.delete_confirm); }},
        {"Enter shows the run in the detail panel and closes", {key(KeyCode::Enter)},
         [](const AppState& s, bool closed) {
             EXPECT_TRUE(closed);
             EXPECT_FALSE(s.run_browser);
             ASSERT_TRUE(s.current_run());
             EXPECT_EQ(s.current_run()->id, "r-third");
             EXPECT_EQ(s.focus(), Focus::Detail);
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             ASSERT_EQ(s.latest_metrics.size(), 1u);
             EXPECT_EQ(s.latest_metrics[0].name, "loss");
         }},
        {"Esc closes without choosing", {ch('j'), key(KeyCode::Esc)},
         [](const AppState& s, bool closed) {
             EXPECT_TRUE(closed);
             EXPECT_FALSE(s.run_browser);
             EXPECT_FALSE(s.selected_run());
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
        {"Enter with a modifier neither selects nor closes", {key(KeyCode::Enter, KeyModifiers::Shift)},
         [](const AppState& s, bool closed) {
             EXPECT_FALSE(closed);
             EXPECT_TRUE(s.run_browser);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().delete_confirm.reset();
        state().back_to_explorer(Focus::Tree);
        open();
        bool closed = false;
        for (const auto& k : c.keys) closed = press(k);
        c.check(state(), closed);
    }
}

// The rename line takes its editing keys, Enter and Esc whatever the modifiers, as the detail
// panel's rename popup does.
TEST_F(RunBrowserTest, RenameLineKeysTakeAnyModifier) {
    struct Case {
        const char* name;
        std::vector<tui::KeyEvent> keys;  // after R on "été", the cursor at its end
        std::optional<std::string> input;
        std::uint64_t cursor;
        std::string stored;  // the run's name in the store afterwards
    };
    const auto ctrl = KeyModifiers::Control;
    const auto alt = KeyModifiers::Alt;
    const std::vector<Case> cases = {
        {"Ctrl+Left moves the cursor", {key(KeyCode::Left, ctrl)}, "\u00e9t\u00e9", 2, "\u00e9t\u00e9"},
        {"Alt+Backspace removes a character", {key(KeyCode::Backspace, alt)}, "\u00e9t", 2, "\u00e9t\u00e9"},
        {"Shift+Right stops at the end", {key(KeyCode::Left), key(KeyCode::Right, KeyModifiers::Shift), key(KeyCode::Right, ctrl)},
         "\u00e9t\u00e9", 3, "\u00e9t\u00e9"},
        {"Ctrl+Enter saves", {ch('!'), key(KeyCode::Enter, ctrl)}, std::nullopt, 0, "\u00e9t\u00e9!"},
        {"Alt+Esc cancels", {ch('!'), key(KeyCode::Esc, alt)}, std::nullopt, 0, "\u00e9t\u00e9"},
        {"a character with Ctrl is not typed", {ch('z', ctrl)}, "\u00e9t\u00e9", 3, "\u00e9t\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        (void)press(shift('R'));
        for (const auto& k : c.keys) EXPECT_FALSE(press(k));
        ASSERT_TRUE(state().run_browser);
        EXPECT_EQ(state().run_browser->rename_input, c.input);
        EXPECT_EQ(state().run_browser->rename_cursor, c.cursor);
        EXPECT_EQ(stored("runs", "name", "r-third"), c.stored);
        store.exec("UPDATE runs SET name = '\u00e9t\u00e9' WHERE id = 'r-third'");
    }
}

TEST_F(RunBrowserTest, EnterOnARunNoLongerListedChangesNoSelection) {
    open();
    ASSERT_TRUE(state().select_run(0, RunLoad::Preview));
    state().runs.erase(state().runs.begin() + 2);  // r-third gone from the explorer's list
    EXPECT_TRUE(press(key(KeyCode::Enter)));
    EXPECT_FALSE(state().run_browser);
    EXPECT_EQ(state().selected_run(), std::optional<std::size_t>(0));
    EXPECT_EQ(state().focus(), Focus::Tree);
}

TEST_F(RunBrowserTest, RenamingStoresTheTrimmedName) {
    struct Case {
        const char* name;
        std::string filter;  // typed and kept with Enter before the rename ("" for none)
        std::string typed;   // replaces the whole name of the first row
        std::optional<std::string> stored;
        std::string renamed;  // the run on the first row
    };
    const std::vector<Case> cases = {
        {"blanks around are dropped", "", "  fresh start ", "fresh start", "r-third"},
        {"Unicode blanks too", "", "\u3000\u00a0new\u2003name\u2029", "new\u2003name", "r-third"},
        {"an all-blank name removes the name", "", " \u3000 ", std::nullopt, "r-third"},
        // The filter hides runs[0] and runs[1]: the name goes to runs[2], on the first row, alone.
        {"under a filter, the run on the row", "alpha", "omega", "omega", kLongId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        if (!c.filter.empty()) {
            (void)press(ch('/'));
            type(c.filter);
            (void)press(key(KeyCode::Enter));
        }
        std::vector<std::optional<std::string>> names_before;
        for (const quillet::Run& r : state().run_browser->runs) names_before.push_back(r.name);
        (void)press(shift('R'));
        while (!state().run_browser->rename_input->empty()) (void)press(key(KeyCode::Backspace));
        type(c.typed);
        EXPECT_FALSE(press(key(KeyCode::Enter)));
        ASSERT_TRUE(state().run_browser);
        EXPECT_FALSE(state().run_browser->rename_input);
        const auto& runs = state().run_browser->runs;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].name, runs[i].id == c.renamed ? c.stored : names_before[i]) << runs[i].id;
        }
        const auto listed = std::find_if(state().runs.begin(), state().runs.end(),
                                         [&](const quillet::Run& r) { return r.id == c.renamed; });
        ASSERT_NE(listed, state().runs.end());
        EXPECT_EQ(listed->name, c.stored);  // the explorer's copy
        EXPECT_EQ(stored("runs", "name", c.renamed), c.stored.value_or("NULL"));
        ASSERT_NO_FATAL_FAILURE(expect_notification(state(), NotificationLevel::Ok, "Run renamed"));
        // The filter sees the new name.
        (void)press(ch('/'));
        type(c.stored.value_or("\u00e9t\u00e9"));
        EXPECT_EQ(state().run_browser->filtered.size(), c.stored ? 1u : 0u);
    }
}

// A rename that fails while the run is still stored keeps the run in the browser, also when
// the run cannot be read back to tell (a read that fails is no proof that it is gone).
TEST_F(RunBrowserTest, AFailedRenameSaysSoAndKeepsTheName) {
    struct Case {
        const char* name;
        const char* spoil;  // stored by another tool before Enter
    };
    for (const Case c : {Case{"the store refuses the write", ""},
                         Case{"and the run cannot be read back",
                              "UPDATE runs SET notes = CAST(X'ff' AS TEXT) WHERE id = 'r-third'"}}) {
        SCOPED_TRACE(c.name);
        allow("runs");
        store.exec("UPDATE runs SET notes = NULL");
        open();
        (void)press(shift('R'));
        type("new");
        if (*c.spoil) store.exec(c.spoil);
        make_updates_fail("runs");
        (void)press(key(KeyCode::Enter));
        ASSERT_NO_FATAL_FAILURE(
            expect_notification(state(), NotificationLevel::Error, "Rename failed: refused by test"));
        ASSERT_TRUE(state().run_browser);
        EXPECT_FALSE(state().run_browser->rename_input);
        ASSERT_EQ(state().run_browser->runs.size(), 3u);
        EXPECT_EQ(state().run_browser->runs[0].name, std::optional<std::string>("\u00e9t\u00e9"));
        EXPECT_EQ(stored("runs", "name", "r-third"), "\u00e9t\u00e9");
    }
}

// The run went (the tracker or another session deleted it) while its name was edited: no
// row changed, so nothing was renamed, the user hears it, and the run leaves the browser and
// the explorer; with fewer than two runs left the browser closes, as after a delete.
TEST_F(RunBrowserTest, RenamingARunDeletedMeanwhileSaysItIsGone) {
    struct Case {
        const char* name;
        const char* before;  // deleted before the browser opens
        std::size_t left;    // runs left listed
    };
    for (const Case c : {Case{"two runs stay", "", 2}, Case{"one run stays", "DELETE FROM runs WHERE id = 'r2x'", 1}}) {
        SCOPED_TRACE(c.name);
        store.exec("DELETE FROM runs; DELETE FROM experiments; DELETE FROM scalar_metrics");
        SetUp();
        if (*c.before) store.exec(c.before);
        open();
        (void)press(shift('R'));
        type("new");
        store.exec("DELETE FROM scalar_metrics WHERE run_id = 'r-third'");
        store.exec("DELETE FROM runs WHERE id = 'r-third'");
        (void)press(key(KeyCode::Enter));
        ASSERT_NO_FATAL_FAILURE(
            expect_notification(state(), NotificationLevel::Error, "Rename failed: the run no longer exists"));
        EXPECT_EQ(store.query_text("SELECT COUNT(*) FROM runs WHERE name = 'new'"), "0");
        ASSERT_EQ(state().runs.size(), c.left);
        for (const quillet::Run& run : state().runs) EXPECT_NE(run.id, "r-third");
        if (c.left < 2) {
            EXPECT_FALSE(state().run_browser);
            continue;
        }
        ASSERT_TRUE(state().run_browser);
        EXPECT_FALSE(state().run_browser->rename_input);
        ASSERT_EQ(state().run_browser->runs.size(), c.left);
        for (const quillet::Run& run : state().run_browser->runs) EXPECT_NE(run.id, "r-third");
        EXPECT_EQ(state().run_browser->filtered.size(), c.left);
    }
}

TEST_F(RunBrowserTest, DrawsRowsFootersAndTheEditor) {
    open();
    Screen s(84, 28);
    draw_run_browser(popups, s, *state().run_browser);
    auto rows = s.buf.rows();
    EXPECT_EQ(rows[2].find("\u256d a \u2014 runs \u2500"), 2u) << rows[2];
    EXPECT_NE(rows[25].find("j/k nav  Enter select  R rename  / search  x delete  Esc close"), std::string::npos);
    EXPECT_EQ(rows[4].rfind("  \u2502  \u00e9t\u00e9 2024-01-03T00:00:00 lr=0.3 ", 0), 0u) << rows[4];
    // A nameless run is labelled by its short id (the whole id, of 3 bytes).
    EXPECT_EQ(rows[5].rfind("  \u2502  r2x 2024-01-02T00:00:00 lr=0.2 ", 0), 0u) << rows[5];
    EXPECT_EQ(rows[6].rfind("  \u2502  alpha 2024-01-01T00:00:00 lr=0.1 ", 0), 0u) << rows[6];
    const Theme theme;
    EXPECT_EQ(s.buf.cell_style(3, 4), theme.highlight_style);
    EXPECT_EQ(s.buf.cell_style(3, 5).fg, tui::colors::Reset);
    EXPECT_EQ(s.buf.cell_style(30, 5).fg, theme.accent_dim);  // the summary of another row

    // The editor at the end of the name: a reversed, blinking blank after it.
    (void)press(shift('R'));
    draw_run_browser(popups, s, *state().run_browser);
    rows = s.buf.rows();
    EXPECT_EQ(rows[4].rfind("  \u2502  \u00e9t\u00e9  2024-01-03T00:00:00 lr=0.3 ", 0), 0u) << rows[4];
    const auto mark = theme.highlight_style.add(tui::Modifier::Reversed | tui::Modifier::SlowBlink);
    EXPECT_EQ(s.buf.cell_style(8, 4), mark);
    EXPECT_EQ(s.buf.cell_style(9, 4), theme.highlight_style);
    EXPECT_NE(rows[25].find("Type name  \u2190/\u2192 cursor  Enter save  Esc cancel"), std::string::npos);
    // In the middle: the character at the position is marked.
    (void)press(key(KeyCode::Left));
    (void)press(key(KeyCode::Left));
    draw_run_browser(popups, s, *state().run_browser);
    EXPECT_EQ(s.buf.row_text(4).rfind("  \u2502  \u00e9t\u00e9 2024", 0), 0u) << s.buf.row_text(4);
    EXPECT_EQ(s.buf.cell(6, 4)->symbol, "t");
    EXPECT_EQ(s.buf.cell_style(6, 4), mark);
    EXPECT_EQ(s.buf.cell_style(5, 4), theme.highlight_style);
    EXPECT_EQ(s.buf.cell_style(7, 4), theme.highlight_style);

    (void)press(key(KeyCode::Esc));
    (void)press(ch('/'));
    draw_run_browser(popups, s, *state().run_browser);
    EXPECT_NE(s.buf.row_text(25).find("Type filter  Enter confirm  Esc cancel"), std::string::npos);
    EXPECT_EQ(s.buf.row_text(4).rfind("  \u2502 / _", 0), 0u) << s.buf.row_text(4);

    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{10, 10}, {4, 4}, {1, 1}}) {
        Screen tiny(w, h);
        draw_run_browser(popups, tiny, *state().run_browser);
    }
}

// Down from the first row to past the last, drawn after every key: the cursor's row shows,
// in the highlight, at every step, the first one below the window included.
TEST_F(RunBrowserTest, DownKeepsTheCursorRowOnScreen) {
    std::vector<quillet::Run> runs;
    for (int i = 0; i < 25; ++i) {
        quillet::Run run;
        run.id = fmt::format("m{:02}", i);
        run.experiment_id = "e-a";
        run.name = fmt::format("run{:02}", i);
        run.status = RunStatus(RunStatusKind::Completed);
        run.started_at = fmt::format("2024-01-{:02}T00:00:00", i + 1);
        runs.push_back(std::move(run));
    }
    state().run_browser = run_browser_for("many", std::move(runs));  // 20 rows fit in an 84 x 28 screen
    const RunBrowserState& browser = *state().run_browser;
    for (std::size_t step = 0; step <= 25; ++step) {
        SCOPED_TRACE(fmt::format("after {} Down", step));
        Screen s(84, 28);
        draw_run_browser(popups, s, *state().run_browser);
        EXPECT_EQ(browser.cursor, std::min<std::size_t>(step, 24));
        const auto lit = rows_in_style(s.buf, 3, Theme{}.highlight_style);
        ASSERT_EQ(lit.size(), 1u);
        const quillet::Run& on_cursor = browser.runs[browser.filtered[browser.cursor]];
        EXPECT_NE(s.buf.row_text(lit[0]).find(" " + *on_cursor.name + " "), std::string::npos)
            << s.buf.row_text(lit[0]);
        (void)press(key(KeyCode::Down));
    }
}

// x and y in the browser, answered by the dispatcher as the main loop hands it the keys: the
// cursor keeps its place (the row that took the deleted one's, or the new last row), the
// rows stay as the filter left them, and the next x asks about the run under the cursor.
TEST_F(RunBrowserTest, ADeleteKeepsTheCursorInPlaceAndTheRowsFiltered) {
    struct Case {
        const char* name;
        std::vector<tui::KeyEvent> keys;  // before x y, in the browser just opened
        const char* deleted;
        std::vector<std::string> rows;  // the runs shown afterwards, top down
        const char* on_cursor;
        bool gone_meanwhile = false;  // the tracker deletes the run before y
    };
    using Rows = std::vector<std::string>;
    // "/comp" and Enter keep the completed runs (six, four, two, one) and close the filter.
    const std::vector<tui::KeyEvent> filtered = {ch('/'), ch('c'), ch('o'), ch('m'), ch('p'), key(KeyCode::Enter)};
    const auto then = [&](std::vector<tui::KeyEvent> more) {
        std::vector<tui::KeyEvent> keys = filtered;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const std::vector<Case> cases = {
        {"the last row: the new last row", {shift('G')}, "r1", Rows{"r6", "r5", "r4", "r3", "r2"}, "r2"},
        {"a middle row: the one below it", {ch('j'), ch('j')}, "r4", Rows{"r6", "r5", "r3", "r2", "r1"}, "r3"},
        {"the first row: the one below it", {}, "r6", Rows{"r5", "r4", "r3", "r2", "r1"}, "r5"},
        {"filtered, the last row", then({shift('G')}), "r1", Rows{"r6", "r4", "r2"}, "r2"},
        {"filtered, a middle row", then({ch('j')}), "r4", Rows{"r6", "r2", "r1"}, "r2"},
        {"filtered, the first row", then({}), "r6", Rows{"r4", "r2", "r1"}, "r4"},
        {"gone meanwhile, a middle row", {ch('j'), ch('j')}, "r4", Rows{"r6", "r5", "r3", "r2", "r1"}, "r3", true},
        {"gone meanwhile, filtered, the last row", then({shift('G')}), "r1", Rows{"r6", "r4", "r2"}, "r2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six runs of "a", newest first r6 to r1; r5 and r3 failed.
        store.exec("DELETE FROM runs WHERE experiment_id = 'e-a'");
        for (int i = 1; i <= 6; ++i) {
            store.add_run(fmt::format("r{}", i), "e-a", i == 3 || i == 5 ? "failed" : "completed",
                          fmt::format("2024-01-0{}T00:00:00", i), fmt::format("run {}", i));
        }
        start();
        AppLayout layout{Theme{}};
        const auto send = [&](const tui::KeyEvent& k) {
            Screen screen(100, 30);
            layout.render(screen.frame, state());
            (void)layout.handle_event(AppEvent::key_event(k), state());
        };
        open();
        for (const auto& k : c.keys) send(k);
        send(ch('x'));
        ASSERT_TRUE(state().delete_confirm);
        ASSERT_EQ(state().delete_confirm->id, c.deleted);
        if (c.gone_meanwhile) store.exec(fmt::format("DELETE FROM runs WHERE id = '{}'", c.deleted));
        send(ch('y'));
        EXPECT_EQ(store.query_int(fmt::format("SELECT count(*) FROM runs WHERE id = '{}'", c.deleted)), 0);
        ASSERT_TRUE(state().notification);
        EXPECT_EQ(state().notification->message,
                  c.gone_meanwhile ? "Delete failed: the run no longer exists" : fmt::format("Deleted run {}", c.deleted + 1));

        ASSERT_TRUE(state().run_browser);
        const RunBrowserState& browser = *state().run_browser;
        Rows shown;
        for (std::size_t index : browser.filtered) shown.push_back(browser.runs[index].id);
        EXPECT_EQ(shown, c.rows);
        EXPECT_FALSE(browser.filter);
        ASSERT_LT(browser.cursor, browser.filtered.size());
        EXPECT_EQ(browser.runs[browser.filtered[browser.cursor]].id, c.on_cursor);
        send(ch('x'));
        ASSERT_TRUE(state().delete_confirm);
        EXPECT_EQ(state().delete_confirm->id, c.on_cursor);
        state().delete_confirm.reset();
    }
}

TEST_F(RunBrowserTest, NoBrowserNoKey) { EXPECT_FALSE(press(key(KeyCode::Esc))); }

// The labels of a list of runs are made apart when its runs change, and cut again when only
// the room does: a resize costs the cut, which follows the room. Runs named alike end in
// their short ids, which tell 300 trials apart at every room that holds them.
TEST(RunListLabels, MadeWhenTheRunsChangeAndCutAgainWhenTheRoomDoes) {
    std::vector<quillet::Run> runs;
    for (int r = 0; r < 300; ++r) {
        quillet::Run run;
        run.id = fmt::format("01J0TRIALSWEEP{:08}", r);
        run.name = "trial";
        runs.push_back(std::move(run));
    }
    RunListState list("trials", std::move(runs));
    RunLabelMemo memo;
    const auto expect_apart_within = [&](const std::vector<std::string>& labels, std::size_t room) {
        ASSERT_EQ(labels.size(), list.runs.size());
        std::vector<std::string> sorted = labels;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two runs read alike at " << room;
        for (const std::string& label : labels) EXPECT_LE(text::display_width(label), room) << label;
    };
    const std::vector<std::string> wide = run_list_labels(list, 40, memo);
    EXPECT_EQ(wide[7], "trial 00000007");
    for (const std::size_t room : {std::size_t{40}, std::size_t{12}, std::size_t{9}}) {
        SCOPED_TRACE(room);
        expect_apart_within(run_list_labels(list, room, memo), room);
    }
    EXPECT_EQ(run_list_labels(list, 40, memo), wide);
    EXPECT_EQ(memo.apart.times_computed(), 1u) << "the labels were made again for a room";
    EXPECT_EQ(memo.cut.times_computed(), 4u) << "a room was not cut again";

    list.runs[7].name = "baseline";
    EXPECT_EQ(run_list_labels(list, 40, memo)[7], "baseline");
    EXPECT_EQ(memo.apart.times_computed(), 2u);
}

}  // namespace
}  // namespace quillet
