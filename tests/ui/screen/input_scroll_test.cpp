// The text inputs scroll sideways: whatever the length of the text, the cursor and the
// characters just before it are drawn inside the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "text/width.h"
#include "ui/screen/layout.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;

// "abcdefghij" ten times and "END": 103 characters, wider than every input box.
std::string long_text() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "abcdefghij";
    return text + "END";
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class InputScrollTest : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-a", "a");
        store.add_run("r1", "e-a", "completed", "2024-01-01T00:00:00Z", "one");
        store.add_run("r2", "e-a", "completed", "2024-01-02T00:00:00Z", "two");
        start();
        ASSERT_TRUE(state().select_experiment("e-a"));
    }

    // Draws the whole screen and finds the row that holds `before` followed by the cursor:
    // "_" for the inputs that type at their end, or a reversed cell (`mark`) for the name
    // editors. Fails when no row shows both.
    void expect_drawn(const std::string& before, const std::string& mark, bool reversed_mark) {
        AppLayout layout{Theme{}};
        Screen screen(60, 20);
        layout.render(screen.frame, state());
        const tui::Buffer& drawn = screen.buf;
        for (std::uint16_t y = 0; y < 20; ++y) {
            const std::string row = drawn.row_text(y);
            const std::size_t at = row.find(before + mark);
            if (at == std::string::npos) continue;
            const auto x = static_cast<std::uint16_t>(text::display_width(row.substr(0, at + before.size())));
            const bool reversed = tui::has(drawn.cell_style(x, y).add_modifier, tui::Modifier::Reversed);
            EXPECT_EQ(reversed, reversed_mark) << row;
            return;
        }
        ADD_FAILURE() << "no row shows \"" << before << mark << "\"";
    }
};

TEST_F(InputScrollTest, TheCursorAndTheLastTypedCharactersStayInTheBox) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> open;
        std::string before;  // what must show just before the cursor
        std::string mark;    // the cursor cell's text
        bool reversed;       // the name editors draw their cursor reversed
    };
    const std::string text = long_text();
    const std::string wide = repeated("\u65e5", 40) + "X";
    const std::vector<Case> cases = {
        {"rename popup, cursor at the end", [&](AppState& s) { s.run_rename = RunRenameState{"r1", text, 103}; }, "hijEND",
         " ", true},
        {"rename popup, cursor inside", [&](AppState& s) { s.run_rename = RunRenameState{"r1", text, 100}; }, "hij", "E",
         true},
        {"rename popup, wide characters never split",
         [&](AppState& s) { s.run_rename = RunRenameState{"r1", wide, 41}; }, "\u65e5\u65e5X", " ", true},
        {"note popup", [&](AppState& s) { s.note_input = NoteInputState{EditTable::Runs, "r1", text}; }, "hijEND", "_", false},
        {"TODO input",
         [&](AppState& s) {
             s.open_full_screen(ViewMode::Todo);
             s.todo_input = text;
         },
         "hijEND", "_", false},
        {"search popup", [&](AppState& s) { s.search = SearchState{text, {}, 0}; }, "hijEND", "_", false},
        {"run browser's rename line",
         [&](AppState& s) {
             s.run_browser = run_browser_for("a", s.runs);
             s.run_browser->rename_input = text;
             s.run_browser->rename_cursor = 103;
         },
         "hijEND", " ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().run_rename.reset();
        state().note_input.reset();
        state().todo_input.reset();
        state().search.reset();
        state().run_browser.reset();
        state().back_to_explorer_keeping_focus();
        c.open(state());
        expect_drawn(c.before, c.mark, c.reversed);
    }
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t from = pos;
        text::decode_utf8(text, pos);
        out.emplace_back(text.substr(from, pos - from));
    }
    return out;
}

// A name longer than its box, the cursor anywhere in it: the cursor mark stands right after
// the text before it that the box shows, which is the most of that text, in whole
// characters, that fits beside the mark, all measured in display columns (an accented
// letter is one column of two bytes, a CJK character or an emoji two columns of three or
// four bytes).
TEST_F(InputScrollTest, TheNameEditorsMarkStandsAfterTheColumnsBeforeIt) {
    struct Editor {
        const char* name;
        std::function<void(AppState&, const std::string&, std::uint64_t)> open;
        std::uint16_t left;   // the editor's first column on the 60-column screen
        std::size_t width;    // its columns, the mark included
    };
    const std::vector<Editor> editors = {
        // The popup is min(60 - 4, 50) wide, centred: its border on column 5.
        {"rename popup", [](AppState& s, const std::string& name, std::uint64_t cursor) {
             s.run_rename = RunRenameState{"r1", name, cursor};
         }, 6, 48},
        // The browser is min(60 - 4, 80) wide from column 2; the row starts with two blanks
        // and keeps one after the editor.
        {"run browser", [](AppState& s, const std::string& name, std::uint64_t cursor) {
             s.run_browser = run_browser_for("a", s.runs);
             s.run_browser->rename_input = name;
             s.run_browser->rename_cursor = cursor;
         }, 5, 51},
    };
    const std::vector<std::string> names = {
        repeated("abcdefghij", 7),
        repeated("caf\u00e9 cr\u00e8me br\u00fbl\u00e9e ", 4),
        repeated("\u65e5\u672c\u8a9e\u306e\u540d\u524d", 10),
        repeated("\U0001F642a\U0001F680b", 15),
    };
    for (const std::string& name : names) {
        const std::vector<std::string> chars = characters(name);
        // The start, a few characters in, the first character past the box that is not
        // ASCII (the first past it for an ASCII name), the last character and the end.
        std::size_t far_wide = 50;
        while (far_wide < chars.size() && chars[far_wide].size() == 1) ++far_wide;
        if (far_wide == chars.size()) far_wide = 50;
        for (const std::size_t cursor : {std::size_t{0}, std::size_t{7}, far_wide, chars.size() - 1, chars.size()}) {
            for (const Editor& editor : editors) {
                SCOPED_TRACE(fmt::format("{}: {} at {}", editor.name, name, cursor));
                state().run_rename.reset();
                state().run_browser.reset();
                editor.open(state(), name, cursor);
                AppLayout layout{Theme{}};
                Screen screen(60, 20);
                layout.render(screen.frame, state());
                const tui::Buffer& drawn = screen.buf;

                // The text before the cursor that fits beside the mark, from its end.
                const std::string mark = cursor < chars.size() ? chars[cursor] : " ";
                const std::size_t room = editor.width - std::max<std::size_t>(1, text::display_width(mark));
                std::string before;
                std::size_t columns = 0;
                for (std::size_t i = std::min(cursor, chars.size()); i-- > 0;) {
                    const std::size_t w = text::display_width(chars[i]);
                    if (columns + w > room) break;
                    before = chars[i] + before;
                    columns += w;
                }

                std::vector<std::pair<std::uint16_t, std::uint16_t>> marks;
                for (std::uint16_t y = 0; y < 20; ++y) {
                    for (std::uint16_t x = 0; x < 60; ++x) {
                        if (tui::has(drawn.cell_style(x, y).add_modifier, tui::Modifier::Reversed)) marks.emplace_back(x, y);
                    }
                }
                ASSERT_FALSE(marks.empty());
                const auto [x, y] = marks.front();
                for (const auto& [mx, my] : marks) {
                    EXPECT_EQ(my, y);
                    EXPECT_LT(mx - x, std::max<std::size_t>(1, text::display_width(mark))) << "a second mark";
                }
                EXPECT_EQ(x, editor.left + columns);
                EXPECT_EQ(drawn.cell(x, y)->symbol, mark);
                std::string shown;
                for (std::uint16_t c = editor.left; c < x; ++c) shown += drawn.cell(c, y)->symbol;
                EXPECT_EQ(shown, before);
            }
        }
    }
}

}  // namespace
}  // namespace quillet
