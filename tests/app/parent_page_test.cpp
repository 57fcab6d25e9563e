// A parent's page through the real selection, archived experiments hidden and shown: every
// parent of a generated tree shows the per-child counts and bests of the statements that
// test the subtree on every pair of child and experiment.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "db/child_statements.h"
#include "db/rows.h"
#include "support/child_tree_store.h"
#include "support/statement_rows.h"
#include "support/temp_store.h"

namespace {

// A statement's rows for the parent (a failure to read them fails the test).
template <typename T, typename ReadRow>
std::vector<T> rows_for(const quillet::Db& db, std::string_view sql, std::string_view parent, ReadRow read_row) {
    auto rows = test_support::statement_rows<T>(db, sql, parent, read_row);
    EXPECT_TRUE(rows.ok()) << rows.error().message();
    return rows.ok() ? std::move(rows).value() : std::vector<T>{};
}

TEST(ParentPage, EveryParentShowsThePairwiseStatementsCountsAndBests) {
    namespace statements = quillet::child_statements;
    for (const auto& shape : test_support::kChildTreeShapes) {
        SCOPED_TRACE(shape.name);
        test_support::TempStore store;
        (void)test_support::add_child_tree(store, shape);
        for (const bool show_archived : {false, true}) {
            SCOPED_TRACE(show_archived ? "archived shown" : "archived hidden");
            auto created = quillet::AppState::create(store.open_db(), store.dir());
            ASSERT_TRUE(created.ok()) << created.error().message();
            quillet::AppState& state = *created;
            state.show_archived = show_archived;
            state.refresh_after_edit();
            std::size_t parents = 0;
            const std::vector<quillet::Experiment> experiments = state.experiments;
            for (const quillet::Experiment& e : experiments) {
                SCOPED_TRACE(e.id);
                state.follow_tree_selection(e.id);  // as the tree's keys select
                const auto* page = state.selection_summary.parent();
                if (!page) continue;
                ++parents;
                EXPECT_EQ(page->child_run_counts, rows_for<quillet::ChildRunCount>(
                                                      state.db, statements::kRunCountsByChild, e.id,
                                                      quillet::rows::child_run_count));
                // Each ranking entry is its child's best in the metric's direction, and every
                // best is in its metric's ranking.
                std::map<std::pair<std::string, std::string>, quillet::ChildBest> bests;
                for (const auto& b : rows_for<quillet::ChildBest>(state.db, statements::kChildBestMetrics, e.id,
                                                                        quillet::rows::child_best)) {
                    bests.emplace(std::pair(b.metric_name, b.child_name), b);
                }
                std::size_t entries = 0;
                for (const auto& ranking : page->rankings) {
                    for (const auto& [child, value] : ranking.entries) {
                        SCOPED_TRACE(ranking.metric + " " + child);
                        const auto found = bests.find({ranking.metric, child});
                        ASSERT_NE(found, bests.end());
                        const double want = ranking.lower_is_better ? found->second.min : found->second.max;
                        EXPECT_TRUE((std::isnan(want) && std::isnan(value)) || want == value) << value;
                    }
                    entries += ranking.entries.size();
                }
                EXPECT_EQ(entries, bests.size());
            }
            EXPECT_GT(parents, 3u);
        }
    }
}

}  // namespace
