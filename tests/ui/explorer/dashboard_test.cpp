#include "ui/explorer/dashboard.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::Line;

Run recent(std::string id, std::optional<std::string> name, std::string status, std::string started) {
    Run r;
    r.id = std::move(id);
    r.name = std::move(name);
    r.status = RunStatus::from_text(std::move(status));
    r.started_at = std::move(started);
    return r;
}

TEST(DashboardOverview, EmptyStore) {
    Dashboard dash{Theme{}};
    const auto lines = dash.overview_lines(SelectionSummary::Overview{{}, 0, 0});
    EXPECT_EQ(plain(lines), (std::vector<std::string>{"", "  Quillet Experiment Tracker", "", "  Experiments: 0",
                                                       "  Total runs:  0", "",
                                                       "  Navigate the tree and press Enter to select an experiment."}));
    EXPECT_EQ(lines[1].spans[0].style, Theme{}.title_style);
    EXPECT_EQ(lines[6].spans[0].style.fg, Theme{}.accent_dim);
}

TEST(DashboardOverview, RecentActivity) {
    Dashboard dash{Theme{}};
    const Theme theme;
    const auto lines = dash.overview_lines(SelectionSummary::Overview{
        {recent("01HZX3ABCDEFGHJKMNPQRSTVWX", std::nullopt, "running", "2024-05-06T07:08:09Z"),
         recent("r2", "named", "archived", "2024-05"),
         recent("r3", "done", "completed", "2024-05-0\xc3\xa9Z")},
        3, 7});
    const auto text = plain(lines);
    ASSERT_EQ(text.size(), 11u);
    EXPECT_EQ(text[6], "  Recent Activity");
    EXPECT_EQ(text[7], "  " + dashes(39));
    auto row = [](std::string status, std::string label, std::string date) {
        return "  " + status + std::string(11 - status.size(), ' ') + " " + label + std::string(16 - label.size(), ' ') + date;
    };
    EXPECT_EQ(text[8], row("running", "01HZX3AB", "2024-05-06"));
    EXPECT_EQ(text[9], row("archived", "named", "2024-05"));
    // A cut inside a character falls back to the whole text.
    EXPECT_EQ(text[10], row("completed", "done", "2024-05-0\xc3\xa9Z"));
    EXPECT_EQ(lines[8].spans[1].style, theme.running_style);
    EXPECT_EQ(lines[9].spans[1].style, tui::Style{});
    EXPECT_EQ(lines[10].spans[1].style, theme.completed_style);
    EXPECT_EQ(lines[8].spans[3].style.fg, theme.accent_dim);
}

TEST(DashboardOverview, RecentNamesLeaveABlankBeforeTheDate) {
    struct Case {
        const char* what;
        std::string name;
        std::string label;  // the name's column: 16 display columns, the last one blank
    };
    const std::vector<Case> cases = {
        {"15 columns fit", "label-smoothing", "label-smoothing "},
        {"16 columns are cut with an ellipsis", "label-smoothing-0", "label-smoothin\u2026 "},
        {"much longer", "a-very-long-run-name-indeed", "a-very-long-ru\u2026 "},
        {"wide characters count two columns", "\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5\u672c",
         "\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5\u2026 "},
        {"wide characters that fit", "\u65e5\u672c\u8a9e", "\u65e5\u672c\u8a9e" + std::string(10, ' ')},
        {"combining marks take no column", "e\u0301t\u00e9", "e\u0301t\u00e9" + std::string(13, ' ')},
    };
    Dashboard dash{Theme{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = dash.overview_lines(
            SelectionSummary::Overview{{recent("r1", c.name, "completed", "2025-03-24T00:00:00Z")}, 1, 1});
        EXPECT_EQ(plain(lines)[8], "  completed   " + c.label + "2025-03-24");
    }
}

TEST(DashboardParent, CountsChildrenAndRankings) {
    Dashboard dash{Theme{}};
    SelectionSummary::Parent p;
    p.path = "vision";
    p.descendant_experiment_count = 2;
    p.subtree_run_count = 3;
    p.status_counts = {{"completed", 2}, {"failed", 1}};
    p.child_run_counts = {{"mnist", 1}, {"cifar", 2}};
    p.rankings = {MetricRanking{"loss", {{"mnist", 0.25}, {"cifar", 0.5}}, true}, MetricRanking{"acc", {}, false}};
    auto text = plain(dash.parent_lines(p, 80));
    const std::vector<std::string> want = {
        "",
        "  vision",
        "",
        "  2 experiments \u00b7 3 runs",
        "  completed: 2  failed: 1",
        "",
        "  Children",
        "  " + dashes(39),
        "  mnist" + std::string(23, ' ') + "1 run",
        "  cifar" + std::string(23, ' ') + "2 runs",
        "",
        "  Rankings",
        "  " + dashes(39),
        "  loss \u2193",
        "    1. mnist" + std::string(19, ' ') + "0.2500",
        "    2. cifar" + std::string(19, ' ') + "0.5000",
        "",
        "  acc \u2191",
        "",
    };
    EXPECT_EQ(text, want);
    const auto lines = dash.parent_lines(p, 80);
    EXPECT_EQ(lines[14].spans[1].style, Theme{}.completed_style);
    EXPECT_EQ(lines[15].spans[1].style, tui::Style{});

    p.child_node_type = "model";
    text = plain(dash.parent_lines(p, 80));
    EXPECT_EQ(text[11], "  Rankings (models)");
}

TEST(DashboardParent, NoChildWhoseRunsAllDivergedIsStyledAsTheBest) {
    Dashboard dash{Theme{}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SelectionSummary::Parent p;
    p.path = "vision";
    p.rankings = {MetricRanking{"loss", {{"a", nan}, {"b", nan}}, true},
                  MetricRanking{"acc", {{"c", 0.5}, {"d", nan}}, false}};
    const auto lines = dash.parent_lines(p, 80);
    const auto text = plain(lines);
    std::size_t first = 0;
    while (first < text.size() && text[first] != "  loss \u2193") ++first;
    ASSERT_LT(first + 5, text.size());
    EXPECT_EQ(text[first + 1], "    1. a" + std::string(23, ' ') + "NaN");
    EXPECT_EQ(lines[first + 1].spans[1].style, tui::Style{});
    EXPECT_EQ(lines[first + 2].spans[1].style, tui::Style{});
    EXPECT_EQ(text[first + 4], "  acc \u2191");
    EXPECT_EQ(lines[first + 5].spans[1].style, Theme{}.completed_style);
    EXPECT_EQ(lines[first + 6].spans[1].style, tui::Style{});
}

// A child's name as wide as its field (28 columns for the children, 24 for the rankings)
// or wider widens that block's name column to the widest name and one blank, within half
// the pane; a wider name is cut with "…". The rankings share one column.
TEST(DashboardParent, EveryChildNameKeepsABlankAndItsBlocksValuesLineUp) {
    struct Case {
        const char* what;
        std::string name;
        std::uint16_t width;      // the pane's
        std::string child_shown;  // the name as the children block draws it
        std::size_t child_column;
        std::string rank_shown;   // as the rankings draw it
        std::size_t rank_column;
    };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    const std::string far(200, 'x');
    const std::vector<Case> cases = {
        {"23 columns fit both fields", std::string(23, 'a'), 120, std::string(23, 'a'), 30, std::string(23, 'a'), 31},
        {"24 columns widen the rankings", std::string(24, 'a'), 120, std::string(24, 'a'), 30, std::string(24, 'a'), 32},
        {"28 columns widen both", std::string(28, 'a'), 120, std::string(28, 'a'), 31, std::string(28, 'a'), 36},
        {"35 columns", std::string(35, 'a'), 120, std::string(35, 'a'), 38, std::string(35, 'a'), 43},
        {"wide characters count two columns", cjk, 120, cjk, 31, cjk, 36},
        {"a name far wider than the pane is cut to half of it", far, 80, std::string(38, 'x') + "\u2026", 42,
         std::string(38, 'x') + "\u2026", 47},
    };
    Dashboard dash{Theme{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionSummary::Parent p;
        p.path = "vision";
        p.child_run_counts = {{"mnist", 1}, {c.name, 12}};
        p.rankings = {MetricRanking{"loss", {{c.name, 0.25}, {"mnist", 0.5}}, true},
                      MetricRanking{"acc", {{"mnist", 0.75}}, false}};
        const auto text = plain(dash.parent_lines(p, c.width));
        ASSERT_EQ(text.size(), 19u);
        const std::vector<std::tuple<std::size_t, std::string, std::size_t, std::string>> rows = {
            {7, "  mnist", c.child_column, "1 run"},
            {8, "  " + c.child_shown, c.child_column, "12 runs"},
            {13, "    1. " + c.rank_shown, c.rank_column, "0.2500"},
            {14, "    2. mnist", c.rank_column, "0.5000"},
            {17, "    1. mnist", c.rank_column, "0.7500"},
        };
        for (const auto& [at, name, column, value] : rows) {
            expect_name_then_value(text[at], column, name, value);
        }
    }
}

class DashboardLeafTest : public ::testing::Test, public UiFixture {};

TEST_F(DashboardLeafTest, DrawsTheSummaryAndWritesItsHeights) {
    store.add_experiment("e1", "mnist");
    for (int i = 0; i < 8; ++i) store.add_run("r" + std::to_string(i), "e1", "completed", "2024-01-0" + std::to_string(i + 1) + "T00:00:00Z");
    AppState& s = start();
    test_support::select_experiment_at(s, 0);
    (void)s.refresh_runs();
    (void)s.refresh_selection_summary();
    (void)s.reload_leaf_preview_data();
    ASSERT_NE(s.selection_summary.leaf(), nullptr);
    s.summary_viewport_height = 99;

    Dashboard dash{Theme{}};
    Screen screen(60, 6);
    render_measured(dash, screen.frame, screen.buf.area(), s);
    EXPECT_EQ(screen.buf.row_text(1).rfind("  mnist", 0), 0u);
    EXPECT_EQ(s.summary_content_height, 3u + 9 + 1);
    EXPECT_EQ(s.summary_viewport_height, 6u);
    EXPECT_EQ(screen.buf.row_text(5).rfind(" \u25bc more below", 0), 0u);

    // The same scroll as the Summary tab moves it.
    s.summary_scroll = 4;
    Screen scrolled(60, 6);
    render_measured(dash, scrolled.frame, scrolled.buf.area(), s);
    EXPECT_EQ(scrolled.buf.row_text(0).rfind(" \u25b2 more above", 0), 0u);
}

TEST_F(DashboardLeafTest, ParentPageIsCutNotScrolled) {
    store.add_experiment("p", "group");
    for (int i = 0; i < 12; ++i) store.add_experiment("c" + std::to_string(i), "group/c" + std::to_string(i), "p");
    AppState& s = start();
    test_support::select_experiment_at(s, 0);
    (void)s.refresh_selection_summary();
    ASSERT_NE(s.selection_summary.parent(), nullptr);
    s.summary_scroll = 3;
    s.summary_content_height = 77;
    Dashboard dash{Theme{}};
    Screen screen(50, 5);
    render_measured(dash, screen.frame, screen.buf.area(), s);
    EXPECT_EQ(screen.buf.row_text(1).rfind("  group", 0), 0u);
    EXPECT_EQ(s.summary_content_height, 77u);
}

}  // namespace
}  // namespace quillet
