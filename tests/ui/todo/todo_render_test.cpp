// Drawing the TODO view: item lines, the frame with its scope tabs, the list window, and the
// scope picker and input popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/todo/todo_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::Style;

class TodoRenderTest : public TodoFixture {
public:
    std::vector<std::string> draw(std::uint16_t w, std::uint16_t h) { return draw_view(view, w, h).rows(); }
    // The text of the cells [x, x + n) of row y.
    std::string cells(std::uint16_t x, std::uint16_t y, std::uint16_t n) const {
        std::string out;
        for (std::uint16_t i = 0; i < n; ++i) out += buffer.cell(x + i, y)->symbol;
        return out;
    }
    Style style_at(std::uint16_t x, std::uint16_t y) const { return buffer.cell_style(x, y); }

    Theme theme;
};

Style fg(tui::Color c) { return Style{}.fg_(c); }

// Each case builds one item and checks the four spans in order: the three-column priority mark,
// the checkbox, the content, and the scope suffix. Priority 1 gives one mark, 2 and above give
// two, and zero or below give none.
TEST_F(TodoRenderTest, LineTextsByPriorityDoneAndScope) {
    // With its name cleared, r-named falls back to its id in the suffix. "r-named" is only 7
    // bytes, so it shows whole.
    store.exec("UPDATE runs SET name = NULL WHERE id = 'r-named'");
    // A run whose name differs from its id, so the "run by name" case can tell which of the two is
    // shown.
    store.add_run("r-called", "e-a", "completed", "2024-02-04T00:00:00Z", "called");
    struct Case {
        const char* name;
        std::string scope_type;
        std::optional<std::string> scope_id;
        int priority;
        bool done;
        std::string mark, checkbox, suffix;
    };
    const std::vector<Case> cases = {
        {"global, priority 0", "global", std::nullopt, 0, false, "   ", "[ ] ", ""},
        {"global with an id still has no suffix", "global", "e-a", 0, false, "   ", "[ ] ", ""},
        {"priority 1", "global", std::nullopt, 1, false, "!  ", "[ ] ", ""},
        {"priority 2", "global", std::nullopt, 2, false, "!! ", "[ ] ", ""},
        {"priority 7 is still two marks", "global", std::nullopt, 7, false, "!! ", "[ ] ", ""},
        {"priority -1 is blank", "global", std::nullopt, -1, false, "   ", "[ ] ", ""},
        {"done", "global", std::nullopt, 0, true, "   ", "[x] ", ""},
        {"experiment without an id", "experiment", std::nullopt, 0, false, "   ", "[ ] ", " [exp]"},
        {"experiment by name", "experiment", "e-a", 0, false, "   ", "[ ] ", " [exp:a]"},
        {"experiment gone: the whole id", "experiment", "e-deleted-long-id", 0, false, "   ", "[ ] ",
         " [exp:e-deleted-long-id]"},
        {"run without an id", "run", std::nullopt, 0, false, "   ", "[ ] ", " [run]"},
        {"run by name", "run", "r-called", 0, false, "   ", "[ ] ", " [run:called]"},
        {"run without a name: its short id", "run", "r-named", 0, false, "   ", "[ ] ", " [run:r-named]"},
        {"run gone: the last 8 bytes of its id", "run", "run-deleted-0123456789", 0, false, "   ", "[ ] ",
         " [run:23456789]"},
        {"another scope type", "team", "x", 0, false, "   ", "[ ] ", " [team]"},
    };
    AppState& s = start();
    // No item is drawn at index 99, so no case here is drawn as selected.
    s.todo_cursor = 99;  // no line selected
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Todo todo;
        todo.id = "t";
        // from_text keeps unknown types such as "team". Such a type renders as its own text with
        // no id part.
        todo.scope_type = TodoScope::from_text(c.scope_type);
        todo.scope_id = c.scope_id;
        todo.content = "do it";
        todo.priority = c.priority;
        todo.done = c.done;
        const tui::Line line = view.render_todo_line(0, todo, s);
        // ASSERT rather than EXPECT, so the span indexing below can't read past the end.
        ASSERT_EQ(line.spans.size(), 4u);
        EXPECT_EQ(line.spans[0].content, c.mark);
        EXPECT_EQ(line.spans[1].content, c.checkbox);
        EXPECT_EQ(line.spans[2].content, "do it");
        EXPECT_EQ(line.spans[3].content, c.suffix);
    }
}

// A text of wide characters cut at its room can end a column short of it: the scope cut beside
// it takes that column, so that the row ends where its room does.
TEST_F(TodoRenderTest, AScopeTakesTheColumnsItsCutTextLeaves) {
    // Seven characters of two columns each, 14 columns in all.
    const std::string wide = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    store.add_run("r-alpha", "e-a", "completed", "2024-02-04T00:00:00Z", "pretrain_attention_warmup_alpha_seed");
    store.add_run("r-beta", "e-a", "completed", "2024-02-05T00:00:00Z", "pretrain_attention_warmup_beta_seed");
    add_todo("t-a", "run", "r-alpha", wide + wide + wide + wide);
    // The leading "x" shifts t-b's wide characters by one column. Across the sweep, one of the two
    // texts then gets a wide character across its cut.
    add_todo("t-b", "run", "r-beta", "x" + wide + wide + wide + wide);
    open_view();
    std::size_t widened = 0;
    for (std::uint16_t w = 24; w <= 60; ++w) {
        SCOPED_TRACE(w);
        const std::vector<std::string> rows = draw(w, 12);
        for (const std::string& row : rows) {
            // Only rows with a named run suffix are checked. Other rows, such as the borders, are
            // skipped.
            const std::size_t open = row.find(" [run:");
            if (open == std::string::npos) continue;
            const std::size_t close = row.find(']', open);
            ASSERT_NE(close, std::string::npos) << row;
            // The column hand-off only happens when both the content and the suffix end in an
            // ellipsis. A row with either one whole isn't held to the room.
            const bool both_cut = row.substr(0, open).find("\u2026") != std::string::npos &&
                                  row.substr(open, close - open).find("\u2026") != std::string::npos;
            if (!both_cut) continue;
            // The row's room is the inner width (the borders' two columns) less the priority mark
            // and the checkbox's seven.
            const std::size_t room = w - 2u - 7u;
            // The width runs up to and including ']', less the left border (1) and the mark and
            // checkbox (7). At w = 40 the room is 31, and the text plus suffix must fill all 31
            // columns.
            const std::size_t used = text::display_width(row.substr(0, close + 1)) - 1 - 7;
            EXPECT_EQ(used, room) << row;
            ++widened;
        }
    }
    // Without this, a sweep that never cut both texts would pass without checking anything.
    EXPECT_GT(widened, 0u);
}

TEST_F(TodoRenderTest, LineStylesBySelectionAndDone) {
    AppState& s = start();
    Todo todo;
    todo.scope_type = TodoScope(TodoScopeKind::Experiment);
    todo.scope_id = "e-a";
    todo.content = "c";
    struct Case {
        const char* name;
        // Index 0 equals the cursor and is drawn selected. Index 1 is not.
        std::size_t index;  // todo_cursor is 0
        int priority;
        bool done;
        Style mark, body, suffix;
    };
    const Style dim = fg(theme.accent_dim);
    const Style hl = theme.highlight_style;
    const std::vector<Case> cases = {
        {"plain", 1, 2, false, fg(theme.error).add(tui::Modifier::Bold), Style{}, dim},
        {"done", 1, 1, true, fg(theme.warning), dim, dim},
        {"selected hides the priority colour", 0, 2, false, hl, hl, hl},
        {"selected and done", 0, 0, true, hl, hl, hl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        todo.priority = c.priority;
        todo.done = c.done;
        const tui::Line line = view.render_todo_line(c.index, todo, s);
        EXPECT_EQ(line.spans[0].style, c.mark);
        // The checkbox and the content share one style, so both are checked against body.
        EXPECT_EQ(line.spans[1].style, c.body);
        EXPECT_EQ(line.spans[2].style, c.body);
        EXPECT_EQ(line.spans[3].style, c.suffix);
    }
}

TEST_F(TodoRenderTest, FrameCarriesTheScopeTabs) {
    add_todo("t1", "global", std::nullopt, "water the plants", 2);
    add_todo("t2", "run", "r-named", "rerun");
    open_view().todo_filter = TodoFilter::Global;  // the tabs show the filter; the list is all
    const auto rows = draw(60, 6);
    // At 60 columns the title is followed by border fill up to the right corner.
    EXPECT_EQ(rows[0], "╭ TODO All Global Experiment Run ──────────────────────────╮");
    EXPECT_EQ(rows[1], "│!! [ ] water the plants                                   │");
    // r-named keeps its fixture name here, so the suffix shows "first", not the id.
    EXPECT_EQ(rows[2], "│   [ ] rerun [run:first]                                  │");
    EXPECT_EQ(rows[5], "╰──────────────────────────────────────────────────────────╯");
    EXPECT_EQ(style_at(0, 0).fg, theme.border_focused);
    EXPECT_EQ(style_at(2, 0).fg, theme.border_focused) << "\" TODO \" is unstyled over the border";
    EXPECT_EQ(style_at(7, 0).fg, theme.accent) << "the A of an inactive tab";
    EXPECT_TRUE(tui::has(style_at(7, 0).add_modifier, tui::Modifier::Bold));
    // The rest of an inactive tab's letters take the inactive tab style.
    EXPECT_EQ(style_at(8, 0).fg, theme.tab_inactive_style.fg);
    EXPECT_EQ(style_at(10, 0).fg, theme.accent_dim) << "the blank between tabs";
    // Columns 11 to 16 are the six letters of "Global".
    for (std::uint16_t x = 11; x < 17; ++x) {  // "Global", the current filter
        EXPECT_EQ(style_at(x, 0).fg, theme.tab_active_style.fg);
        EXPECT_TRUE(tui::has(style_at(x, 0).add_modifier, tui::Modifier::Underlined));
    }
    // At cursor 0 the first item's line takes the whole highlight style, priority colour included.
    EXPECT_EQ(style_at(1, 1), theme.highlight_style) << "the first item is selected";
    // The unselected second line's text cells have the Reset foreground.
    EXPECT_EQ(style_at(1, 2).fg, tui::colors::Reset);
}

TEST_F(TodoRenderTest, EmptyListInvitesToAdd) {
    open_view();
    const auto rows = draw(50, 5);
    // The 48 inner columns are padded with blanks after the message.
    EXPECT_EQ(rows[1], "│No TODOs. Press 'a' to add one.                 │");
    EXPECT_EQ(style_at(1, 1).fg, theme.accent_dim);
    // Rows 1 to 3 and columns 1 to 48 are the inside of a 50 x 5 frame. With nothing in the list,
    // the cursor at 0 must select nothing.
    for (std::uint16_t y = 1; y < 4; ++y) {
        for (std::uint16_t x = 1; x < 49; ++x) ASSERT_NE(style_at(x, y).bg, theme.highlight_style.bg);
    }
}

TEST_F(TodoRenderTest, ListWindowKeepsTheCursorOnTheBottomRow) {
    add_global_todos(25);
    struct Case {
        std::size_t cursor;
        int first_shown;
    };
    // With 10 rows showing, the first item shown is max(0, cursor - 9). For example, 14 gives 5
    // and 24 gives 15, while any cursor up to 9 keeps item 0 at the top.
    for (const Case c : {Case{14, 5}, Case{9, 0}, Case{10, 1}, Case{24, 15}, Case{0, 0}}) {
        SCOPED_TRACE(c.cursor);
        // open_view is called again for each case, so every window is worked out from the cursor
        // alone, not from the last case's scroll.
        open_view().todo_cursor = c.cursor;
        const auto rows = draw(40, 12);  // 10 inner rows
        for (int row = 0; row < 10; ++row) {
            const std::string& text = rows[static_cast<std::size_t>(row) + 1];
            // rfind at position 0 tests for a prefix. The trailing space stops "item 1" from also
            // matching "item 10".
            EXPECT_EQ(text.rfind(fmt::format("│   [ ] item {} ", c.first_shown + row), 0), 0u) << text;
        }
        // Row 1 is the first inner row. Cursor 14 with first 5 lands on row 10, the last inner
        // row.
        const auto cursor_row = static_cast<std::uint16_t>(1 + c.cursor - static_cast<std::size_t>(c.first_shown));
        // Column 5 lies inside the checkbox of the cursor's line.
        EXPECT_EQ(style_at(5, cursor_row), theme.highlight_style);
    }
}

TEST_F(TodoRenderTest, PopupGeometry) {
    struct Case {
        tui::Rect area;
        std::size_t items;
        tui::Rect picker, input;
    };
    const std::vector<Case> cases = {
        {{0, 0, 100, 40}, 30, {20, 14, 60, 12}, {25, 18, 50, 3}},
        {{0, 0, 40, 20}, 3, {2, 7, 36, 5}, {2, 8, 36, 3}},
        {{5, 2, 100, 8}, 30, {25, 3, 60, 6}, {30, 4, 50, 3}},  // the picker is at most H - 2 high
        {{0, 0, 3, 2}, 5, {1, 1, 0, 0}, {1, 0, 0, 2}},          // nothing left to draw into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area.width);
        EXPECT_EQ(todo_scope_picker_area(c.area, c.items), c.picker);
        EXPECT_EQ(todo_input_area(c.area), c.input);
    }
}

TEST_F(TodoRenderTest, ScopePickerScrollsToKeepTheCursorOnItsLastRow) {
    AppState& s = open_view(TodoFilter::Experiment);
    TodoScopePicker picker{{}, TodoScopeKind::Experiment, 15};
    // Each item is an id and a label. The label is the text shown.
    for (int i = 0; i < 30; ++i) picker.items.emplace_back(fmt::format("e{}", i), fmt::format("path/{}", i));
    s.todo_scope_picker = picker;
    const auto rows = draw(100, 40);
    // 60 x 12 at (20, 14): ten item rows, from item 6 to the cursor's item 15.
    EXPECT_EQ(cells(20, 14, 21), "╭ Select Experiment ─");
    EXPECT_EQ(style_at(20, 14).fg, theme.accent);
    // Rows 15 to 24 show items 6 to 15 after a border and a blank.
    EXPECT_EQ(cells(20, 15, 10), "│ path/6  ");
    EXPECT_EQ(cells(20, 24, 10), "│ path/15 ");
    EXPECT_EQ(cells(20, 25, 3), "╰──");
    EXPECT_EQ(style_at(21, 24), theme.highlight_style);
    // The row above the cursor has both colours reset rather than the highlight.
    EXPECT_EQ(style_at(21, 23), Style{}.fg_(tui::colors::Reset).bg_(tui::colors::Reset));

    // The title follows the picker's kind. Cursor 2 fits in the first ten rows, so the list starts
    // at item 0 again.
    s.todo_scope_picker->scope_type = TodoScopeKind::Run;
    s.todo_scope_picker->cursor = 2;
    draw(100, 40);
    EXPECT_EQ(cells(20, 14, 14), "╭ Select Run ─");
    EXPECT_EQ(cells(20, 15, 10), "│ path/0  ");
    // Item 2 is on row 15 + 2 = 17.
    EXPECT_EQ(style_at(21, 17), theme.highlight_style);
}

// The picker's labels are cut apart to the popup's row after its leading blank: experiment
// paths and run labels alike but for their ends tell apart. The popup is 58 columns inside
// at 120 and 80 columns, 54 at 60. Items are opened by the keys, as the user opens them.
TEST_F(TodoRenderTest, ScopePickerLabelsAreCutApartToThePopup) {
    struct Case {
        const char* what;
        TodoFilter filter;
        std::vector<std::string> added;  // leaf paths under the root, or names of runs of p/a
        std::vector<std::string> wide, narrow;  // the added items as shown at 120 and 80, and at 60
    };
    // Three labels that differ only in their last digit, 1 to 3.
    const auto sweep = [](const char* format) {
        std::vector<std::string> out;
        for (int k = 1; k <= 3; ++k) out.push_back(fmt::format(fmt::runtime(format), k));
        return out;
    };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    // After the leading blank, the label's room is 57 columns at 120 and 80, and 53 at 60. A label
    // that fits shows whole, and a longer one is cut to room - 1 columns plus an ellipsis. For the
    // wide case at 60, three cjk groups (42 columns) and five more characters (10) make 52. Each
    // of those characters is 3 bytes in UTF-8, hence substr(0, 5 * 3).
    const std::vector<Case> cases = {
        {"one narrower than the room", TodoFilter::Experiment, {std::string(56, 'a')}, {std::string(56, 'a')},
         {std::string(52, 'a') + "\u2026"}},
        {"as wide as the room", TodoFilter::Experiment, {std::string(57, 'a')}, {std::string(57, 'a')},
         {std::string(52, 'a') + "\u2026"}},
        {"longer", TodoFilter::Experiment, {std::string(58, 'a')}, {std::string(56, 'a') + "\u2026"},
         {std::string(52, 'a') + "\u2026"}},
        {"experiment paths alike but for their ends", TodoFilter::Experiment,
         sweep("sweeps/lr_schedule/warmup/temperature_value_003_cosine_seed_000{}"),
         sweep("sweeps/lr_schedule/warmup/temperature_value_003_cosi\u2026000{}"),
         sweep("sweeps/lr_schedule/warmup/temperature_value_003_\u2026000{}")},
        {"run names alike but for their ends", TodoFilter::Run,
         sweep("temperature_value_003_cosine_seed_warmup_schedule_linear_000{}"),
         sweep("temperature_value_003_cosine_seed_warmup_schedule_li\u2026000{}"),
         sweep("temperature_value_003_cosine_seed_warmup_schedul\u2026000{}")},
        {"wide characters count two columns", TodoFilter::Experiment, {cjk + cjk + cjk + cjk + cjk},
         {cjk + cjk + cjk + cjk + "\u2026"}, {cjk + cjk + cjk + cjk.substr(0, 5 * 3) + "\u2026"}},
        {"far wider than the popup", TodoFilter::Run, {std::string(200, 'x')}, {std::string(56, 'x') + "\u2026"},
         {std::string(52, 'x') + "\u2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the previous case's c- rows, so only its own items are added to the
        // fixture's.
        store.exec("DELETE FROM runs WHERE id LIKE 'c-%'; DELETE FROM experiments WHERE id LIKE 'c-%'");
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const std::string id = fmt::format("c-{}", i);
            if (c.filter == TodoFilter::Experiment) {
                store.add_experiment(id, c.added[i]);
            } else {
                // Distinct dates keep the runs from sharing a timestamp.
                store.add_run(id, "e-a", "completed", fmt::format("2024-03-0{}T00:00:00Z", i + 1), c.added[i]);
            }
        }
        // The app is rebuilt, so it starts from the store as this case left it.
        app.reset();
        start();
        for (const auto& [w, h, shown] : {std::tuple{120, 30, &c.wide}, std::tuple{80, 24, &c.wide}, std::tuple{60, 20, &c.narrow}}) {
            SCOPED_TRACE(w);
            KeyRoad road;
            road.resize(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
            // The assert below checks that these keys leave the picker open.
            road.press_all(state(), {shift('T'), shift(c.filter == TodoFilter::Experiment ? 'E' : 'R'), ch('a')});
            ASSERT_TRUE(state().todo_scope_picker);
            const std::vector<std::string> rows = road.screen(state());
            const auto top = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.find("\u256d Select") != std::string::npos; });
            ASSERT_NE(top, rows.end());
            const auto y = static_cast<std::uint16_t>(top - rows.begin());
            // The left edge is found in display columns, not bytes: text before the corner can
            // hold multi-byte characters.
            const auto left = static_cast<std::uint16_t>(text::display_width(top->substr(0, top->find("\u256d Select"))));
            // The popup is 60 wide from 64 columns up, and w - 4 below that. Less one, this is its
            // right border column.
            const auto right = static_cast<std::uint16_t>(left + (w >= 64 ? 60 : w - 4) - 1);
            std::vector<std::string> items;
            // Rows are read while the left cell is the side border, so the walk ends at the bottom
            // corner.
            for (auto row = static_cast<std::uint16_t>(y + 1); road.last_frame().cell(left, row)->symbol == "\u2502"; ++row) {
                std::string item = cells_text(road.last_frame(), row, static_cast<std::uint16_t>(left + 1), right);
                // Trailing blanks are dropped, so a label compares equal whatever padding follows
                // it.
                item.erase(item.find_last_not_of(' ') + 1);
                items.push_back(item);
            }
            for (const std::string& label : *shown) {
                // Each expected label is looked for among all rows, so the order the store returns
                // them in doesn't matter.
                EXPECT_NE(std::find(items.begin(), items.end(), " " + label), items.end()) << label;
            }
        }
    }
}

TEST_F(TodoRenderTest, InputPopupTitleAndLine) {
    store.add_run("r-called", "e-a", "completed", "2024-02-04T00:00:00Z", "called");
    using Scope = std::optional<std::pair<TodoScopeKind, std::optional<std::string>>>;
    struct Case {
        Scope scope;
        std::string title;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "╭ New TODO (global) ─"},
        {Scope({TodoScopeKind::Global, std::nullopt}), "╭ New TODO (global) ─"},
        {Scope({TodoScopeKind::Experiment, std::nullopt}), "╭ New TODO (global) ─"},
        {Scope({TodoScopeKind::Experiment, "e-a"}), "╭ New TODO (exp:a) ─"},
        {Scope({TodoScopeKind::Experiment, "e-gone"}), "╭ New TODO (exp:?) ─"},
        {Scope({TodoScopeKind::Run, "r-called"}), "╭ New TODO (run:called) ─"},
        {Scope({TodoScopeKind::Run, "r-nameless"}), "╭ New TODO (run:nameless) ─"},
        {Scope({TodoScopeKind::Run, "r-gone"}), "╭ New TODO (run:?) ─"},
    };
    AppState& s = open_view();
    s.todo_input = std::string("buy milk");
    for (const Case& c : cases) {
        s.todo_pending_scope = c.scope;
        draw(100, 20);
        // 50 x 3 at (25, 8).
        EXPECT_EQ(cells(25, 8, static_cast<std::uint16_t>(text::scalar_count(c.title))), c.title);
    }
    // The cursor mark "_" follows the text, at 25 + 1 + 8 = 34.
    EXPECT_EQ(cells(25, 9, 12), "│buy milk_  ");
    EXPECT_EQ(style_at(26, 9).fg, tui::colors::Reset);
    // Only the cursor mark blinks. The last typed letter, at 33, does not.
    EXPECT_TRUE(tui::has(style_at(34, 9).add_modifier, tui::Modifier::SlowBlink));
    EXPECT_FALSE(tui::has(style_at(33, 9).add_modifier, tui::Modifier::SlowBlink));

    // A text wider than the popup shows its end, with the cursor mark inside the box.
    s.todo_input = std::string(60, 'w') + "end";
    draw(100, 20);
    // The 48 inner columns hold the last 47 characters and the cursor mark: 44 w's and "end". The
    // right border stays in place.
    EXPECT_EQ(cells(25, 9, 50), "│" + std::string(44, 'w') + "end_│");
}

TEST_F(TodoRenderTest, InputPopupCoversThePicker) {
    AppState& s = open_view();
    // Two items give a picker four rows high at y = (20 - 4) / 2 = 8. It covers the same rows as
    // the input popup.
    s.todo_scope_picker = TodoScopePicker{{{"a", "first"}, {"b", "second"}}, TodoScopeKind::Experiment, 0};
    s.todo_input = std::string("typed");
    const auto rows = draw(100, 20);
    // Row 9 shows the input's text line, so the input is drawn after the picker.
    EXPECT_NE(rows[9].find("│typed_"), std::string::npos) << rows[9];
}

}  // namespace
}  // namespace quillet
