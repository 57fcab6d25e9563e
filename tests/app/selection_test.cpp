// The selection operations, and reloads that keep the selection on the same records
// wherever the reload puts them.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_store.h"

namespace quillet {
namespace {

using testing::AppStore;

const std::string* selected_experiment_id(const AppState& s) {
    const Experiment* e = s.current_experiment();
    return e ? &e->id : nullptr;
}
const std::string* selected_run_id(const AppState& s) {
    const Run* r = s.current_run();
    return r ? &r->id : nullptr;
}

// A store whose first root is archived, so showing archived experiments moves every
// other experiment one place down; "b" is a leaf with three runs.
struct ThreeRoots {
    AppStore store;
    ThreeRoots() {
        store.add_experiment("old", "old", "old", {}, "2023-01-01T00:00:00Z", "archived");
        store.add_experiment("a", "a", "a", {}, "2024-01-01T00:00:00Z");
        store.add_experiment("b", "b", "b", {}, "2024-01-02T00:00:00Z");
        store.add_run("r1", "b", {}, "completed", "2024-02-01");
        store.add_run("r2", "b", {}, "completed", "2024-02-02");
        store.add_run("r3", "b", {}, "running", "2024-02-03");
        store.add_metric("r2", 1, "loss", 0.5);
    }
};

struct ReloadCase {
    const char* name;
    std::function<void(AppStore&, AppState&)> change;  // between selecting b/r2 and looking
    const char* experiment;                             // expected selected id, or null
    const char* run;
};

void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadKeepsSelection : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadKeepsSelection, OnTheSameRecords) {
    const ReloadCase& c = GetParam();
    ThreeRoots fixture;
    AppState state = fixture.store.open_state();
    state.follow_tree_selection(std::string("b"));
    ASSERT_TRUE(state.select_run_by_id("r2", RunLoad::PreviewAndLatestMetrics));
    ASSERT_EQ(state.latest_metrics.size(), 1u);

    c.change(fixture.store, state);

    const std::string* experiment = selected_experiment_id(state);
    const std::string* run = selected_run_id(state);
    if (c.experiment) {
        ASSERT_NE(experiment, nullptr);
        EXPECT_EQ(*experiment, c.experiment);
    } else {
        EXPECT_FALSE(state.selected_experiment);
        EXPECT_TRUE(state.runs.empty());
        EXPECT_NE(state.selection_summary.overview(), nullptr);
    }
    if (c.run) {
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(*run, c.run);
        EXPECT_EQ(state.latest_metrics.size(), 1u);
    } else {
        EXPECT_FALSE(state.selected_run);
        EXPECT_TRUE(state.latest_metrics.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reloads, ReloadKeepsSelection,
    ::testing::Values(
        ReloadCase{"showing archived puts an experiment before it",
                   [](AppStore&, AppState& s) {
                       s.show_archived = true;
                       ASSERT_TRUE(s.refresh_experiments().ok());
                       ASSERT_TRUE(s.refresh_runs().ok());
                   },
                   "b", "r2"},
        ReloadCase{"hiding archived again",
                   [](AppStore&, AppState& s) {
                       s.show_archived = true;
                       ASSERT_TRUE(s.refresh_experiments().ok());
                       s.show_archived = false;
                       ASSERT_TRUE(s.refresh_experiments().ok());
                   },
                   "b", "r2"},
        ReloadCase{"the tracker adds an earlier experiment and an earlier run",
                   [](AppStore& store, AppState& s) {
                       store.add_experiment("first", "first", "first", {}, "2022-01-01T00:00:00Z");
                       store.add_run("r0", "b", {}, "completed", "2024-01-15");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", "r2"},
        ReloadCase{"the tracker deletes the selected run",
                   [](AppStore& store, AppState& s) {
                       store.exec("DELETE FROM runs WHERE id = 'r2';");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", nullptr},
        ReloadCase{"the tracker deletes the selected experiment",
                   [](AppStore& store, AppState& s) {
                       store.exec("DELETE FROM runs; DELETE FROM experiments WHERE id = 'b';");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   nullptr, nullptr},
        ReloadCase{"archiving the selected run while archived runs are hidden",
                   [](AppStore& store, AppState& s) {
                       store.exec("UPDATE runs SET status = 'archived' WHERE id = 'r2';");
                       ASSERT_TRUE(s.refresh_runs().ok());
                   },
                   "b", nullptr}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(SelectionOperations, SelectingAnotherExperimentNeverInheritsARunIndex) {
    ThreeRoots fixture;
    fixture.store.add_run("ra", "a", {}, "completed", "2024-03-01");
    AppState state = fixture.store.open_state();
    ASSERT_TRUE(state.select_experiment("b"));
    ASSERT_TRUE(state.select_run(0, RunLoad::LatestMetrics));
    ASSERT_TRUE(state.select_experiment("a"));
    EXPECT_FALSE(state.selected_run);
    ASSERT_EQ(state.runs.size(), 1u);
    EXPECT_EQ(state.runs[0].id, "ra");

    // An id that is not loaded changes nothing.
    EXPECT_FALSE(state.select_experiment("old"));
    EXPECT_EQ(*selected_experiment_id(state), "a");
}

TEST(SelectionOperations, SelectRunLoadsWhatItIsAskedFor) {
    ThreeRoots fixture;
    fixture.store.add_param("r2", "lr", "0.1");
    AppState state = fixture.store.open_state();
    ASSERT_TRUE(state.select_experiment("b"));
    state.summary_scroll = 7;

    ASSERT_TRUE(state.select_run(1, RunLoad::LatestMetrics));
    EXPECT_EQ(state.latest_metrics.size(), 1u);
    EXPECT_TRUE(state.run_params.empty());
    EXPECT_EQ(state.summary_scroll, 7);

    ASSERT_TRUE(state.select_run(1, RunLoad::Preview));
    EXPECT_EQ(state.run_params.size(), 1u);
    EXPECT_EQ(state.summary_scroll, 0);

    EXPECT_FALSE(state.select_run(3, RunLoad::Preview));
    EXPECT_FALSE(state.selected_run);
    EXPECT_TRUE(state.latest_metrics.empty());
    EXPECT_FALSE(state.select_run_by_id("nope", RunLoad::Nothing));
}

TEST(SelectionOperations, FollowingTheTreeToNothingShowsTheOverview) {
    ThreeRoots fixture;
    AppState state = fixture.store.open_state();
    state.follow_tree_selection(std::string("b"));
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    state.follow_tree_selection(std::nullopt);
    EXPECT_FALSE(state.selected_experiment);
    EXPECT_TRUE(state.runs.empty());
    EXPECT_NE(state.selection_summary.overview(), nullptr);
}

}  // namespace
}  // namespace quillet
