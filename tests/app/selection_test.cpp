// The selection operations, and reloads that keep the selection on the same records
// wherever the reload puts them.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_store.h"
#include "app/reselect.h"

namespace quillet {
namespace {

using testing::AppStore;
using testing::Opt;

// Returns a pointer to the id, or null when nothing is selected, so tests can tell "none" apart
// from an id.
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
    // Experiments are dated old, then a, then b, so old sorts first when archived experiments are
    // shown. Each run of b gets exactly one loss value, so a kept run always has one latest
    // metric.
    AppStore store;
    ThreeRoots() {
        store.add_experiment("old", "old", "old", {}, "2023-01-01T00:00:00Z", "archived");
        store.add_experiment("a", "a", "a", {}, "2024-01-01T00:00:00Z");
        store.add_experiment("b", "b", "b", {}, "2024-01-02T00:00:00Z");
        store.add_run("r1", "b", {}, "completed", "2024-02-01");
        store.add_run("r2", "b", {}, "completed", "2024-02-02");
        // r3 is still running and is the latest of b's three runs.
        store.add_run("r3", "b", {}, "running", "2024-02-03");
        store.add_metric("r2", 1, "loss", 0.5);
        store.add_metric("r1", 1, "loss", 0.7);
        store.add_metric("r3", 1, "loss", 0.4);
    }
};

// One reload scenario for the parameterized test below.
struct ReloadCase {
    const char* name;
    // The experiment and run fields hold the ids that should be selected after change runs; null
    // means nothing should be selected there.
    std::function<void(AppStore&, AppState&)> change;  // between selecting b/r2 and looking
    const char* experiment;                             // expected selected id, or null
    const char* run;
};

// googletest calls this to print a parameter, so a failing case is reported by its name instead of
// raw bytes.
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class ReloadKeepsSelection : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(ReloadKeepsSelection, OnTheSameRecords) {
    const ReloadCase& c = GetParam();
    ThreeRoots fixture;
    AppState state = fixture.store.open_state();
    // Selecting b through the tree loads its runs; picking r2 by id with latest metrics loads r2's
    // single loss value. Each case then checks that these are either reloaded for the kept run or
    // cleared.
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
        // With no experiment selected, the run list must be empty and the summary must fall back
        // to the overview.
        EXPECT_FALSE(state.selected_experiment());
        EXPECT_TRUE(state.runs.empty());
        EXPECT_NE(state.selection_summary.overview(), nullptr);
    }
    if (c.run) {
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(*run, c.run);
        // The kept or replacement run has had its latest metrics reloaded; each run in the fixture
        // has one.
        EXPECT_EQ(state.latest_metrics.size(), 1u);
    } else {
        EXPECT_FALSE(state.selected_run());
        EXPECT_TRUE(state.latest_metrics.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reloads, ReloadKeepsSelection,
    ::testing::Values(
        ReloadCase{"showing archived puts an experiment before it",
                   [](AppStore&, AppState& s) {
                       // Showing archived puts old before a and b, moving b one place down; the
                       // selection must follow b's id, not its old index.
                       s.show_archived = true;
                       ASSERT_TRUE(s.refresh_experiments().ok());
                       ASSERT_TRUE(s.refresh_runs().ok());
                   },
                   "b", "r2"},
        ReloadCase{"hiding archived again",
                   [](AppStore&, AppState& s) {
                       s.show_archived = true;
                       ASSERT_TRUE(s.refresh_experiments().ok());
                       // Showing and then hiding again moves b down and back; the selection must
                       // survive both reloads.
                       s.show_archived = false;
                       ASSERT_TRUE(s.refresh_experiments().ok());
                   },
                   "b", "r2"},
        ReloadCase{"the tracker adds an earlier experiment and an earlier run",
                   [](AppStore& store, AppState& s) {
                       // "first" is dated before every other experiment and r0 before r1, so both
                       // lists shift by one under the selection.
                       store.add_experiment("first", "first", "first", {}, "2022-01-01T00:00:00Z");
                       store.add_run("r0", "b", {}, "completed", "2024-01-15");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", "r2"},
        ReloadCase{"the tracker deletes the selected run: the next run takes its place",
                   [](AppStore& store, AppState& s) {
                       // r3 followed r2, so it takes r2's place in the list.
                       store.exec("DELETE FROM runs WHERE id = 'r2';");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", "r3"},
        ReloadCase{"the selected run and the runs after it go: the last run",
                   [](AppStore& store, AppState& s) {
                       // No run after r2 is left, so the last remaining run, r1, is taken.
                       store.exec("DELETE FROM runs WHERE id IN ('r2', 'r3');");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", "r1"},
        ReloadCase{"the run before the selected one goes with it: still the next run",
                   [](AppStore& store, AppState& s) {
                       // r3 was after r2 and is still listed, so it is picked even though it now
                       // sits at index 0.
                       store.exec("DELETE FROM runs WHERE id IN ('r1', 'r2');");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", "r3"},
        ReloadCase{"every run goes: no run selected",
                   [](AppStore& store, AppState& s) {
                       // b stays selected with an empty run list, and no run or latest metric is
                       // left.
                       store.exec("DELETE FROM runs;");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   "b", nullptr},
        ReloadCase{"the tracker deletes the selected experiment: the sibling before it",
                   [](AppStore& store, AppState& s) {
                       // b was the last visible root, since old is hidden, so the sibling before
                       // it is picked; the replacement goes through pending_select.
                       store.exec("DELETE FROM runs; DELETE FROM experiments WHERE id = 'b';");
                       ASSERT_TRUE(s.refresh_live().ok());
                       EXPECT_EQ(s.pending_select, std::optional<std::string>("a"));
                   },
                   "a", nullptr},
        ReloadCase{"the tracker archives the selected experiment while archived ones are hidden",
                   [](AppStore& store, AppState& s) {
                       // Archiving while archived experiments are hidden drops b from the list,
                       // just like deleting it.
                       store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'b';");
                       ASSERT_TRUE(s.refresh_live().ok());
                       EXPECT_EQ(s.pending_select, std::optional<std::string>("a"));
                   },
                   "a", nullptr},
        ReloadCase{"every experiment goes: nothing selected",
                   [](AppStore& store, AppState& s) {
                       store.exec("DELETE FROM runs; DELETE FROM experiments;");
                       ASSERT_TRUE(s.refresh_live().ok());
                   },
                   nullptr, nullptr},
        ReloadCase{"archiving the selected run while archived runs are hidden: the next run",
                   [](AppStore& store, AppState& s) {
                       // Only the run list is reloaded here; r2 drops out of it as a hidden
                       // archived run, and the next run takes its place.
                       store.exec("UPDATE runs SET status = 'archived' WHERE id = 'r2';");
                       ASSERT_TRUE(s.refresh_runs().ok());
                   },
                   "b", "r3"}),
    [](const auto& info) {
        // googletest takes only letters, digits and underscores in parameter names, so every other
        // character of the case name becomes '_'.
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Builds experiments with only an id and a parent link; that is all experiment_in_place_of is
// given to work with here.
std::vector<Experiment> experiments_of(const std::vector<std::pair<std::string, Opt>>& rows) {
    std::vector<Experiment> list;
    for (const auto& [id, parent] : rows) {
        Experiment e;
        e.id = id;
        e.parent_id = parent;
        list.push_back(std::move(e));
    }
    return list;
}

// The tree before: r1 (with a1, a2, a3 under it), r2 (with b1), r3.
TEST(InPlaceOf, AGoneExperimentLeavesItsPlaceToASiblingOrItsParent) {
    const auto before = experiments_of({{"r1", {}}, {"a1", "r1"}, {"a2", "r1"}, {"a3", "r1"},
                                        {"r2", {}}, {"b1", "r2"}, {"r3", {}}});
    struct Case {
        const char* what;
        const char* gone;
        std::vector<const char*> left;
        const char* expected;  // null: nothing
    };
    // Each case lists the experiments still present. a2 gone gives a3, and a3 is picked even when
    // a1 is gone too. a3 gone with nothing after it gives a2. b1 gone with no sibling gives its
    // parent r2. If r2 is gone as well, r2's next sibling r3 is picked. When a root goes, the next
    // root is picked, never a child of the root before it.
    const Case cases[] = {
        {"the next sibling", "a2", {"r1", "a1", "a3", "r2", "b1", "r3"}, "a3"},
        {"the next sibling still listed", "a1", {"r1", "a3", "r2", "b1", "r3"}, "a3"},
        {"the last sibling when none follows", "a3", {"r1", "a1", "a2", "r2", "b1", "r3"}, "a2"},
        {"the parent when no sibling is left", "b1", {"r1", "a1", "a2", "a3", "r2", "r3"}, "r2"},
        {"a root: the next root, not a child of the one before", "r2", {"r1", "a1", "a2", "a3", "r3"}, "r3"},
        {"the parent went too: the parent's next sibling", "b1", {"r1", "a1", "a2", "a3", "r3"}, "r3"},
        {"nothing left", "r3", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Experiment> after;
        // after is built by walking before, so it keeps before's order whatever the order of the
        // ids in left.
        for (const Experiment& e : before) {
            for (const char* id : c.left) {
                if (e.id == id) after.push_back(e);
            }
        }
        const auto at = index_of_id(before, c.gone);
        ASSERT_TRUE(at);
        // got is an index into after, while at is an index into before.
        const auto got = experiment_in_place_of(before, *at, after);
        if (!c.expected) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(after[*got].id, c.expected);
    }
}

TEST(InPlaceOf, ParentLinksInACycleEndTheWalk) {
    // x and y name each other as parents; both went, and nothing else is a sibling.
    const auto before = experiments_of({{"x", "y"}, {"y", "x"}, {"z", {}}});
    const auto after = experiments_of({{"z", {}}});
    // x and y each name the other as parent and neither is left; z has no parent, so it is no
    // sibling of either. The walk up the parent links must stop with nothing found instead of
    // looping forever.
    EXPECT_FALSE(experiment_in_place_of(before, 0, after));
    EXPECT_FALSE(experiment_in_place_of(before, 7, after)) << "an index outside the list";
}

TEST(InPlaceOf, AGoneRunLeavesItsPlaceToTheNextRunOrTheLast) {
    auto runs_of = [](std::vector<const char*> ids) {
        std::vector<quillet::Run> list;
        for (const char* id : ids) {
            quillet::Run r;
            r.id = id;
            list.push_back(std::move(r));
        }
        return list;
    };
    const auto before = runs_of({"r1", "r2", "r3", "r4"});
    // The result indexes into the new list. r2 (index 1) is gone, and r3 now sits at index 1.
    EXPECT_EQ(run_in_place_of(before, 1, runs_of({"r1", "r3", "r4"})), 1u);
    // r2 and r3 are gone; r4 is the first later run still listed, at index 0. r0 was never in the
    // old list, so it is not considered.
    EXPECT_EQ(run_in_place_of(before, 1, runs_of({"r4", "r0"})), 0u) << "the first later run still listed";
    // r4 was last, so no later run exists; the last remaining run, r2 at index 1, is taken.
    EXPECT_EQ(run_in_place_of(before, 3, runs_of({"r1", "r2"})), 1u) << "the last";
    EXPECT_FALSE(run_in_place_of(before, 1, {}));
}

TEST(SelectionOperations, SelectingAnotherExperimentNeverInheritsARunIndex) {
    ThreeRoots fixture;
    fixture.store.add_run("ra", "a", {}, "completed", "2024-03-01");
    AppState state = fixture.store.open_state();
    // b's runs are r1 to r3; selecting run 0 there must not leave index 0 pointing into a's list
    // once a is selected.
    ASSERT_TRUE(state.select_experiment("b"));
    ASSERT_TRUE(state.select_run(0, RunLoad::Preview));
    ASSERT_TRUE(state.select_experiment("a"));
    EXPECT_FALSE(state.selected_run());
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
    // Set to a non-zero value so the test can show that each run selection scrolls back to the
    // top.
    state.summary_scroll = 7;

    // Every selection loads the run's preview and scrolls to the top; the latest metrics
    // only when asked for.
    ASSERT_TRUE(state.select_run(1, RunLoad::Preview));
    EXPECT_EQ(state.run_params.size(), 1u);
    EXPECT_EQ(state.preview_run, "r2");
    EXPECT_EQ(state.summary_scroll, 0);
    EXPECT_TRUE(state.latest_metrics.empty());

    state.summary_scroll = 7;
    ASSERT_TRUE(state.select_run(0, RunLoad::PreviewAndLatestMetrics));
    EXPECT_EQ(state.latest_metrics.size(), 1u);
    // The parameters are replaced, not merged: r1 has none, so the list ends up empty.
    EXPECT_TRUE(state.run_params.empty()) << "r1 has no params: none of r2's stay";
    EXPECT_EQ(state.preview_run, "r1");
    EXPECT_EQ(state.summary_scroll, 0);

    // Index 3 is past b's three runs; the call fails, and it leaves no run selected and no latest
    // metrics.
    EXPECT_FALSE(state.select_run(3, RunLoad::Preview));
    EXPECT_FALSE(state.selected_run());
    EXPECT_TRUE(state.latest_metrics.empty());
    EXPECT_FALSE(state.select_run_by_id("nope", RunLoad::Preview));
}

TEST(SelectionOperations, FollowingTheTreeToNothingShowsTheOverview) {
    ThreeRoots fixture;
    AppState state = fixture.store.open_state();
    state.follow_tree_selection(std::string("b"));
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    // Following the tree to no experiment clears the selection and the runs, and the summary
    // becomes the overview.
    state.follow_tree_selection(std::nullopt);
    EXPECT_FALSE(state.selected_experiment());
    EXPECT_TRUE(state.runs.empty());
    EXPECT_NE(state.selection_summary.overview(), nullptr);
}

}  // namespace
}  // namespace quillet
