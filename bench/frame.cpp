// Cost of one event's frame: AppLayout::render plus the diff write, at 200 x 60, on the
// large demo store (bench_store::demo_store: $QUILLET_BENCH_STORE, else written by
// quillet-demo-store). Also the start-up up to the first frame beside the same start-up
// reads alone.
//
// Counters: bytes = what the diff write produced for the measured frame.
//
// The compare case and the run browser's case run on a copy of that store
// (bench-frame-store/ in the build directory, made once) given six runs whose curves hold
// 50,000 points each and a leaf of 2,000 runs. The deep-chain cases run on another copy
// (bench-deep-chain-store/) given a chain of 5,000 experiments, each the child of the one
// before, and a session.json that selects the deepest; the pivot case on a third
// (bench-pivot-store/) given two runs of 100 parameters and two of 20,000. The cases of long
// names alike (a pivot of such parameters, a leaf of runs named alike, a leaf of many
// metrics) run at 80 x 24 on a fourth copy (bench-names-store/), each beside the same case
// over 100 names; the run browser's opening over a leaf of runs all named alike, on a fifth
// (bench-trials-store/), beside the same over 100 runs. The tree's keys over many experiments
// run at 80 x 24 on stores that hold the demo store's schema and a tree alone
// (bench-tree-*/), each beside the same case over 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include <fmt/format.h>

#include "app/app_state.h"
#include "app/lineage_tree.h"
#include "app/session.h"
#include "event.h"
#include "shell/startup.h"
#include "tui/terminal.h"
#include "ui/screen/layout.h"
#include "ui/common/theme.h"
#include "store_copy.h"

namespace {

using namespace quillet;

const std::filesystem::path& store_dir() {
    static const std::filesystem::path dir = bench_store::demo_store();
    return dir;
}

struct Screen {
    AppState state;
    AppLayout layout;
    tui::Terminal terminal = tui::Terminal::in_memory(200, 60);

    static std::optional<Screen> open(const std::filesystem::path& dir = store_dir(), std::uint16_t width = 200,
                                      std::uint16_t height = 60) {
        auto db = Db::open(dir / "quillet.db");
        if (!db.ok()) {
            std::cerr << "cannot open the bench store: " << db.error().message() << "\n";
            return std::nullopt;
        }
        auto state = AppState::create(std::move(db).value(), dir);
        if (!state.ok()) {
            std::cerr << "cannot load the bench store: " << state.error().message() << "\n";
            return std::nullopt;
        }
        const Theme theme = Theme::from_config(state->config.theme);
        return Screen{std::move(state).value(), AppLayout(theme), tui::Terminal::in_memory(width, height)};
    }

    std::size_t frame() {
        (void)terminal.draw([&](tui::Frame& f) { layout.render(f, state); });
        terminal.clear_written();
        return terminal.last_write_size();
    }

    void press(const tui::KeyEvent& key) { (void)layout.handle_event(AppEvent::key_event(key), state); }
    void type(std::string_view text) {
        for (char c : text) press(tui::KeyEvent::character(static_cast<unsigned char>(c)));
    }
    // j when `down`, else k.
    void step(bool down) { press(tui::KeyEvent::character(down ? U'j' : U'k')); }
};

void report_bytes(benchmark::State& st, std::size_t bytes) { st.counters["bytes"] = static_cast<double>(bytes); }

// One frame per iteration, each after `change(down)` with down true, false, true, ... in
// turn, so that every frame shows what one step moved. The change is timed with its frame
// only when `timed_change`.
template <typename Change>
void alternate_frames(benchmark::State& st, Screen& screen, bool timed_change, Change change) {
    std::size_t bytes = 0;
    bool down = true;
    for (auto _ : st) {
        if (!timed_change) st.PauseTiming();
        change(down);
        down = !down;
        if (!timed_change) st.ResumeTiming();
        bytes = screen.frame();
    }
    report_bytes(st, bytes);
}

void BM_IdleTick(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    screen->frame();
    std::size_t bytes = 0;
    for (auto _ : st) {
        (void)screen->layout.handle_event(AppEvent::tick(), screen->state);
        bytes = screen->frame();
    }
    report_bytes(st, bytes);
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

// After `first`, j and k in turn, so every frame moves a highlight by one row. The frame
// alone (render and diff write) when `whole_key` is false; with it, the key's handling too.
// Returns the screen as the last step left it (absent without a bench store).
std::optional<Screen> step_down_and_up(benchmark::State& st, const tui::KeyEvent& first, bool whole_key) {
    auto screen = Screen::open();
    if (!screen) {
        st.SkipWithError("no bench store");
        return screen;
    }
    screen->press(first);
    screen->frame();
    alternate_frames(st, *screen, whole_key, [&](bool down) { screen->step(down); });
    return screen;
}

// In the tree, whose whole key reloads the newly selected experiment's runs and summary.
void tree_step(benchmark::State& st, bool whole_key) {
    (void)step_down_and_up(st, tui::KeyEvent::character(U'j'), whole_key);
}
void BM_TreeDownFrame(benchmark::State& st) { tree_step(st, false); }
// The store does not change, so after the first round trip both roots are revisits.
void BM_TreeDownWholeKey(benchmark::State& st) { tree_step(st, true); }
BENCHMARK(BM_TreeDownFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeDownWholeKey)->Unit(benchmark::kMillisecond);

// The first visit of a root: a start-up with the first root selected (not timed), then
// j onto the second root, whose runs and summary nothing has read yet, and its frame.
void BM_TreeDownFirstVisit(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto screen = Screen::open();
        if (!screen) return st.SkipWithError("no bench store");
        screen->press(tui::KeyEvent::character(U'j'));
        screen->frame();
        st.ResumeTiming();
        screen->press(tui::KeyEvent::character(U'j'));
        benchmark::DoNotOptimize(screen->frame());
    }
}
BENCHMARK(BM_TreeDownFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(20);

// The parent summary of the root "vision" (about 1,200 runs below it), read afresh: a new
// state for every call, so nothing is kept from an earlier one.
void BM_RootParentSummary(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        auto screen = Screen::open();
        if (!screen) return st.SkipWithError("no bench store");
        AppState& state = screen->state;
        const auto root = std::find_if(state.experiments.begin(), state.experiments.end(),
                                       [](const Experiment& e) { return e.path == "vision"; });
        if (root == state.experiments.end()) return st.SkipWithError("no root named vision");
        // Selecting reads its own runs, untimed; the summary reads none of what that keeps.
        if (!state.select_experiment(root->id)) return st.SkipWithError("vision not selectable");
        st.ResumeTiming();
        if (!state.refresh_selection_summary().ok() || !state.selection_summary.parent())
            return st.SkipWithError("no parent summary");
    }
}
BENCHMARK(BM_RootParentSummary)->Unit(benchmark::kMillisecond)->Iterations(20);

// In the TODO view over every item of the store (the large demo store has 400, 300 of them
// scoped to an experiment or a run, whose names each drawn line looks up).
void BM_TodoStep(benchmark::State& st) {
    auto screen = step_down_and_up(st, tui::KeyEvent::character(U'T', tui::KeyModifiers::Shift), true);
    if (screen) st.counters["items"] = static_cast<double>(screen->state.todos.size());
}
BENCHMARK(BM_TodoStep)->Unit(benchmark::kMicrosecond);

void BM_OpenHelp(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    screen->frame();
    std::size_t bytes = 0;
    for (auto _ : st) {
        screen->press(tui::KeyEvent::character(U'?'));
        bytes = screen->frame();
        st.PauseTiming();
        screen->press(tui::KeyEvent::key(tui::KeyCode::Esc));
        screen->frame();
        st.ResumeTiming();
    }
    report_bytes(st, bytes);
}
BENCHMARK(BM_OpenHelp)->Unit(benchmark::kMicrosecond);

// Six runs of one leaf, each with metrics, params, a config and a train/loss curve of
// 50,000 points.
constexpr int kComparedRuns = 6;
constexpr int kComparePoints = 50'000;

void add_compared_runs(sqlite3* db) {
    bench_store::run_sql(db,
                         "INSERT INTO experiments (id, path, name, created_at, status, node_type) VALUES "
                         "('bench-compare', 'bench-compare', 'bench-compare', '2031-03-01T00:00:00Z', 'active', "
                         "'method');");
    for (int r = 0; r < kComparedRuns; ++r) {
        const std::string run = fmt::format("bench-compare-r{}", r);
        bench_store::run_sql(
            db, fmt::format("INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, status) "
                            "VALUES ('{0}', 'bench-compare', 'seed {1}', "
                            "'{{\"lr\": 0.00{1}, \"seed\": {1}, \"model\": {{\"depth\": 12}}}}', "
                            "'2031-03-02T00:00:0{1}Z', '2031-03-03T00:00:00Z', 'completed');",
                            run, r));
        for (const char* name : {"train/loss", "val/loss", "val/acc", "lr"}) {
            bench_store::run_sql(db, fmt::format("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES "
                                                 "('{}', {}, '{}', {});",
                                                 run, kComparePoints - 1, name, 1.0 / (r + 2)));
        }
        for (const char* name : {"batch_size", "optimizer", "warmup"}) {
            bench_store::run_sql(db, fmt::format("INSERT INTO run_params (run_id, name, value) VALUES ('{}', '{}', '{}');",
                                                 run, name, r % 2 == 0 ? "a" : "b"));
        }
        bench_store::insert_curve(db, run, "train/loss", kComparePoints, [r](int i) {
            return 2.0 / (1.0 + i * 0.001 * (r + 1)) + 0.05 * std::sin(i * 0.37 + r);
        });
    }
}

// A leaf of 2,000 runs with configurations that differ in a few keys, names, tags and notes.
void add_browse_leaf(sqlite3* db) {
    bench_store::run_sql(db,
                         "INSERT INTO experiments (id, path, name, created_at, status, node_type) VALUES "
                         "('bench-browse', 'bench-browse', 'bench-browse', '2031-03-01T00:00:00Z', 'active', 'method');");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, status, tags, notes) "
                       "VALUES (?, 'bench-browse', ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int r = 0; r < 2000; ++r) {
        const std::string id = fmt::format("bench-browse-r{:04}", r);
        const std::string name = fmt::format("browse sweep {} lr{}", r, r % 9);
        const std::string config = fmt::format(
            R"({{"lr": {}, "batch_size": {}, "optimizer": {{"name": "{}", "betas": [0.9, 0.999]}}, "seed": {}, )"
            R"("model": {{"depth": 12, "width": 768, "dropout": 0.1}}, "data": "imagenet"}})",
            0.001 * (r % 9 + 1), 32 << (r % 3), r % 2 ? "adam" : "sgd", r);
        const std::string started = fmt::format("2031-03-02T{:02}:{:02}:{:02}Z", r / 3600, r / 60 % 60, r % 60);
        const std::string tags = r % 5 == 0 ? R"(["baseline", "gpu"])" : R"(["gpu"])";
        const std::string notes = fmt::format("Trial {} of the browse sweep; Größe {}", r, r % 7);
        const char* status = r % 10 == 9 ? "failed" : "completed";
        int column = 1;
        for (const std::string* text : {&id, &name, &config, &started, &started}) {
            sqlite3_bind_text(insert, column++, text->c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_bind_text(insert, column++, status, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, column++, tags.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, column++, notes.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) bench_store::fail(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// The copy of the demo store with the rows of the compare and run browser cases.
const std::filesystem::path& frame_store() {
    static const std::filesystem::path dir =
        bench_store::augmented_copy("bench-frame-store", [](sqlite3* db) {
            add_compared_runs(db);
            add_browse_leaf(db);
        });
    return dir;
}

// The compare view of the six runs, its body scrolled by one line and back in turn, so
// that every frame redraws the body (its charts included) and writes what moved.
void BM_CompareSixRunsOf50kPoints(benchmark::State& st) {
    auto screen = Screen::open(frame_store());
    if (!screen) return st.SkipWithError("no bench store");
    AppState& state = screen->state;
    for (int r = 0; r < kComparedRuns; ++r) state.marked_runs.push_back(fmt::format("bench-compare-r{}", r));
    if (!state.reload_compare_data().ok() || state.compare->runs.size() != kComparedRuns) {
        return st.SkipWithError("compare data not built");
    }
    for (const auto& run : state.compare->runs) {
        if (run.curve_series.empty() || run.curve_series.front().second.size() != kComparePoints) {
            return st.SkipWithError("a compared run lacks its 50,000-point curve");
        }
    }
    state.show_compare_as(ViewMode::Compare);
    screen->frame();
    alternate_frames(st, *screen, false, [&](bool down) { state.compare->scroll = down ? 1 : 0; });
    st.counters["body_lines"] = static_cast<double>(state.compare->total_lines);
}
BENCHMARK(BM_CompareSixRunsOf50kPoints)->Unit(benchmark::kMillisecond);

// Two runs of 100 parameters and two of 20,000, in one leaf: the pivot's cost per frame
// should follow the rows on screen, not the parameters.
constexpr int kPivotRuns = 2;

// Two completed runs "<experiment>-r0" and "-r1" of the leaf `experiment`, named
// "{run_name} 0" and "{run_name} 1", started on `day` (a date) a second apart.
void add_two_runs(sqlite3* db, const std::string& experiment, const std::string& run_name, const std::string& day) {
    bench_store::add_leaf(db, experiment, day + "T00:00:00Z");
    for (int r = 0; r < kPivotRuns; ++r) {
        bench_store::run_sql(db, fmt::format("INSERT INTO runs (id, experiment_id, name, started_at, ended_at, status) "
                                             "VALUES ('{0}-r{1}', '{0}', '{2} {1}', '{3}T01:00:0{1}Z', "
                                             "'{3}T02:00:00Z', 'completed');",
                                             experiment, r, run_name, day));
    }
}

// `params` parameters named `name_of(p)` of both runs of add_two_runs, valued `value_of(r, p)`.
template <class NameOf, class ValueOf>
void add_params(sqlite3* db, const std::string& experiment, int params, NameOf name_of, ValueOf value_of) {
    for (int r = 0; r < kPivotRuns; ++r) {
        const std::string run = fmt::format("{}-r{}", experiment, r);
        bench_store::insert_rows(db, "INSERT INTO run_params (run_id, name, value) VALUES (?, ?, ?)", params,
                                 [&](sqlite3_stmt* insert, int p) {
                                     bench_store::bind_text(insert, 1, run);
                                     bench_store::bind_text(insert, 2, name_of(p));
                                     bench_store::bind_text(insert, 3, value_of(r, p));
                                 });
    }
}

void add_pivot_runs(sqlite3* db, int params) {
    const std::string experiment = fmt::format("bench-pivot-{}", params);
    add_two_runs(db, experiment, "sweep", "2031-04-02");
    // Every seventh parameter differs between the runs.
    add_params(
        db, experiment, params, [](int p) { return fmt::format("layer{:05}.scale", p); },
        [](int r, int p) { return fmt::format("{}", p % 7 == 0 ? 0.5 + r : 0.5); });
}

const std::filesystem::path& pivot_store() {
    static const std::filesystem::path dir = bench_store::augmented_copy("bench-pivot-store", [](sqlite3* db) {
        add_pivot_runs(db, 100);
        add_pivot_runs(db, 20'000);
    });
    return dir;
}

// The compare view of two runs with range(0) parameters each, its body scrolled by one line
// and back in turn. The compare data is loaded once, as the key that opens the view does.
void BM_ComparePivotFrame(benchmark::State& st) {
    const auto params = static_cast<int>(st.range(0));
    auto screen = Screen::open(pivot_store());
    if (!screen) return st.SkipWithError("no bench store");
    AppState& state = screen->state;
    for (int r = 0; r < kPivotRuns; ++r) state.marked_runs.push_back(fmt::format("bench-pivot-{}-r{}", params, r));
    if (!state.reload_compare_data().ok() || state.compare->runs.size() != kPivotRuns ||
        state.compare->param_keys.size() != static_cast<std::size_t>(params)) {
        return st.SkipWithError("compare data not built");
    }
    state.show_compare_as(ViewMode::Compare);
    screen->frame();
    alternate_frames(st, *screen, false, [&](bool down) { state.compare->scroll = down ? 1 : 0; });
    st.counters["body_lines"] = static_cast<double>(state.compare->total_lines);
}
BENCHMARK(BM_ComparePivotFrame)->Arg(100)->Arg(20'000)->Unit(benchmark::kMicrosecond);

// ---- long names alike, at 80 x 24 ----
// Names a cut must tell apart: alike but for their middles, longer than the columns they
// get at 80 x 24, as a tracker's sweeps and model parameters name them.

// A parameter name of a deep model: layer `p / 20`, head `p % 20`.
std::string model_param_name(int p) {
    return fmt::format("model.encoder.layers.{:03}.attention.head_{:02}.dropout_probability", p / 20, p % 20);
}

// Two runs of `params` such parameters in the leaf "bench-names-pivot-<params>".
void add_long_param_runs(sqlite3* db, int params) {
    const std::string experiment = fmt::format("bench-names-pivot-{}", params);
    add_two_runs(db, experiment, "sweep", "2031-05-02");
    add_params(db, experiment, params, model_param_name,
               [](int r, int p) { return p % 7 == 0 ? fmt::format("0.{}", r + 1) : std::string("0.1"); });
}

// The leaf `experiment`, made at `created_at`, with `runs` completed runs, run r with the id
// id_of(r) and the name name_of(r), started and ended on `day` (a date) a second apart.
template <class IdOf, class NameOf>
void add_leaf_of_runs(sqlite3* db, const std::string& experiment, const std::string& created_at,
                      const std::string& day, int runs, IdOf id_of, NameOf name_of) {
    bench_store::add_leaf(db, experiment, created_at);
    bench_store::insert_rows(db,
                             "INSERT INTO runs (id, experiment_id, name, started_at, ended_at, status) "
                             "VALUES (?, ?, ?, ?, ?, 'completed')",
                             runs, [&](sqlite3_stmt* insert, int r) {
                                 const std::string started = fmt::format("{}T{:02}:{:02}:{:02}Z", day, r / 3600,
                                                                         r / 60 % 60, r % 60);
                                 bench_store::bind_text(insert, 1, id_of(r));
                                 bench_store::bind_text(insert, 2, experiment);
                                 bench_store::bind_text(insert, 3, name_of(r));
                                 bench_store::bind_text(insert, 4, started);
                                 bench_store::bind_text(insert, 5, started);
                             });
}

// The leaf "bench-names-runs-<runs>": `runs` runs named alike but for their middles, but
// for one named apart.
void add_runs_named_alike(sqlite3* db, int runs) {
    const std::string experiment = fmt::format("bench-names-runs-{}", runs);
    add_leaf_of_runs(
        db, experiment, "2031-05-01T00:00:00Z", "2031-05-02", runs,
        [&](int r) { return fmt::format("{}-r{:05}", experiment, r); },
        [](int r) {
            return r == 0 ? std::string("baseline") : fmt::format("temperature_sweep_value_{:05}_cosine_seed_0001", r);
        });
}

// The leaf "bench-names-metrics-<metrics>": two runs, each with a final value of `metrics`
// metrics named alike but for their middles.
void add_many_metrics(sqlite3* db, int metrics) {
    const std::string experiment = fmt::format("bench-names-metrics-{}", metrics);
    add_two_runs(db, experiment, "seed", "2031-05-02");
    for (int r = 0; r < kPivotRuns; ++r) {
        const std::string run = fmt::format("{}-r{}", experiment, r);
        bench_store::insert_rows(db, "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES (?, 10, ?, ?)",
                                 metrics, [&](sqlite3_stmt* insert, int m) {
                                     bench_store::bind_text(insert, 1, run);
                                     bench_store::bind_text(
                                         insert, 2,
                                         fmt::format("eval/task_{:04}/accuracy_top1_exponential_moving_avg", m));
                                     sqlite3_bind_double(insert, 3, 0.5 + 0.01 * r + 0.0001 * m);
                                 });
    }
}

const std::filesystem::path& names_store() {
    static const std::filesystem::path dir = bench_store::augmented_copy("bench-names-store", [](sqlite3* db) {
        for (const int n : {100, 20'000}) add_long_param_runs(db, n);
        for (const int n : {100, 8'001}) add_runs_named_alike(db, n);
        for (const int n : {100, 3'000}) add_many_metrics(db, n);
    });
    return dir;
}

// The compare view at 80 x 24 of two runs with range(0) long parameters alike: j and k in
// turn, each key timed with its frame.
void BM_ComparePivotLongNamesKey(benchmark::State& st) {
    const auto params = static_cast<int>(st.range(0));
    auto screen = Screen::open(names_store(), 80, 24);
    if (!screen) return st.SkipWithError("no bench store");
    AppState& state = screen->state;
    for (int r = 0; r < 2; ++r) state.marked_runs.push_back(fmt::format("bench-names-pivot-{}-r{}", params, r));
    if (!state.reload_compare_data().ok() || state.compare->param_keys.size() != static_cast<std::size_t>(params)) {
        return st.SkipWithError("compare data not built");
    }
    state.show_compare_as(ViewMode::Compare);
    screen->frame();
    alternate_frames(st, *screen, true, [&](bool down) { screen->step(down); });
    st.counters["body_lines"] = static_cast<double>(state.compare->total_lines);
}
BENCHMARK(BM_ComparePivotLongNamesKey)->Arg(100)->Arg(20'000)->Unit(benchmark::kMicrosecond);

// The detail panel at 80 x 24 over a leaf of range(0) runs named alike, focused on run
// range(1) (the middle one when 0): Left and Right in turn, each key (the run's preview
// loaded) timed with its frame. From run 999 Left goes to run 998, whose counter " 999/n "
// leaves the name one column more than " 1000/n " does.
void BM_DetailRunStepNamedAlike(benchmark::State& st) {
    const auto runs = static_cast<std::size_t>(st.range(0));
    const auto first = st.range(1) > 0 ? static_cast<std::size_t>(st.range(1)) : runs / 2;
    auto screen = Screen::open(names_store(), 80, 24);
    if (!screen) return st.SkipWithError("no bench store");
    AppState& state = screen->state;
    if (!state.open_leaf_runs(fmt::format("bench-names-runs-{}", runs)) || state.runs.size() != runs) {
        return st.SkipWithError("the leaf of runs named alike is missing");
    }
    (void)state.select_run(first, RunLoad::PreviewAndLatestMetrics);
    screen->frame();
    if (state.focus() != Focus::Detail) return st.SkipWithError("the detail panel is not focused");
    alternate_frames(st, *screen, true, [&](bool left) {
        screen->press(tui::KeyEvent::key(left ? tui::KeyCode::Left : tui::KeyCode::Right));
    });
}
BENCHMARK(BM_DetailRunStepNamedAlike)->Args({100, 0})->Args({8'001, 0})->Args({8'001, 999})->Unit(benchmark::kMicrosecond);

// The Summary tab at 80 x 24 of a leaf of range(0) metrics, scrolled by one line and back in
// turn: the frame alone.
void BM_SummaryManyMetricsFrame(benchmark::State& st) {
    const auto metrics = static_cast<std::size_t>(st.range(0));
    auto screen = Screen::open(names_store(), 80, 24);
    if (!screen) return st.SkipWithError("no bench store");
    AppState& state = screen->state;
    if (!state.open_leaf_runs(fmt::format("bench-names-metrics-{}", metrics))) {
        return st.SkipWithError("the leaf of many metrics is missing");
    }
    const auto* leaf = state.selection_summary.own_runs();
    if (leaf == nullptr || leaf->aggregates.size() != metrics) return st.SkipWithError("no summary of the metrics");
    screen->frame();
    alternate_frames(st, *screen, false, [&](bool down) { screen->step(down); });
    st.counters["summary_lines"] = static_cast<double>(state.summary_content_height);
}
BENCHMARK(BM_SummaryManyMetricsFrame)->Arg(100)->Arg(3'000)->Unit(benchmark::kMicrosecond);

// A lineage graph of `edges` edges among runs and models, as a tracker might record it:
// a forest in which most nodes derive from a recent one, a root now and then, and a quarter
// of the edges giving a node a second parent (so its subtree shows under both, and the
// layout meets its line limit). Fixed seed: every run measures the same graph.
void generated_lineage(AppState& state, std::size_t edges) {
    std::mt19937_64 random(20240601);
    const std::size_t tree_edges = edges - edges / 4;
    std::vector<LineageNode> nodes;
    std::vector<LineageEdge> list;
    auto link = [&](std::size_t parent, std::size_t child, const char* relation) {
        LineageEdge e;
        e.parent_type = nodes[parent].kind;
        e.parent_id = nodes[parent].id;
        e.child_type = nodes[child].kind;
        e.child_id = nodes[child].id;
        e.relation = relation;
        list.push_back(std::move(e));
    };
    nodes.push_back(LineageNode{LineageType(LineageTypeKind::Run), "run-0", "run 0", 0, 0});
    for (std::size_t i = 1; list.size() < tree_edges; ++i) {
        const bool model = random() % 5 == 0;
        const std::string id = (model ? "model-" : "run-") + std::to_string(i);
        nodes.push_back(LineageNode{LineageType(model ? LineageTypeKind::Model : LineageTypeKind::Run), id, id, 0, 0});
        if (random() % 50 == 0) continue;  // a new root
        const std::size_t back = 1 + random() % std::min<std::size_t>(i, 40);
        link(i - back, i, model ? "produced" : "derived");
    }
    while (list.size() < edges) {
        const std::size_t child = 1 + random() % (nodes.size() - 1);
        link(random() % child, child, "teacher");
    }
    state.replace_lineage(std::move(list), std::move(nodes));
}

// j and k in turn in the lineage view, the frame alone (the key's handling is paused).
void lineage_frames(benchmark::State& st, Screen& screen) {
    screen.state.lineage_cursor = screen.state.lineage_nodes.size() / 2;
    screen.frame();
    alternate_frames(st, screen, false, [&](bool down) { screen.step(down); });
    st.counters["lines"] = static_cast<double>(screen.state.lineage_tree.lines.size());
}

void BM_LineageFrameStoreGraph(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    // Opening the view reads the graph but reports no failure: read again to learn of one.
    screen->state.open_full_screen(ViewMode::Lineage);
    if (!screen->state.load_lineage_data().ok()) return st.SkipWithError("lineage read failed");
    lineage_frames(st, *screen);
}
BENCHMARK(BM_LineageFrameStoreGraph)->Unit(benchmark::kMicrosecond);

void BM_LineageFrameGenerated20kEdges(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    screen->state.open_full_screen(ViewMode::Lineage);  // reads the store's graph, replaced next
    generated_lineage(screen->state, 20'000);
    lineage_frames(st, *screen);
}
BENCHMARK(BM_LineageFrameGenerated20kEdges)->Unit(benchmark::kMicrosecond);

// What L costs once per load: the store's edges, the node labels and the layout.
void BM_LineageLoadStoreGraph(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    for (auto _ : st) benchmark::DoNotOptimize(screen->state.load_lineage_data());
}
BENCHMARK(BM_LineageLoadStoreGraph)->Unit(benchmark::kMillisecond);

// The layout alone (what every frame would cost on top if the graph were laid out on each
// draw).
void lineage_layout(benchmark::State& st, const AppState& state) {
    for (auto _ : st) benchmark::DoNotOptimize(build_lineage_tree(state.lineage_edges, state.lineage_nodes));
    st.counters["lines"] = static_cast<double>(state.lineage_tree.lines.size());
}

void BM_LineageLayoutStoreGraph(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    if (!screen->state.load_lineage_data().ok()) return st.SkipWithError("lineage read failed");
    lineage_layout(st, screen->state);
}
BENCHMARK(BM_LineageLayoutStoreGraph)->Unit(benchmark::kMicrosecond);

void BM_LineageLayoutGenerated20kEdges(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    generated_lineage(screen->state, 20'000);
    lineage_layout(st, screen->state);
}
BENCHMARK(BM_LineageLayoutGenerated20kEdges)->Unit(benchmark::kMillisecond);

// One character typed into an open text entry, with its frame; the Backspace that puts the
// text back, and its frame, are left out of the time.
void keystroke_and_frame(benchmark::State& st, Screen& screen, char32_t c) {
    std::size_t bytes = 0;
    for (auto _ : st) {
        screen.press(tui::KeyEvent::character(c));
        bytes = screen.frame();
        st.PauseTiming();
        screen.press(tui::KeyEvent::key(tui::KeyCode::Backspace));
        screen.frame();
        st.ResumeTiming();
    }
    report_bytes(st, bytes);
}

// "/" then "swee"; each measured key types one more character, which searches the store
// again: "p" keeps the 20 experiment and 20 run hits of "sweep"; "q" finds nothing, so
// both tables are read to the end.
void BM_SearchKeystroke(benchmark::State& st, char32_t typed) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    screen->type("/swee");
    screen->frame();
    keystroke_and_frame(st, *screen, typed);
    if (!screen->state.search) return st.SkipWithError("the search popup is not open");
    screen->press(tui::KeyEvent::character(typed));
    st.counters["hits"] = static_cast<double>(screen->state.search->results.size());
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, hits, U'p')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, no_hits, U'q')->Unit(benchmark::kMillisecond);

// r on the leaf of 2,000 runs, "/" then "lr"; each measured key types a "3", leaving the
// runs whose texts hold "lr3".
void BM_RunBrowserFilterKeystroke(benchmark::State& st) {
    auto screen = Screen::open(frame_store());
    if (!screen) return st.SkipWithError("no bench store");
    if (!screen->state.select_experiment("bench-browse") || screen->state.runs.size() != 2000) {
        return st.SkipWithError("the leaf of 2,000 runs is missing");
    }
    screen->type("r/lr");
    screen->frame();
    if (!screen->state.run_browser || !screen->state.run_browser->filter) {
        return st.SkipWithError("the run browser's filter is not open");
    }
    keystroke_and_frame(st, *screen, U'3');
    screen->press(tui::KeyEvent::character(U'3'));
    st.counters["rows"] = static_cast<double>(screen->state.run_browser->filtered.size());
}
BENCHMARK(BM_RunBrowserFilterKeystroke)->Unit(benchmark::kMillisecond);

// The leaf "bench-trial-<runs>": `runs` runs all named "trial", whose ids share all but their
// last 8 bytes, as a tracker names the trials of a sweep it was not told to name.
void add_trials(sqlite3* db, int runs) {
    add_leaf_of_runs(
        db, fmt::format("bench-trial-{}", runs), "2031-06-01T00:00:00Z", "2031-06-02", runs,
        [&](int r) { return fmt::format("01J0TRIAL{:05}SWEEP{:08}", runs, r); },
        [](int) { return std::string("trial"); });
}

const std::filesystem::path& trials_store() {
    static const std::filesystem::path dir = bench_store::augmented_copy("bench-trials-store", [](sqlite3* db) {
        for (const int n : {100, 8'001}) add_trials(db, n);
    });
    return dir;
}

// r on the leaf of range(0) runs named "trial", at 80 x 24: the run browser opening, with its
// frame. Each open is the first for its screen (the layout, and the labels it keeps, made
// anew untimed), as when the leaf was just selected.
void BM_RunBrowserOpenNamedAlike(benchmark::State& st) {
    const auto runs = static_cast<std::size_t>(st.range(0));
    auto screen = Screen::open(trials_store(), 80, 24);
    if (!screen) return st.SkipWithError("no bench store");
    AppState& state = screen->state;
    if (!state.select_experiment(fmt::format("bench-trial-{}", runs)) || state.runs.size() != runs) {
        return st.SkipWithError("the leaf of trials is missing");
    }
    const Theme theme = Theme::from_config(state.config.theme);
    screen->frame();
    std::size_t bytes = 0;
    for (auto _ : st) {
        st.PauseTiming();
        if (state.run_browser) screen->press(tui::KeyEvent::key(tui::KeyCode::Esc));
        screen->layout = AppLayout(theme);
        screen->frame();
        st.ResumeTiming();
        screen->press(tui::KeyEvent::character(U'r'));
        bytes = screen->frame();
    }
    if (!state.run_browser) return st.SkipWithError("r did not open the run browser");
    report_bytes(st, bytes);
}
BENCHMARK(BM_RunBrowserOpenNamedAlike)->Arg(100)->Arg(8'001)->Unit(benchmark::kMillisecond)->Iterations(20);

// A chain of kChainDepth experiments under the root "bench-chain", each the only child of
// the one before. Their paths are kept short ("bench-chain/<n>"): the tracker's full paths
// would make the store itself grow with the square of the depth, while the tree follows
// the parent links alone.
constexpr int kChainDepth = 5'000;

void add_deep_chain(sqlite3* db) {
    bench_store::run_sql(
        db, fmt::format("WITH RECURSIVE chain(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM chain WHERE n < {}) "
                        "INSERT INTO experiments (id, path, name, parent_id, created_at, status) "
                        "SELECT 'bench-chain-' || n, 'bench-chain/' || n, 'link ' || n, "
                        "CASE n WHEN 0 THEN NULL ELSE 'bench-chain-' || (n - 1) END, "
                        "'2031-04-01T00:00:00Z', 'active' FROM chain;",
                        kChainDepth - 1));
}

const std::filesystem::path& deep_chain_store() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path copy = bench_store::augmented_copy("bench-deep-chain-store", add_deep_chain);
        std::ofstream(copy / "session.json")
            << fmt::format(R"({{"experiment_path": "bench-chain/{}", "focus": "tree"}})", kChainDepth - 1);
        return copy;
    }();
    return dir;
}

// Start-up on the deep-chain store: the session selects the deepest experiment, so the
// first frame opens the whole chain and shows its bottom.
std::optional<Screen> open_deep_chain(benchmark::State& st) {
    auto screen = Screen::open(deep_chain_store());
    if (!screen) {
        st.SkipWithError("no bench store");
        return screen;
    }
    restore_selection(screen->state, Session::load(deep_chain_store()));
    const auto selected = screen->state.selected_experiment();
    if (!selected || screen->state.experiments[*selected].id != fmt::format("bench-chain-{}", kChainDepth - 1)) {
        st.SkipWithError("the session did not select the deepest experiment");
        screen.reset();
    }
    return screen;
}

// j and k in turn at the bottom of the opened chain (k first, so that both move): the
// whole key with its frame when `whole_key`, else the frame alone.
void deep_chain_steps(benchmark::State& st, bool whole_key) {
    auto screen = open_deep_chain(st);
    if (!screen) return;
    screen->frame();
    screen->step(false);
    screen->frame();
    alternate_frames(st, *screen, whole_key, [&](bool down) { screen->step(down); });
    st.counters["experiments"] = static_cast<double>(screen->state.experiments.size());
}
void BM_TreeDeepChainKey(benchmark::State& st) { deep_chain_steps(st, true); }
void BM_TreeDeepChainFrame(benchmark::State& st) { deep_chain_steps(st, false); }
BENCHMARK(BM_TreeDeepChainKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeDeepChainFrame)->Unit(benchmark::kMillisecond);

void BM_TreeDeepChainStartupToFirstFrame(benchmark::State& st) {
    for (auto _ : st) {
        auto screen = open_deep_chain(st);
        if (!screen) return;
        benchmark::DoNotOptimize(screen->frame());
    }
}
BENCHMARK(BM_TreeDeepChainStartupToFirstFrame)->Unit(benchmark::kMillisecond);

// ---- the tree over many experiments, at 80 x 24 ----
// Stores that hold a tree and nothing else: range(0) root experiments ("wide"), or ten roots
// beside an eleventh whose chain of range(0) experiments, each the child of the one before,
// stays closed ("chain"). j and k in turn over the first roots, each key timed with its
// frame: a frame must cost the rows on screen, not the experiments.

// Root leaves "root-0" .. "root-<n - 1>", created a second apart in that order.
void add_roots(sqlite3* db, int roots) {
    bench_store::run_sql(
        db, fmt::format("WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < {}) "
                        "INSERT INTO experiments (id, path, name, created_at, status) "
                        "SELECT 'root-' || n, 'root-' || n, 'root_experiment_' || n, "
                        "datetime('2031-06-01', '+' || n || ' seconds'), 'active' FROM k;",
                        roots - 1));
}

// The root "chain" (created after the roots) over `depth` experiments, each the child of
// the one before.
void add_closed_chain(sqlite3* db, int depth) {
    bench_store::run_sql(db,
                         "INSERT INTO experiments (id, path, name, created_at, status) VALUES "
                         "('chain', 'chain', 'chain', '2031-07-01T00:00:00Z', 'active');");
    bench_store::run_sql(
        db, fmt::format("WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < {}) "
                        "INSERT INTO experiments (id, path, name, parent_id, created_at, status) "
                        "SELECT 'chain-' || n, 'chain/' || n, 'link_' || n, "
                        "CASE n WHEN 0 THEN 'chain' ELSE 'chain-' || (n - 1) END, "
                        "'2031-07-01T00:00:01Z', 'active' FROM k;",
                        depth - 1));
}

const std::filesystem::path& tree_store(bool chain, int count) {
    static std::map<std::pair<bool, int>, std::filesystem::path> stores;
    auto& dir = stores[{chain, count}];
    if (dir.empty()) {
        dir = bench_store::schema_copy(fmt::format("bench-tree-{}-{}", chain ? "chain" : "wide", count),
                                       [&](sqlite3* db) {
                                           add_roots(db, chain ? 10 : count);
                                           if (chain) add_closed_chain(db, count);
                                       });
    }
    return dir;
}

void tree_key_over(benchmark::State& st, bool chain) {
    const auto count = static_cast<int>(st.range(0));
    auto screen = Screen::open(tree_store(chain, count), 80, 24);
    if (!screen) return st.SkipWithError("no bench store");
    screen->frame();
    screen->step(true);  // the first root
    screen->frame();
    if (!screen->state.selected_experiment()) return st.SkipWithError("j selected nothing");
    alternate_frames(st, *screen, true, [&](bool down) { screen->step(down); });
    st.counters["experiments"] = static_cast<double>(screen->state.experiments.size());
}
void BM_TreeKeyOverRoots(benchmark::State& st) { tree_key_over(st, false); }
void BM_TreeKeyBesideClosedChain(benchmark::State& st) { tree_key_over(st, true); }
BENCHMARK(BM_TreeKeyOverRoots)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeKeyBesideClosedChain)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Start-up as the program does it, up to the first frame written.
void BM_StartupToFirstFrame(benchmark::State& st) {
    for (auto _ : st) {
        auto screen = Screen::open();
        if (!screen) return st.SkipWithError("no bench store");
        restore_selection(screen->state, Session::load(store_dir()));
        benchmark::DoNotOptimize(screen->frame());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

// The start-up's store reads alone: open, experiments, run count, recent runs, leaf count.
void BM_StartupQueriesAlone(benchmark::State& st) {
    for (auto _ : st) {
        auto db = Db::open(store_dir() / "quillet.db");
        if (!db.ok()) return st.SkipWithError("no bench store");
        benchmark::DoNotOptimize(db->list_experiments());
        benchmark::DoNotOptimize(db->count_all_runs());
        benchmark::DoNotOptimize(db->recent_runs(5));
        benchmark::DoNotOptimize(db->count_leaf_experiments());
    }
}
BENCHMARK(BM_StartupQueriesAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
