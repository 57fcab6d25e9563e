// Going back to an experiment or a run reads nothing while the store is unchanged, and a
// commit from any connection in between, with no live refresh, shows its values at once:
// what a fresh start on the same store would show.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_store.h"
#include "support/statement_log.h"

namespace quillet {
namespace {

using testing::AppStore;

// A parent p with leaves a and b; a's runs have metrics, a curve, a param and an artifact.
void parent_and_leaves(AppStore& store) {
    store.add_experiment("p", "p", "p");
    store.add_experiment("a", "p/a", "a", "p");
    store.add_experiment("b", "p/b", "b", "p");
    store.add_run("a1", "a", "first", "completed", "2024-01-01");
    store.add_run("a2", "a", {}, "completed", "2024-01-02");
    store.add_run("b1", "b", {}, "completed", "2024-01-03");
    store.add_metric("a1", 1, "loss", 0.5);
    store.add_metric("a2", 2, "loss", 0.4);
    store.add_metric("b1", 1, "loss", 0.3);
    store.add_curve("a2", "train/loss", {{0, 1.0}, {1, 0.7}, {2, 0.4}});
    store.add_param("a2", "lr", "0.1");
}

// Everything a visit puts on screen.
struct Shown {
    SelectionSummary summary;
    std::vector<Run> runs;
    std::vector<ScalarMetric> latest_metrics;
    std::vector<CurveSeries> curves;
    std::vector<RunParam> params;
    bool operator==(const Shown&) const = default;
};

struct Visit {
    std::optional<std::string> experiment;  // none: nothing selected
    std::optional<std::string> run;
    bool leaf = false;  // whether a preview is on screen
};

Shown visit(AppState& state, const Visit& v) {
    state.follow_tree_selection(v.experiment);
    if (v.run) {
        EXPECT_TRUE(state.select_run_by_id(*v.run, RunLoad::PreviewAndLatestMetrics)) << *v.run;
    }
    Shown shown{state.selection_summary, state.runs, state.latest_metrics, {}, {}};
    if (v.leaf) {
        shown.curves = state.metric_histories;
        shown.params = state.run_params;
    }
    return shown;
}

const std::vector<Visit> kVisits = {{"p", {}, false}, {"a", "a2", true}, {"a", {}, true}, {{}, {}, false}};

TEST(StoreCache, ACommitBetweenTwoVisitsShowsItsValuesAtOnce) {
    struct Case {
        const char* name;
        std::function<void(AppStore&)> commit;  // from another connection, or one of our edits
    };
    const std::vector<Case> cases = {
        {"a new final value", [](AppStore& s) { s.add_metric("a2", 9, "loss", 0.05); }},
        {"a new run", [](AppStore& s) { s.add_run("a3", "a", {}, "running", "2024-01-05"); }},
        {"a curve point", [](AppStore& s) { s.add_curve("a2", "train/loss", {{3, 0.2}}); }},
        {"a param", [](AppStore& s) { s.add_param("a2", "seed", "7"); }},
        {"a renamed child", [](AppStore& s) { s.exec("UPDATE experiments SET name = 'b2' WHERE id = 'b'"); }},
        {"the program's own status edit",
         [](AppStore& s) { ASSERT_TRUE(Db::set_status(s.db_path(), EditTable::Runs, "a2", "failed").ok()); }},
        {"a deleted run", [](AppStore& s) { ASSERT_TRUE(Db::delete_run(s.db_path(), "a1").ok()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        parent_and_leaves(store);
        AppState state = store.open_state();
        std::vector<Shown> before;
        for (const Visit& v : kVisits) before.push_back(visit(state, v));

        c.commit(store);

        bool any_changed = false;
        for (std::size_t i = 0; i < kVisits.size(); ++i) {
            SCOPED_TRACE("visit " + std::to_string(i));
            const Shown again = visit(state, kVisits[i]);
            AppState fresh = store.open_state();
            EXPECT_TRUE(again == visit(fresh, kVisits[i]));
            any_changed |= !(again == before[i]);
        }
        EXPECT_TRUE(any_changed) << "the commit changed nothing on screen";
    }
}

TEST(StoreCache, RevisitsOfAnUnchangedStoreReadOnlyTheDataVersion) {
    AppStore store;
    parent_and_leaves(store);
    AppState state = store.open_state();
    std::vector<Shown> first;
    for (const Visit& v : kVisits) first.push_back(visit(state, v));

    test_support::StatementLog log(state.db.read_connection().handle());
    for (std::size_t i = 0; i < kVisits.size(); ++i) {
        SCOPED_TRACE("visit " + std::to_string(i));
        EXPECT_TRUE(visit(state, kVisits[i]) == first[i]);
    }
    const std::vector<std::string> statements = log.stop();

    const std::set<std::string> allowed = {"PRAGMA data_version", "BEGIN DEFERRED", "ROLLBACK"};
    EXPECT_FALSE(statements.empty());
    for (const auto& sql : statements) EXPECT_TRUE(allowed.count(sql)) << sql;
}

}  // namespace
}  // namespace quillet
