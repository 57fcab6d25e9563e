// The model registry: its cells and their fall-backs, the table at ordinary and small
// sizes, and its keys as (state, key) -> state, with the jump to a model's run.
#include "ui/registry/registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/common/theme.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;

// vision (run "root-run") > mnist (runs "alpha" and a nameless run), an archived experiment "attic" with a
// run, and a nameless run whose experiment is gone. Models, by name: a-net (alpha), b-net
// (no run, no framework), c-net (a deleted run), d-net (the nameless run of mnist), e-net
// (the orphan run), f-net (the attic's run), g-net (mnist's archived run "zeta"). Lineage:
// alpha produced a-net, which d-net was tuned from.
class RegistryTest : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-v", "vision", std::nullopt, "2024-01-01T00:00:01Z");
        store.add_experiment("e-m", "vision/mnist", "e-v", "2024-01-01T00:00:02Z");
        store.add_experiment("e-attic", "attic", std::nullopt, "2024-01-01T00:00:03Z");
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-attic'");
        store.add_run("r-alpha", "e-m", "completed", "2024-02-01T00:00:00Z", "alpha");
        store.add_run("r-anon", "e-m", "completed", "2024-02-02T00:00:00Z");
        store.add_run("r-orphan", "e-gone", "completed", "2024-02-03T00:00:00Z");
        store.add_run("r-attic", "e-attic", "completed", "2024-02-04T00:00:00Z", "old");
        store.add_run("r-zeta", "e-m", "archived", "2024-02-05T00:00:00Z", "zeta");
        store.add_run("r-root", "e-v", "completed", "2024-02-06T00:00:00Z", "root-run");
        store.exec(
            "INSERT INTO models (id, name, version, run_id, artifact_path, framework, created_at) VALUES "
            "('m1', 'a-net', 'v1', 'r-alpha', 'models/a.pt', 'torch', '2024-03-04T05:06:07Z'),"
            "('m2', 'b-net', 'v2', NULL, 'models/b.pt', NULL, '2024'),"
            "('m3', 'c-net', 'v1', 'r-deleted', 'models/c.pt', 'jax', '2024-03-05 00:00:00'),"
            "('m4', 'd-net', 'v1', 'r-anon', 'models/d.pt', 'torch', '2024-03-0\u00e9T00:00:00Z'),"
            "('m5', 'e-net', 'v1', 'r-orphan', 'models/e.pt', 'torch', '2024-03-06'),"
            "('m6', 'f-net', 'v1', 'r-attic', 'models/f.pt', 'torch', '2024-03-07'),"
            "('m7', 'g-net', 'v1', 'r-zeta', 'models/g.pt', 'torch', '2024-03-08')");
        store.exec(
            "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
            "('run', 'r-alpha', 'model', 'm1', 'produced', '1'), ('model', 'm1', 'model', 'm4', 'tuned', '2')");
        start();
        ASSERT_TRUE(state().load_registry_data());
    }

    RegistryView view{Theme{}};
};

// A nameless run reads as its short id, whether its experiment is there or gone: two nameless
// runs of one experiment never read as that experiment's name twice.
TEST_F(RegistryTest, RunCellsAndTheirFallBacks) {
    const std::vector<std::string> expected = {"alpha", "-", "-", "r-anon", "r-orphan", "old", "zeta"};
    ASSERT_EQ(state().models.size(), expected.size());
    const std::vector<ListLabel> labels = registry_run_labels(state(), state().models);
    ASSERT_EQ(labels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(labels[i].text, expected[i]) << state().models[i].name;
}

// Models of two runs named alike in two experiments: each Run cell puts the experiment in
// front of the run's name, and a cut gives up the experiment's part first, so that wherever
// the column holds the run's name beside a few characters of what tells the experiments apart,
// the cell ends in "/" and the run's whole name.
class RegistryRunCellsTest : public ::testing::Test, public UiFixture {};

TEST_F(RegistryRunCellsTest, ACutGivesUpTheExperimentBeforeTheRunsName) {
    struct Case {
        const char* what;
        std::vector<std::string> experiments;  // paths, parents first; the last two hold a run each
        std::string run;                       // the name of both runs
    };
    const std::vector<Case> cases = {
        {"experiments apart at their start", {"vision", "vision/mnist_augmented_random_crop",
                                              "vision/cifar_augmented_random_crop"}, "trial"},
        {"experiments apart at their end", {"vision", "vision/augmented_random_crop_v1",
                                            "vision/augmented_random_crop_v2"}, "trial"},
        {"experiments named alike under two parents", {"alpha_sweep_of_the_encoder", "beta_sweep_of_the_encoder",
                                                       "alpha_sweep_of_the_encoder/x", "beta_sweep_of_the_encoder/x"},
         "trial"},
        {"a run name longer than the experiments'", {"cls", "d\u00e9tection"}, "seed_0001_final"},
        {"experiments in wide characters", {"\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387",
                                           "\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387\u9884\u70ed\u6b65"},
         "trial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.exec("DELETE FROM models; DELETE FROM runs; DELETE FROM experiments");
        std::vector<std::string> ids;
        for (const std::string& path : c.experiments) {
            const auto slash = path.rfind('/');
            std::optional<std::string> parent;
            if (slash != std::string::npos) {
                for (std::size_t k = 0; k < ids.size(); ++k) {
                    if (c.experiments[k] == path.substr(0, slash)) parent = ids[k];
                }
            }
            ids.push_back("e" + std::to_string(ids.size()));
            store.add_experiment(ids.back(), path, parent);
        }
        for (std::size_t k = ids.size() - 2; k < ids.size(); ++k) {
            const std::string id = "r" + std::to_string(k);
            store.add_run(id, ids[k], "completed", "2024-02-01T00:00:00Z", c.run);
            store.exec("INSERT INTO models (id, name, version, run_id, artifact_path, created_at) VALUES ('m" +
                       std::to_string(k) + "', 'net', 'v" + std::to_string(k) + "', '" + id + "', 'p', '2024')");
        }
        app.reset();
        start();
        ASSERT_TRUE(state().load_registry_data());
        ASSERT_EQ(state().models.size(), 2u);
        RegistryView view{Theme{}};
        std::size_t held = 0;  // the widths whose column holds the run's name
        for (const std::uint16_t width : {60, 80, 122, 200}) {
            SCOPED_TRACE(width);
            const std::vector<std::string> rows = draw_view(view, width, 10).rows();
            // The Run column: from its header to the next one.
            const std::size_t from = text::display_width(rows[1].substr(0, rows[1].find("Run ")));
            const std::size_t to = text::display_width(rows[1].substr(0, rows[1].find("Path ")));
            // Room for two characters of the experiment's own between two "…" (the whole path
            // stands in front, its shared parents too), "/", the name and the blank before the
            // next column.
            if (to - from < 1 + 2 + 1 + 1 + text::display_width(c.run) + 1) continue;
            ++held;
            std::vector<std::string> cells;
            for (std::size_t y = 2; y < 4; ++y) {
                std::string cell(text::suffix_by_width(text::prefix_by_width(rows[y], to), to - from));
                cell.erase(cell.find_last_not_of(' ') + 1);
                EXPECT_TRUE(cell.ends_with("/" + c.run)) << cell;
                cells.push_back(cell);
            }
            EXPECT_NE(cells[0], cells[1]);
        }
        EXPECT_GT(held, 0u) << "no width holds the run's name";
    }
}

TEST_F(RegistryTest, TableRowsAndHighlight) {
    state().registry_cursor = 3;
    Screen s(122, 12);
    view.render(s.frame, s.buf.area(), state());
    const auto rows = s.buf.rows();
    EXPECT_EQ(rows[0].rfind("\u256d M Models \u2500", 0), 0u);
    // 120 inner columns less 5 gaps: 115 split 18/10/12/18/30/12 as 20, 11, 13, 20, 34, 17.
    EXPECT_EQ(rows[1], "\u2502Name                 Version     Framework     Run                  Path                               Created          \u2502");
    EXPECT_EQ(rows[2], "\u2502a-net                v1          torch         alpha                models/a.pt                        2024-03-04       \u2502");
    EXPECT_EQ(rows[3].rfind("\u2502b-net                v2          -             -                    models/b.pt ", 0), 0u);
    EXPECT_NE(rows[3].find("  2024 "), std::string::npos);
    // Ten bytes would split the é: the whole text, cut at the column with its mark.
    EXPECT_NE(rows[5].find(" 2024-03-0\u00e9T00:00\u2026\u2502"), std::string::npos) << rows[5];
    EXPECT_NE(rows[6].find(" r-orphan "), std::string::npos);
    const Theme theme;
    EXPECT_EQ(s.buf.cell(1, 1)->fg, *theme.title_style.fg);
    EXPECT_EQ(s.buf.cell(1, 1)->modifier, tui::Modifier::Bold);
    EXPECT_EQ(s.buf.cell(21, 1)->modifier, tui::Modifier::Bold);  // the gap between cells: the row is bold
    EXPECT_EQ(s.buf.cell_style(1, 5), theme.highlight_style);
    EXPECT_EQ(s.buf.cell_style(119, 5), theme.highlight_style);
    EXPECT_EQ(s.buf.cell_style(1, 4).bg, tui::colors::Reset);
    EXPECT_EQ(s.buf.cell_style(0, 0).fg, theme.border_focused);
}

TEST_F(RegistryTest, TheCursorRowIsAlwaysDrawnAndSmallAreas) {
    // A header and two rows: the rows scroll so that the cursor's row is drawn, highlighted,
    // and Enter never acts on a model the user cannot see.
    struct Case {
        std::size_t cursor;
        const char* top;
        const char* bottom;
        std::uint16_t highlighted;
    };
    const Case cases[] = {
        {0, "a-net", "b-net", 2},
        {1, "a-net", "b-net", 3},
        {2, "b-net", "c-net", 3},  // one row down: the cursor on the bottom row
        {5, "e-net", "f-net", 3},
        {6, "f-net", "g-net", 3},
        {60, "f-net", "g-net", 3},  // past the end: the last model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        state().registry_cursor = c.cursor;
        Screen s(60, 5);
        view.render(s.frame, s.buf.area(), state());
        const auto rows = s.buf.rows();
        EXPECT_NE(rows[1].find("Name"), std::string::npos) << rows[1];
        EXPECT_NE(rows[2].find(c.top), std::string::npos) << rows[2];
        EXPECT_NE(rows[3].find(c.bottom), std::string::npos) << rows[3];
        EXPECT_EQ(rows[4].rfind("\u2570", 0), 0u);
        for (std::uint16_t y = 1; y < 4; ++y) {
            EXPECT_EQ(s.buf.cell_style(1, y).bg == Theme{}.highlight_style.bg, y == c.highlighted) << y;
        }
    }
    for (const auto& [w, h] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{{1, 1}, {2, 2}, {10, 3}, {0, 0}}) {
        Screen tiny(w, h);
        view.render(tiny.frame, tiny.buf.area(), state());
    }
}

TEST_F(RegistryTest, AnEmptyRegistryShowsTheHint) {
    store.exec("DELETE FROM models");
    ASSERT_TRUE(state().load_registry_data());
    Screen s(80, 5);
    view.render(s.frame, s.buf.area(), state());
    EXPECT_EQ(s.buf.row_text(1), "\u2502No models registered. Use run.register_model() in the Python SDK.             \u2502");
    EXPECT_EQ(s.buf.cell_style(1, 1).fg, Theme{}.accent_dim);
    EXPECT_EQ(s.buf.row_text(2), "\u2502" + std::string(78, ' ') + "\u2502");
    Screen narrow(30, 4);
    view.render(narrow.frame, narrow.buf.area(), state());
    EXPECT_EQ(narrow.buf.row_text(1), "\u2502No models registered. Use r\u2026\u2502");  // cut, not wrapped
}

TEST_F(RegistryTest, Keys) {
    struct Case {
        const char* name;
        std::size_t cursor;
        std::vector<AppEvent> events;
        std::function<void(const AppState&, const AppAction&)> check;
    };
    auto k = [](const tui::KeyEvent& e) { return AppEvent::key_event(e); };
    const std::vector<Case> cases = {
        {"j stops at the last model", 5, {k(ch('j')), k(ch('j')), k(key(KeyCode::Down))},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.registry_cursor, 6u); }},
        {"k stops at the first", 1, {k(ch('k')), k(key(KeyCode::Up)), k(ch('k'))},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.registry_cursor, 0u); }},
        {"keys with a modifier do nothing", 1, {k(ch('j', KeyModifiers::Control)), k(ch('q', KeyModifiers::Alt))},
         [](const AppState& s, const AppAction& a) {
             EXPECT_EQ(s.registry_cursor, 1u);
             EXPECT_EQ(a, AppAction::none());
         }},
        {"a tick does nothing", 1, {AppEvent::tick()},
         [](const AppState& s, const AppAction& a) {
             EXPECT_EQ(s.registry_cursor, 1u);
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.view(), ViewMode::Registry);
         }},
        {"q quits", 0, {k(ch('q'))}, [](const AppState&, const AppAction& a) { EXPECT_EQ(a, AppAction::quit()); }},
        {"Esc returns to the explorer's tree", 0, {k(key(KeyCode::Esc))},
         [](const AppState& s, const AppAction& a) {
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Tree);
         }},
        {"Shift+L goes on to the lineage as stored, keeping the focus", 0, {k(shift('L'))},
         [](const AppState& s, const AppAction&) {
             EXPECT_EQ(s.view(), ViewMode::Lineage);
             EXPECT_EQ(s.focus(), Focus::Selection);
             std::vector<std::string> nodes;
             for (const LineageNode& n : s.lineage_nodes) nodes.push_back(n.kind.text() + ":" + n.id);
             EXPECT_EQ(nodes, (std::vector<std::string>{"run:r-alpha", "model:m1", "model:m4"}));
             EXPECT_EQ(s.lineage_edges.size(), 2u);
         }},
        {"Enter jumps to the model's run", 0, {k(key(KeyCode::Enter))},
         [](const AppState& s, const AppAction& a) {
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Detail);
             ASSERT_TRUE(s.current_experiment());
             EXPECT_EQ(s.current_experiment()->id, "e-m");
             ASSERT_TRUE(s.current_run());
             EXPECT_EQ(s.current_run()->id, "r-alpha");
             EXPECT_EQ(s.pending_select, std::optional<std::string>("e-m"));
             EXPECT_EQ(s.summary_scroll, 0u);
         }},
        {"Enter on a model without a run does nothing", 1, {k(key(KeyCode::Enter))},
         [](const AppState& s, const AppAction&) {
             EXPECT_EQ(s.view(), ViewMode::Registry);
             EXPECT_FALSE(s.pending_select);
         }},
        {"Enter on a deleted run does nothing", 2, {k(key(KeyCode::Enter))},
         [](const AppState& s, const AppAction&) { EXPECT_EQ(s.view(), ViewMode::Registry); }},
        {"Enter on a run of a hidden experiment: the explorer, selection unchanged", 5, {k(key(KeyCode::Enter))},
         [](const AppState& s, const AppAction&) {
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Detail);
             ASSERT_TRUE(s.current_experiment());
             EXPECT_EQ(s.current_experiment()->id, "e-v");
             EXPECT_EQ(s.selected_run(), std::optional<std::size_t>(0));
             EXPECT_FALSE(s.pending_select);
         }},
        {"Enter on a run hidden as archived: its experiment, and no run rather than another's", 6,
         {k(key(KeyCode::Enter))},
         [](const AppState& s, const AppAction&) {
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             ASSERT_TRUE(s.current_experiment());
             EXPECT_EQ(s.current_experiment()->id, "e-m");
             EXPECT_FALSE(s.selected_run());
             EXPECT_EQ(s.pending_select, std::optional<std::string>("e-m"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::show(state(), ViewMode::Registry, Focus::Selection);
        state().pending_select.reset();
        ASSERT_TRUE(state().select_experiment("e-v"));
        ASSERT_TRUE(state().select_run(0, RunLoad::Preview));  // a run of another experiment
        state().summary_scroll = 4;
        state().registry_cursor = c.cursor;
        AppAction last;
        for (const AppEvent& e : c.events) last = view.handle_event(e, state());
        c.check(state(), last);
    }
}

TEST_F(RegistryTest, NoModelsNoMoves) {
    state().models.clear();
    for (auto e : {ch('j'), ch('k'), key(KeyCode::Enter)}) (void)view.handle_event(AppEvent::key_event(e), state());
    EXPECT_EQ(state().registry_cursor, 0u);
}

}  // namespace
}  // namespace quillet
