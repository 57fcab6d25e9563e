// The text inputs scroll sideways: whatever the length of the text, the cursor and the
// characters just before it are drawn inside the box.
#include <gtest/gtest.h>

#include <functional>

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

}  // namespace
}  // namespace quillet
