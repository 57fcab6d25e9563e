// Store reads on the large demo store, each beside the straightforward SQL of the
// same query (final steps by GROUP BY over every row, subtrees by LIKE) run through
// the raw sqlite3 API on the same file.
//
// The store: $QUILLET_BENCH_STORE (a store directory) when set, else
// bench-store/ beside the build's quillet-demo-store, which writes it when missing
// (quillet-demo-store --size large; about half a minute).
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "db/db.h"
#include "db/reference_sql.h"
#include "store_copy.h"

namespace {

namespace fs = std::filesystem;
using quillet::Db;
namespace ref = quillet::reference_sql;

struct Fixture {
    fs::path store;
    std::optional<Db> db;
    sqlite3* raw = nullptr;
    std::string run_id;     // the first run of the leaf; it has a 50,000-point train/loss curve
    std::string leaf_id;    // a leaf with 100 runs
    std::string root_id;    // the root above it
    std::string root_path;
};

using bench_store::fail;

Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        f.store = bench_store::demo_store();
        auto db = Db::open(f.store / "quillet.db");
        if (!db.ok()) fail(db.error().message());
        f.db.emplace(std::move(db).value());
        if (sqlite3_open_v2((f.store / "quillet.db").c_str(), &f.raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            fail("cannot open the store for the reference queries");

        auto experiments = f.db->list_experiments();
        if (!experiments.ok()) fail(experiments.error().message());
        for (const auto& e : *experiments) {
            if (e.path == "vision/resnet50/baseline") f.leaf_id = e.id;
            if (e.path == "vision") f.root_id = e.id, f.root_path = e.path;
        }
        if (f.leaf_id.empty() || f.root_id.empty()) fail("not a large demo store (no vision/resnet50/baseline)");
        auto runs = f.db->list_runs(f.leaf_id);
        if (!runs.ok() || runs->empty()) fail("the bench leaf has no runs");
        f.run_id = runs->front().id;
        std::fprintf(stderr, "bench_store: leaf with %zu runs, run %s\n", runs->size(), f.run_id.c_str());
        return f;
    }();
    return f;
}

// Runs one reference statement, prepared anew as the straightforward form is,
// reading every column of every row; returns the number of rows.
std::int64_t run_reference(std::string_view sql, const std::vector<std::string>& params) {
    sqlite3* db = fixture().raw;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db));
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_STATIC);
    std::int64_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
                default: break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) fail(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return rows;
}

template <typename R>
std::int64_t rows_of(const quillet::Result<R>& r) {
    if (!r.ok()) fail(r.error().message());
    if constexpr (requires { r->size(); }) return static_cast<std::int64_t>(r->size());
    else return 1;
}

// Each query: the program's form and the reference form, with the row counts as
// counters so that a difference in results shows beside the times.
#define QUERY_PAIR(name, db_call, sql, ...)                                          \
    void BM_##name##_db(benchmark::State& state) {                               \
        Fixture& f = fixture();                                                    \
        (void)f;                                                                   \
        std::int64_t rows = 0;                                                     \
        for (auto _ : state) rows = rows_of(db_call);                              \
        state.counters["rows"] = static_cast<double>(rows);                       \
    }                                                                              \
    void BM_##name##_sql(benchmark::State& state) {                              \
        Fixture& f = fixture();                                                    \
        (void)f;                                                                   \
        std::int64_t rows = 0;                                                     \
        for (auto _ : state) rows = run_reference(sql, {__VA_ARGS__});             \
        state.counters["rows"] = static_cast<double>(rows);                       \
    }                                                                              \
    BENCHMARK(BM_##name##_db)->Unit(benchmark::kMillisecond);                      \
    BENCHMARK(BM_##name##_sql)->Unit(benchmark::kMillisecond)

QUERY_PAIR(get_latest_metrics, f.db->get_latest_metrics(f.run_id), ref::kLatestMetrics, f.run_id);
QUERY_PAIR(aggregate_final_metrics, f.db->aggregate_final_metrics(f.leaf_id), ref::kAggregateFinalMetrics, f.leaf_id);
QUERY_PAIR(count_unique_configs, f.db->count_unique_configs(f.leaf_id), ref::kCountUniqueConfigs, f.leaf_id);
QUERY_PAIR(child_best_metrics, f.db->child_best_metrics(f.root_id), ref::kChildBestMetrics, f.root_id);
QUERY_PAIR(run_counts_by_child, f.db->run_counts_by_child(f.root_id), ref::kRunCountsByChild, f.root_id);
QUERY_PAIR(count_runs_for_subtree, f.db->count_runs_for_subtree(f.root_path), ref::kCountRunsForSubtree,
           f.root_path, f.root_path + "/%");
QUERY_PAIR(runs_by_status_for_subtree, f.db->runs_by_status_for_subtree(f.root_path), ref::kRunsByStatusForSubtree,
           f.root_path, f.root_path + "/%");
QUERY_PAIR(count_descendant_experiments, f.db->count_descendant_experiments(f.root_path),
           ref::kCountDescendantExperiments, f.root_path + "/%");
QUERY_PAIR(list_curve_points, f.db->list_curve_points(f.run_id, "train/loss"), ref::kListCurvePoints, f.run_id,
           std::string("train/loss"));
QUERY_PAIR(has_running_runs, f.db->has_running_runs(), ref::kHasRunningRuns);

// Search: the program runs both statements; so does the reference.
void BM_search_db(benchmark::State& state) {
    Fixture& f = fixture();
    std::int64_t rows = 0;
    for (auto _ : state) rows = rows_of(f.db->search("sweep"));
    state.counters["rows"] = static_cast<double>(rows);
}
void BM_search_sql(benchmark::State& state) {
    fixture();
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = run_reference(ref::kSearchExperiments, {"%sweep%"}) + run_reference(ref::kSearchRuns, {"%sweep%"});
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_search_db)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_sql)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
