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
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/lineage_tree.h"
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
    nodes.push_back(LineageNode{"run", "run-0", "run 0", 0, 0});
    for (std::size_t i = 1; list.size() < tree_edges; ++i) {
        const bool model = random() % 5 == 0;
        const std::string id = (model ? "model-" : "run-") + std::to_string(i);
        nodes.push_back(LineageNode{model ? "model" : "run", id, id, 0, 0});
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
    screen.state.view = ViewMode::Lineage;
    screen.state.lineage_cursor = screen.state.lineage_nodes.size() / 2;
    screen.frame();
    std::size_t bytes = 0;
    bool down = true;
    for (auto _ : st) {
        st.PauseTiming();
        (void)screen.layout.handle_event(AppEvent::key_event(tui::KeyEvent::character(down ? U'j' : U'k')),
                                         screen.state);
        down = !down;
        st.ResumeTiming();
        bytes = screen.frame();
    }
    report_bytes(st, bytes);
    st.counters["lines"] = static_cast<double>(screen.state.lineage_tree.lines.size());
}

void BM_LineageFrameStoreGraph(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
    if (!screen->state.load_lineage_data().ok()) return st.SkipWithError("lineage read failed");
    lineage_frames(st, *screen);
}
BENCHMARK(BM_LineageFrameStoreGraph)->Unit(benchmark::kMicrosecond);

void BM_LineageFrameGenerated20kEdges(benchmark::State& st) {
    auto screen = Screen::open();
    if (!screen) return st.SkipWithError("no bench store");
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
