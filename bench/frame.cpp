// Cost of one event's frame: AppLayout::render plus the diff write, at 200 x 60, on a
// store given by QUILLET_BENCH_STORE (make one with: quillet-demo-store --out DIR --size
// large). Also the start-up up to the first frame beside the same start-up reads alone.
//
// Counters: bytes = what the diff write produced for the measured frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/app_state.h"
#include "app/session.h"
#include "event.h"
#include "shell/startup.h"
#include "tui/terminal.h"
#include "ui/layout.h"
#include "ui/theme.h"

namespace {

using namespace quillet;

std::filesystem::path store_dir() {
    const char* dir = std::getenv("QUILLET_BENCH_STORE");
    return dir ? dir : "build/bench-store/.quillet";
}

struct Screen {
    AppState state;
    AppLayout layout;
    tui::Terminal terminal = tui::Terminal::in_memory(200, 60);

    static std::optional<Screen> open() {
        auto db = Db::open(store_dir() / "quillet.db");
        if (!db.ok()) {
            std::cerr << "cannot open the bench store: " << db.error().message() << "\n";
            return std::nullopt;
        }
        auto state = AppState::create(std::move(db).value(), store_dir());
        if (!state.ok()) {
            std::cerr << "cannot load the bench store: " << state.error().message() << "\n";
            return std::nullopt;
        }
        const Theme theme = Theme::from_config(state->config.theme);
        return Screen{std::move(state).value(), AppLayout(theme)};
    }

    std::size_t frame() {
        (void)terminal.draw([&](tui::Frame& f) { layout.render(f, state); });
        terminal.clear_written();
        return terminal.last_write_size();
    }
};

void report_bytes(benchmark::State& st, std::size_t bytes) { st.counters["bytes"] = static_cast<double>(bytes); }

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
    (void)screen->layout.handle_event(AppEvent::key_event(first), screen->state);
    screen->frame();
    std::size_t bytes = 0;
    bool down = true;
    for (auto _ : st) {
        const auto key = tui::KeyEvent::character(down ? U'j' : U'k');
        down = !down;
        if (!whole_key) st.PauseTiming();
        (void)screen->layout.handle_event(AppEvent::key_event(key), screen->state);
        if (!whole_key) st.ResumeTiming();
        bytes = screen->frame();
    }
    report_bytes(st, bytes);
    return screen;
}

// In the tree, whose whole key reloads the newly selected experiment's runs and summary.
void tree_step(benchmark::State& st, bool whole_key) {
    (void)step_down_and_up(st, tui::KeyEvent::character(U'j'), whole_key);
}
void BM_TreeDownFrame(benchmark::State& st) { tree_step(st, false); }
void BM_TreeDownWholeKey(benchmark::State& st) { tree_step(st, true); }
BENCHMARK(BM_TreeDownFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeDownWholeKey)->Unit(benchmark::kMillisecond);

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
        (void)screen->layout.handle_event(AppEvent::key_event(tui::KeyEvent::character(U'?')), screen->state);
        bytes = screen->frame();
        st.PauseTiming();
        (void)screen->layout.handle_event(AppEvent::key_event(tui::KeyEvent::key(tui::KeyCode::Esc)), screen->state);
        screen->frame();
        st.ResumeTiming();
    }
    report_bytes(st, bytes);
}
BENCHMARK(BM_OpenHelp)->Unit(benchmark::kMicrosecond);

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
