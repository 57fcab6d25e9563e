// The per-child reads (each direct child's run count and best final values) find every
// subtree at once by sorting the experiments; on generated trees they must give exactly the
// rows of the statements that test the subtree on every pair of child and experiment, and,
// where the paths hold no LIKE wildcard and no letter-case twins, of the LIKE forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/child_statements.h"
#include "db/db.h"
#include "db/reference_sql.h"
#include "db/rows.h"
#include "support/child_tree_store.h"
#include "support/statement_rows.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// A child best as text, NaN spelled out, so that two lists compare whole and print readably.
std::vector<std::string> bests_text(const std::vector<quillet::ChildBest>& bests) {
    const auto number = [](double v) { return std::isnan(v) ? std::string("NaN") : std::to_string(v); };
    std::vector<std::string> out;
    for (const auto& b : bests) {
        out.push_back(b.child_name + " " + b.metric_name + " " + number(b.min) + " " + number(b.max));
    }
    return out;
}

// Both reads of `parent` against the statements `counts_sql` and `bests_sql`: the same rows
// in the same order, or the same error.
void expect_same_reads(const quillet::Db& db, const std::string& parent, std::string_view counts_sql,
                       std::string_view bests_sql) {
    auto counts = db.run_counts_by_child(parent);
    auto want_counts =
        test_support::statement_rows<quillet::ChildRunCount>(db, counts_sql, parent, quillet::rows::child_run_count);
    ASSERT_EQ(counts.ok(), want_counts.ok()) << (counts.ok() ? want_counts : counts).error().message();
    if (counts.ok()) {
        EXPECT_EQ(*counts, *want_counts);
    } else {
        EXPECT_EQ(counts.error().message(), want_counts.error().message());
    }
    auto bests = db.child_best_metrics(parent);
    auto want_bests =
        test_support::statement_rows<quillet::ChildBest>(db, bests_sql, parent, quillet::rows::child_best);
    ASSERT_EQ(bests.ok(), want_bests.ok()) << (bests.ok() ? want_bests : bests).error().message();
    if (bests.ok()) {
        EXPECT_EQ(bests_text(*bests), bests_text(*want_bests));
    } else {
        EXPECT_EQ(bests.error().message(), want_bests.error().message());
    }
}

TEST(ChildReads, EqualThePairwiseStatementsOnGeneratedTrees) {
    namespace statements = quillet::child_statements;
    for (const auto& shape : test_support::kChildTreeShapes) {
        SCOPED_TRACE(shape.name);
        TempStore store;
        std::vector<std::string> parents = test_support::add_child_tree(store, shape);
        parents.push_back("no such experiment");
        const quillet::Db db = store.open_db();
        std::int64_t counted = 0;
        std::size_t bested = 0;
        for (const std::string& parent : parents) {
            SCOPED_TRACE(parent);
            ASSERT_NO_FATAL_FAILURE(
                expect_same_reads(db, parent, statements::kRunCountsByChild, statements::kChildBestMetrics));
            if (shape.like_agrees) {
                ASSERT_NO_FATAL_FAILURE(expect_same_reads(db, parent, quillet::reference_sql::kRunCountsByChild,
                                                          quillet::reference_sql::kChildBestMetrics));
            }
            const auto counts = db.run_counts_by_child(parent);
            for (const auto& c : *counts) counted += c.run_count;
            bested += db.child_best_metrics(parent)->size();
        }
        // The trees really hold subtrees with runs and final values to compare.
        EXPECT_GT(counted, 50);
        EXPECT_GT(bested, 50u);
    }
}

TEST(ChildReads, EqualThePairwiseStatementsOnStoresTheByteOrderDoesNotRead) {
    // Values a tracker does not write but a store can hold: the reads must give what the
    // statements give, a result or an error alike.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a child whose path is NULL", "UPDATE experiments SET path = NULL WHERE id = 'e5'"},
        {"a child whose path is a blob", "UPDATE experiments SET path = CAST(path AS BLOB) WHERE id = 'e5'"},
        {"experiments whose paths are blobs",
         "UPDATE experiments SET path = CAST(path AS BLOB) WHERE parent_id IN ('e5', 'e6')"},
        {"an experiment whose id is a blob",
         "UPDATE experiments SET id = CAST(id AS BLOB) WHERE id = 'e7';"
         "UPDATE runs SET experiment_id = CAST(experiment_id AS BLOB) WHERE experiment_id = 'e7'"},
        {"runs whose experiment ids are blobs",
         "UPDATE runs SET experiment_id = CAST(experiment_id AS BLOB) WHERE rowid % 3 = 0"},
        {"runs whose ids are blobs", "UPDATE runs SET id = CAST(id AS BLOB) WHERE rowid % 5 = 0"},
        {"a child named in bytes that are not UTF-8",
         "UPDATE experiments SET name = CAST(X'ff' AS TEXT) WHERE id = 'e6'"},
        {"a child named by a blob", "UPDATE experiments SET name = CAST(name AS BLOB) WHERE id = 'e6'"},
        {"text final values", "UPDATE scalar_metrics SET value = 'oops' WHERE rowid % 11 = 0"},
        // In UTF-16 the statements compare the UTF-16 bytes: "/" and U+012F share their
        // low byte, so there the range below a path takes in that path followed by U+012F.
        {"the store in UTF-16",
         "INSERT INTO experiments (id, path, name, parent_id, created_at) SELECT 'x', path || char(303), 'x', id, 't' "
         "FROM experiments WHERE id = 'e5';"
         "INSERT INTO runs (id, experiment_id, started_at, status) VALUES ('rx', 'x', 't', 'completed');"},
    };
    const test_support::ChildTreeShape shape{"", 29, 90, 8, 12, &test_support::kPrefixNames, false};
    // No column types and no constraints, so that any column can hold any storage class.
    TempStore base = TempStore::untyped();
    const std::vector<std::string> parents = test_support::add_child_tree(base, shape);
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        const bool utf16 = std::string_view(name) == "the store in UTF-16";
        TempStore store = utf16 ? TempStore::utf16() : TempStore::copy_of(base);
        if (utf16) (void)test_support::add_child_tree(store, shape);
        store.exec(change);
        const quillet::Db db = store.open_db();
        for (const std::string& parent : parents) {
            SCOPED_TRACE(parent);
            ASSERT_NO_FATAL_FAILURE(expect_same_reads(db, parent, quillet::child_statements::kRunCountsByChild,
                                                      quillet::child_statements::kChildBestMetrics));
        }
    }
}

}  // namespace
