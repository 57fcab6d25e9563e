/*
 * Tests the compare data: how runs are loaded for the marked ids, how their labels are made, how
 * metric, parameter, config and curve keys are unioned and ordered, how matrix artifacts become
 * tables, and how a reload keeps scroll state or, on failure, the previous data. Most tests fill
 * an AppStore, open a state, set marked_runs and call reload_compare_data, then read
 * state.compare. Smaller tests call the pure helpers (format_json_value, collect_config_keys,
 * index_compare_rows) directly on parsed JSON or a bare CompareData.
 */
#include <gtest/gtest.h>

#include "app/app_store.h"

namespace quillet {
namespace {

using nlohmann::json;
using testing::AppStore;

// What a view keeps for one build of the compare data is known by the data's load identity:
// no two CompareData alive share one, whether copied, moved or indexed again after a change.
TEST(LoadIdentity, NoTwoCompareDataAliveShareOne) {
    CompareData built;
    // Indexing gives the data a load identity; before this the value would not be checked.
    index_compare_rows(built);
    const std::uint64_t load = built.load.value();
    // A copy gets a fresh identity, so a view holding state for the original never applies it to a
    // copy that may since have changed.
    CompareData copy = built;
    EXPECT_NE(copy.load.value(), load) << "a copy may be changed apart from what it copies";
    CompareData moved = std::move(built);
    EXPECT_EQ(moved.load.value(), load) << "a move hands the build over";
    EXPECT_NE(built.load.value(), load) << "and leaves the source another";
    // Copy-assignment also gives the target an identity of its own instead of the source's.
    copy = moved;
    EXPECT_NE(copy.load.value(), load);
    // Changing a key list alone does not change the identity; the reindex that must follow it
    // does.
    moved.param_keys.push_back("lr");
    index_compare_rows(moved);
    EXPECT_NE(moved.load.value(), load) << "whoever changes the keys indexes them again";
}

TEST(FormatJsonValue, OneLineTexts) {
    // Scalars keep their JSON form (1.0 stays 1.0, -0.0 keeps its sign, large and tiny numbers
    // keep exponent or decimal form as written), strings lose their quotes with escapes resolved,
    // and arrays and objects show only their top-level element count in brackets or braces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"null", "null"},
        {"true", "true"},
        {"false", "false"},
        {"1", "1"},
        {"-3", "-3"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.0", "1.0"},
        {"0.25", "0.25"},
        {"-0.0", "-0.0"},
        {"1e16", "1e16"},
        {"123456789012345.6", "123456789012345.6"},
        {"1.5e-7", "1.5e-7"},
        {"0.00001", "0.00001"},
        {R"("a\"b")", "a\"b"},
        {R"("")", ""},
        {"[1, 2, 3]", "[3]"},
        {"[]", "[0]"},
        {"{}", "{0}"},
        {R"({"a": 1, "b": {"c": 2}})", "{2}"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(format_json_value(json::parse(text)), expected) << text;
    }
}

// The shown texts of a list of keys.
std::vector<std::string> texts_of(const std::vector<ConfigKey>& keys) {
    // Only the shown text is compared, so two keys with different paths but the same text look
    // equal here.
    std::vector<std::string> out;
    for (const ConfigKey& k : keys) out.push_back(k.text);
    return out;
}

// Only leaves become keys: an empty object adds nothing, while null and arrays count as leaves.
// nlohmann::json keeps object members sorted by key, so member order here is alphabetical.
TEST(CollectConfigKeys, LeavesInMemberOrderOnceByPath) {
    std::vector<ConfigKey> keys;
    collect_config_keys(json::parse(R"({"seed": 1, "optimizer": {"lr": 0.1, "betas": [0.9, 0.99]},
                                        "empty": {}, "z": null})"),
                        keys);
    EXPECT_EQ(texts_of(keys), (std::vector<std::string>{"optimizer.betas", "optimizer.lr", "seed", "z"}));
    // A second call only appends paths not yet collected: optimizer.lr is already there, and a.b
    // goes at the end rather than into sorted place.
    collect_config_keys(json::parse(R"({"optimizer": {"lr": 1}, "a.b": 1})"), keys);
    EXPECT_EQ(texts_of(keys), (std::vector<std::string>{"optimizer.betas", "optimizer.lr", "seed", "z", "a.b"}));
    // A top-level array has no member names, so it adds no key at all.
    collect_config_keys(json::parse("[1, 2]"), keys);
    EXPECT_EQ(keys.size(), 5u) << "an array has no members";

    struct Case {
        const char* what;
        const char* config;
        std::vector<std::vector<std::string>> paths;
    };
    // Each case compares whole paths, not texts, so a dot inside a name stays one component and an
    // empty name is still a component.
    const std::vector<Case> cases = {
        {"a dot inside a member name", R"({"loss.weight": 0.1})", {{"loss.weight"}}},
        {"nested objects", R"({"a": {"b": {"c": 1}}, "d": 2})", {{"a", "b", "c"}, {"d"}}},
        {"an empty member name", R"({"": 1, "x": {"": 2}})", {{""}, {"x", ""}}},
        {"two paths that show the same text", R"({"a.b": 1, "a": {"b": 2}})", {{"a", "b"}, {"a.b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ConfigKey> found;
        collect_config_keys(json::parse(c.config), found);
        std::vector<std::vector<std::string>> paths;
        for (const ConfigKey& k : found) paths.push_back(k.path);
        EXPECT_EQ(paths, c.paths);
    }
    // The text joins the path with dots, so a trailing empty component leaves a trailing dot.
    EXPECT_EQ(ConfigKey({"x", ""}).text, "x.");
}

class CompareReload : public ::testing::Test {
protected:
    AppStore store;
};

// A compared run reads as its experiment's name and its own label (its name, else its short
// id); runs that read alike grow their experiments' parents in front, then their ids after.
// The run's part, from its "/", is what a cut keeps longest.
TEST(CompareReloadLabels, RunsReadAsTheirExperimentAndTheirOwnLabel) {
    struct ExperimentRow {
        const char* id;
        const char* path;
        const char* name;
    };
    struct RunRow {
        const char* id;
        const char* experiment;
        std::optional<std::string> name;
    };
    struct Shown {
        std::string label;
        std::size_t run_from;
    };
    struct Case {
        const char* what;
        std::vector<ExperimentRow> experiments;
        std::vector<RunRow> runs;
        std::vector<Shown> shown;  // one per run, marked in order
    };
    // A nameless run shows the last eight characters of its id, as both long ids here show; an id
    // shorter than that, like r1, shows whole.
    const std::vector<Case> cases = {
        {"runs of one experiment, named and nameless",
         {{"e1", "cv/vision", "vision"}},
         {{"ra", "e1", "a"}, {"rb", "e1", "b"}, {"01HZX3K9VISNAMEL", "e1", std::nullopt}},
         {{"vision/a", 6}, {"vision/b", 6}, {"vision/VISNAMEL", 6}}},
        {"runs of an experiment gone: their own label alone, an empty name as none",
         {},
         {{"01HZX3K9ABCDEFGH", "gone", std::nullopt}, {"r1", "gone", ""}, {"r2", "gone", "kept"}},
         {{"ABCDEFGH", 0}, {"r1", 0}, {"kept", 0}}},
        {"one name in experiments named alike: their parents in front, then the ids",
         {{"e2", "x/cls", "cls"}, {"e3", "y/cls", "cls"}},
         {{"seed-x-1", "e2", "seed"}, {"seed-y-1", "e3", "seed"}, {"seed-x-2", "e2", "seed"}},
         {{"x/cls/seed seed-x-1", 5}, {"y/cls/seed", 5}, {"x/cls/seed seed-x-2", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case, so rows of one case never reach another.
        AppStore store;
        for (const ExperimentRow& e : c.experiments) store.add_experiment(e.id, e.path, e.name);
        // Day numbers give each run a later start than the one before; the single-digit form holds
        // for up to nine runs.
        int day = 1;
        for (const RunRow& r : c.runs) {
            store.add_run(r.id, r.experiment, r.name, "completed", "2024-01-0" + std::to_string(day++));
        }
        AppState state = store.open_state();
        // Runs are marked in the order listed, which is the order the labels are checked in.
        for (const RunRow& r : c.runs) state.marked_runs.push_back(r.id);
        ASSERT_TRUE(state.reload_compare_data().ok());
        ASSERT_EQ(state.compare->runs.size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(state.compare->runs[i].display_label(), c.shown[i].label) << i;
            EXPECT_EQ(state.compare->runs[i].run_part_from(), c.shown[i].run_from) << i;
        }
    }
}

// An experiment id among the marks stands for its latest completed run: e1 gives r2, since r3 is
// still running, and e2 gives nothing, having no completed run. The explicitly marked s2 is kept
// although archived, and the repeated r2 appears only once, at its first place.
TEST_F(CompareReload, AnExperimentMarkStandsForItsLatestCompletedRun) {
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    store.add_run("r2", "e1", {}, "completed", "2024-01-02");
    store.add_run("r3", "e1", {}, "running", "2024-01-03");
    store.add_experiment("e2", "b", "b");
    store.add_run("s1", "e2", {}, "failed", "2024-01-01");
    store.add_run("s2", "e2", {}, "archived", "2024-01-02");
    AppState state = store.open_state();
    state.marked_runs = {"e1", "r2", "e2", "s2", "r2"};
    ASSERT_TRUE(state.reload_compare_data().ok());
    std::vector<std::string> ids;
    for (const auto& r : state.compare->runs) ids.push_back(r.run.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"r2", "s2"}));
}

TEST_F(CompareReload, KeyUnionsFollowTheirOrders) {
    // The metrics order puts val_loss and acc first, and the info fields exclude every key under
    // optimizer.
    store.write_file("config.toml",
                     "[metrics]\norder = \"val_loss > acc\"\n[info]\nfields = [\"!optimizer.*\"]\n");
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01",
                  {}, R"({"a": {"b": 1}, "optimizer": {"lr": 0.1}, "seed": 1})");
    store.add_run("r2", "e1", {}, "completed", "2024-01-02", {}, R"({"a.b": 2, "Seed": 3})");
    store.add_run("r3", "e1", {}, "completed", "2024-01-03", {}, "{not json");
    store.add_metric("r1", 1, "acc", 0.5);
    store.add_metric("r1", 1, "Loss", 0.5);
    store.add_metric("r2", 1, "val_loss", 0.4);
    store.add_metric("r3", 1, "acc", 0.6);
    store.add_param("r1", "lr", "0.1");
    store.add_param("r2", "batch", "4");
    store.add_param("r2", "lr", "0.2");
    store.add_curve("r1", "train/loss", {{1, 1.0}});
    store.add_curve("r2", "train/acc", {{1, 1.0}});
    store.add_curve("r3", "train/loss", {{1, 1.0}});
    AppState state = store.open_state();
    state.marked_runs = {"r1", "r2", "r3"};
    ASSERT_TRUE(state.reload_compare_data().ok());
    const CompareData& c = *state.compare;
    ASSERT_EQ(c.runs.size(), 3u);
    // r3's config is not valid JSON, so it has no parsed config and adds no config keys; its
    // metrics and curve still count.
    EXPECT_FALSE(c.runs[2].config);
    // Listed metrics come in their configured order, and the rest, like Loss, follow after them;
    // the parameter keys are the sorted union of both runs'.
    EXPECT_EQ(c.metric_keys, (std::vector<std::string>{"val_loss", "acc", "Loss"}));
    EXPECT_EQ(c.param_keys, (std::vector<std::string>{"batch", "lr"}));
    // {"a": {"b": 1}} and {"a.b": 2} are two keys that show the same text.
    EXPECT_EQ(c.config_keys, (std::vector<ConfigKey>{ConfigKey({"Seed"}), ConfigKey({"a", "b"}), ConfigKey({"a.b"}),
                                                     ConfigKey({"seed"})}));
    EXPECT_TRUE(c.rows_indexed()) << "the loader indexes the pivot and config rows";
    // One text per key and run, key by key: Seed (-, 3, -), a/b (1, -, -), a.b (-, 2, -), seed (1,
    // -, -), with "-" where a run lacks the key.
    EXPECT_EQ(c.rows.config_texts, (std::vector<std::string>{"-", "3", "-", "1", "-", "-", "-", "2", "-", "1", "-", "-"}));
    EXPECT_EQ(c.curve_names, (std::vector<std::string>{"train/acc", "train/loss"}));
}

// Only artifacts of kind "matrix" whose file reads become tables: a2's file is missing and a4 is
// an image, so two tables remain, in artifact order.
TEST_F(CompareReload, TablesAreReadFromEveryReadableMatrixArtifact) {
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    store.write_npy("artifacts/r1/one.npy", 1, 1, {1});
    store.write_npy("artifacts/r1/two.npy", 2, 1, {1, 2});
    store.add_artifact("a1", "r1", "confusion", "matrix", "artifacts/r1/one.npy");
    store.add_artifact("a2", "r1", "missing", "matrix", "artifacts/r1/none.npy");
    store.add_artifact("a3", "r1", "attention", "matrix", "artifacts/r1/two.npy",
                       R"({"axes":{"rows":"q","cols":"k"}})");
    store.add_artifact("a4", "r1", "picture", "image", "artifacts/r1/two.npy");
    AppState state = store.open_state();
    state.marked_runs = {"r1"};
    ASSERT_TRUE(state.reload_compare_data().ok());
    const auto& tables = state.compare->runs[0].matrix_tables;
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "confusion");
    EXPECT_FALSE(tables[0].axes);
    EXPECT_EQ(tables[1].name, "attention");
    EXPECT_EQ(tables[1].table.n_rows, 2u);
    // Axis names come from the artifact's metadata; confusion has none, so its axes are empty.
    EXPECT_EQ(tables[1].axes, std::make_pair(std::string("q"), std::string("k")));
    // The table names across runs are sorted, unlike the per-run list above.
    EXPECT_EQ(state.compare->table_names, (std::vector<std::string>{"attention", "confusion"}));
}

// A reload keeps the scroll position and viewport height but resets total_lines, which the next
// draw measures again.
TEST_F(CompareReload, ScrollSurvivesReloadsAndAFailureKeepsThePreviousData) {
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    store.add_run("r2", "e1", {}, "completed", "2024-01-02");
    AppState state = store.open_state();
    state.marked_runs = {"r1"};
    ASSERT_TRUE(state.reload_compare_data().ok());
    state.compare->scroll = 7;
    state.compare->viewport_height = 20;
    state.compare->total_lines = 50;
    state.marked_runs = {"r1", "r2"};
    ASSERT_TRUE(state.reload_compare_data().ok());
    EXPECT_EQ(state.compare->runs.size(), 2u);
    EXPECT_EQ(state.compare->scroll, 7);
    EXPECT_EQ(state.compare->viewport_height, 20u);
    EXPECT_EQ(state.compare->total_lines, 0u);

    // r2's metrics become unreadable: the reload fails and the old data stays.
    store.exec("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('r2', 1, 'm', 'text');");
    ASSERT_FALSE(state.reload_compare_data().ok());
    EXPECT_EQ(state.compare->runs.size(), 2u);
    EXPECT_EQ(state.compare->scroll, 7);

    // With no marks the data has no runs and no keys; dropped data starts at the top.
    state.compare.reset();
    state.marked_runs.clear();
    ASSERT_TRUE(state.reload_compare_data().ok());
    EXPECT_TRUE(state.compare->runs.empty());
    EXPECT_TRUE(state.compare->metric_keys.empty());
    EXPECT_EQ(state.compare->scroll, 0);
}

// A live refresh builds no compare data where there is none, and rebuilds existing data so new
// metrics show.
TEST_F(CompareReload, LiveRefreshRebuildsPresentCompareDataOnly) {
    store.add_experiment("e1", "a", "a");
    store.add_run("r1", "e1", {}, "completed", "2024-01-01");
    AppState state = store.open_state();
    state.marked_runs = {"r1"};
    ASSERT_TRUE(state.refresh_live().ok());
    EXPECT_FALSE(state.compare);
    ASSERT_TRUE(state.reload_compare_data().ok());
    // Added after the first reload, so it appears only if the live refresh read the store again.
    store.add_metric("r1", 3, "acc", 0.75);
    ASSERT_TRUE(state.refresh_live().ok());
    ASSERT_EQ(state.compare->runs[0].latest_metrics.size(), 1u);
    EXPECT_EQ(state.compare->metric_keys, std::vector<std::string>{"acc"});
}

}  // namespace
}  // namespace quillet
