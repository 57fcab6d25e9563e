/*
 * Tests the detail panel's three popups (note append, run rename and tag picker) by sending keys
 * through DetailPanel::handle_key against an AppState loaded from the fixture's store, and by
 * drawing the popups into an off-screen buffer. Each case seeds the store in SetUp, calls open()
 * to select the experiment and a run and focus the detail panel, then presses keys and reads the
 * result from AppState, from the store through stored(), from the notification, or from the drawn
 * buffer through box_of and row. Each popup is an optional field on AppState, so tests often
 * assign or reset it directly to reach a state without going through its opening key. When several
 * are open, PopupsTakeEveryKeyInOrder pins which one receives keys.
 */
#include "ui/explorer/detail.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/summary/summary.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;
using tui::Modifier;

// One leaf "mnist" (e1) with the runs r0 "alpha" and r1 (no name), and two configured tags.
class PopupTest : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e1", "mnist");
        store.add_run("r0", "e1", "completed", "2024-02-01T00:00:00Z", "alpha");
        store.add_run("r1", "e1", "completed", "2024-02-02T00:00:00Z");
        // r0 starts with notes "old", so note tests can tell an append ("old\nsecond") from an
        // overwrite; r1 has neither a name nor notes.
        store.exec("UPDATE runs SET notes = 'old' WHERE id = 'r0'");
    }
    // The rows of SetUp again, for a case that deletes some.
    void reset_store() {
        // Both tables are emptied and SetUp adds its rows again, so a case starts from the same
        // rows even after an earlier case deleted some.
        store.exec("DELETE FROM runs");
        store.exec("DELETE FROM experiments");
        SetUp();
    }
    AppState& open(std::optional<std::size_t> run) {
        // The tag definitions are set after start() and before any picker opens, because the
        // picker reads its configured candidates from the config when it opens.
        AppState& s = start();
        // "gpu" uses a named colour and "baseline" a hex one; TagPickerOpening checks that they
        // come out as tui::colors::Red and rgb(0, 255, 0).
        s.config.tags.definitions = {TagDef{"gpu", "red"}, TagDef{"baseline", "#00ff00"}};
        // The lists are refreshed before the run is selected, so the run index refers to the
        // freshly loaded runs; a nullopt index leaves only the experiment selected, and an index
        // past the end stays stale.
        test_support::select_experiment_at(s, 0);
        (void)s.refresh_runs();
        (void)s.refresh_selection_summary();
        test_support::select_run_at(s, run);
        // Focusing the detail panel is what routes press() to panel.handle_key with the panel's
        // own keys in force.
        s.back_to_explorer(Focus::Detail);
        return s;
    }
    void type(std::string_view text) {
        for (const tui::KeyEvent& k : keys_of(text)) press(k);
    }
    // The action is returned so tests can check that a popup swallows a key (AppAction::none())
    // instead of letting it quit or open an editor.
    AppAction press(const tui::KeyEvent& k) { return panel.handle_key(k, state()); }
    void draw_popups(std::uint16_t w = 80, std::uint16_t h = 24) {
        // Each call draws on a fresh screen, so nothing from an earlier draw survives; the popups
        // are drawn in the order note, rename, picker, and a later one covers an earlier one.
        Screen s(w, h);
        if (state().note_input) panel.render_note_popup(s.frame, s.buf.area(), state().note_input->text);
        if (state().run_rename) panel.render_run_rename_popup(s.frame, s.buf.area(), *state().run_rename);
        if (state().tag_picker) panel.render_tag_picker(s.frame, s.buf.area(), *state().tag_picker);
        buffer = s.buf;
    }
    std::string row(std::uint16_t y) const { return buffer.row_text(y); }

    // One panel serves a whole test, so a tab chosen in one step is still in force for the next.
    DetailPanel panel{Theme{}};
};

// The box drawn: from the top-left corner to the bottom-right one.
tui::Rect box_of(const tui::Buffer& buf) {
    // The first top-left corner scanned row by row fixes the origin, and each bottom-right corner
    // found after it resets the size, so the last one wins; a buffer without a corner gives an
    // empty Rect.
    const tui::Rect a = buf.area();
    std::optional<tui::Rect> box;
    for (std::uint16_t y = a.y; y < a.bottom(); ++y) {
        for (std::uint16_t x = a.x; x < a.right(); ++x) {
            const std::string& s = buf.cell(x, y)->symbol;
            if (s == "\u256d" && !box) box = tui::Rect{x, y, 0, 0};
            if (s == "\u256f" && box) {
                // For example, corners at (15, 10) and (64, 12) give width 64 + 1 - 15 = 50 and
                // height 12 + 1 - 10 = 3, i.e. {15, 10, 50, 3}.
                box->width = static_cast<std::uint16_t>(x + 1 - box->x);
                box->height = static_cast<std::uint16_t>(y + 1 - box->y);
            }
        }
    }
    return box.value_or(tui::Rect{});
}

// Note and rename boxes are 3 rows high and centred with the remainder dropped, e.g. x = (80 - 50)
// / 2 = 15 and y = (24 - 3) / 2 = 10, or y = (40 - 3) / 2 = 18. The picker always starts at row 2
// and is 2 borders + a query row + its list: 2 tags give 5, 12 tags are capped at 8 list rows for
// 11, and a query matching nothing leaves only the create line for 4.
TEST_F(PopupTest, Geometry) {
    struct Case {
        const char* what;
        std::uint16_t w, h;
        std::size_t extra_tags;  // configured beyond the two
        std::string query;
        tui::Rect note, rename, picker;
    };
    const std::vector<Case> cases = {
        {"wide screen", 80, 24, 0, "", {15, 10, 50, 3}, {15, 10, 50, 3}, {15, 2, 50, 5}},
        {"narrow screen", 30, 9, 0, "", {2, 3, 26, 3}, {2, 3, 26, 3}, {2, 2, 26, 5}},
        {"eight rows at most", 81, 40, 10, "", {15, 18, 50, 3}, {15, 18, 50, 3}, {15, 2, 50, 11}},
        {"a create line adds a row", 80, 24, 0, "new", {15, 10, 50, 3}, {15, 10, 50, 3}, {15, 2, 50, 4}},
        {"never below 3 rows", 80, 6, 0, "", {15, 1, 50, 3}, {15, 1, 50, 3}, {15, 2, 50, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(0);
        // Extra tags are added after open() but before the picker opens further down, so they
        // become candidates.
        for (std::size_t i = 0; i < c.extra_tags; ++i) state().config.tags.definitions.push_back(TagDef{"t" + std::to_string(i), "blue"});
        state().note_input = NoteInputState{};
        // Only one popup is open at each draw, so box_of sees a single box.
        draw_popups(c.w, c.h);
        EXPECT_EQ(box_of(buffer), c.note);
        // The popup's title is drawn in its top border row.
        EXPECT_NE(row(c.note.y).find("Append Note"), std::string::npos);
        state().note_input.reset();
        DetailPanel::open_run_rename(state());
        draw_popups(c.w, c.h);
        EXPECT_EQ(box_of(buffer), c.rename);
        EXPECT_NE(row(c.rename.y).find("Rename Run"), std::string::npos);
        state().run_rename.reset();
        DetailPanel::open_tag_picker(state());
        state().tag_picker->query = c.query;
        // The query is assigned directly, so the filter must be recomputed by hand; the drawn
        // height depends on the filtered list and the create line.
        state().tag_picker->apply_filter();
        draw_popups(c.w, c.h);
        EXPECT_EQ(box_of(buffer), c.picker);
    }
}

TEST_F(PopupTest, PopupsClearWhatIsBehindThem) {
    open(0);
    state().note_input = NoteInputState{EditTable::Runs, "r0", "hi"};
    // On 60 columns the note box is 50 wide at x = 5, and on 9 rows it sits at y = 3, so row 4 is
    // its inner row.
    Screen s(60, 9);
    s.buf.set_string(0, 4, std::string(60, '#'), tui::Style{});
    panel.render_note_popup(s.frame, s.buf.area(), state().note_input->text);
    // The 48 inner cells hold "hi", the "_" cursor and 45 blanks that overwrite the '#' behind
    // them; only the 5 columns on each side keep the '#'.
    EXPECT_EQ(s.buf.row_text(4), "#####\u2502hi_" + std::string(45, ' ') + "\u2502#####");
    // Cell (5, 3) is the box's top-left corner, drawn in the theme's accent colour.
    EXPECT_EQ(s.buf.cell_style(5, 3).fg, Theme{}.accent);
}

TEST_F(PopupTest, RenameOpensOnlyFromTheSummaryTabOnAValidRun) {
    open(0);
    panel.tab = DetailTab::Info;
    // On the Info tab Shift-R does nothing; the rename popup opens only from the Summary tab.
    press(shift('R'));
    EXPECT_FALSE(state().run_rename);
    panel.tab = DetailTab::Summary;
    press(shift('R'));
    ASSERT_TRUE(state().run_rename);
    EXPECT_EQ(state().run_rename->run_id, "r0");
    EXPECT_EQ(state().run_rename->input, "alpha");
    // The input starts as the run's name with the cursor after it: 5 for "alpha".
    EXPECT_EQ(state().run_rename->cursor, 5u);

    state().run_rename.reset();
    test_support::select_run_at(state(), 1);
    press(shift('R'));
    ASSERT_TRUE(state().run_rename);
    EXPECT_EQ(state().run_rename->input, "");
    EXPECT_EQ(state().run_rename->cursor, 0u);

    state().run_rename.reset();
    // Index 7 is past the two runs, so no popup opens.
    test_support::select_run_at(state(), 7);
    press(shift('R'));
    EXPECT_FALSE(state().run_rename);
}

TEST_F(PopupTest, RenameEditing) {
    struct Case {
        std::string input;
        std::uint64_t cursor;
        std::vector<tui::KeyEvent> keys;
        std::string after;
        std::uint64_t cursor_after;
    };
    const auto left = key(KeyCode::Left);
    const auto right = key(KeyCode::Right);
    const auto back = key(KeyCode::Backspace);
    const std::vector<Case> cases = {
        {"abc", 3, {left, left, ch('X')}, "aXbc", 2},
        {"abc", 0, {back, back}, "abc", 0},
        {"abc", 2, {back}, "ac", 1},
        {"abc", 3, {right, right, ch('d')}, "abcd", 4},
        {"", 0, {shift('Z'), ch(U'\u00fc'), left, left, left}, "Z\u00fc", 0},
        {"\u00e9a", 1, {ch(U'\u4e2d'), back}, "\u00e9a", 1},   // multi-byte characters by character
        {"\u00e9a", 2, {left, back}, "a", 0},
        {"ab", 10, {ch('c')}, "abc", 3},  // a cursor past the end counts as the end
        {"ab", 10, {back}, "a", 1},
        {"ab", 1, {ch('x', KeyModifiers::Control), ch('y', KeyModifiers::Alt), key(KeyCode::Home)}, "ab", 1},
        {"ab", 1, {key(KeyCode::Left, KeyModifiers::Control)}, "ab", 0},  // the arrows take any modifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        open(0);
        state().run_rename = RunRenameState{"r0", c.input, c.cursor};
        // Every key, moving or not, is swallowed by the popup and returns AppAction::none().
        for (const auto& k : c.keys) EXPECT_EQ(press(k), AppAction::none());
        ASSERT_TRUE(state().run_rename);
        EXPECT_EQ(state().run_rename->input, c.after);
        EXPECT_EQ(state().run_rename->cursor, c.cursor_after);
    }
}

// Columns count from the first cell inside the left border. With cursor 1 the 'b' is reversed;
// with cursor 3 or a clamped 9 a blank cell after "abc" carries the cursor, so the drawn text
// gains a trailing blank.
TEST_F(PopupTest, RenameDrawsTheCursor) {
    struct Case {
        std::uint64_t cursor;
        std::string text;
        std::uint16_t cursor_column;  // inside the box
    };
    for (const Case& c : std::vector<Case>{{1, "abc ", 1}, {3, "abc  ", 3}, {9, "abc  ", 3}}) {
        open(0);
        state().run_rename = RunRenameState{"r0", "abc", c.cursor};
        draw_popups();
        const tui::Rect box = box_of(buffer);
        const auto x = static_cast<std::uint16_t>(box.x + 1);
        const auto y = static_cast<std::uint16_t>(box.y + 1);
        EXPECT_EQ(row(y).substr(x + 2, c.text.size()), c.text) << c.cursor;  // after "│" (3 bytes)
        for (std::uint16_t i = 0; i < 4; ++i) {
            const tui::Style got = buffer.cell_style(static_cast<std::uint16_t>(x + i), y);
            const bool reversed = tui::has(got.add_modifier, Modifier::Reversed);
            EXPECT_EQ(reversed, i == c.cursor_column) << c.cursor << " column " << i;
            if (i == c.cursor_column) {
                // The cursor cell blinks as well as being reversed.
                EXPECT_TRUE(tui::has(got.add_modifier, Modifier::SlowBlink));
            }
        }
    }
}

TEST_F(PopupTest, RenameSaves) {
    struct Case {
        std::string typed;
        std::string stored;
        std::optional<std::string> in_list;
    };
    // The typed name is trimmed: "  beta  " is stored as "beta". Input made only of blanks, here
    // including a non-ASCII space, stores NULL and leaves the run without a name.
    for (const Case& c : std::vector<Case>{{"  beta  ", "beta", "beta"}, {" \u3000 ", "NULL", std::nullopt}}) {
        open(0);
        state().run_rename = RunRenameState{"r0", c.typed, 0};
        press(key(KeyCode::Enter));
        EXPECT_FALSE(state().run_rename);
        // stored() reads SQL NULL back as the text "NULL".
        EXPECT_EQ(stored("runs", "name", "r0"), c.stored);
        EXPECT_EQ(state().runs[0].name, c.in_list);
        const auto* leaf = state().selection_summary.leaf();
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->runs[0].name, c.in_list);  // the summary was rebuilt
        ASSERT_NO_FATAL_FAILURE(expect_notification(state(), NotificationLevel::Ok, "Run renamed"));
    }
}

TEST_F(PopupTest, RenameFailureIsReportedAndClosesThePopup) {
    open(0);
    // Every update on runs now fails, so Enter reaches the store and gets an error.
    make_updates_fail("runs");
    state().run_rename = RunRenameState{"r0", "beta", 4};
    press(key(KeyCode::Enter));
    EXPECT_FALSE(state().run_rename);
    ASSERT_NO_FATAL_FAILURE(expect_notification_prefix(state(), NotificationLevel::Error, "Rename failed: "));
    // After a failed write both the list in memory and the store keep the old name, yet the popup
    // still closes.
    EXPECT_EQ(state().runs[0].name, "alpha");
    EXPECT_EQ(stored("runs", "name", "r0"), "alpha");
}

TEST_F(PopupTest, RenameOfARunDeletedMeanwhileSaysItIsGone) {
    open(0);
    press(shift('R'));
    type("beta");
    // The run is deleted after the popup was opened for it and before Enter.
    store.exec("DELETE FROM runs WHERE id = 'r0'");
    press(key(KeyCode::Enter));
    EXPECT_FALSE(state().run_rename);
    ASSERT_NO_FATAL_FAILURE(
        expect_notification(state(), NotificationLevel::Error, "Rename failed: the run no longer exists"));
    // The gone run leaves the screen; no other run takes the typed name.
    for (const quillet::Run& run : state().runs) {
        EXPECT_NE(run.id, "r0");
        EXPECT_NE(run.name, "beta");
    }
}

TEST_F(PopupTest, RenameEscapeKeepsTheName) {
    open(0);
    press(shift('R'));
    type("zz");
    press(key(KeyCode::Esc));
    EXPECT_FALSE(state().run_rename);
    // Esc closes the popup and discards the typed "zz" without writing.
    EXPECT_EQ(stored("runs", "name", "r0"), "alpha");
}

TEST_F(PopupTest, NoteTypingAndDrawing) {
    open(0);
    press(ch('n'));
    ASSERT_TRUE(state().note_input);
    EXPECT_EQ(state().note_input->text, "");
    type("Ab\u00e9c");
    press(key(KeyCode::Backspace));
    press(ch('x', KeyModifiers::Control));  // not typed
    EXPECT_EQ(state().note_input->text, "Ab\u00e9");
    draw_popups();
    EXPECT_EQ(row(11).substr(15 + 3, 5), "Ab\u00e9_");  // "é" is two bytes
    EXPECT_TRUE(tui::has(buffer.cell_style(19, 11).add_modifier, Modifier::SlowBlink));
    press(key(KeyCode::Esc));
    EXPECT_FALSE(state().note_input);
    // Esc closes the note popup without touching the stored notes.
    EXPECT_EQ(stored("runs", "notes", "r0"), "old");
}

TEST_F(PopupTest, NoteTargets) {
    struct Case {
        const char* what;
        std::optional<std::size_t> run;
        bool experiment_selected;
        std::string typed;
        bool opens;
        std::string run_notes;         // r0 afterwards
        std::string experiment_notes;  // e1 afterwards
    };
    // The note is trimmed and appended to the run's notes on a new line; text made only of blanks
    // and tabs writes nothing. With no run selected the note goes to the experiment. A stale run
    // index opens no popup, without falling back to the experiment, and with nothing selected none
    // opens either.
    const std::vector<Case> cases = {
        {"the selected run, after its notes", 0, true, "  second  ", true, "old\nsecond", "NULL"},
        {"blanks write nothing", 0, true, " \t ", true, "old", "NULL"},
        {"no run: the experiment", std::nullopt, true, "about e1", true, "old", "about e1"},
        {"a stale run index opens nothing", 9, true, "lost", false, "old", "NULL"},
        {"nothing selected opens nothing", std::nullopt, false, "lost", false, "old", "NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The notes are reset for each case because an earlier case may have written to them.
        store.exec("UPDATE runs SET notes = 'old' WHERE id = 'r0'");
        store.exec("UPDATE experiments SET notes = NULL");
        open(c.run);
        if (!c.experiment_selected) state().clear_selection();
        press(ch('n'));
        EXPECT_EQ(state().note_input.has_value(), c.opens);
        // The text is assigned rather than typed, so the tab and blanks arrive exactly as given.
        if (state().note_input) state().note_input->text = c.typed;
        // Enter is pressed even when no popup opened, to show that it then writes nothing.
        press(key(KeyCode::Enter));
        EXPECT_FALSE(state().note_input);
        EXPECT_EQ(stored("runs", "notes", "r0"), c.run_notes);
        EXPECT_EQ(stored("experiments", "notes", "e1"), c.experiment_notes);
        // Neither a successful note nor an unopened popup raises a notification.
        EXPECT_FALSE(state().notification);
    }
}

// The note goes to the record the popup was opened for, whatever happens to the selection
// meanwhile; a record gone by Enter is reported and nothing is written anywhere.
TEST_F(PopupTest, NoteGoesToTheRecordItWasOpenedFor) {
    // In the last two cases r1 now sits at index 0 or nothing is selected, yet it stays without
    // notes: the write is aimed only at the record fixed when the popup opened.
    struct Case {
        const char* what;
        std::optional<std::size_t> run;  // selected when n is pressed
        std::function<void(PopupTest&)> meanwhile;
        std::string r0, r1, e1;            // notes afterwards; "gone" for a deleted row
        std::optional<std::string> error;  // the Error notification, if any
    };
    const std::vector<Case> cases = {
        {"another run is selected meanwhile", 0, [](PopupTest& t) { test_support::select_run_at(t.state(), 1); }, "old\nnote",
         "NULL", "NULL", std::nullopt},
        {"the experiment is selected meanwhile", 0, [](PopupTest& t) { t.state().clear_run_selection(); },
         "old\nnote", "NULL", "NULL", std::nullopt},
        {"the run is deleted, the next one takes its place",
         0,
         [](PopupTest& t) {
             t.store.exec("DELETE FROM runs WHERE id = 'r0'");
             (void)t.state().refresh_runs();
             test_support::select_run_at(t.state(), 0);
         },
         "gone", "NULL", "NULL", "Note failed: the run no longer exists"},
        {"the run is deleted, no run is selected",
         0,
         [](PopupTest& t) {
             t.store.exec("DELETE FROM runs WHERE id = 'r0'");
             (void)t.state().refresh_runs();
             t.state().clear_run_selection();
         },
         "gone", "NULL", "NULL", "Note failed: the run no longer exists"},
        {"the experiment is deleted", std::nullopt,
         [](PopupTest& t) {
             t.store.exec("DELETE FROM runs");
             t.store.exec("DELETE FROM experiments WHERE id = 'e1'");
         },
         "gone", "gone", "gone",
         "Note failed: the experiment no longer exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases delete rows, so each case restores them first.
        reset_store();
        open(c.run);
        press(ch('n'));
        ASSERT_TRUE(state().note_input);
        type("note");
        // The change in selection or store happens after typing and before Enter.
        c.meanwhile(*this);
        press(key(KeyCode::Enter));
        EXPECT_FALSE(state().note_input);
        const auto notes = [&](const char* table, const char* id) {
            // A row's absence is told apart from NULL notes by counting rows with that id.
            const std::string count = store.query_text(std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = '" + id + "'");
            return count == "0" ? std::string("gone") : stored(table, "notes", id);
        };
        EXPECT_EQ(notes("runs", "r0"), c.r0);
        EXPECT_EQ(notes("runs", "r1"), c.r1);
        EXPECT_EQ(notes("experiments", "e1"), c.e1);
        if (c.error) {
            ASSERT_NO_FATAL_FAILURE(expect_notification(state(), NotificationLevel::Error, *c.error));
        } else {
            EXPECT_FALSE(state().notification);
        }
    }
}

TEST_F(PopupTest, FailedNoteIsReported) {
    open(0);
    make_updates_fail("runs");
    // The popup is opened directly for r0 with text already typed.
    state().note_input = NoteInputState{EditTable::Runs, "r0", "keep me"};
    press(key(KeyCode::Enter));
    EXPECT_FALSE(state().note_input);
    ASSERT_NO_FATAL_FAILURE(expect_notification_prefix(state(), NotificationLevel::Error, "Note failed: "));
    // The failed append leaves the stored notes as they were, and the popup still closes.
    EXPECT_EQ(stored("runs", "notes", "r0"), "old");
}

TEST_F(PopupTest, PopupsTakeEveryKeyInOrder) {
    open(0);
    state().note_input = NoteInputState{EditTable::Runs, "r0", ""};
    state().run_rename = RunRenameState{"r0", "", 0};
    state().tag_picker = TagPickerState{};
    // With all three open the tag picker takes the key first, so 'q' goes into its query instead
    // of quitting.
    EXPECT_EQ(press(ch('q')), AppAction::none());
    EXPECT_EQ(state().tag_picker->query, "q");
    press(key(KeyCode::Esc));
    // Esc closes only the picker; the rename popup is next in line for keys.
    EXPECT_FALSE(state().tag_picker);
    EXPECT_EQ(press(ch('q')), AppAction::none());
    EXPECT_EQ(state().run_rename->input, "q");
    press(key(KeyCode::Esc));
    // After the rename popup closes, Ctrl-E goes to the note popup, which swallows it instead of
    // asking for an editor.
    EXPECT_EQ(press(ch('e', KeyModifiers::Control)), AppAction::none());
    press(ch('q'));
    EXPECT_EQ(state().note_input->text, "q");
}

// ---- tag picker

std::vector<std::string> names(const TagPickerState& p) {
    std::vector<std::string> out;
    // A checked candidate gets a trailing "*", so a case can state the list and its checks as one
    // vector of strings.
    for (const auto& c : p.candidates) out.push_back(c.name + (c.checked ? "*" : ""));
    return out;
}

TEST_F(PopupTest, TagPickerOpening) {
    struct Case {
        const char* what;
        std::optional<std::string> tags;
        std::vector<std::string> candidates;  // "*": checked
        std::vector<std::string> assigned;
    };
    // Candidates are the configured tags in config order, followed by the run's other tags in
    // first-seen order, each listed once, while assigned keeps the stored list with its
    // duplicates. Names match exactly, so "GPU" is a separate candidate from "gpu". A value that
    // is not a JSON array of strings counts as no tags.
    const std::vector<Case> cases = {
        {"no tags", std::nullopt, {"gpu", "baseline"}, {}},
        {"configured and others, duplicates listed once", R"(["zeta","gpu","zeta","alpha"])",
         {"gpu*", "baseline", "zeta*", "alpha*"}, {"zeta", "gpu", "zeta", "alpha"}},
        {"names match exactly", R"(["GPU"])", {"gpu", "baseline", "GPU*"}, {"GPU"}},
        {"not an array", R"({"gpu":1})", {"gpu", "baseline"}, {}},
        {"not all strings", R"(["gpu",1])", {"gpu", "baseline"}, {}},
        {"not JSON", "gpu, fast", {"gpu", "baseline"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The SQL is built by pasting the case's JSON between quotes; none of the cases contains a
        // quote character.
        store.exec(c.tags ? "UPDATE runs SET tags = '" + *c.tags + "' WHERE id = 'r0'" : "UPDATE runs SET tags = NULL");
        open(0);
        press(ch('t'));
        ASSERT_TRUE(state().tag_picker);
        const TagPickerState& p = *state().tag_picker;
        EXPECT_EQ(names(p), c.candidates);
        EXPECT_EQ(p.assigned, c.assigned);
        EXPECT_EQ(p.target_table, EditTable::Runs);
        EXPECT_EQ(p.target_id, "r0");
        // On opening, the filter holds every candidate, the cursor is on the first and the query
        // is empty.
        EXPECT_EQ(p.filtered.size(), p.candidates.size());
        EXPECT_EQ(p.cursor, 0u);
        EXPECT_EQ(p.query, "");
        EXPECT_EQ(p.candidates[0].color, tui::colors::Red);
        EXPECT_EQ(p.candidates[1].color, tui::Color::rgb(0, 255, 0));
        if (p.candidates.size() > 2) {
            // A tag that is not configured has no colour of its own.
            EXPECT_FALSE(p.candidates[2].color);
        }
    }
}

TEST_F(PopupTest, TagPickerTargets) {
    store.exec("UPDATE experiments SET tags = '[\"baseline\"]'");
    // With no run selected the picker targets the experiment and starts from its tags.
    open(std::nullopt);
    press(ch('t'));
    ASSERT_TRUE(state().tag_picker);
    EXPECT_EQ(state().tag_picker->target_table, EditTable::Experiments);
    EXPECT_EQ(state().tag_picker->target_id, "e1");
    EXPECT_EQ(state().tag_picker->assigned, std::vector<std::string>{"baseline"});

    state().tag_picker.reset();
    // A stale run index opens nothing and, unlike no run selected, does not fall back to the
    // experiment.
    test_support::select_run_at(state(), 5);  // stale: no fall-back to the experiment
    press(ch('t'));
    EXPECT_FALSE(state().tag_picker);
    state().clear_run_selection();
    state().clear_selection();
    press(ch('t'));
    EXPECT_FALSE(state().tag_picker);
}

TEST_F(PopupTest, TagPickerToggleCreateAndWrite) {
    store.exec("UPDATE runs SET tags = '[\"old\",\"gpu\",\"old\"]' WHERE id = 'r0'");
    open(0);
    press(ch('t'));
    const auto tags = [&] { return stored("runs", "tags", "r0"); };
    const auto picker = [&]() -> TagPickerState& { return *state().tag_picker; };

    // The cursor starts on "gpu"; Enter unchecks it and writes the list at once, keeping the two
    // copies of "old".
    press(key(KeyCode::Enter));  // gpu off
    EXPECT_EQ(tags(), R"(["old","old"])");
    // "old" stays a candidate after being unchecked, which is why the list later grows to four.
    EXPECT_EQ(names(picker()), (std::vector<std::string>{"gpu", "baseline", "old*"}));
    press(key(KeyCode::Down));
    // Tab moves the cursor down like Down: 0, then 1, then 2, and the last Down leaves it on the
    // last candidate.
    press(key(KeyCode::Tab));
    press(key(KeyCode::Down));  // stays on the last
    EXPECT_EQ(picker().cursor, 2u);
    press(key(KeyCode::Enter));  // every copy of "old" goes
    EXPECT_EQ(tags(), "[]");
    EXPECT_EQ(picker().assigned, std::vector<std::string>{});

    // A query that is part of a configured name: the create line shows, Enter toggles.
    type("bas");
    // "bas" counts as new because it equals no name, yet it filters to "baseline" at index 1, so
    // Enter toggles that candidate instead of creating a tag.
    EXPECT_TRUE(picker().query_is_new_tag());
    EXPECT_EQ(picker().filtered, std::vector<std::size_t>{1});
    EXPECT_EQ(picker().cursor, 0u);
    press(key(KeyCode::Enter));
    EXPECT_EQ(tags(), R"(["baseline"])");
    EXPECT_EQ(picker().query, "bas");

    // No candidate matches: Enter creates the trimmed tag and clears the query.
    for (int i = 0; i < 3; ++i) press(key(KeyCode::Backspace));
    // The query keeps its blanks while typed; only the created tag is trimmed.
    type(" Say \"hi\" \u00e9 ");
    EXPECT_TRUE(picker().filtered.empty());
    press(key(KeyCode::Enter));
    // The written JSON escapes the quotes; the list is now "baseline" and the new tag.
    EXPECT_EQ(tags(), R"(["baseline","Say \"hi\" é"])");
    EXPECT_EQ(picker().query, "");
    // Creating clears the query, so the filter again holds gpu, baseline, old and the new tag.
    EXPECT_EQ(picker().filtered.size(), 4u);
    EXPECT_EQ(names(picker()).back(), "Say \"hi\" \u00e9*");

    // Neither a match nor new (ASCII case ignored): Enter still rewrites the list.
    store.exec("UPDATE runs SET tags = 'changed elsewhere' WHERE id = 'r0'");
    type("GPU ");
    EXPECT_TRUE(picker().filtered.empty());
    // The filter keeps the trailing blank, so "gpu " matches nothing, while the new-tag test trims
    // and ignores ASCII case, so "GPU" is not new either.
    EXPECT_FALSE(picker().query_is_new_tag());
    press(key(KeyCode::Enter));
    EXPECT_EQ(tags(), R"(["baseline","Say \"hi\" é"])");

    press(key(KeyCode::Esc));
    EXPECT_FALSE(state().tag_picker);
    // Esc only closes the picker; what was written stays.
    EXPECT_EQ(tags(), R"(["baseline","Say \"hi\" é"])");
    EXPECT_FALSE(state().notification);
}

TEST_F(PopupTest, TagPickerKeysAndFilter) {
    open(0);
    // Twelve candidates: gpu, baseline, then t0 to t9 at indices 2 to 11.
    for (int i = 0; i < 10; ++i) state().config.tags.definitions.push_back(TagDef{"t" + std::to_string(i), "blue"});
    press(ch('t'));
    TagPickerState& p = *state().tag_picker;
    // Up on the first candidate stays there.
    press(key(KeyCode::Up));
    EXPECT_EQ(p.cursor, 0u);
    for (int i = 0; i < 4; ++i) press(key(KeyCode::Down));
    EXPECT_EQ(p.cursor, 4u);
    type("T");  // lower-cased on both sides
    EXPECT_EQ(p.filtered.size(), 10u);
    // "T" is lower-cased and matches t0 to t9, ten rows, so cursor 4 is still inside the list and
    // kept.
    EXPECT_EQ(p.cursor, 4u);  // still inside the list
    type("1");
    EXPECT_EQ(p.filtered, std::vector<std::size_t>{3});
    // "t1" matches only t1 at candidate index 3; cursor 4 would fall outside the one-row list, so
    // it goes back to 0.
    EXPECT_EQ(p.cursor, 0u);
    press(key(KeyCode::Backspace));
    press(key(KeyCode::Backspace));
    press(key(KeyCode::Backspace));  // on an empty query: nothing to remove
    EXPECT_EQ(p.query, "");
    EXPECT_EQ(p.filtered.size(), 12u);
    press(ch('a', KeyModifiers::Control));
    press(key(KeyCode::Left));
    // Ctrl-A and Left are not typed into the query.
    EXPECT_EQ(p.query, "");
}

TEST_F(PopupTest, TagPickerDrawing) {
    store.exec("UPDATE runs SET tags = '[\"gpu\",\"mine\"]' WHERE id = 'r0'");
    open(0);
    press(ch('t'));
    // The cursor moves to "baseline", candidate 1.
    press(key(KeyCode::Down));
    draw_popups();
    const Theme theme;
    // Box at (15, 2), 50 wide; lines start at column 16.
    EXPECT_NE(row(2).find("\u256d Tags: gpu, mine \u2500"), std::string::npos) << row(2);
    // The query line shows a "> " prompt and the "_" cursor; the prompt is drawn in the accent
    // colour.
    EXPECT_EQ(row(3).substr(16 + 2, 5), " > _ ");
    EXPECT_EQ(buffer.cell_style(17, 3).fg, theme.accent);
    // Each row is a check box, the tag drawn as a chip, then its plain name.
    EXPECT_EQ(row(4).substr(16 + 2, 16), " [x]  gpu  gpu  ");
    EXPECT_EQ(row(5).substr(16 + 2, 26), " [ ]  baseline  baseline  ");
    EXPECT_EQ(row(6).substr(16 + 2, 18), " [x]  mine  mine  ");
    // The chip: bold black on the tag's colour, or on the palette by candidate position.
    EXPECT_EQ(buffer.cell_style(21, 4).bg, tui::colors::Red);
    EXPECT_EQ(buffer.cell_style(21, 4).fg, tui::colors::Black);
    // "mine" is not configured, so its chip takes the palette colour for its position, 2.
    EXPECT_EQ(buffer.cell_style(21, 6).bg, tag_palette_color(2));
    // The cursor row, and only it, in the highlight style.
    EXPECT_EQ(buffer.cell_style(18, 5).bg, theme.highlight_style.bg);
    EXPECT_EQ(buffer.cell_style(18, 4).bg, tui::Color{});
    // The highlight starts after the leading blank at column 16.
    EXPECT_EQ(buffer.cell_style(16, 5).bg, tui::Color{});  // the leading blank is never highlighted

    // A query matching nothing: the create line, highlighted since no candidate is.
    type(" new ");
    draw_popups();
    // The create line shows the trimmed query and is the only row, so it takes the highlight.
    EXPECT_EQ(row(4).substr(16 + 2, 16), " + create \"new\" ");
    EXPECT_EQ(buffer.cell_style(18, 4).bg, theme.highlight_style.bg);
    // A query that matches by substring and is new: the create line in the accent colour.
    for (int i = 0; i < 5; ++i) press(key(KeyCode::Backspace));
    type("gp");
    draw_popups();
    // "gp" matches "gpu" at row 4 and is no existing name, so the create line follows on row 5;
    // the cursor stays on "gpu", so the create line is shown in the accent colour instead.
    EXPECT_EQ(row(5).substr(16 + 2, 15), " + create \"gp\" ");
    EXPECT_EQ(buffer.cell_style(18, 5).fg, theme.accent);
    EXPECT_EQ(buffer.cell_style(18, 5).bg, tui::Color{});
}

TEST_F(PopupTest, TagPickerListsEightAndTheTitleWithoutTags) {
    open(0);
    for (int i = 0; i < 10; ++i) state().config.tags.definitions.push_back(TagDef{"t" + std::to_string(i), "blue"});
    press(ch('t'));
    // Nine Downs put the cursor on candidate 9, which is t7.
    for (int i = 0; i < 9; ++i) press(key(KeyCode::Down));
    draw_popups();
    // With no tags assigned the title is just "Tags".
    EXPECT_NE(row(2).find("\u256d Tags \u2500"), std::string::npos) << row(2);
    // The tenth entry under the cursor: the eight rows scroll to end on it, highlighted.
    EXPECT_NE(row(4).find(" t0 "), std::string::npos) << row(4);
    EXPECT_NE(row(11).find(" t7 "), std::string::npos) << row(11);
    EXPECT_EQ(row(12).find("t8"), std::string::npos);
    for (std::uint16_t y = 4; y < 12; ++y) {
        EXPECT_EQ(buffer.cell_style(18, y).bg == Theme{}.highlight_style.bg, y == 11) << y;
    }
    // Back up to the top: the window follows the cursor back.
    for (int i = 0; i < 9; ++i) press(key(KeyCode::Up));
    draw_popups();
    EXPECT_NE(row(4).find(" gpu "), std::string::npos) << row(4);
    EXPECT_EQ(buffer.cell_style(18, 4).bg, Theme{}.highlight_style.bg);
}

// A write that fails while the run is still stored keeps the picker open with the user's
// choices, also when the run cannot be read back to tell (a read that fails is no proof
// that the run is gone).
TEST_F(PopupTest, FailedTagWriteIsReportedAndThePickerStays) {
    struct Case {
        const char* name;
        const char* spoil;  // stored by another tool before Enter
    };
    for (const Case c : {Case{"the store refuses the write", ""},
                         Case{"and the run cannot be read back", "UPDATE runs SET notes = CAST(X'ff' AS TEXT) WHERE id = 'r0'"}}) {
        SCOPED_TRACE(c.name);
        // The previous case left updates on runs failing, and SetUp updates runs, so writes are
        // allowed again before reset_store.
        allow("runs");
        reset_store();
        open(0);
        press(ch('t'));
        // The second case's statement, run while writes still work, stores notes that keep r0 from
        // being read back.
        if (*c.spoil) store.exec(c.spoil);
        make_updates_fail("runs");
        // The cursor is on the unchecked "gpu", so Enter tries to write ["gpu"], which the store
        // refuses.
        press(key(KeyCode::Enter));
        ASSERT_NO_FATAL_FAILURE(
            expect_notification(state(), NotificationLevel::Error, "Tags failed: refused by test"));
        ASSERT_TRUE(state().tag_picker);
        EXPECT_EQ(state().tag_picker->assigned, std::vector<std::string>{"gpu"});
        // The picker keeps "gpu" as assigned though the store still holds NULL.
        EXPECT_EQ(stored("runs", "tags", "r0"), "NULL");
    }
}

}  // namespace
}  // namespace quillet
