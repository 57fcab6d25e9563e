/*
 * Drives AppState's preview loading against a temporary store built through AppStore. Each test
 * writes an experiment, runs, curves, params and artifacts, opens state on the leaf experiment,
 * then calls reload_leaf_preview_data or reload_run_preview_data and reads metric_histories,
 * run_params, artifacts and the preview table fields. The leaf preview picks one run of the list,
 * while the run preview loads the run at an index, with curves and params ordered by name and the
 * first readable matrix table inside the store. A failed reload must leave either the same run's
 * preview whole or no preview at all, and a table, once loaded, is kept per artifact id.
 */
#include <gtest/gtest.h>

#include "app/app_store.h"
#include "support/selection.h"

namespace quillet {
namespace {

using testing::AppStore;

// A store with one leaf experiment whose runs are given by their statuses, each run
// with one curve named after it.
AppState leaf_with_runs(AppStore& store, const std::vector<std::string>& statuses) {
    // Runs are named r1, r2 and on in status order, each with a two-point curve named after it, so
    // a preview's only curve shows which run it came from.
    store.add_experiment("e1", "leaf", "leaf");
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const std::string id = "r" + std::to_string(i + 1);
        store.add_run(id, "e1", {}, statuses[i], "2024-01-0" + std::to_string(i + 1));
        store.add_curve(id, "curve_" + id, {{0, 1.0}, {1, 2.0}});
    }
    // Curves, params and artifacts written after this point are read by the next preview reload,
    // which the tests below rely on.
    AppState state = store.open_state();
    test_support::select_experiment_at(state, 0);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(state.refresh_runs().ok());
    return state;
}

TEST(LeafPreview, ChoosesTheLastCompletedRunElseTheFirst) {
    struct Case {
        std::vector<std::string> statuses;
        std::string previewed_curve;
    };
    // Case one previews r3, the later of two completed runs; in case two r1 is the only completed
    // run; the last two cases have no status spelled exactly "completed", since "Completed" does
    // not count, so the first run, r1, is shown.
    const std::vector<Case> cases = {
        {{"completed", "running", "completed"}, "curve_r3"},
        {{"completed", "running", "failed"}, "curve_r1"},
        {{"running", "failed"}, "curve_r1"},
        {{"failed", "Completed", "running"}, "curve_r1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previewed_curve);
        AppStore store;
        AppState state = leaf_with_runs(store, c.statuses);
        ASSERT_TRUE(state.reload_leaf_preview_data().ok());
        ASSERT_EQ(state.metric_histories.size(), 1u);
        EXPECT_EQ(state.metric_histories[0].first, c.previewed_curve);
        EXPECT_EQ(state.metric_histories[0].second,
                  (std::vector<SeriesPoint>{{0, 1.0}, {1, 2.0}}));
        // A leaf preview leaves no run selected.
        EXPECT_FALSE(state.selected_run());
    }
}

TEST(LeafPreview, AnEmptyRunListClearsThePreview) {
    AppStore store;
    AppState state = leaf_with_runs(store, {"completed"});
    // A 1x1 matrix on disk lets the first reload load a table, so the second reload is seen
    // clearing it.
    store.write_npy("artifacts/r1/t.npy", 1, 1, {5.0});
    store.add_artifact("a1", "r1", "table", "matrix", "artifacts/r1/t.npy",
                       R"({"axes":{"rows":"true","cols":"pred"}})");
    ASSERT_TRUE(state.reload_leaf_preview_data().ok());
    ASSERT_TRUE(state.preview_table);
    // Emptying the run list by hand, with no refresh, is enough for the next reload to drop
    // curves, artifacts and the table with its key.
    state.runs.clear();
    ASSERT_TRUE(state.reload_leaf_preview_data().ok());
    EXPECT_TRUE(state.metric_histories.empty());
    EXPECT_TRUE(state.artifacts.empty());
    EXPECT_FALSE(state.preview_table);
    EXPECT_FALSE(state.preview_table_key);
}

TEST(RunPreview, LoadsCurvesParamsArtifactsInOrder) {
    AppStore store;
    AppState state = leaf_with_runs(store, {"completed"});
    // Points given out of step order come back sorted by step, and "acc" sorts before "curve_r1".
    store.add_curve("r1", "acc", {{2, 0.5}, {1, 0.25}});
    // Params come back ordered by name, so "batch" precedes "lr".
    store.add_param("r1", "lr", "0.1");
    store.add_param("r1", "batch", "32");
    ASSERT_TRUE(state.reload_run_preview_data(0).ok());
    ASSERT_EQ(state.metric_histories.size(), 2u);
    EXPECT_EQ(state.metric_histories[0].first, "acc");
    EXPECT_EQ(state.metric_histories[0].second, (std::vector<SeriesPoint>{{1, 0.25}, {2, 0.5}}));
    EXPECT_EQ(state.metric_histories[1].first, "curve_r1");
    ASSERT_EQ(state.run_params.size(), 2u);
    EXPECT_EQ(state.run_params[0].name, "batch");

    // An index past the end changes nothing.
    state.metric_histories.clear();
    // A past-the-end index returns ok and leaves the cleared histories empty.
    ASSERT_TRUE(state.reload_run_preview_data(7).ok());
    EXPECT_TRUE(state.metric_histories.empty());
}

// A failed reload never mixes two runs: a reload of the run shown keeps its preview whole,
// and a failed load of another run leaves no preview rather than the last run's under the
// new run's title.
TEST(RunPreview, AFailedReloadKeepsTheSameRunsPreviewWholeAndNeverAnotherRuns) {
    AppStore store;
    AppState state = leaf_with_runs(store, {"completed", "completed"});
    store.add_param("r1", "lr", "0.1");
    ASSERT_TRUE(state.reload_run_preview_data(0).ok());
    // An artifact list that cannot be read (a name stored as a blob), first of r1's.
    const auto unreadable_artifact_of = [&](const char* run) {
        // The id is built from the run id, so r1 and r2 each get a distinct unreadable row.
        store.exec(std::string("INSERT INTO artifacts (id, run_id, name, kind, rel_path, created_at) VALUES ('bad_") +
                   run + "', '" + run + "', X'35', 'matrix', 'x.npy', '2024');");
    };
    unreadable_artifact_of("r1");
    // Added after the first load; its absence after the failed reload shows the kept preview is
    // the earlier one, not a partly read new one.
    store.add_param("r1", "batch", "32");
    ASSERT_FALSE(state.reload_run_preview_data(0).ok());
    EXPECT_EQ(state.preview_run, "r1");
    ASSERT_EQ(state.metric_histories.size(), 1u);
    EXPECT_EQ(state.metric_histories[0].first, "curve_r1");
    ASSERT_EQ(state.run_params.size(), 1u) << "the new param is not mixed into the kept preview";
    EXPECT_EQ(state.run_params[0].run_id, "r1");

    unreadable_artifact_of("r2");
    // A failed load of another run drops everything of r1 and clears preview_run.
    ASSERT_FALSE(state.reload_run_preview_data(1).ok());
    EXPECT_FALSE(state.preview_run);
    EXPECT_TRUE(state.metric_histories.empty());
    EXPECT_TRUE(state.run_params.empty());
    EXPECT_TRUE(state.artifacts.empty());
}

struct TableCase {
    const char* name;
    // Metadata is JSON text or absent.
    std::vector<std::tuple<std::string, std::string, std::string, testing::Opt>> artifacts;  // id, kind, path, metadata
    // Expected preview_table_key: the id of the artifact whose table loaded, or none.
    std::optional<std::string> table_key;
    // Expected row and column axis labels, present only when the metadata gives both as strings.
    std::optional<std::pair<std::string, std::string>> axes;
};

TEST(RunPreview, FirstMatrixTableAndItsAxes) {
    // The table comes from the first artifact whose kind is exactly "matrix", a2 ahead of a3;
    // metadata that is absent, invalid, has rows only or a number for rows still loads the table
    // but gives no axes; a missing file, a path leaving the store, an absolute path or a directory
    // gives neither key nor table.
    const std::vector<TableCase> cases = {
        {"labels", {{"a1", "matrix", "artifacts/r1/t.npy", R"({"axes":{"rows":"true","cols":"pred"}})"}},
         "a1", std::make_pair("true", "pred")},
        {"only the first of two", {{"a1", "image", "artifacts/r1/t.npy", {}},
                                   {"a2", "matrix", "artifacts/r1/t.npy", {}},
                                   {"a3", "matrix", "artifacts/r1/u.npy", {}}},
         "a2", std::nullopt},
        {"kind in other case", {{"a1", "Matrix", "artifacts/r1/t.npy", {}}}, std::nullopt, std::nullopt},
        {"rows only", {{"a1", "matrix", "artifacts/r1/t.npy", R"({"axes":{"rows":"x"}})"}}, "a1",
         std::nullopt},
        {"rows a number", {{"a1", "matrix", "artifacts/r1/t.npy", R"({"axes":{"rows":1,"cols":"c"}})"}},
         "a1", std::nullopt},
        {"invalid metadata", {{"a1", "matrix", "artifacts/r1/t.npy", "{axes"}}, "a1", std::nullopt},
        {"missing file", {{"a1", "matrix", "artifacts/r1/missing.npy", {}}}, std::nullopt, std::nullopt},
        {"path leaving the store", {{"a1", "matrix", "../outside.npy", {}}}, std::nullopt, std::nullopt},
        {"absolute path", {{"a1", "matrix", "/etc/passwd", {}}}, std::nullopt, std::nullopt},
        {"a directory", {{"a1", "matrix", "artifacts/r1", {}}}, std::nullopt, std::nullopt},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        AppState state = leaf_with_runs(store, {"completed"});
        // t.npy is 2x2 and u.npy 1x1, so an n_rows of 2 shows the table came from a2's file and
        // not a3's.
        store.write_npy("artifacts/r1/t.npy", 2, 2, {1, 2, 3, 4});
        store.write_npy("artifacts/r1/u.npy", 1, 1, {9});
        store.write_npy("outside.npy", 1, 1, {9});
        for (const auto& [id, kind, path, metadata] : c.artifacts) {
            store.add_artifact(id, "r1", "name_" + id, kind, path, metadata);
        }
        ASSERT_TRUE(state.reload_run_preview_data(0).ok());
        EXPECT_EQ(state.preview_table_key, c.table_key);
        // The key and the table come together: no case sets one without the other.
        EXPECT_EQ(state.preview_table.has_value(), c.table_key.has_value());
        EXPECT_EQ(state.preview_axes, c.axes);
        if (c.table_key) {
            // The table name is the artifact's name, written as "name_" plus its id.
            EXPECT_EQ(state.preview_table_name, "name_" + *c.table_key);
            EXPECT_EQ(state.preview_table->n_rows, 2u);
        }
    }
}

TEST(RunPreview, TheTableIsReadOncePerArtifactAndRetriedWhileMissing) {
    AppStore store;
    AppState state = leaf_with_runs(store, {"completed"});
    // The artifact row exists before its file does.
    store.add_artifact("a1", "r1", "t", "matrix", "artifacts/r1/t.npy");
    ASSERT_TRUE(state.reload_run_preview_data(0).ok());
    // With the file missing the reload still succeeds, only without a table.
    EXPECT_FALSE(state.preview_table);

    store.write_npy("artifacts/r1/t.npy", 1, 2, {1, 2});
    // Once the file exists, the next reload reads it.
    ASSERT_TRUE(state.reload_run_preview_data(0).ok());
    ASSERT_TRUE(state.preview_table);
    EXPECT_EQ(state.preview_table->n_cols, 2u);

    // Rewritten under the same artifact id: the loaded table stays.
    store.write_npy("artifacts/r1/t.npy", 1, 3, {1, 2, 3});
    // The artifact id is unchanged, so the table loaded before is kept rather than read again and
    // the new third column is not seen.
    ASSERT_TRUE(state.reload_run_preview_data(0).ok());
    EXPECT_EQ(state.preview_table->n_cols, 2u);
}

}  // namespace
}  // namespace quillet
