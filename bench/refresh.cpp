// The live refresh (AppState::refresh_live) on the large demo store after a commit, in four
// situations: nothing selected; a parent experiment with 50 children; a leaf with
// 200 runs and a previewed run of 100,000 curve points; six runs compared. And the quiet
// tick, with and without its look at the store file.
//
// Besides the time per refresh, each benchmark reports `sqlite_share`, the part of
// the refresh spent inside SQLite's sqlite3_step, sqlite3_prepare_v2/v3 and
// sqlite3_exec (timed by interposing them in this program; the column accessors,
// also SQLite's, count as outside), and `peak_rss_mb`, the
// process's peak resident memory so far (run one benchmark per process, with
// --benchmark_filter, for a clean figure).
//
// The store: $QUILLET_BENCH_STORE (a store directory) when set, else bench-store/
// beside the build's quillet-demo-store, which writes it when missing
// (quillet-demo-store --size large). It is copied once to bench-refresh-store/ and
// given the experiments this benchmark needs (the demo store has no parent with 50
// children and no 100,000-point curve).
#include <dlfcn.h>
#include <x86intrin.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/app_state.h"
#include "shell/tick.h"
#include "store_copy.h"

namespace {

namespace fs = std::filesystem;

// Time stamp counter ticks: cheap to read, and only their ratio is reported.
bool g_counting = false;
std::uint64_t g_sqlite_ticks = 0;

template <typename Fn>
Fn real_function(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "bench_refresh: cannot find %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(symbol);
}

// Runs one SQLite call, adding its duration to g_sqlite_ns while counting.
template <typename Call>
int timed(Call&& call) {
    if (!g_counting) return call();
    const std::uint64_t start = __rdtsc();
    const int rc = call();
    g_sqlite_ticks += __rdtsc() - start;
    return rc;
}

}  // namespace

// Interposed on the shared SQLite library: the program's calls land here first.
extern "C" int sqlite3_step(sqlite3_stmt* statement) {
    static auto real = real_function<int (*)(sqlite3_stmt*)>("sqlite3_step");
    return timed([&] { return real(statement); });
}
extern "C" int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** out,
                                  const char** tail) {
    static auto real = real_function<int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**)>(
        "sqlite3_prepare_v2");
    return timed([&] { return real(db, sql, bytes, out, tail); });
}
extern "C" int sqlite3_prepare_v3(sqlite3* db, const char* sql, int bytes, unsigned flags,
                                  sqlite3_stmt** out, const char** tail) {
    static auto real =
        real_function<int (*)(sqlite3*, const char*, int, unsigned, sqlite3_stmt**, const char**)>(
            "sqlite3_prepare_v3");
    return timed([&] { return real(db, sql, bytes, flags, out, tail); });
}
extern "C" int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                            void* arg, char** error) {
    static auto real = real_function<int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**),
                                             void*, char**)>("sqlite3_exec");
    return timed([&] { return real(db, sql, callback, arg, error); });
}

namespace {

using bench_store::fail;
using bench_store::insert_curve;
using bench_store::run_sql;

// Adds a parent with 50 children (runs with final metrics in each) and a leaf with
// 200 runs, the first of which has a 100,000-point curve.
void augment(sqlite3* db) {
    run_sql(db,
            "INSERT INTO experiments (id, path, name, created_at, status, node_type) VALUES "
            "('bench-parent', 'bench-parent', 'bench-parent', '2031-01-01T00:00:00Z', 'active', 'project'),"
            "('bench-wide', 'bench-wide', 'bench-wide', '2031-01-01T00:00:01Z', 'active', 'method');");
    sqlite3_stmt* metric = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES (?, ?, ?, ?)",
                       -1, &metric, nullptr);
    auto add_metric = [&](const std::string& run, int step, const std::string& name, double value) {
        sqlite3_bind_text(metric, 1, run.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(metric, 2, step);
        sqlite3_bind_text(metric, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(metric, 4, value);
        sqlite3_step(metric);
        sqlite3_reset(metric);
    };
    const std::vector<std::string> metric_names = {"train/loss", "val/loss", "val/acc", "lr",
                                                   "grad_norm", "val/f1", "epoch", "throughput"};
    for (int c = 0; c < 50; ++c) {
        const std::string child = fmt::format("bench-child-{:02}", c);
        run_sql(db, fmt::format("INSERT INTO experiments (id, path, name, parent_id, created_at, status, "
                                "node_type) VALUES ('{0}', 'bench-parent/{0}', '{0}', 'bench-parent', "
                                "'2031-01-02T00:00:{1:02}Z', 'active', 'method');",
                                child, c));
        for (int r = 0; r < 4; ++r) {
            const std::string run = fmt::format("{}-r{}", child, r);
            run_sql(db, fmt::format("INSERT INTO runs (id, experiment_id, name, config, started_at, status) "
                                    "VALUES ('{}', '{}', 'run {}', '{{\"lr\": 0.001, \"seed\": {}}}', "
                                    "'2031-01-03T00:{:02}:{:02}Z', 'completed');",
                                    run, child, r, r, c, r));
            for (int step = 1; step <= 5; ++step) {
                for (std::size_t m = 0; m < metric_names.size(); ++m) {
                    add_metric(run, step, metric_names[m], 1.0 / (step + c + r + static_cast<int>(m)));
                }
            }
        }
    }
    for (int r = 0; r < 200; ++r) {
        const std::string run = fmt::format("bench-wide-r{:03}", r);
        run_sql(db, fmt::format("INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, "
                                "status) VALUES ('{}', 'bench-wide', 'wide {}', '{{\"lr\": {}}}', "
                                "'2031-02-01T{:02}:{:02}:00Z', '2031-02-02T00:00:00Z', '{}');",
                                run, r, r % 7, r / 60, r % 60, r % 10 == 9 ? "running" : "completed"));
        for (int step = 1; step <= 3; ++step) {
            for (std::size_t m = 0; m < metric_names.size(); ++m) {
                add_metric(run, step, metric_names[m], 1.0 / (step + r + static_cast<int>(m)));
            }
        }
    }
    sqlite3_finalize(metric);
    const auto falling = [](int i) { return 2.0 / (1.0 + i * 0.001); };
    for (int r = 0; r < 6; ++r) {
        const std::string run = fmt::format("bench-wide-r{:03}", r);
        insert_curve(db, run, "train/loss", r == 0 ? 100'000 : 2'000, falling);
        insert_curve(db, run, "val/loss", 500, falling);
        insert_curve(db, run, "val/acc", 500, falling);
    }
}

const fs::path& store_dir() {
    static const fs::path dir = bench_store::augmented_copy("bench-refresh-store", augment);
    return dir;
}

quillet::AppState open_state() {
    auto db = quillet::Db::open(store_dir() / "quillet.db");
    if (!db.ok()) fail(db.error().report());
    auto state = quillet::AppState::create(std::move(db).value(), store_dir());
    if (!state.ok()) fail(state.error().report());
    return std::move(state).value();
}

// Selects the experiment as the tree does (its runs are read, before anything is timed).
void select(quillet::AppState& state, const std::string& id) {
    if (!state.select_experiment(id)) fail("no experiment " + id);
}

// A commit from another connection before every refresh, as the tracker's commits are what
// trigger one: it moves the data version (so nothing kept from the previous refresh is
// used) and makes SQLite drop the read connection's page cache, as in the program.
struct Tracker {
    sqlite3* db = nullptr;
    int commits = 0;
    Tracker() {
        if (sqlite3_open((store_dir() / "quillet.db").c_str(), &db) != SQLITE_OK) fail("cannot open the store for writing");
    }
    ~Tracker() { sqlite3_close(db); }
    void commit() { run_sql(db, fmt::format("PRAGMA user_version = {};", ++commits)); }
};

void measure(benchmark::State& bench, quillet::AppState& app) {
    if (auto first = app.refresh_live(); !first.ok()) fail(first.error().report());
    Tracker tracker;
    g_sqlite_ticks = 0;
    g_counting = true;
    std::uint64_t paused_ticks = 0;
    const std::uint64_t start = __rdtsc();
    for (auto _ : bench) {
        bench.PauseTiming();
        const std::uint64_t pause = __rdtsc();
        g_counting = false;
        tracker.commit();
        g_counting = true;
        paused_ticks += __rdtsc() - pause;
        bench.ResumeTiming();
        auto result = app.refresh_live();
        if (!result.ok()) {
            bench.SkipWithError(result.error().message().c_str());
            break;
        }
    }
    const std::uint64_t total_ticks = __rdtsc() - start - paused_ticks;
    g_counting = false;
    bench.counters["sqlite_share"] =
        total_ticks > 0 ? static_cast<double>(g_sqlite_ticks) / static_cast<double>(total_ticks) : 0.0;
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    bench.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RefreshNothingSelected(benchmark::State& bench) {
    quillet::AppState app = open_state();
    measure(bench, app);
}

void BM_RefreshParentWith50Children(benchmark::State& bench) {
    quillet::AppState app = open_state();
    select(app, "bench-parent");
    measure(bench, app);
    const auto* parent = app.selection_summary.parent();
    if (!parent || parent->child_run_counts.size() != 50) fail("the parent summary was not built");
}

void BM_RefreshLeafWith200RunsAndLongCurve(benchmark::State& bench) {
    quillet::AppState app = open_state();
    select(app, "bench-wide");
    if (!app.refresh_runs().ok() || app.runs.size() != 200) fail("the wide leaf has no 200 runs");
    (void)app.select_run(0, quillet::RunLoad::Preview);  // bench-wide-r000, with the 100,000-point curve
    measure(bench, app);
    bool long_curve = false;
    for (const auto& [name, points] : app.metric_histories) {
        if (name == "train/loss" && points.size() == 100'000) long_curve = true;
    }
    if (!long_curve) fail("the long curve was not previewed");
}

void BM_RefreshSixRunsCompared(benchmark::State& bench) {
    quillet::AppState app = open_state();
    for (int r = 0; r < 6; ++r) app.marked_runs.push_back(fmt::format("bench-wide-r{:03}", r));
    if (!app.reload_compare_data().ok() || app.compare->runs.size() != 6) fail("compare data not built");
    measure(bench, app);
}

// A quiet tick, nothing committed since the last: what every idle half second costs. The
// data version alone, as a tick that looks at nothing else; the tick as the program runs it,
// the stat of the store file first; and that stat alone.
void BM_QuietTickDataVersionOnly(benchmark::State& bench) {
    quillet::AppState app = open_state();
    quillet::live_refresh(app);
    for (auto _ : bench) {
        const auto version = app.db.data_version();
        if (!version.ok() || *version != app.last_data_version) fail("the store moved during a quiet tick");
    }
}

void BM_QuietTickWithStoreFileCheck(benchmark::State& bench) {
    quillet::AppState app = open_state();
    quillet::live_refresh(app);
    const std::int64_t version = app.last_data_version;
    for (auto _ : bench) quillet::live_refresh(app);
    if (app.last_data_version != version || app.is_stale()) fail("the quiet tick reloaded");
}

void BM_StoreFileStat(benchmark::State& bench) {
    const fs::path path = store_dir() / "quillet.db";
    for (auto _ : bench) benchmark::DoNotOptimize(quillet::stat_store_file(path));
}

}  // namespace

BENCHMARK(BM_QuietTickDataVersionOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuietTickWithStoreFileCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreFileStat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshNothingSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshParentWith50Children)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshLeafWith200RunsAndLongCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSixRunsCompared)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
