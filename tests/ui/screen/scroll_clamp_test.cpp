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

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

constexpr int kRuns = 40;
constexpr int kNoteLines = 80;
constexpr int kMetrics = 60;
constexpr int kParams = 40;
constexpr int kOtherRoots = 30;

std::string lines_of(const char* word, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += fmt::format("{}{} {}", i > 1 ? "\n" : "", word, i);
    return text;
}

// "long", a leaf of 40 runs run-00 .. run-39 (by start time); the newest, run-39, has a note
// of 80 lines and 40 params, and it and run-38 log 60 metrics that all differ. Below it in
// the tree 30 empty roots z00 .. z29.
class ScrollRoad : public ui_test::UiFixture {
public:
    ScrollRoad() {
        store.add_experiment("e-long", "long", std::nullopt, "2024-01-01T00:00:00Z");
        for (int i = 0; i < kOtherRoots; ++i) {
            store.add_experiment(fmt::format("e-z{:02}", i), fmt::format("z{:02}", i), std::nullopt,
                                 fmt::format("2024-01-02T00:00:{:02}Z", i));
        }
        for (int i = 0; i < kRuns; ++i) {
            store.add_run(fmt::format("r{:02}", i), "e-long", "completed", fmt::format("2024-02-01T00:{:02}:00Z", i),
                          fmt::format("run-{:02}", i));
        }
        store.exec("UPDATE runs SET notes = '" + lines_of("note line", kNoteLines) + "' WHERE id = 'r39'");
        std::string metrics = "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ";
        for (int i = 0; i < kMetrics; ++i) {
            metrics += fmt::format("{}('r38', 0, 'm{:02}', {}), ('r39', 0, 'm{:02}', {})", i > 0 ? ", " : "", i, i, i,
                                   i + 1);
        }
        store.exec(metrics);
        std::string params = "INSERT INTO run_params (run_id, name, value) VALUES ";
        for (int i = 0; i < kParams; ++i) params += fmt::format("{}('r39', 'p{:02}', '{}')", i > 0 ? ", " : "", i, i);
        store.exec(params);
        start();
        road.resize(60, 20);
    }

    void press(const tui::KeyEvent& k) { (void)road.press(state(), k); }
    void press_all(const std::vector<tui::KeyEvent>& keys) { road.press_all(state(), keys); }
    void press_times(const tui::KeyEvent& k, int times) {
        for (int i = 0; i < times; ++i) press(k);
    }
    std::string drawn() const {
        std::string all;
        for (const std::string& row : road.last_frame().rows()) all += row + "\n";
        return all;
    }
    bool row_holds(std::uint16_t y, const std::string& text) const {
        return road.last_frame().row_text(y).find(text) != std::string::npos;
    }

    // Onto "long" in the tree (the first row), then its newest run in the detail panel.
    void onto_newest_run() { press_all({ch('j'), ch('2')}); }
    // The compare view of run-38 and run-39, opened from the tree.
    void compare_newest_two() {
        press(ch('j'));
        state().marked_runs = {"r38", "r39"};
        state().marks_changed();
        press(ch('c'));
        ASSERT_EQ(state().view(), ViewMode::Compare);
    }

    ui_test::KeyRoad road;
};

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

struct ClampCase {
    const char* name;
    std::function<void(ScrollRoad&)> to_end;  // at 60 x 20
    std::function<void(ScrollRoad&)> change;  // what leaves less to scroll through
    std::vector<RowText> shown;               // on the frame drawn next: the last page, filled
    std::optional<Window> window;             // none: the tree, whose offset is the panel's own
    tui::KeyEvent up;
    bool up_scrolls;  // a text moves one row up; a list moves its cursor within the window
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
         ch('k'), true},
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
         ch('k'), true},
        {"compare body, the terminal grew",
         [](ScrollRoad& t) {
             t.compare_newest_two();
             t.press(shift('G'));
         },
         grow,
         {{36, "p39"}},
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
         {{16, "p19"}},
         compare_window(),
         ch('k'), true},
        {"diff body, the terminal grew",
         [](ScrollRoad& t) {
             t.compare_newest_two();
             t.press_all({shift('D'), shift('G')});
             ASSERT_EQ(t.state().view(), ViewMode::Diff);
         },
         grow,
         {{36, "m59"}},
         compare_window(),
         key(KeyCode::Up), true},
        {"help overlay, the terminal grew",
         [](ScrollRoad& t) { t.press_all({ch('?'), shift('G')}); },
         grow,
         {{37, "Esc           back / close"}},  // the box's last inner row
         help_window(),
         ch('k'), true},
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
