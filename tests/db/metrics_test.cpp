// Latest metrics, curves, subtree counts, aggregates and per-child bests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/rows.h"
#include "db/sqlite.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

// One metric row a case inserts through add_metric. An empty step is stored as NULL, and the cases
// below expect such a row never to decide a name's final step. An empty value is stored as NULL
// too, and get_latest_metrics reads it back as NaN.
struct Row {
    std::optional<std::int64_t> step;
    std::optional<double> value;  // absent: NULL, how SQLite keeps a NaN
};

// "name@step=value" for each final row, sorted (the read has no order of its own).
std::vector<std::string> finals(const quillet::Db& db, const std::string& run_id) {
    // On a failed read the helper records a test failure and returns an empty list. The "no rows"
    // case, which expects an empty list, therefore cannot pass by accident when the read errors.
    auto latest = db.get_latest_metrics(run_id);
    if (!latest.ok()) {
        ADD_FAILURE() << latest.error().message();
        return {};
    }
    std::vector<std::string> out;
    for (const auto& m : *latest) {
        EXPECT_EQ(m.run_id, run_id);
        // The value is cast to int, so a final value of 3.0 prints as "loss@5=3". NaN is spelled
        // "nan" because a NaN double never compares equal to itself. Turning it into text lets a
        // whole vector comparison still match it.
        out.push_back(m.name + "@" + std::to_string(m.step) + "=" + (std::isnan(m.value) ? "nan" : std::to_string(static_cast<int>(m.value))));
    }
    // Sorting also puts tied final rows such as "loss@5=3" and "loss@5=4" in a fixed order,
    // whatever order the read returns them in.
    std::sort(out.begin(), out.end());
    return out;
}

// Each case lists rows for run r1 and the sorted finals expected back. For example, in "largest
// step wins" the steps are 1, 5 and 2, so step 5 is final and only its value 3 shows as
// "loss@5=3". In "only NULL steps" the name loss has no final step at all, so only acc appears.
TEST(LatestMetrics, FinalStepRules) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, Row>> rows;  // metric name, row
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no rows", {}, {}},
        {"largest step wins", {{"loss", {1, 9}}, {"loss", {5, 3}}, {"loss", {2, 7}}}, {"loss@5=3"}},
        {"ties at the final step are all final", {{"loss", {1, 9}}, {"loss", {5, 3}}, {"loss", {5, 4}}},
         {"loss@5=3", "loss@5=4"}},
        {"NULL steps take no part", {{"loss", {std::nullopt, 1}}, {"loss", {2, 8}}}, {"loss@2=8"}},
        {"only NULL steps: no final step", {{"loss", {std::nullopt, 1}}, {"acc", {3, 2}}}, {"acc@3=2"}},
        {"each name on its own", {{"a", {10, 1}}, {"b", {2, 2}}, {"b", {1, 3}}, {"c", {0, 4}}},
         {"a@10=1", "b@2=2", "c@0=4"}},
        {"NaN final value reads as NaN", {{"loss", {1, 2}}, {"loss", {2, std::nullopt}}}, {"loss@2=nan"}},
        {"negative steps", {{"x", {-5, 1}}, {"x", {-2, 2}}}, {"x@-2=2"}},
        {"names differing in case are distinct", {{"Loss", {1, 1}}, {"loss", {2, 2}}}, {"Loss@1=1", "loss@2=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh store, so rows from one case never reach the next.
        TempStore store;
        for (const auto& [name, row] : c.rows) store.add_metric("r1", name, row.step, row.value);
        store.add_metric("other", "loss", 100, 100);  // another run's rows never count
        const quillet::Db db = store.open_db();
        EXPECT_EQ(finals(db, "r1"), c.expected);
    }
}

TEST(Curves, NamesAndPointsInOrder) {
    TempStore store;
    store.add_curve_point("r1", "val/loss", 2, 0.5);
    store.add_curve_point("r1", "train/loss", 3, 0.3);
    store.add_curve_point("r1", "train/loss", 1, 0.9);
    store.add_curve_point("r1", "train/loss", 1, 0.8);  // equal steps are all returned
    store.add_curve_point("r1", "train/loss", 2, std::nullopt);
    store.add_curve_point("r2", "other", 1, 1.0);
    // Only the step-3 point gets a wall time. The checks below then show that it reads back as 12
    // and that the other points keep no wall time.
    store.exec("UPDATE curve_points SET wall_time = 12 WHERE step = 3");
    const quillet::Db db = store.open_db();
    auto names = db.list_curve_names("r1");
    ASSERT_TRUE(names.ok());
    // Names are distinct per run and sorted: "train/loss" sorts before "val/loss". Run r2's
    // "other" is left out.
    EXPECT_EQ(*names, (std::vector<std::string>{"train/loss", "val/loss"}));
    auto points = db.list_curve_points("r1", "train/loss");
    ASSERT_TRUE(points.ok()) << points.error().message();
    // All four train/loss points come back, including both points at step 1.
    ASSERT_EQ(points->size(), 4u);
    std::vector<std::int64_t> steps;
    for (const auto& p : *points) steps.push_back(p.step);
    // Points are ordered by step, and the two step-1 points are both kept rather than collapsed
    // into one.
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1, 1, 2, 3}));
    // Index 2 is the step-2 point, which was stored with no value (NULL) and reads back as NaN.
    EXPECT_TRUE(std::isnan((*points)[2].value));
    EXPECT_EQ((*points)[3].wall_time, 12.0);
    EXPECT_FALSE((*points)[0].wall_time.has_value());
    // An unknown run gives an empty name list, not an error.
    EXPECT_TRUE(db.list_curve_names("nothing")->empty());
}

// The compact curve read must give list_curve_points' steps and values, and fail
// with its error wherever it fails; and the seeking name walk must give the DISTINCT
// form's names and errors. Both checked on a store without types, where any
// storage class can turn up in any column.
TEST(Curves, CompactReadAndNameWalkMatchThePlainForms) {
    struct Case {
        const char* label;
        const char* rows;  // VALUES tuples for (run_id, name, step, value, wall_time)
    };
    const std::vector<Case> cases = {
        {"floats, NULL values and equal steps",
         "('r1','a',2,0.5,1.5),('r1','a',1,NULL,NULL),('r1','a',1,0.25,3),('r1','b',1,1.0,NULL)"},
        {"integer values widen", "('r1','a',1,7,NULL),('r1','a',2,-3,2)"},
        {"text step", "('r1','a',1,0.5,NULL),('r1','a','x',0.5,NULL)"},
        {"real step", "('r1','a',1.5,0.5,NULL)"},
        {"text value", "('r1','a',1,'high',NULL)"},
        {"blob value", "('r1','a',1,x'00',NULL)"},
        {"text wall time", "('r1','a',1,0.5,'noon')"},
        {"blob wall time after a bad value", "('r1','a',1,'v',x'01')"},
        {"NULL name", "('r1',NULL,1,0.5,NULL),('r1','a',1,0.5,NULL)"},
        {"integer and text names", "('r1',5,1,0.5,NULL),('r1','5',1,0.5,NULL),('r1','a',1,0.5,NULL)"},
        {"no points", "('r2','a',1,0.5,NULL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The untyped store lets text, blob, real and integer values land in step, value,
        // wall_time and name. The plain and compact reads must then agree on what is accepted and
        // what is refused.
        TempStore store = TempStore::untyped();
        // The case's tuples are spliced straight into the statement as SQL literals, so NULL and
        // x'..' blobs keep their storage classes.
        store.exec(std::string("INSERT INTO curve_points (run_id, name, step, value, wall_time) VALUES ") + c.rows);
        const quillet::Db db = store.open_db();

        auto names = db.list_curve_names("r1");
        // A separate connection runs the plain DISTINCT query, and that query's result, or its
        // error, is the reference for list_curve_names.
        auto conn = quillet::sqlite::Connection::open(store.db_path());
        ASSERT_TRUE(conn.ok());
        auto distinct = conn->prepare("SELECT DISTINCT name FROM curve_points WHERE run_id = ? ORDER BY name");
        ASSERT_TRUE(distinct.ok());
        ASSERT_TRUE(distinct->bind(1, std::string_view("r1")).ok());
        // Each row is read with text(0), so a row whose name is not text yields whatever error
        // text() gives. collect is expected to return that error for the whole list.
        auto expected_names = quillet::rows::collect<std::string>(
            *distinct, [](const quillet::sqlite::Statement& s) { return s.text(0); });
        // Both name reads must succeed or fail together. When they fail, their error messages must
        // match word for word.
        ASSERT_EQ(names.ok(), expected_names.ok());
        if (names.ok()) {
            EXPECT_EQ(*names, *expected_names);
        } else {
            EXPECT_EQ(names.error().message(), expected_names.error().message());
        }

        auto plain = db.list_curve_points("r1", "a");
        auto compact = db.list_curve_series("r1", "a");
        // The compact series must succeed exactly when list_curve_points succeeds.
        ASSERT_EQ(compact.ok(), plain.ok());
        if (!plain.ok()) {
            EXPECT_EQ(compact.error().message(), plain.error().message());
            // When both reads failed there are no points to compare, so the case ends after the
            // messages match.
            continue;
        }
        ASSERT_EQ(compact->size(), plain->size());
        for (std::size_t i = 0; i < plain->size(); ++i) {
            EXPECT_EQ((*compact)[i].step, (*plain)[i].step);
            const double want = (*plain)[i].value;
            const double got = (*compact)[i].value;
            // A NaN value on the plain side must be NaN on the compact side too, since NaN == NaN
            // is false.
            EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want) << i;
        }
    }
}

// A tree with the paths that trip up a pattern match: "_" and "%" as wildcards,
// letter case, and names that merely begin with another's path.
class Subtrees : public ::testing::Test {
protected:
    // Sixteen experiments are added. Each has its path as both id and path, and the listed parent
    // or none. The paths include "sweep_1" beside "sweepX1", "p%" beside "pq/x", and "A" beside
    // "a", "Ab", "A-" and "A/".
    void SetUp() override {
        const std::vector<std::pair<std::string, std::optional<std::string>>> tree = {
            {"sweep_1", {}},        {"sweep_1/a", "sweep_1"}, {"sweepX1", {}},     {"sweepX1/a", "sweepX1"},
            {"A", {}},              {"a", {}},                {"a/b", "a"},        {"A/c", "A"},
            {"p%", {}},             {"p%/x", "p%"},           {"pq/x", {}},        {"A/c/d", "A/c"},
            {"A/c/e", "A/c"},       {"Ab", {}},               {"A-", {}},          {"A/", {}},
        };
        // The tree entries are (path, parent). The experiment's id and path are both set to the
        // path.
        for (const auto& [path, parent] : tree) store.add_experiment(path, path, parent);
        int i = 0;
        // Each experiment gets exactly one run, run-0 through run-15. A subtree's run count
        // therefore equals the number of experiments inside it.
        for (const auto& [path, parent] : tree) store.add_run("run-" + std::to_string(i++), path);
    }
    TempStore store;
};

// "A" worked through: runs come from A, A/, A/c, A/c/d and A/c/e, which gives 5. Leaves strictly
// below are A/, A/c/d and A/c/e, which gives 3. A/c is not counted as a leaf because it has
// children.
TEST_F(Subtrees, MembershipGoesByExactPathPrefix) {
    const quillet::Db db = store.open_db();
    struct Case {
        std::string path;
        std::int64_t runs;         // runs of the experiment at the path and below
        std::int64_t descendants;  // leaf experiments strictly below
    };
    const std::vector<Case> cases = {
        {"sweep_1", 2, 1},  // not sweepX1/a
        {"sweepX1", 2, 1},
        {"A", 5, 3},        // A, A/ (the path with a trailing slash), A/c, A/c/d, A/c/e; not a/b, Ab or A-
        {"a", 2, 1},
        {"A/c", 3, 2},
        {"p%", 2, 1},       // not pq/x
        {"A/c/d", 1, 0},    // a leaf
        {"missing", 0, 0},
        {"", 0, 0},         // no experiment has the empty path, and none begins with "/"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // These results are dereferenced without checking ok(), so a failed count would break the
        // test rather than report a number.
        EXPECT_EQ(*db.count_runs_for_subtree(c.path), c.runs);
        EXPECT_EQ(*db.count_descendant_experiments(c.path), c.descendants);
        // The per-status counts of a subtree must add up to the same run total that
        // count_runs_for_subtree gives.
        auto statuses = db.runs_by_status_for_subtree(c.path);
        ASSERT_TRUE(statuses.ok());
        std::int64_t total = 0;
        for (const auto& s : *statuses) total += s.run_count;
        EXPECT_EQ(total, c.runs);
    }
    // Six of the sixteen experiments (sweep_1, sweepX1, A, a, A/c and p%) are the parent of
    // another experiment. That leaves 16 - 6 = 10 leaves.
    EXPECT_EQ(*db.count_leaf_experiments(), 10);
}

// A/c2 is given the path "A/c", so its subtree covers the same runs as A/c: those of A/c, A/c/d
// and A/c/e, which is 3. Both children named "c" are listed separately with 3 each rather than
// merged. A/empty has 0. "A/" has no parent, so it is not a child of A.
TEST_F(Subtrees, ChildRunCountsByName) {
    store.add_experiment("A/c2", "A/c", "A");  // a second child named like the first
    store.exec("UPDATE experiments SET name = 'c' WHERE id = 'A/c2'");
    store.add_experiment("A/empty", "A/empty", "A");
    const quillet::Db db = store.open_db();
    auto counts = db.run_counts_by_child("A");
    ASSERT_TRUE(counts.ok()) << counts.error().message();
    EXPECT_EQ(*counts, (std::vector<quillet::ChildRunCount>{{"c", 3}, {"c", 3}, {"empty", 0}}));
}

// Status texts are grouped byte for byte, so "Completed" and "completed" are separate entries.
TEST(StatusBreakdown, ExactStatusTextsOfTheSubtree) {
    TempStore store;
    store.add_experiment("p", "p");
    store.add_experiment("p/c", "p/c", "p");
    store.add_run("r1", "p", "completed");
    store.add_run("r2", "p/c", "completed");
    store.add_run("r3", "p/c", "archived");
    store.add_run("r4", "p/c", "Completed");
    store.add_run("r5", "p/c", "running");
    const quillet::Db db = store.open_db();
    auto statuses = db.runs_by_status_for_subtree("p");
    ASSERT_TRUE(statuses.ok());
    auto sorted = *statuses;
    // The read order is not relied on. Sorting by status puts "Completed" before the lowercase
    // texts, because uppercase letters sort first in byte order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.status < b.status; });
    EXPECT_EQ(sorted, (std::vector<quillet::StatusCount>{{"Completed", 1}, {"archived", 1}, {"completed", 2}, {"running", 1}}));
    // A path with no experiment gives an empty breakdown, not an error.
    EXPECT_TRUE(db.runs_by_status_for_subtree("p/c/none")->empty());
}

struct AggregateExpectation {
    std::string name;
    double mean, std, min, max;
    std::int64_t count;
};

// The results must appear in the given order, one per name. Mean, min and max count two NaNs as
// equal. std uses EXPECT_DOUBLE_EQ, so a square root that is off in its last bits still matches.
void expect_aggregates(const quillet::Result<std::vector<quillet::MetricAggregate>>& got,
                       const std::vector<AggregateExpectation>& want) {
    ASSERT_TRUE(got.ok()) << got.error().message();
    ASSERT_EQ(got->size(), want.size());
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& g = (*got)[i];
        const auto& w = want[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(g.name, w.name);
        EXPECT_TRUE(same(g.mean, w.mean)) << g.mean;
        EXPECT_DOUBLE_EQ(g.std, w.std);
        EXPECT_TRUE(same(g.min, w.min)) << g.min;
        EXPECT_TRUE(same(g.max, w.max)) << g.max;
        EXPECT_EQ(g.count, w.count);
    }
}

// Worked "acc": the four runs' final values are 1, 2, 3 and 4, so the mean is 2.5. The squared
// deviations sum to 2.25 + 0.25 + 0.25 + 2.25 = 5, and 5 / 4 = 1.25, so std is sqrt(1.25). "tied"
// takes both step-3 rows, 1 and 3, giving mean 2 and std 1.
TEST(Aggregates, StatisticsOfFinalValuesOfOwnRuns) {
    TempStore store;
    store.add_experiment("e", "e");
    store.add_experiment("e/child", "e/child", "e");
    for (int i = 1; i <= 4; ++i) {
        const std::string run = "r" + std::to_string(i);
        store.add_run(run, "e");
        store.add_metric(run, "acc", 1, 100);  // superseded by the final step
        // At step 2, each run's final acc equals its own number i.
        store.add_metric(run, "acc", 2, i);
        store.add_metric(run, "same", 7, 2);
    }
    store.add_metric("r1", "single", 1, 5);
    store.add_metric("r1", "tied", 3, 1);
    store.add_metric("r1", "tied", 3, 3);
    // "nulls" has no row with a step, so it has no final value and does not appear in the expected
    // list.
    store.add_metric("r1", "nulls", std::nullopt, 1);  // no final step
    store.add_metric("r1", "diverged", 1, std::nullopt);
    store.add_metric("r2", "diverged", 1, std::nullopt);
    store.add_metric("r1", "partly", 1, 4);
    store.add_metric("r2", "partly", 1, std::nullopt);
    store.add_run("rc", "e/child");
    store.add_metric("rc", "acc", 9, 1000);  // descendants' runs do not count
    const quillet::Db db = store.open_db();
    const double nan = std::nan("");
    expect_aggregates(db.aggregate_final_metrics("e"),
                      {
                          {"acc", 2.5, std::sqrt(1.25), 1, 4, 4},  // population variance, not sample
                          {"diverged", nan, 0, nan, nan, 2},       // all NaN: NaN statistics, std 0
                          {"partly", 4, 0, 4, 4, 2},               // NULLs skipped by the statistics, counted
                          {"same", 2, 0, 2, 2, 4},
                          {"single", 5, 0, 5, 5, 1},
                          {"tied", 2, 1, 1, 3, 2},                 // both rows at the final step count
                      });
    // The child is measured on its own runs, so its single run gives count 1.
    expect_aggregates(db.aggregate_final_metrics("e/child"), {{"acc", 1000, 0, 1000, 1000, 1}});
    // An unknown experiment yields an empty list.
    expect_aggregates(db.aggregate_final_metrics("none"), {});
}

TEST(Aggregates, VarianceColumnBecomesStd) {
    struct Case {
        const char* variance_sql;
        double std;
    };
    const std::vector<Case> cases = {{"-1e-17", 0.0}, {"4.0", 2.0}, {"0", 0.0}, {"NULL", 0.0}, {"2.25", 1.5}};
    // An in-memory database is enough, because each statement only selects literals.
    auto db = quillet::sqlite::Connection::open(":memory:", quillet::sqlite::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(db.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variance_sql);
        auto st = db->prepare(std::string("SELECT 'm', 1.0, ") + c.variance_sql + ", 0.5, 2, 3");
        ASSERT_TRUE(st.ok());
        // The statement must be stepped onto its single row before metric_aggregate reads the row.
        ASSERT_TRUE(*st->step());
        auto row = quillet::rows::metric_aggregate(*st);
        ASSERT_TRUE(row.ok()) << row.error().message();
        EXPECT_EQ(row->std, c.std);
        EXPECT_EQ(row->min, 0.5);
        EXPECT_EQ(row->max, 2.0);  // an integer column widens
        EXPECT_EQ(row->count, 3);
    }
}

// Child "a" pools the subtree of P/a (r1's final loss 5 and r2's loss 2 from P/a/deep) with that
// of P/twin (r4's tied 1 and 8). That gives min 1 and max 8. r5 under Q/a and r6 on P itself are
// left out, or -100 or -50 would become the minimum.
TEST(ChildBests, PerChildSubtreeFinalValuesPooledByName) {
    TempStore store;
    store.add_experiment("P", "P");
    store.add_experiment("P/a", "P/a", "P");
    store.add_experiment("P/a/deep", "P/a/deep", "P/a");
    store.add_experiment("P/ab", "P/ab", "P");  // begins with P/a but is not below it
    store.add_experiment("P/twin", "P/twin", "P");
    store.exec("UPDATE experiments SET name = 'a' WHERE id = 'P/twin'");  // pools with P/a
    store.add_experiment("P/empty", "P/empty", "P");
    store.add_experiment("Q/a", "Q/a");  // same name elsewhere
    store.add_run("r1", "P/a");
    store.add_run("r2", "P/a/deep");
    store.add_run("r3", "P/ab");
    store.add_run("r4", "P/twin");
    store.add_run("r5", "Q/a");
    store.add_run("r6", "P");  // the parent's own runs belong to no child
    store.add_metric("r1", "loss", 1, 0.0);   // not final
    store.add_metric("r1", "loss", 2, 5);
    store.add_metric("r2", "loss", 3, 2);
    store.add_metric("r2", "acc", 3, 7);
    store.add_metric("r3", "loss", 1, 9);
    store.add_metric("r4", "loss", 4, 1);
    store.add_metric("r4", "loss", 4, 8);     // tied final rows
    store.add_metric("r5", "loss", 1, -100);
    store.add_metric("r6", "loss", 1, -50);
    store.add_metric("r1", "nan", 1, std::nullopt);
    const quillet::Db db = store.open_db();
    auto bests = db.child_best_metrics("P");
    ASSERT_TRUE(bests.ok()) << bests.error().message();
    std::vector<std::string> got;
    for (const auto& b : *bests)
        got.push_back(b.child_name + ":" + b.metric_name + ":" + (std::isnan(b.min) ? "nan" : std::to_string(static_cast<int>(b.min))) +
                      ":" + (std::isnan(b.max) ? "nan" : std::to_string(static_cast<int>(b.max))));
    // The expected order matches sorting by metric name and then by child name: acc, loss for a,
    // loss for ab, then nan.
    EXPECT_EQ(got, (std::vector<std::string>{"a:acc:7:7", "a:loss:1:8", "ab:loss:9:9", "a:nan:nan:nan"}));
    // An experiment with no children gives an empty list.
    EXPECT_TRUE(db.child_best_metrics("P/empty")->empty());
}

// r1 and r3 store identical text. r2 differs only in white space, and r4's NULL config is not
// counted, so the result is 2. Each config is spliced in as an SQL literal, which keeps NULL as
// NULL.
TEST(UniqueConfigs, ByteEqualTextsOfOwnRuns) {
    TempStore store;
    store.add_experiment("e", "e");
    for (const auto& [id, config] : std::vector<std::pair<std::string, std::string>>{
             {"r1", "'{\"lr\": 1}'"}, {"r2", "'{\"lr\":1}'"}, {"r3", "'{\"lr\": 1}'"}, {"r4", "NULL"}}) {
        store.add_run(id, "e");
        store.exec("UPDATE runs SET config = " + config + " WHERE id = '" + id + "'");
    }
    const quillet::Db db = store.open_db();
    EXPECT_EQ(*db.count_unique_configs("e"), 2);  // white space makes a second config
    EXPECT_EQ(*db.count_unique_configs("none"), 0);
}

}  // namespace
