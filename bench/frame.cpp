// Cost of one event's frame: AppLayout::render plus the diff write, at 200 x 60, on the
// large demo store (bench_support::base_store: $QUILLET_BENCH_STORE, else written by
// quillet-demo-store). Also the start-up up to the first frame beside the same start-up
// reads alone, and a keystroke in the search popup and in the run browser's filter (the
// browser over a leaf of 2,000 runs added to a copy of the store).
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
#include "store_copy.h"

namespace {

using namespace quillet;

const std::filesystem::path& store_dir() { return bench_support::base_store(); }

struct Screen {
    AppState state;
    AppLayout layout;
    tui::Terminal terminal = tui::Terminal::in_memory(200, 60);

    static std::optional<Screen> open(const std::filesystem::path& dir = store_dir()) {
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

// j and k in turn, so every frame moves the tree's highlight by one row. The frame alone
// (render and diff write) when `whole_key` is false; with it, the key's handling too,
// which reloads the newly selected experiment's runs and summary.
void tree_step(benchmark::State& st, bool whole_key) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    (void)screen->layout.handle_event(AppEvent::key_event(tui::KeyEvent::character(U'j')), screen->state);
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
}
void BM_TreeDownFrame(benchmark::State& st) { tree_step(st, false); }
void BM_TreeDownWholeKey(benchmark::State& st) { tree_step(st, true); }
BENCHMARK(BM_TreeDownFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeDownWholeKey)->Unit(benchmark::kMillisecond);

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

void press(Screen& screen, const tui::KeyEvent& key) {
    (void)screen.layout.handle_event(AppEvent::key_event(key), screen.state);
}
void type(Screen& screen, std::string_view text) {
    for (char c : text) press(screen, tui::KeyEvent::character(static_cast<unsigned char>(c)));
}

// One character typed into an open text entry, with its frame; the Backspace that puts the
// text back, and its frame, are left out of the time.
void keystroke_and_frame(benchmark::State& st, Screen& screen, char32_t c) {
    std::size_t bytes = 0;
    for (auto _ : st) {
        press(screen, tui::KeyEvent::character(c));
        bytes = screen.frame();
        st.PauseTiming();
        press(screen, tui::KeyEvent::key(tui::KeyCode::Backspace));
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
    type(*screen, "/swee");
    screen->frame();
    keystroke_and_frame(st, *screen, typed);
    if (!screen->state.search) return st.SkipWithError("the search popup is not open");
    press(*screen, tui::KeyEvent::character(typed));
    st.counters["hits"] = static_cast<double>(screen->state.search->results.size());
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, hits, U'p')->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, no_hits, U'q')->Unit(benchmark::kMillisecond);

// A leaf of 2,000 runs with configurations that differ in a few keys, names, tags and notes.
void add_browse_leaf(sqlite3* db) {
    bench_support::run_sql(db,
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
        if (sqlite3_step(insert) != SQLITE_DONE) bench_support::fail(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// r on the leaf of 2,000 runs, "/" then "lr"; each measured key types a "3", leaving the
// runs whose texts hold "lr3".
void BM_RunBrowserFilterKeystroke(benchmark::State& st) {
    auto screen = Screen::open(bench_support::prepared_copy("bench-frame-store", add_browse_leaf));
    if (!screen) return st.SkipWithError("no bench store");
    if (!screen->state.select_experiment("bench-browse") || screen->state.runs.size() != 2000) {
        return st.SkipWithError("the leaf of 2,000 runs is missing");
    }
    type(*screen, "r/lr");
    screen->frame();
    if (!screen->state.run_browser || !screen->state.run_browser->filter) {
        return st.SkipWithError("the run browser's filter is not open");
    }
    keystroke_and_frame(st, *screen, U'3');
    press(*screen, tui::KeyEvent::character(U'3'));
    st.counters["rows"] = static_cast<double>(screen->state.run_browser->filtered.size());
}
BENCHMARK(BM_RunBrowserFilterKeystroke)->Unit(benchmark::kMillisecond);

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
