// A parent of many children, as a study kept as one experiment per trial leaves one: the
// small end-to-end fixture beside a root "big" of N children (big/child-00000 ...), each
// holding one run that logged one metric, acc. Stores in the build directory
// (bench-parent-<N>/, made once).
//
// SelectParent: the selection of big from another root through AppState's own selection
// step (the one the tree's keys take), with nothing read before: a new state for every
// selection (not timed); on the store with the schema's index on experiments.path and on one
// without it (bench-parent-<N>-no-path-index/). ParentPageFrame: a frame of the explorer at 80 x 24 with big
// selected, nothing changed between frames. MarkChange: space on one of big's children,
// opened in the tree, marks its run and the next one unmarks it; each timed with its frame.
// LineageFrame: the lineage view of a chain of 400 runs, each derived from the one before and
// labelled alike but for a counter, at 400 columns and range(0) rows; j and k in turn, the
// frame alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <sqlite3.h>

#include <fmt/format.h>

#include "app/app_state.h"
#include "event.h"
#include "schema_text.h"
#include "store_copy.h"
#include "tui/terminal.h"
#include "ui/common/theme.h"
#include "ui/screen/layout.h"

namespace {

using namespace quillet;
namespace fs = std::filesystem;

std::string fixture_sql() {
    std::ifstream in(QUILLET_E2E_FIXTURE);
    if (!in) bench_store::fail("cannot read " QUILLET_E2E_FIXTURE);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `path_index`: whether the store keeps the schema's index on experiments.path, which a
// tracker's store may lack.
const fs::path& parent_store(int children, bool path_index = true) {
    static std::map<std::pair<int, bool>, fs::path> stores;
    fs::path& dir = stores[{children, path_index}];
    if (!dir.empty()) return dir;
    dir = bench_store::build_dir() / fmt::format("bench-parent-{}{}", children, path_index ? "" : "-no-path-index");
    if (fs::exists(dir / "quillet.db")) return dir;
    std::fprintf(stderr, "bench: preparing %s\n", dir.c_str());
    fs::remove_all(dir);
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "quillet.db").c_str(), &db) != SQLITE_OK) bench_store::fail("cannot make the store");
    bench_store::run_sql(db, "PRAGMA journal_mode=WAL; BEGIN;");
    bench_store::run_sql(db, demo::kTrackerSchema);
    if (!path_index) bench_store::run_sql(db, "DROP INDEX idx_experiments_path;");
    bench_store::run_sql(db, fixture_sql());
    bench_store::run_sql(db,
                         "INSERT INTO experiments (id, path, name, created_at, status) VALUES "
                         "('e-big', 'big', 'big', '2024-01-05T00:00:00Z', 'active');");
    bench_store::run_sql(
        db, fmt::format("WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < {}) "
                        "INSERT INTO experiments (id, path, name, parent_id, created_at, status) "
                        "SELECT printf('e-child-%05d', n), printf('big/child-%05d', n), printf('child-%05d', n), "
                        "'e-big', '2024-01-06T00:00:00Z', 'active' FROM k;"
                        "WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < {}) "
                        "INSERT INTO runs (id, experiment_id, name, started_at, ended_at, status) "
                        "SELECT printf('run-child-%05d', n), printf('e-child-%05d', n), 'trial', "
                        "'2024-03-01T00:00:00Z', '2024-03-01T01:00:00Z', 'completed' FROM k;"
                        "INSERT INTO scalar_metrics (run_id, step, name, value, wall_time) "
                        "SELECT id, 100, 'acc', (abs(random()) % 1000) / 1000.0, 1.0 FROM runs "
                        "WHERE id LIKE 'run-child-%';",
                        children - 1, children - 1));
    bench_store::run_sql(db, "COMMIT;");
    sqlite3_close(db);
    return dir;
}

std::optional<AppState> open_state(const fs::path& dir) {
    auto db = Db::open(dir / "quillet.db");
    if (!db.ok()) return std::nullopt;
    auto state = AppState::create(std::move(db).value(), dir);
    if (!state.ok()) return std::nullopt;
    return std::move(state).value();
}

std::optional<std::string> id_at_path(const AppState& state, std::string_view path) {
    for (const Experiment& e : state.experiments) {
        if (e.path == path) return e.id;
    }
    return std::nullopt;
}

void BM_SelectParent(benchmark::State& st) {
    const fs::path& dir = parent_store(static_cast<int>(st.range(0)), st.range(1) != 0);
    for (auto _ : st) {
        st.PauseTiming();
        auto state = open_state(dir);
        if (!state) return st.SkipWithError("cannot open the store");
        const auto big = id_at_path(*state, "big");
        const auto nlp = id_at_path(*state, "nlp");
        if (!big || !nlp) return st.SkipWithError("no big or nlp");
        state->follow_tree_selection(*nlp);
        st.ResumeTiming();
        state->follow_tree_selection(*big);
        st.PauseTiming();
        if (!state->selection_summary.parent()) return st.SkipWithError("big is not shown as a parent");
        state.reset();  // its teardown is not the selection's
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SelectParent)
    ->ArgsProduct({{400, 4'000, 16'000}, {1, 0}})
    ->ArgNames({"children", "path_index"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

struct Screen {
    AppState state;
    AppLayout layout;
    tui::Terminal terminal;

    static std::optional<Screen> open(const fs::path& dir, std::uint16_t width, std::uint16_t height) {
        auto state = open_state(dir);
        if (!state) return std::nullopt;
        const Theme theme = Theme::from_config(state->config.theme);
        return Screen{std::move(*state), AppLayout(theme), tui::Terminal::in_memory(width, height)};
    }
    void frame() {
        (void)terminal.draw([&](tui::Frame& f) { layout.render(f, state); });
        terminal.clear_written();
    }
    void press(const tui::KeyEvent& key) {
        (void)layout.handle_event(AppEvent::key_event(key), state);
        frame();
    }
    void press(char32_t c) { press(tui::KeyEvent::character(c)); }
    // j until the experiment at `path` is selected, at most `steps` times.
    bool down_to(std::string_view path, int steps) {
        for (int i = 0; i < steps; ++i) {
            const Experiment* e = state.current_experiment();
            if (e && e->path == path) return true;
            press(U'j');
        }
        const Experiment* e = state.current_experiment();
        return e && e->path == path;
    }
};

void BM_ParentPageFrame(benchmark::State& st) {
    auto screen = Screen::open(parent_store(static_cast<int>(st.range(0))), 80, 24);
    if (!screen) return st.SkipWithError("cannot open the store");
    screen->frame();
    if (!screen->down_to("big", 20) || !screen->state.selection_summary.parent()) {
        return st.SkipWithError("big not selected");
    }
    for (auto _ : st) screen->frame();
}
BENCHMARK(BM_ParentPageFrame)->Arg(400)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMillisecond);

void BM_MarkChange(benchmark::State& st) {
    auto screen = Screen::open(parent_store(static_cast<int>(st.range(0))), 80, 24);
    if (!screen) return st.SkipWithError("cannot open the store");
    screen->frame();
    if (!screen->down_to("big", 20)) return st.SkipWithError("big not selected");
    screen->press(tui::KeyEvent::key(tui::KeyCode::Right));  // opens big onto its first child
    screen->press(U'j');
    const Experiment* child = screen->state.current_experiment();
    if (!child || !child->parent_id) return st.SkipWithError("no child of big selected");
    for (auto _ : st) screen->press(U' ');
    if (screen->state.marked_experiments.size() > 1) return st.SkipWithError("marked more than one experiment");
}
BENCHMARK(BM_MarkChange)->Arg(400)->Arg(16'000)->Unit(benchmark::kMillisecond);

void BM_LineageFrame(benchmark::State& st) {
    const auto rows = static_cast<std::uint16_t>(st.range(0));
    auto screen = Screen::open(parent_store(400), 400, rows);
    if (!screen) return st.SkipWithError("cannot open the store");
    AppState& state = screen->state;
    state.open_full_screen(ViewMode::Lineage);  // reads the store's graph, replaced next
    std::vector<LineageNode> nodes;
    std::vector<LineageEdge> edges;
    for (int i = 0; i < 400; ++i) {
        const std::string id = fmt::format("run-child-{:05}", i);
        // Labels alike but for a counter in their middle, as a sweep's runs are named: deep
        // lines cut them apart.
        const std::string label = fmt::format("contrastive_temperature_sweep_seed_{:04}_cosine_warmup_final_eval", i);
        nodes.push_back(LineageNode{LineageType(LineageTypeKind::Run), id, label, 0, 0});
        if (i == 0) continue;
        LineageEdge e;
        e.parent_type = e.child_type = LineageType(LineageTypeKind::Run);
        e.parent_id = nodes[static_cast<std::size_t>(i) - 1].id;
        e.child_id = id;
        e.relation = "derived";
        edges.push_back(std::move(e));
    }
    state.replace_lineage(std::move(edges), std::move(nodes));
    state.lineage_cursor = 40;  // the chain's top lines: each one deeper than the one above, in a room of its own
    screen->frame();
    bool down = true;
    for (auto _ : st) {
        st.PauseTiming();
        (void)screen->layout.handle_event(AppEvent::key_event(tui::KeyEvent::character(down ? U'j' : U'k')), state);
        down = !down;
        st.ResumeTiming();
        screen->frame();
    }
    st.counters["lines"] = static_cast<double>(state.lineage_tree.lines.size());
}
BENCHMARK(BM_LineageFrame)->Arg(60)->Arg(110)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
