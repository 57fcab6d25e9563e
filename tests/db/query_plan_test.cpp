// No read may walk the whole scalar_metrics or curve_points table: on a large store
// that is a full second per refresh. Every statement the reads run is captured and
// its query plan checked.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "db/db.h"
#include "support/statement_log.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// The names a statement gives the two big tables: the table names and their aliases.
std::set<std::string> big_table_aliases(const std::string& sql) {
    static const std::set<std::string> keywords = {"WHERE", "INNER", "JOIN", "ON", "GROUP", "ORDER", "LEFT",
                                                   "CROSS", "LIMIT", "AS", "USING", "UNION"};
    std::set<std::string> aliases = {"scalar_metrics", "curve_points"};
    const std::regex pattern(R"(\b(scalar_metrics|curve_points)\s+(?:AS\s+)?([A-Za-z_][A-Za-z0-9_]*))",
                             std::regex::icase);
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), pattern); it != std::sregex_iterator(); ++it) {
        std::string alias = (*it)[2];
        std::string upper = alias;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!keywords.count(upper)) aliases.insert(alias);
    }
    return aliases;
}

TEST(QueryPlans, NoReadScansTheMetricTables) {
    TempStore store;
    store.add_experiment("p", "p");
    store.add_experiment("p/c", "p/c", "p");
    store.add_run("r1", "p/c");
    store.add_metric("r1", "loss", 1, 0.5);
    store.add_curve_point("r1", "train/loss", 1, 0.5);
    // A value a tracker does not write sends the per-child bests to their general statement.
    store.add_experiment("q", "q");
    store.add_experiment("q/c", "q/c", "q");
    store.add_run("r2", "q/c");
    store.exec("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('r2', 1, 'loss', 'text')");
    const quillet::Db db = store.open_db();
    test_support::StatementLog log(db.read_connection().handle());

    // Every read of Db, so that a read added later is covered once it is listed here.
    (void)db.data_version();
    (void)db.has_running_runs();
    (void)db.count_all_runs();
    (void)db.list_experiments();
    (void)db.get_experiment("p");
    (void)db.list_runs("p");
    (void)db.get_run("r1");
    (void)db.recent_runs(5);
    (void)db.search("loss");
    (void)db.list_models();
    (void)db.get_model("m");
    (void)db.list_all_lineage();
    (void)db.list_artifacts("r1");
    (void)db.list_run_params("r1");
    (void)db.list_todos({}, {});
    (void)db.list_todos(quillet::TodoScope(quillet::TodoScopeKind::Run), {});
    (void)db.list_todos(quillet::TodoScope(quillet::TodoScopeKind::Run), "r1");
    (void)db.get_latest_metrics("r1");
    (void)db.list_curve_names("r1");
    (void)db.list_curve_points("r1", "train/loss");
    (void)db.list_curve_series("r1", "train/loss");
    (void)db.count_leaf_experiments();
    (void)db.count_descendant_experiments("p");
    (void)db.count_runs_for_subtree("p");
    (void)db.runs_by_status_for_subtree("p");
    (void)db.run_counts_by_child("p");
    (void)db.aggregate_final_metrics("p/c");
    (void)db.child_best_metrics("p");
    (void)db.child_best_metrics("q");
    (void)db.count_unique_configs("p/c");
    const std::vector<std::string> recorded = log.stop();
    const std::set<std::string> statements(recorded.begin(), recorded.end());
    ASSERT_GT(statements.size(), 20u);

    bool saw_metric_query = false;
    for (const auto& sql : statements) {
        SCOPED_TRACE(sql);
        const auto aliases = big_table_aliases(sql);
        auto plan = db.read_connection().prepare("EXPLAIN QUERY PLAN " + sql);
        ASSERT_TRUE(plan.ok()) << plan.error().message();
        while (*plan->step()) {
            const std::string detail = *plan->text(3);
            if (detail.find("scalar_metrics") != std::string::npos || sql.find("scalar_metrics") != std::string::npos)
                saw_metric_query = true;
            // "SCAN x" reads every row of x (also "SCAN x USING COVERING INDEX"); "SEARCH x" seeks.
            const std::regex scan(R"(^SCAN (\S+))");
            std::smatch m;
            if (std::regex_search(detail, m, scan)) {
                EXPECT_EQ(aliases.count(m[1]), 0u) << detail;
            }
        }
    }
    EXPECT_TRUE(saw_metric_query);
}

TEST(QueryPlans, ThePlainGroupByFormIsCaughtByTheCheck) {
    // The check itself must see a full scan where there is one.
    TempStore store;
    const quillet::Db db = store.open_db();
    auto plan = db.read_connection().prepare(
        "EXPLAIN QUERY PLAN SELECT run_id, name, MAX(step) AS max_step FROM scalar_metrics GROUP BY run_id, name");
    ASSERT_TRUE(plan.ok());
    bool scanned = false;
    while (*plan->step()) scanned |= plan->text(3)->rfind("SCAN scalar_metrics", 0) == 0;
    EXPECT_TRUE(scanned);
}

}  // namespace
