// The run picker: its keys as (state, key) -> state, the compare limit across the picker's
// ticks and the marks already set, and its drawing at ordinary and tiny sizes.
#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "ui/finders/popup.h"
#include "ui/common/theme.h"
#include "ui/finders/run_list_draw.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;

// Builds a Completed run of experiment "e-a" from the given id, optional name, start time and
// optional config. The picker's rows and summaries are drawn from these fields.
quillet::Run picker_run(std::string id, std::optional<std::string> name, std::string started,
                        std::optional<std::string> config = {}) {
    quillet::Run r;
    r.id = std::move(id);
    r.experiment_id = "e-a";
    r.name = std::move(name);
    r.status = RunStatus(RunStatusKind::Completed);
    r.started_at = std::move(started);
    r.config = std::move(config);
    return r;
}

// Leaf "a" with runs a1..a3 and leaf "b" with b1..b6, all stored, so the marks resolve.
class RunPickerTest : public ::testing::Test, public UiFixture {
public:
    // The store is filled before start(). Marks set by the cases must name runs stored here for
    // marked_experiments to resolve.
    void SetUp() override {
        store.add_experiment("e-a", "a");
        store.add_experiment("e-b", "b");
        for (int i = 1; i <= 3; ++i) store.add_run(fmt::format("a{}", i), "e-a");
        for (int i = 1; i <= 6; ++i) store.add_run(fmt::format("b{}", i), "e-b");
        start();
    }

    // The picker as the tree opens it: newest first, with the marks of its runs ticked.
    void open() {
        // run_picker_for is handed the current marked_runs. That is how runs of "a" that are
        // already marked open ticked, and how marks in other experiments count toward the compare
        // limit.
        state().run_picker = run_picker_for("a",
                                            {picker_run("a3", "third run", "2024-01-03T00:00:00Z"),
                                             picker_run("a2", "second run", "2024-01-02T00:00:00Z"),
                                             picker_run("a1", std::nullopt, "2024-01-01T00:00:00Z")},
                                            state().marked_runs);
    }
    // Returns handle_run_picker_key's result. The cases read it as whether that key closed the
    // picker.
    bool press(const tui::KeyEvent& k) { return popups.handle_run_picker_key(k, state()); }

    // One renderer with the default theme, used both for key handling and for drawing.
    PopupRenderer popups{Theme{}};
};

// Each case sets marked_runs, opens a fresh picker, presses its keys, then checks the state and
// whether the last key reported closing.
TEST_F(RunPickerTest, KeysInListAndFilterMode) {
    struct Case {
        const char* name;
        std::vector<std::string> marks;       // marked_runs before opening
        std::vector<tui::KeyEvent> keys;
        std::function<void(const AppState&, bool closed_by_last)> check;
    };
    using Ids = std::vector<std::string>;
    using Rows = std::vector<std::size_t>;
    // filtered holds indices into the picker's runs in the order opened: 0 is a3 "third run", 1 is
    // a2 "second run", and 2 is a1, which has no name.
    const std::vector<Case> cases = {
        {"j stops at the last row, k at the first", {}, {ch('j'), ch('j'), ch('j'), ch('k'), ch('k'), ch('k'), ch('j')},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_picker->cursor, 1u); }},
        {"Down and Up move as j and k", {}, {key(KeyCode::Down), key(KeyCode::Down), key(KeyCode::Up)},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_picker->cursor, 1u); }},
        {"j with a modifier does nothing", {}, {ch('j', KeyModifiers::Control), ch('J', KeyModifiers::Shift)},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_picker->cursor, 0u); }},
        {"/ opens an empty filter and keeps the cursor", {}, {ch('j'), ch('/')},
         [](const AppState& s, bool) {
             // "/" alone does not change the rows: an empty filter leaves all three, and the
             // cursor stays on row 1.
             EXPECT_EQ(s.run_picker->filter, std::optional<std::string>(""));
             EXPECT_EQ(s.run_picker->cursor, 1u);
             EXPECT_EQ(s.run_picker->filtered, (Rows{0, 1, 2}));
         }},
        {"every character goes into the filter, j q and space included", {},
         {ch('/'), ch('j'), ch('q'), ch(' '), ch('X', KeyModifiers::Alt)},
         [](const AppState& s, bool) {
             // Alt+X is typed as a plain X, so the filter reads "jq X" and matches no run.
             EXPECT_EQ(s.run_picker->filter, std::optional<std::string>("jq X"));
             EXPECT_TRUE(s.run_picker->filtered.empty());
         }},
        {"typing resets the cursor to the first row", {}, {ch('j'), ch('j'), ch('/'), ch('r'), ch('u')},
         [](const AppState& s, bool) {
             // "ru" matches the names "third run" and "second run"; a1 is left out.
             EXPECT_EQ(s.run_picker->filtered, (Rows{0, 1}));  // third run, second run
             EXPECT_EQ(s.run_picker->cursor, 0u);
         }},
        {"Backspace erases a whole character and filters again", {}, {ch('/'), ch(U'\u00e9'), key(KeyCode::Backspace)},
         [](const AppState& s, bool) {
             // é is two bytes, and one Backspace removes both, leaving the filter empty.
             EXPECT_EQ(s.run_picker->filter, std::optional<std::string>(""));
             EXPECT_EQ(s.run_picker->filtered, (Rows{0, 1, 2}));
         }},
        {"Backspace on an empty filter stays in filter mode", {}, {ch('/'), key(KeyCode::Backspace)},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_picker->filter, std::optional<std::string>("")); }},
        {"Down in filter mode moves within the filtered rows", {},
         {ch('/'), ch('r'), ch('u'), ch('n'), key(KeyCode::Down), key(KeyCode::Down, KeyModifiers::Shift)},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_picker->cursor, 1u); }},
        {"Enter on a filter keeps the filtered rows and the list footer returns", {},
         {ch('/'), ch('s'), ch('e'), ch('c'), key(KeyCode::Enter)},
         [](const AppState& s, bool closed) {
             // Enter leaves filter mode (filter becomes nullopt) without closing. "sec" matched
             // only "second run", at row 1.
             EXPECT_FALSE(closed);
             EXPECT_FALSE(s.run_picker->filter);
             EXPECT_EQ(s.run_picker->filtered, Rows{1});
         }},
        {"/ again opens an empty filter over the still-filtered rows", {},
         {ch('/'), ch('s'), ch('e'), ch('c'), key(KeyCode::Enter), ch('/')},
         [](const AppState& s, bool) {
             // The new, empty filter does not refilter. Row 1 stays the only row until text is
             // typed or Enter confirms.
             EXPECT_EQ(s.run_picker->filter, std::optional<std::string>(""));
             EXPECT_EQ(s.run_picker->filtered, Rows{1});
         }},
        {"Enter on an empty filter brings every row back", {},
         {ch('/'), ch('s'), ch('e'), ch('c'), key(KeyCode::Enter), ch('/'), key(KeyCode::Enter)},
         [](const AppState& s, bool) {
             // Confirming an empty filter resets filtered to every row.
             EXPECT_FALSE(s.run_picker->filter);
             EXPECT_EQ(s.run_picker->filtered, (Rows{0, 1, 2}));
         }},
        {"Esc leaves the filter with every row", {}, {ch('/'), ch('t'), ch('h'), key(KeyCode::Esc)},
         [](const AppState& s, bool closed) {
             // In filter mode, Esc does not close the picker. It restores every row and puts the
             // cursor on the first.
             EXPECT_FALSE(closed);
             ASSERT_TRUE(s.run_picker);
             EXPECT_FALSE(s.run_picker->filter);
             EXPECT_EQ(s.run_picker->filtered, (Rows{0, 1, 2}));
             EXPECT_EQ(s.run_picker->cursor, 0u);
         }},
        {"Space ticks and unticks the cursor's run", {}, {ch(' '), ch('j'), ch(' '), ch(' ')},
         [](const AppState& s, bool) { EXPECT_EQ(s.run_picker->selected, Ids{"a3"}); }},
        {"Space with a modifier does nothing", {}, {ch(' ', KeyModifiers::Control)},
         [](const AppState& s, bool) { EXPECT_TRUE(s.run_picker->selected.empty()); }},
        {"Space when the filter leaves no rows does nothing", {}, {ch('/'), ch('z'), key(KeyCode::Enter), ch(' ')},
         [](const AppState& s, bool) {
             // With no row under the cursor, Space neither ticks a run nor warns.
             EXPECT_TRUE(s.run_picker->selected.empty());
             EXPECT_FALSE(s.notification);
         }},
        {"Enter writes the ticks after the marks outside and closes", {"b1", "a2", "b2"},
         {ch(' '), key(KeyCode::Enter)},
         [](const AppState& s, bool closed) {
             // Marks of other experiments (b1, b2) keep their order and come first. The picker's
             // ticks follow in the order they were made: a2 from opening, then a3.
             // marked_experiments holds the experiments of all the marks.
             EXPECT_TRUE(closed);
             EXPECT_FALSE(s.run_picker);
             EXPECT_EQ(s.marked_runs, (Ids{"b1", "b2", "a2", "a3"}));
             EXPECT_EQ(s.marked_experiments, (std::set<std::string>{"e-a", "e-b"}));
         }},
        {"Esc applies as Enter: unticking a mark removes it", {"a2", "b1"}, {ch('j'), ch(' '), key(KeyCode::Esc)},
         [](const AppState& s, bool closed) {
             // j moves to a2, which was ticked at opening. Space unticks it, Esc writes that back,
             // so only b1 is left and e-a drops out of marked_experiments.
             EXPECT_TRUE(closed);
             EXPECT_EQ(s.marked_runs, Ids{"b1"});
             EXPECT_EQ(s.marked_experiments, std::set<std::string>{"e-b"});
         }},
        {"Enter with a modifier does not close", {}, {key(KeyCode::Enter, KeyModifiers::Alt)},
         [](const AppState& s, bool closed) {
             // Alt+Enter is ignored: closed stays false and the picker stays open.
             EXPECT_FALSE(closed);
             EXPECT_TRUE(s.run_picker);
         }},
        {"six marks elsewhere: nothing can be ticked", {"b1", "b2", "b3", "b4", "b5", "b6"}, {ch(' ')},
         [](const AppState& s, bool) {
             // Six marks in "b" already reach the limit of six, so the first tick is refused with
             // a Warn notification.
             EXPECT_TRUE(s.run_picker->selected.empty());
             ASSERT_TRUE(s.notification);
             EXPECT_EQ(s.notification->message, "Max 6 runs for compare");
             EXPECT_EQ(s.notification->level, NotificationLevel::Warn);
         }},
        {"this experiment's marks count once, not twice", {"b1", "b2", "b3", "a1", "b4"},
         {ch('j'), ch(' '), ch('k'), ch(' ')},
         [](const AppState& s, bool) {
             // a1 was ticked at opening: 1 + 5 - 1 = 5 allows a2; then 2 + 5 - 1 = 6 refuses a3.
             EXPECT_EQ(s.run_picker->selected, (Ids{"a1", "a2"}));
             ASSERT_TRUE(s.notification);
             EXPECT_EQ(s.notification->message, "Max 6 runs for compare");
         }},
        {"unticking works at the limit", {"b1", "b2", "b3", "b4", "b5", "a1"}, {ch('j'), ch('j'), ch(' ')},
         [](const AppState& s, bool) {
             // a1 is row 2. Unticking it at the limit is allowed and raises no notification.
             EXPECT_TRUE(s.run_picker->selected.empty());
             EXPECT_FALSE(s.notification);
         }},
    };
    // One fixture serves every case, so each case resets marked_runs and the notification before
    // opening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().marked_runs = c.marks;
        state().notification.reset();
        open();
        bool closed = false;
        // closed keeps only the last key's result.
        for (const auto& k : c.keys) closed = press(k);
        c.check(state(), closed);
    }
}

// With no picker open, the key is not handled and press returns false.
TEST_F(RunPickerTest, NoPickerNoKey) {
    EXPECT_FALSE(press(key(KeyCode::Enter)));
}

// n runs lr=0..n-1, newest first.
RunPickerState many_runs(std::size_t n) {
    std::vector<quillet::Run> runs;
    for (std::size_t i = 0; i < n; ++i) {
        // Run i has id r{i:02}, name run{i:02}, a start on day i + 1 with no offset, and config
        // lr=i with seed 1. Rows draw in this order, so row i shows run{i:02}.
        runs.push_back(picker_run(fmt::format("r{:02}", i), fmt::format("run{:02}", i),
                                  fmt::format("2024-01-{:02}T00:00:00", i + 1), fmt::format(R"({{"lr":{},"seed":1}})", i)));
    }
    // Opens on experiment "exp" with r01 marked, so row 1 draws ticked.
    return RunPickerState("exp", std::move(runs), {"r01"});
}

// Counts the lines that hold a checkbox "[ ]" or "[x]", that is, the run rows drawn.
std::size_t run_rows(const std::vector<std::string>& rows) {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const std::string& r) {
        return r.find("[ ]") != std::string::npos || r.find("[x]") != std::string::npos;
    }));
}

// Inside the box are a blank header line, run rows on screen rows 4 to 23, and a closing blank
// line. The footer sits on the bottom border, row 25.
TEST(RunPickerDrawing, BoxTitleRowsAndFooter) {
    PopupRenderer popups{Theme{}};
    Screen s(84, 28);
    RunPickerState picker = many_runs(25);
    picker.cursor = 1;
    draw_run_picker(popups, s, picker);
    const auto rows = s.buf.rows();
    // 80 × 24 at (2, 2).
    EXPECT_EQ(rows[2].substr(0, 2), "  ");
    EXPECT_EQ(rows[2].find("\u256d exp \u2014 select runs \u2500"), 2u) << rows[2];
    // The right corner is at column 2 + 80 − 1 = 81, and the bottom-left corner at row 2 + 24 − 1
    // = 25.
    EXPECT_EQ(s.buf.cell(81, 2)->symbol, "\u256e");
    EXPECT_EQ(s.buf.cell(2, 25)->symbol, "\u2570");
    EXPECT_NE(rows[25].find("j/k nav  Space toggle  / search  Enter confirm  Esc close"), std::string::npos);
    // 24 rows, less two borders and two blank lines, leave 20 of the 25 runs.
    EXPECT_EQ(run_rows(rows), 20u);
    EXPECT_EQ(rows[3], "  \u2502" + std::string(78, ' ') + "\u2502  ");  // the blank header line
    // Only lr differs; the seed shared by all is not shown. Dates as stored (no offset).
    EXPECT_EQ(rows[4].rfind("  \u2502[ ] run00 2024-01-01T00:00:00 lr=0 ", 0), 0u) << rows[4];
    EXPECT_EQ(rows[5].rfind("  \u2502[x] run01 2024-01-02T00:00:00 lr=1 ", 0), 0u) << rows[5];
    EXPECT_EQ(rows[24], "  \u2502" + std::string(78, ' ') + "\u2502  ");  // the closing blank line
    const Theme theme;
    // Column 3 is just inside the left border at column 2. Row 5 is run01, where the cursor is.
    EXPECT_EQ(s.buf.cell_style(3, 5), theme.highlight_style);    // the cursor's row
    EXPECT_EQ(s.buf.cell_style(33, 5), theme.highlight_style);   // its summary too
    EXPECT_EQ(s.buf.cell_style(3, 4).fg, tui::colors::Reset);    // another row
    EXPECT_EQ(s.buf.cell_style(33, 4).fg, theme.accent_dim);     // its summary dim
    EXPECT_EQ(s.buf.cell_style(2, 2).fg, theme.accent);          // the border
    EXPECT_EQ(s.buf.cell_style(3, 25).fg, theme.accent);         // "j/k"
    EXPECT_EQ(s.buf.cell_style(7, 25).fg, theme.accent_dim);     // " nav  "

    // Setting filter by hand makes the input line take row 4. One fewer run row (19) fits, and the
    // footer switches to the filter's keys.
    picker.filter = "run";
    Screen f(84, 28);
    draw_run_picker(popups, f, picker);
    const auto filtered = f.buf.rows();
    EXPECT_EQ(run_rows(filtered), 19u);
    EXPECT_EQ(filtered[4].rfind("  \u2502 / run_ ", 0), 0u) << filtered[4];
    EXPECT_NE(filtered[25].find("Type filter  Enter confirm  Esc cancel"), std::string::npos);
}

// 20 rows show. Cursor 22 lands on the last visible row, so scroll = 22 − 20 + 1 = 3, and it draws
// on screen row 4 + 22 − 3 = 23. Cursor 1, above the window, pulls scroll to 1. Cursor 10, inside
// rows 1..20, leaves it.
TEST(RunPickerDrawing, ScrollFollowsTheCursor) {
    PopupRenderer popups{Theme{}};
    RunPickerState picker = many_runs(25);
    picker.cursor = 22;
    Screen s(84, 28);
    draw_run_picker(popups, s, picker);
    EXPECT_EQ(picker.scroll, 3u);  // rows 3..22 show
    EXPECT_NE(s.buf.row_text(23).find("run22"), std::string::npos);
    picker.cursor = 1;
    draw_run_picker(popups, s, picker);
    EXPECT_EQ(picker.scroll, 1u);
    picker.cursor = 10;
    draw_run_picker(popups, s, picker);
    EXPECT_EQ(picker.scroll, 1u);  // already visible: unchanged
}

// Down from the first row to past the last, drawn after every key: the cursor's row shows,
// in the highlight, at every step, the first one below the window included.
TEST_F(RunPickerTest, DownKeepsTheCursorRowOnScreen) {
    // Each step draws first, so apply_measure stores the scroll before the next Down is handled.
    // The cursor goes from 0 to 24, and the 25th Down stays at 24.
    state().run_picker = many_runs(25);  // 20 rows fit in an 84 x 28 screen
    for (std::size_t step = 0; step <= 25; ++step) {
        SCOPED_TRACE(fmt::format("after {} Down", step));
        Screen s(84, 28);
        draw_run_picker(popups, s, *state().run_picker);
        const std::size_t cursor = std::min<std::size_t>(step, 24);
        EXPECT_EQ(state().run_picker->cursor, cursor);
        // rows_in_style lists the rows whose column 3 has the highlight style. Exactly one must,
        // and it must show the cursor's run.
        const auto lit = rows_in_style(s.buf, 3, Theme{}.highlight_style);
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_NE(s.buf.row_text(lit[0]).find(fmt::format("run{:02}", cursor)), std::string::npos)
            << s.buf.row_text(lit[0]);
        (void)press(key(KeyCode::Down));
    }
}

// Cursor and scroll both start at 7, except on the 80-column screen where they start at 0. Each
// case checks how many run rows fit and what scroll the draw leaves.
TEST(RunPickerDrawing, SmallAndTinyAreas) {
    struct Case {
        std::uint16_t w, h;
        std::size_t rows;         // run rows drawn
        std::size_t scroll_after;  // from a scroll of 7
    };
    const std::vector<Case> cases = {
        {10, 10, 2, 7},  // a 6 × 6 box: blank line, 2 rows (7 and 8), closing blank line
        {80, 24, 16, 0},  // the 80 × 24 case of the shell: a 76 × 20 box
        {12, 7, 0, 0},   // a 3-row box: its one inner row leaves no room, scroll back to 0
        {6, 6, 0, 7},    // a 2 × 2 box has no inside: the scroll is left alone
        {3, 2, 0, 7},    // nothing at all
    };
    PopupRenderer popups{Theme{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{}", c.w, c.h));
        RunPickerState picker = many_runs(25);
        picker.cursor = c.w == 80 ? 0 : 7;
        picker.scroll = c.w == 80 ? 0 : 7;
        Screen s(c.w, c.h);
        draw_run_picker(popups, s, picker);
        EXPECT_EQ(run_rows(s.buf.rows()), c.rows);
        EXPECT_EQ(picker.scroll, c.scroll_after);
    }
    // In a 10×10 screen the inside is 4 columns wide. The title is cut with an ellipsis to fit
    // between the corners, and a row keeps "[ ]" and ends in the ellipsis.
    Screen s(10, 10);
    RunPickerState picker = many_runs(3);
    draw_run_picker(popups, s, picker);
    EXPECT_EQ(s.buf.row_text(2), "  \u256d ex\u2026\u256e  ");  // the title cut between the corners
    EXPECT_EQ(s.buf.row_text(4), "  \u2502[ ]\u2026\u2502  ");  // rows cut at the border
}

// Both lr values are equal, so no key differs. The row is checkbox, name and date, 3 + 1 + 3 + 1 +
// 19 = 27 columns, padded with 51 spaces to the 78-column inside.
TEST(RunPickerDrawing, IdenticalConfigsShowNoSummary) {
    std::vector<quillet::Run> runs = {picker_run("r1", "one", "2024-01-01T00:00:00", R"({"lr":1})"),
                                      picker_run("r2", "two", "2024-01-02T00:00:00", R"({"lr":1})")};
    RunPickerState picker("exp", std::move(runs), {});
    PopupRenderer popups{Theme{}};
    Screen s(84, 28);
    draw_run_picker(popups, s, picker);
    EXPECT_EQ(s.buf.row_text(4), "  \u2502[ ] one 2024-01-01T00:00:00" + std::string(51, ' ') + "\u2502  ");
}

}  // namespace
}  // namespace quillet
