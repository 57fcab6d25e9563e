// The index-walking final-step queries must give exactly the rows of the plain
// GROUP BY forms (kept in reference_sql.h) on the same data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "db/db.h"
#include "db/reference_sql.h"
#include "db/rows.h"
#include "support/statement_rows.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// A small deterministic generator, so the fixture is the same on every run.
struct Lcg {
    // The seed; build_fixture starts it at 42.
    std::uint64_t state;
    std::uint32_t next(std::uint32_t bound) {
        // A 64-bit linear congruential step; unsigned overflow wraps modulo 2^64, so the sequence
        // is the same on every platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Shifting by 33 keeps the top 31 bits, then reduces them to 0..bound-1; bound must be
        // above zero.
        return static_cast<std::uint32_t>(state >> 33) % bound;
    }
};

// Paths without "_", "%" or letter-case twins, where prefix and pattern subtrees agree.
void build_fixture(const TempStore& store) {
    // The tree is root with four children, each of which has one leaf below it.
    store.add_experiment("root", "root");
    const std::vector<std::string> children = {"alpha", "beta", "gamma", "delta"};
    for (const auto& c : children) {
        store.add_experiment(c, "root/" + c, "root");
        store.add_experiment(c + "-leaf", "root/" + c + "/leaf", c);
    }
    // The names include "Loss" beside "loss" and one containing a slash, so the queries must keep
    // them as separate names.
    const std::vector<std::string> names = {"loss", "acc", "lr", "Loss", "val/loss"};
    Lcg rng{42};
    std::string sql = "BEGIN;";
    int metric_id = 1;
    // r % 4 picks the child, and r % 4 == 3 is delta, which is skipped, leaving 18 runs with gaps
    // (run3, run7 and so on). Blocks of four alternate between leaf and child: r = 0..3 gives r /
    // 4 = 0, so run0 goes to alpha-leaf, while r = 4 gives alpha itself.
    for (int r = 0; r < 24; ++r) {
        const std::string run = "run" + std::to_string(r);
        const std::string& child = children[static_cast<std::size_t>(r) % children.size()];
        // The delta child and its leaf get no runs at all; the others get runs on both levels.
        if (child == "delta") continue;
        const std::string experiment = (r / 4) % 2 ? child : child + "-leaf";
        store.add_run(run, experiment);
        for (const auto& name : names) {
            // Every rng.next call advances the shared state, so the order of the calls defines the
            // data; reordering them changes every row after that point.
            if (rng.next(5) == 0) continue;  // not every run logs every name
            const std::uint32_t rows = 1 + rng.next(6);
            for (std::uint32_t i = 0; i < rows; ++i) {
                // About one step in six is NULL, and the rest fall in 0..3, so rows of one name
                // often tie on the same step.
                const std::string step = rng.next(6) == 0 ? "NULL" : std::to_string(rng.next(4));  // ties and NULLs
                // About one value in seven is NULL, and the rest are an integer from -20 to 19
                // plus ".5"; for example next(40) = 3 gives "-17.5".
                const std::string value = rng.next(7) == 0 ? "NULL" : std::to_string(static_cast<int>(rng.next(40)) - 20) + ".5";
                // Ids are set explicitly from the counter, so they stay fixed and can serve as the
                // last sort key when two rows tie.
                sql += "INSERT INTO scalar_metrics (id, run_id, step, name, value, wall_time) VALUES (" +
                       std::to_string(metric_id++) + ", '" + run + "', " + step + ", '" + name + "', " + value +
                       ", " + (rng.next(2) ? "NULL" : "1.25") + ");";
            }
        }
    }
    // All the inserts run as one transaction in a single exec.
    sql += "COMMIT;";
    store.exec(sql);
}

// NaN never equals itself, so a plain == would fail when both sides are NaN; this treats two NaNs
// as the same number.
bool same_number(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Rows are compared by position, so both lists must come in the same order. ASSERT_EQ only returns
// from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE or return right after it.
void expect_same_child_bests(const std::vector<quillet::ChildBest>& fast,
                             const std::vector<quillet::ChildBest>& reference) {
    ASSERT_EQ(fast.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) {
        EXPECT_EQ(fast[i].child_name, reference[i].child_name);
        EXPECT_EQ(fast[i].metric_name, reference[i].metric_name);
        EXPECT_TRUE(same_number(fast[i].min, reference[i].min));
        EXPECT_TRUE(same_number(fast[i].max, reference[i].max));
    }
}

// Both results are sorted by (name, step, id) before comparing, because the two queries may return
// the same rows in different orders.
TEST(FinalStepEquivalence, LatestMetricsMatchTheGroupByForm) {
    TempStore store;
    build_fixture(store);
    const quillet::Db db = store.open_db();
    auto key = [](const quillet::ScalarMetric& m) { return std::tie(m.name, m.step, m.id); };
    std::size_t compared = 0;
    // Run ids that were skipped (run3, run7 and so on) and run24 are included on purpose, so that
    // both forms must agree on empty results too.
    for (int r = 0; r < 25; ++r) {  // run24 does not exist
        const std::string run = "run" + std::to_string(r);
        SCOPED_TRACE(run);
        auto fast = db.get_latest_metrics(run);
        ASSERT_TRUE(fast.ok()) << fast.error().message();
        auto read = test_support::statement_rows<quillet::ScalarMetric>(db, quillet::reference_sql::kLatestMetrics,
                                                                         run, quillet::rows::scalar_metric);
        ASSERT_TRUE(read.ok()) << read.error().message();
        auto reference = std::move(read).value();
        auto mine = *fast;
        auto by_key = [&](const auto& a, const auto& b) { return key(a) < key(b); };
        std::sort(mine.begin(), mine.end(), by_key);
        std::sort(reference.begin(), reference.end(), by_key);
        ASSERT_EQ(mine.size(), reference.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(key(mine[i]), key(reference[i]));
            EXPECT_EQ(mine[i].run_id, reference[i].run_id);
            EXPECT_TRUE(same_number(mine[i].value, reference[i].value));
            EXPECT_EQ(mine[i].wall_time, reference[i].wall_time);
        }
        compared += mine.size();
    }
    // This guards against a fixture that yields nothing, which would let every comparison above
    // pass without testing anything.
    EXPECT_GT(compared, 40u);  // the fixture really has final rows to compare
}

TEST(FinalStepEquivalence, AggregatesMatchTheGroupByForm) {
    TempStore store;
    build_fixture(store);
    const quillet::Db db = store.open_db();
    // The list covers delta (no runs), root (runs only below it) and none (not stored), next to
    // the children and leaves that do have runs.
    for (const std::string experiment :
         {"alpha", "alpha-leaf", "beta", "beta-leaf", "gamma", "gamma-leaf", "delta", "root", "none"}) {
        SCOPED_TRACE(experiment);
        auto fast = db.aggregate_final_metrics(experiment);
        ASSERT_TRUE(fast.ok()) << fast.error().message();
        auto reference = test_support::statement_rows<quillet::MetricAggregate>(
            db, quillet::reference_sql::kAggregateFinalMetrics, experiment, quillet::rows::metric_aggregate);
        ASSERT_TRUE(reference.ok()) << reference.error().message();
        // The lists are compared by position without sorting, so both forms must produce the
        // aggregates in the same order.
        ASSERT_EQ(fast->size(), reference->size());
        for (std::size_t i = 0; i < reference->size(); ++i) {
            const auto& a = (*fast)[i];
            const auto& b = (*reference)[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_TRUE(same_number(a.mean, b.mean)) << a.mean << " vs " << b.mean;
            EXPECT_TRUE(same_number(a.std, b.std)) << a.std << " vs " << b.std;
            EXPECT_TRUE(same_number(a.min, b.min));
            EXPECT_TRUE(same_number(a.max, b.max));
            EXPECT_EQ(a.count, b.count);
        }
    }
}

TEST(FinalStepEquivalence, ChildBestsMatchTheGroupByForm) {
    TempStore store;
    build_fixture(store);
    const quillet::Db db = store.open_db();
    // delta has no runs below it, and none is not stored.
    for (const std::string parent : {"root", "alpha", "beta", "delta", "none"}) {
        SCOPED_TRACE(parent);
        auto fast = db.child_best_metrics(parent);
        ASSERT_TRUE(fast.ok()) << fast.error().message();
        auto reference = test_support::statement_rows<quillet::ChildBest>(
            db, quillet::reference_sql::kChildBestMetrics, parent, quillet::rows::child_best);
        ASSERT_TRUE(reference.ok()) << reference.error().message();
        ASSERT_NO_FATAL_FAILURE(expect_same_child_bests(*fast, *reference));
    }
}

// Each case builds a new store with the full fixture and then applies its extra SQL.
TEST(FinalStepEquivalence, ChildBestsMatchTheGroupByFormOnUnusualStorageClasses) {
    // Rows a tracker does not write but a store can hold: the reads must give what the plain
    // form gives, whether that is a result or an error.
    struct Case {
        const char* name;
        std::string sql;
    };
    const auto row = [](const std::string& run, const std::string& step, const std::string& name,
                        const std::string& value) {
        return "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ('" + run + "', " + step + ", " + name +
               ", " + value + ");";
    };
    // Each case adds rows of a kind the fixture never writes: real, text or blob steps and values,
    // blob names, and text that is not UTF-8 in names and ids.
    const std::vector<Case> cases = {
        // The rows at step 3 and 0 are no final rows: a walk that read the step as an
        // integer would take them for ties.
        {"a real step above the integer ones",
         row("run0", "3.5", "'loss'", "1.5") + row("run0", "3.5", "'loss'", "-7.5") + row("run0", "3", "'loss'", "-900")},
        {"a text step, which sorts above every number",
         row("run1", "'late'", "'fresh'", "2.5") + row("run1", "0", "'fresh'", "-900")},
        {"a text final value, which sorts above every number", row("run2", "99", "'lr'", "'oops'")},
        {"a blob final value", row("run5", "99", "'lr'", "X'00'")},
        {"a blob name beside the same name as text", row("run6", "1", "X'6c6f7373'", "0.5")},
        {"a name that is not UTF-8", row("run8", "1", "CAST(X'ff' AS TEXT)", "0.5")},
        // epsilon's run logged nothing, so no best carries its name; beta's does.
        {"a child without final values named in bytes that are not UTF-8",
         "INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES "
         "('epsilon', 'root/epsilon', CAST(X'ff' AS TEXT), 'root', 't');"
         "INSERT INTO runs (id, experiment_id, started_at, status) VALUES ('run99', 'epsilon', 't', 'completed');"},
        {"a child with runs named in bytes that are not UTF-8",
         "UPDATE experiments SET name = CAST(X'fe' AS TEXT) WHERE id = 'beta'"},
        {"a run whose id is a blob",
         "INSERT INTO runs (id, experiment_id, started_at, status) VALUES (X'0102', 'alpha', 't', 'completed');" +
             row("run0", "1", "'x'", "1.0") +
             "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES (X'0102', 1, 'loss', 9.5);"},
    };
    // Both forms must succeed or both must fail; the error messages are not compared. The ASSERT
    // returns only from this lambda, so the caller goes on to the next parent.
    const auto compare = [](const quillet::Db& db, const std::string& parent) {
        SCOPED_TRACE(parent);
        auto fast = db.child_best_metrics(parent);
        auto reference = test_support::statement_rows<quillet::ChildBest>(
            db, quillet::reference_sql::kChildBestMetrics, parent, quillet::rows::child_best);
        // The streamed message is the error from whichever side failed.
        ASSERT_EQ(fast.ok(), reference.ok()) << (fast.ok() ? reference.error().message() : fast.error().message());
        if (!fast.ok()) return;
        expect_same_child_bests(*fast, *reference);
    };
    // root's children include epsilon and beta, which some cases change, and alpha owns the runs
    // whose rows those cases alter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        build_fixture(store);
        store.exec(c.sql);
        const quillet::Db db = store.open_db();
        compare(db, "root");
        compare(db, "alpha");
    }
}

}  // namespace
