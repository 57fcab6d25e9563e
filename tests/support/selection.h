#pragma once
// Selections for tests, made through AppState's selection operations. Besides the ones a
// view makes, the tests need a selection past the end of its list, which the program meets
// only when a list shrinks under the selection: it is made the same way here.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include "app/app_state.h"
#include "tui/geometry.h"

namespace test_support {

using quillet::AppState;
using quillet::RunLoad;

// As a frame that found room for the selection window: it stands at the bottom right of a
// 100 x 30 screen (the focus asks only whether it is drawn).
inline void place_selection_window(AppState& s) { s.set_selection_window(tui::Rect{65, 25, 35, 4}); }

// Selects experiments[index] (select_experiment: its runs loaded, no run selected). For an
// index past the end, the last experiment is selected and then dropped from `experiments`
// (the index then is experiments.size()); refresh_experiments brings the list back.
inline void select_experiment_at(AppState& s, std::size_t index) {
    if (index < s.experiments.size()) {
        EXPECT_TRUE(s.select_experiment(s.experiments[index].id));
        return;
    }
    ASSERT_FALSE(s.experiments.empty()) << "a selection past the end needs an experiment to drop";
    EXPECT_TRUE(s.select_experiment(s.experiments.back().id));
    s.experiments.pop_back();
}

// The run selection at `index` of the loaded runs, with its preview: none for an absent
// index; for one past the end, the last run selected and then dropped from `runs`, as when
// the list shrank under the selection (the index then is runs.size()).
inline void select_run_at(AppState& s, std::optional<std::size_t> index) {
    if (!index) {
        s.clear_run_selection();
        return;
    }
    if (*index < s.runs.size()) {
        EXPECT_TRUE(s.select_run(*index, RunLoad::Preview));
        return;
    }
    ASSERT_FALSE(s.runs.empty()) << "a selection past the end needs a run to drop";
    EXPECT_TRUE(s.select_run(s.runs.size() - 1, RunLoad::Preview));
    s.runs.pop_back();
}

}  // namespace test_support
