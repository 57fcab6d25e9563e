/*
 * Tests what refresh_selection_summary builds for the selected experiment. A parent gets rankings
 * of its children by each metric's final run values. A leaf gets its runs plus figures taken
 * across the store. With nothing selected the summary is an overview, and after a failed read it
 * is an unreadable entry. Each test writes experiments, runs and metrics through AppStore, and any
 * config.toml that sets metric order or direction. It then opens an AppState and selects with
 * select_experiment_at before refreshing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_store.h"
#include "support/selection.h"

namespace quillet {
namespace {

using testing::AppStore;
using Entries = std::vector<std::pair<std::string, double>>;

// Looks the position up in the loaded list so tests do not depend on the loader's order; a missing
// id records a non-fatal failure and falls back to 0, so the test goes on with the first row.
std::size_t index_of(const AppState& state, const std::string& id) {
    for (std::size_t i = 0; i < state.experiments.size(); ++i) {
        if (state.experiments[i].id == id) return i;
    }
    ADD_FAILURE() << "no experiment " << id;
    return 0;
}

// A parent "p" with children a and b whose runs logged final values.
void children_with_metrics(AppStore& store) {
    store.add_experiment("p", "p", "p");
    // b is added before a and carries node type "method", a carries "model"; the parent test
    // expects the ranking node type from b, the child created first.
    store.add_experiment("b", "p/b", "b", "p", "", "active", "method");
    store.add_experiment("a", "p/a", "a", "p", "", "active", "model");
    store.add_run("a1", "a", {}, "completed", "2024-01-01");
    store.add_run("a2", "a", {}, "completed", "2024-01-02");
    store.add_run("b1", "b", {}, "completed", "2024-01-03");
    store.add_run("b2", "b", {}, "completed", "2024-01-04");
    // a: final losses 0.3 and 0.9; b: 0.1 and 0.2. Earlier steps do not count.
    store.add_metric("a1", 1, "loss", 0.0);
    // a1's step 2 value 0.3 is its final loss, so the 0.0 at step 1 must not show up in any
    // ranking.
    store.add_metric("a1", 2, "loss", 0.3);
    store.add_metric("a2", 5, "loss", 0.9);
    store.add_metric("b1", 1, "loss", 0.1);
    store.add_metric("b2", 1, "loss", 0.2);
    // Every run logs acc 0.5, so the acc ranking is a tie and its order shows the tie-break.
    for (const char* run : {"a1", "a2", "b1", "b2"}) store.add_metric(run, 1, "acc", 0.5);
    store.add_metric("a1", 1, "zeta", 1.0);
    // gain repeats the loss values, yet ranks higher-first: a's best is 0.9 from a2, b's is 0.2.
    // Loss ranks lower-first: b 0.1 before a 0.3. So the direction follows the metric's name, not
    // its numbers.
    store.add_metric("a1", 1, "gain", 0.3);
    store.add_metric("a2", 1, "gain", 0.9);
    store.add_metric("b1", 1, "gain", 0.1);
    store.add_metric("b2", 1, "gain", 0.2);
}

TEST(ParentSummary, RankingsInBothDirectionsWithStableTies) {
    AppStore store;
    children_with_metrics(store);
    AppState state = store.open_state();
    test_support::select_experiment_at(state, index_of(state, "p"));
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    const auto* parent = state.selection_summary.parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->name, "p");
    EXPECT_EQ(parent->ranking_node_type(), "method");  // b was created first
    EXPECT_EQ(parent->experiment_count(), 2);
    EXPECT_EQ(parent->run_count(), 4);
    // Without a configured order the four metrics come in name order: acc, gain, loss, zeta.
    ASSERT_EQ(parent->rankings.size(), 4u);
    EXPECT_EQ(parent->rankings[0].metric, "acc");
    EXPECT_FALSE(parent->rankings[0].lower_is_better);
    // Each child's entry is its best final value among its runs in the ranking's direction; equal
    // values fall back to the child's name.
    EXPECT_EQ(parent->rankings[0].entries, (Entries{{"a", 0.5}, {"b", 0.5}}));  // tie: name order
    EXPECT_EQ(parent->rankings[1].metric, "gain");
    EXPECT_EQ(parent->rankings[1].entries, (Entries{{"a", 0.9}, {"b", 0.2}}));
    EXPECT_EQ(parent->rankings[2].metric, "loss");
    EXPECT_TRUE(parent->rankings[2].lower_is_better);
    EXPECT_EQ(parent->rankings[2].entries, (Entries{{"b", 0.1}, {"a", 0.3}}));
    EXPECT_EQ(parent->rankings[3].metric, "zeta");  // logged by one child only
    EXPECT_EQ(parent->rankings[3].entries, (Entries{{"a", 1.0}}));
    // a is listed first even though b was added first.
    ASSERT_EQ(parent->child_run_counts.size(), 2u);
    EXPECT_EQ(parent->child_run_counts[0].child_name, "a");
    EXPECT_EQ(parent->child_run_counts[0].run_count, 2);
}

TEST(ParentSummary, ChildrenWhoseRunsAllDivergedRankLastInBothDirections) {
    AppStore store;
    store.add_experiment("p", "p", "p");
    // NaN is stored as NULL. "a" comes first in the query's order, "z" in the middle.
    const char* children[][3] = {{"a", "NULL", "NULL"}, {"m", "0.3", "0.5"}, {"z", "NULL", "NULL"}, {"zz", "0.1", "0.9"}};
    for (const auto& [child, loss, acc] : children) {
        store.add_experiment(child, std::string("p/") + child, child, "p");
        store.add_run(std::string(child) + "1", child, {}, "completed", "2024-01-01");
        // Each child has one run with one loss and one acc value; the format arguments are pasted
        // into the statement as SQL text.
        store.exec(fmt::format("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('{0}1', 1, 'loss', {1}),"
                               " ('{0}1', 1, 'acc', {2});",
                               child, loss, acc));
    }
    AppState state = store.open_state();
    test_support::select_experiment_at(state, index_of(state, "p"));
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    const auto* parent = state.selection_summary.parent();
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->rankings.size(), 2u);
    for (const auto& ranking : parent->rankings) {
        SCOPED_TRACE(ranking.metric);
        std::vector<std::string> order;
        for (const auto& [child, value] : ranking.entries) order.push_back(child);
        // Loss ranks lower-first (zz 0.1, m 0.3) and acc higher-first (zz 0.9, m 0.5), yet both
        // end with a then z. So NaN children sit after every number, in the order the query
        // returned them.
        EXPECT_EQ(order, (std::vector<std::string>{"zz", "m", "a", "z"}));
        ASSERT_EQ(ranking.entries.size(), 4u);
        EXPECT_TRUE(std::isnan(ranking.entries[2].second));
        EXPECT_TRUE(std::isnan(ranking.entries[3].second));
    }
}

TEST(ParentSummary, ConfiguredOrderAndDirectionLists) {
    AppStore store;
    store.write_file("config.toml",
                     "[metrics]\norder = \"loss > acc\"\nmaximize = [\"loss\"]\nminimize = [\"gain\"]\n");
    children_with_metrics(store);
    AppState state = store.open_state();
    test_support::select_experiment_at(state, index_of(state, "p"));
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    const auto* parent = state.selection_summary.parent();
    ASSERT_NE(parent, nullptr);
    std::vector<std::string> order;
    for (const auto& r : parent->rankings) order.push_back(r.metric);
    // Metrics named in the order come first; the others follow in name order.
    EXPECT_EQ(order, (std::vector<std::string>{"loss", "acc", "gain", "zeta"}));
    // Maximized loss takes each child's highest final value: a 0.9 from a2, b 0.2 from b2.
    // Minimized gain at index 2 gives b 0.1 then a 0.3.
    EXPECT_EQ(parent->rankings[0].entries, (Entries{{"a", 0.9}, {"b", 0.2}}));
    EXPECT_EQ(parent->rankings[2].entries, (Entries{{"b", 0.1}, {"a", 0.3}}));
}

TEST(ParentSummary, ChildrenWithoutRunsHaveNoRankings) {
    AppStore store;
    store.add_experiment("p", "p", "p");
    store.add_experiment("c1", "p/x", "x", "p");
    // Both children share the name "x" but differ in path; neither has runs, and neither is given
    // a node type.
    store.add_experiment("c2", "p/y", "x", "p");
    AppState state = store.open_state();
    test_support::select_experiment_at(state, 0);
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    const auto* parent = state.selection_summary.parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->rankings.empty());
    EXPECT_FALSE(parent->child_node_type);
    ASSERT_EQ(parent->child_run_counts.size(), 2u);
    // Children without runs are still listed, with a count of zero, though no ranking is built.
    EXPECT_EQ(parent->child_run_counts[1].run_count, 0);
}

TEST(LeafSummary, RunsAsLoadedAndStoreWideFigures) {
    AppStore store;
    // "rev_alpha" orders metric names in reverse name order, so loss comes before acc.
    store.write_file("config.toml", "[metrics]\norder = \"rev_alpha\"\n");
    store.add_experiment("p", "p", "p");
    store.add_experiment("c", "p/c", "c", "p", "", "archived");
    store.add_run("r1", "p", {}, "archived", "2024-01-01", {}, R"({"lr":1})");
    store.add_run("r2", "p", {}, "completed", "2024-01-02", {}, R"({"lr":1})");
    store.add_run("r3", "p", {}, "completed", "2024-01-03", {}, R"({"lr": 1})");
    // r1 is archived and so hidden with the default settings; r4 is added without a config.
    store.add_run("r4", "p", {}, "completed", "2024-01-04");
    store.add_metric("r1", 1, "loss", 1.0);
    store.add_metric("r2", 1, "loss", 3.0);
    store.add_metric("r2", 1, "acc", 0.5);
    AppState state = store.open_state();
    test_support::select_experiment_at(state, 0);
    // The runs are loaded before the summary so the leaf can show the list as loaded: three runs,
    // without the hidden r1.
    ASSERT_TRUE(state.refresh_runs().ok());
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    // The only child is archived and hidden: a leaf.
    const auto* leaf = state.selection_summary.leaf();
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->runs.size(), 3u);
    ASSERT_EQ(leaf->run_metrics.size(), 3u);
    // The first listed run holds both metrics.
    ASSERT_EQ(leaf->run_metrics[0].size(), 2u);
    EXPECT_EQ(leaf->run_metrics[0][0].name, "loss");  // reverse order
    ASSERT_EQ(leaf->aggregates.size(), 2u);
    EXPECT_EQ(leaf->aggregates[0].name, "loss");
    // Aggregates are counted across the store: loss has values from r2 and from the hidden r1.
    EXPECT_EQ(leaf->aggregates[0].count, 2);  // the hidden archived run counts too
    EXPECT_EQ(leaf->unique_configs, 2);

    // Showing archived makes c visible, so p now has a child and is summed up as a parent.
    state.show_archived = true;
    ASSERT_TRUE(state.refresh_experiments().ok());
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    EXPECT_NE(state.selection_summary.parent(), nullptr);
}

// A parent's own runs are summed up exactly as the same runs were as a leaf, so a child added
// under a leaf changes nothing of what its runs show; a parent without runs has none.
TEST(ParentSummary, OwnRunsAsTheLeafTheyWere) {
    AppStore store;
    store.add_experiment("cls", "cls", "cls");
    store.add_run("r1", "cls", "first", "completed", "2024-01-01", {}, R"({"lr":1})");
    store.add_run("r2", "cls", "second", "running", "2024-01-02", {}, R"({"lr":2})");
    store.add_metric("r1", 1, "loss", 0.4);
    store.add_metric("r2", 1, "loss", 0.2);
    store.add_metric("r2", 1, "acc", 0.9);
    AppState state = store.open_state();
    test_support::select_experiment_at(state, 0);
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    // Copied by value, because the refresh below replaces the summary that the pointer reads.
    const LeafSummary as_leaf = *state.selection_summary.leaf();
    ASSERT_EQ(as_leaf.runs.size(), 2u);

    store.add_experiment("sub", "cls/sub", "sub", "cls");
    store.add_run("s1", "sub", {}, "completed", "2024-01-03");
    store.add_metric("s1", 1, "loss", 0.1);
    // refresh_live reloads after the tracker's writes and rebuilds the summary; cls now has the
    // child sub, so it turns into a parent.
    ASSERT_TRUE(state.refresh_live().ok());
    const auto* parent = state.selection_summary.parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->run_count(), 3);  // the parent's own figures take in the child's run
    // own_runs must equal the earlier leaf copy field for field, so adding sub changed nothing
    // about how cls's own two runs are summed up.
    EXPECT_EQ(parent->own_runs, as_leaf);
    // The accessor hands out a pointer into the parent's own_runs, not a separate copy.
    EXPECT_EQ(state.selection_summary.own_runs(), &*parent->own_runs);

    // With cls's own runs gone it stays a parent because of sub, but own_runs is empty and the
    // accessor returns null.
    store.exec("DELETE FROM runs WHERE experiment_id = 'cls'");
    ASSERT_TRUE(state.refresh_live().ok());
    ASSERT_NE(state.selection_summary.parent(), nullptr);
    EXPECT_FALSE(state.selection_summary.parent()->own_runs.has_value());
    EXPECT_EQ(state.selection_summary.own_runs(), nullptr);
}

// A failed rebuild keeps the summary only when it is of the same selection: a new selection
// shows nothing of the one before, only that its data cannot be read.
TEST(SelectionSummaryRefresh, OutOfRangeKeepsAndFailureKeepsOnlyTheSameSelection) {
    AppStore store;
    store.add_experiment("e", "e", "e");
    store.add_run("r1", "e", {}, "completed", "2024-01-01");
    AppState state = store.open_state();
    test_support::select_experiment_at(state, 0);
    ASSERT_TRUE(state.refresh_runs().ok());
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    ASSERT_NE(state.selection_summary.leaf(), nullptr);

    // Index 3 is past the one loaded experiment; the refresh still succeeds and the leaf of e
    // stays in place.
    test_support::select_experiment_at(state, 3);
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    ASSERT_NE(state.selection_summary.leaf(), nullptr);

    state.clear_selection();
    ASSERT_TRUE(state.refresh_experiments().ok());  // the list back in full
    // The non-numeric metric value 'x' makes any read of r1's metrics fail.
    store.exec("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('r1', 1, 'm', 'x');");
    // With the selection cleared, the overview is built without reading metrics, so the bad row
    // does not fail it.
    ASSERT_TRUE(state.refresh_selection_summary().ok());  // the overview reads no metrics
    ASSERT_NE(state.selection_summary.overview(), nullptr);
    test_support::select_experiment_at(state, 0);
    // e is a different selection from the overview before it, so the failure shows an unreadable
    // entry naming e instead of old data.
    ASSERT_FALSE(state.refresh_selection_summary().ok());
    ASSERT_NE(state.selection_summary.unreadable(), nullptr);
    EXPECT_EQ(state.selection_summary.unreadable()->experiment_name, "e");

    store.exec("DELETE FROM scalar_metrics WHERE value = 'x'");
    ASSERT_TRUE(state.refresh_selection_summary().ok());
    ASSERT_NE(state.selection_summary.leaf(), nullptr);
    store.exec("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('r1', 1, 'm', 'x');");
    // The failing rebuild is now for the same selection as the leaf already shown, so the leaf is
    // kept while the refresh still reports the error.
    ASSERT_FALSE(state.refresh_selection_summary().ok());
    EXPECT_NE(state.selection_summary.leaf(), nullptr);
}

}  // namespace
}  // namespace quillet
