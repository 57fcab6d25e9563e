// A panel scrolled to its end stays at its end when there is less to scroll through: the
// terminal grew, or a reload shortened the text. The very next frame shows the last page,
// never blank rows past the end, the offset kept is the one that frame drew from, and one
// step up moves at once. Each road is taken key by key through the whole dispatch, a frame
// drawn before every key.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/screen/scroll_road.h"

namespace {

using namespace quillet;
using namespace quillet::ui_test;
using tui::KeyCode;

// A screen row and a text it holds.
struct RowText {
    std::uint16_t y;
    std::string text;
};

// The offset a panel keeps and the offset of its last page, as the last frame measured it.
struct Window {
    std::function<std::uint64_t(const AppState&)> offset;
    std::function<std::uint64_t(const AppState&)> last;
};

Window info_window() {
    return {[](const AppState& s) { return std::uint64_t{s.info_scroll}; },
            [](const AppState& s) { return last_scroll_offset(s.info_content_height, s.info_viewport_height); }};
}
Window summary_window() {
    return {[](const AppState& s) { return std::uint64_t{s.summary_scroll}; },
            [](const AppState& s) { return last_scroll_offset(s.summary_content_height, s.summary_viewport_height); }};
}
Window compare_window() {
    return {[](const AppState& s) { return std::uint64_t{s.compare->scroll}; },
            [](const AppState& s) { return last_scroll_offset(s.compare->total_lines, s.compare->viewport_height); }};
}
Window help_window() {
    return {[](const AppState& s) { return std::uint64_t{s.help_scroll}; },
            [](const AppState& s) { return last_scroll_offset(s.help_content_height, s.help_viewport_height); }};
}
// A run list's popup at 120 x 40 is 24 rows tall: a blank row, 20 rows of runs, a blank row.
constexpr std::uint64_t kRunRowsAt120x40 = 20;
// The runs a filter of "1" keeps, newest first: run-39 (its note holds a 1), run-31, run-21,
// run-19 .. run-10 and run-01. At 60 x 20 they need a scroll, at 120 x 40 they all fit.
constexpr std::size_t kMatchesOfOne = 14;

struct ClampCase {
    const char* name;
    std::function<void(ScrollRoad&)> to_end;  // at 60 x 20
    std::function<void(ScrollRoad&)> change;  // what leaves less to scroll through
    std::vector<RowText> shown;               // on the frame drawn next: the last page, filled
    std::optional<Window> window;             // none: the tree, whose offset is the panel's own
    tui::KeyEvent up;
    bool up_scrolls;  // a text moves one row up; a list moves its cursor within the window
    std::vector<std::string> absent = {};  // nowhere on that frame: at the end nothing is below
};

void grow(ScrollRoad& t) { t.road.resize(120, 40); }

TEST(ScrollClamp, TheNextFrameShowsTheLastPageAndOneStepUpMovesAtOnce) {
    const std::vector<ClampCase> cases = {
        {"Info tab, the terminal grew",
         [](ScrollRoad& t) {
             t.onto_newest_run();
             t.press_all({shift('I'), shift('G')});
         },
         grow,
         {{37, fmt::format("note line {}", kNoteLines)}},  // the body's bottom row
         info_window(),
         ch('k'), true},
        {"Info tab, the note replaced by a shorter one and reloaded",
         [](ScrollRoad& t) {
             t.onto_newest_run();
             t.press_all({shift('I'), shift('G')});
         },
         [](ScrollRoad& t) {
             t.store.exec("UPDATE runs SET notes = '" + lines_of("short line", 30) + "' WHERE id = 'r39'");
             ASSERT_TRUE(t.state().refresh_live().ok());
         },
         {{17, "short line 30"}},
         info_window(),
         key(KeyCode::Up), true},
        {"Summary tab, the terminal grew",
         [](ScrollRoad& t) {
             t.onto_newest_run();
             t.press_all({shift('S'), shift('G')});
         },
         grow,
         {{36, "p39"}},  // above the final empty line
         summary_window(),
         ch('k'), true, {"more below"}},
        {"dashboard's leaf page, the terminal grew",
         [](ScrollRoad& t) {
             // The leaf selected and no run, the detail panel focused, as a restored
             // session shows it.
             t.press(ch('j'));
             t.state().back_to_explorer(Focus::Detail);
             ASSERT_FALSE(t.state().selected_run().has_value());
             t.press(shift('G'));
         },
         grow,
         {{36, "p39"}},
         summary_window(),
         ch('k'), true, {"more below"}},
        {"compare body, the terminal grew",
         [](ScrollRoad& t) {
             t.compare_newest_two();
             t.press(shift('G'));
         },
         grow,
         {{33, "p39"}},  // above the final empty line and the 3 rows the selection window covers
         compare_window(),
         ch('k'), true},
        {"compare body, metrics deleted and reloaded",
         [](ScrollRoad& t) {
             t.compare_newest_two();
             t.press(shift('G'));
         },
         [](ScrollRoad& t) {
             t.store.exec("DELETE FROM scalar_metrics WHERE name >= 'm10'");
             t.store.exec("DELETE FROM run_params WHERE name >= 'p20'");
             ASSERT_TRUE(t.state().refresh_live().ok());
         },
         {{13, "p19"}},
         compare_window(),
         ch('k'), true},
        {"diff body, the terminal grew",
         [](ScrollRoad& t) {
             t.compare_newest_two();
             t.press_all({shift('D'), shift('G')});
             ASSERT_EQ(t.state().view(), ViewMode::Diff);
         },
         grow,
         {{33, "m59"}},
         compare_window(),
         key(KeyCode::Up), true},
        {"help overlay, the terminal grew",
         [](ScrollRoad& t) { t.press_all({ch('?'), shift('G')}); },
         grow,
         {{37, "Esc           back / close"}},  // the box's last inner row
         help_window(),
         ch('k'), true, {"more below"}},
        {"run browser, the terminal grew",
         [](ScrollRoad& t) {
             t.press_all({ch('j'), ch('r')});
             ASSERT_TRUE(t.state().run_browser.has_value());
             t.press_times(ch('j'), kRuns - 1);  // newest first: onto run-00
         },
         grow,
         {{10, "run-19"}, {29, "run-00"}},  // the box's 20 rows of runs
         Window{[](const AppState& s) { return std::uint64_t{s.run_browser->scroll}; },
                [](const AppState&) { return kRuns - kRunRowsAt120x40; }},
         ch('k'), false},
        {"run picker, the terminal grew",
         [](ScrollRoad& t) {
             t.press_all({ch('j'), ch(' ')});
             ASSERT_TRUE(t.state().run_picker.has_value());
             t.press_times(ch('j'), kRuns - 1);  // newest first: onto run-00
         },
         grow,
         {{10, "run-19"}, {29, "run-00"}},
         Window{[](const AppState& s) { return std::uint64_t{s.run_picker->scroll}; },
                [](const AppState&) { return kRuns - kRunRowsAt120x40; }},
         ch('k'), false},
        // Under a filter the list's end is the last match, not the last run: every match shows
        // once the box holds them all, none hidden above blank rows.
        {"run browser under an open filter, the terminal grew",
         [](ScrollRoad& t) {
             t.press_all({ch('j'), ch('r'), ch('/'), ch('1')});
             ASSERT_EQ(t.state().run_browser->filtered.size(), kMatchesOfOne);
             t.press_times(key(KeyCode::Down), static_cast<int>(kMatchesOfOne));  // onto run-01
         },
         grow,
         {{10, "/ 1"}, {11, "run-39"}, {24, "run-01"}},  // under the filter line, all 14
         Window{[](const AppState& s) { return std::uint64_t{s.run_browser->scroll}; },
                [](const AppState&) { return std::uint64_t{0}; }},
         key(KeyCode::Up), false},
        {"run picker under a kept filter, the terminal grew",
         [](ScrollRoad& t) {
             t.press_all({ch('j'), ch(' '), ch('/'), ch('1'), key(KeyCode::Enter), shift('G')});
             ASSERT_EQ(t.state().run_picker->filtered.size(), kMatchesOfOne);
         },
         grow,
         {{10, "run-39"}, {23, "run-01"}},
         Window{[](const AppState& s) { return std::uint64_t{s.run_picker->scroll}; },
                [](const AppState&) { return std::uint64_t{0}; }},
         ch('k'), false},
        {"tree, the terminal grew",
         [](ScrollRoad& t) { t.press(shift('G')); },
         grow,
         {{1, "long"}, {2, "z00"}, {31, fmt::format("z{:02}", kOtherRoots - 1)}},
         std::nullopt,
         ch('k'), false},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollRoad t;
        c.to_end(t);
        if (::testing::Test::HasFatalFailure()) return;
        t.road.frame(t.state());
        const std::uint64_t before = c.window ? c.window->offset(t.state()) : 0;

        c.change(t);
        if (::testing::Test::HasFatalFailure()) return;
        t.road.frame(t.state());
        for (const RowText& row : c.shown) {
            EXPECT_TRUE(t.row_holds(row.y, row.text)) << "row " << row.y << " without " << row.text << "\n" << t.drawn();
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(t.drawn().find(text), std::string::npos) << text << " shown\n" << t.drawn();
        }
        if (c.window) {
            const std::uint64_t last = c.window->last(t.state());
            EXPECT_LT(last, before) << "the end was within the text already";
            EXPECT_EQ(c.window->offset(t.state()), last);
        }

        const tui::Buffer at_end = t.road.last_frame();
        t.press(c.up);
        t.road.frame(t.state());
        EXPECT_TRUE(t.road.last_frame().content() != at_end.content()) << "one step up changed nothing";
        if (c.window && c.up_scrolls) {
            EXPECT_EQ(c.window->offset(t.state()) + 1, c.window->last(t.state()));
        }
    }
}

}  // namespace
