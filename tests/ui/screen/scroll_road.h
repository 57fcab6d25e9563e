#pragma once
// A store with more of everything than a small terminal shows, and the keys to it through
// the whole dispatch (KeyRoad), for the tests of what the frame after a resize or a reload
// shows. Frames are drawn at 60 x 20 until a test resizes the screen.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet::ui_test {

constexpr int kRuns = 40;
constexpr int kNoteLines = 80;
constexpr int kMetrics = 60;
constexpr int kParams = 40;
constexpr int kOtherRoots = 30;

inline std::string lines_of(const char* word, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += fmt::format("{}{} {}", i > 1 ? "\n" : "", word, i);
    return text;
}

// "long", a leaf of 40 runs run-00 .. run-39 (by start time); the newest, run-39, has a note
// of 80 lines and 40 params, and it and run-38 log 60 metrics that all differ. Below it in
// the tree 30 empty roots z00 .. z29.
class ScrollRoad : public UiFixture {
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

    KeyRoad road;
};

}  // namespace quillet::ui_test
