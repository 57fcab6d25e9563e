/*
 * Tests the explorer's Dashboard pane: the overview page with its recent runs, the parent page
 * with its children and metric rankings, and the scrolled summary of leaf and parent pages. Some
 * tests call overview_lines or parent_lines directly and compare the plain text and span styles of
 * the returned lines. Others fill the fixture's store, start the app and draw a frame, then read
 * the pane's rows. The store-backed tests clear their tables and call app.reset() before start()
 * for each case, so every case is drawn from its own data. Rows are trimmed of trailing blanks and
 * checked with expect_name_then_value against the column where the value should start.
 */
#include "ui/explorer/dashboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "text/number.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::Line;

// Builds a Run with only its id, name, status and start time set; the status text goes through
// RunStatus::from_text.
Run recent(std::string id, std::optional<std::string> name, std::string status, std::string started) {
    Run r;
    r.id = std::move(id);
    r.name = std::move(name);
    r.status = RunStatus::from_text(std::move(status));
    r.started_at = std::move(started);
    return r;
}

// With no recent runs and both counts at zero, the page has seven lines and no Recent Activity
// block; its last line is the hint.
TEST(DashboardOverview, EmptyStore) {
    Dashboard dash{Theme{}};
    // The width 54 is the pane of an 80 x 24 screen, as the recent-runs cases below use it.
    const auto lines = dash.overview_lines(SelectionSummary::Overview{{}, 0, 0}, 54);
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
        3, 7},
        54);
    const auto text = plain(lines);
    // Six header lines, then the heading, the rule and one row per recent run: 6 + 2 + 3 = 11.
    ASSERT_EQ(text.size(), 11u);
    EXPECT_EQ(text[6], "  Recent Activity");
    EXPECT_EQ(text[7], "  " + dashes(39));
    // Builds the expected row: two blanks, the status padded to 11 plus one blank, then the label
    // padded to 16. For "running" the label starts at column 2 + 11 + 1 = 14 and the date at 14 +
    // 16 = 30.
    auto row = [](std::string status, std::string label, std::string date) {
        return "  " + status + std::string(11 - status.size(), ' ') + " " + label + std::string(16 - label.size(), ' ') + date;
    };
    // The nameless run's 26-byte id shows as its last 8 bytes, and a full timestamp shows as its
    // first 10 characters.
    EXPECT_EQ(text[8], row("running", "PQRSTVWX", "2024-05-06"));
    // A start time shorter than 10 characters is shown whole.
    EXPECT_EQ(text[9], row("archived", "named", "2024-05"));
    // A cut inside a character falls back to the whole text.
    EXPECT_EQ(text[10], row("completed", "done", "2024-05-0\xc3\xa9Z"));
    // Span 1 holds the status and takes that status's style, with no style for archived; span 3
    // holds the date, drawn in accent_dim.
    EXPECT_EQ(lines[8].spans[1].style, theme.running_style);
    EXPECT_EQ(lines[9].spans[1].style, tui::Style{});
    EXPECT_EQ(lines[10].spans[1].style, theme.completed_style);
    EXPECT_EQ(lines[8].spans[3].style.fg, theme.accent_dim);
}

// The recent runs' names take the room their row leaves in the pane beside the status and
// the date (and always the field's 16 columns), and are cut apart: at every terminal size
// the dates start in one column, a blank before them, and two names never read the same.
class DashboardRecentTest : public ::testing::Test, public UiFixture {};

// Each case gives the names, newest first, and the expected labels and date column at three
// terminal sizes.
TEST_F(DashboardRecentTest, NamesTakeTheRoomOfThePaneAndAreCutApart) {
    struct Shown {
        std::vector<std::string> names;  // as the rows show them, newest first
        std::size_t date_column;         // in the pane
    };
    struct Case {
        const char* what;
        std::vector<std::string> names;  // newest first
        Shown wide, usual, narrow;       // at 120 x 30, 80 x 24 and 60 x 20: panes of 82, 54 and 40
    };
    // Formats one name per value of i from 5 down to 1, so the list runs newest first, the way the
    // runs are stored below.
    const auto sweep = [](const char* format) {
        std::vector<std::string> names;
        for (int i = 5; i >= 1; --i) names.push_back(fmt::format(fmt::runtime(format), i));
        return names;
    };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    const std::string far(200, 'x');
    const std::string longer = "a-very-long-run-name-that-goes-on-and-on";
    // The date column is 14 plus the shown label's width plus one blank, and never less than 30.
    // For example, "label-smoothing0" is 16 wide, so the date sits at 31. In the 40-column pane it
    // is cut to 15 columns so the date stays at 30. The 40-character name gives 55 in the wide
    // pane. It is cut to 29 columns (44) in the 54-column pane, and to 15 columns (30) in the
    // 40-column pane.
    const std::vector<Case> cases = {
        {"one narrower than the field", {"label-smoothing", "b"}, {{"label-smoothing", "b"}, 30},
         {{"label-smoothing", "b"}, 30}, {{"label-smoothing", "b"}, 30}},
        {"as wide as the field", {"label-smoothing0", "b"}, {{"label-smoothing0", "b"}, 31},
         {{"label-smoothing0", "b"}, 31}, {{"label-smoothin\u2026", "b"}, 30}},
        {"longer", {longer, "b"}, {{longer, "b"}, 55}, {{"a-very-long-run-name-that-go\u2026", "b"}, 44},
         {{"a-very-long-ru\u2026", "b"}, 30}},
        {"a sweep alike but for its middle", sweep("temperature_value_00{}_cosine_seed_0001"),
         {sweep("temperature_value_00{}_cosine_seed_0001"), 53}, {sweep("temperature_value_00{}_cosine\u2026"), 44},
         {sweep("\u202600{}_cosine_se\u2026"), 30}},
        {"a sweep alike but for its end", sweep("temperature_value_003_cosine_seed_000{}"),
         {sweep("temperature_value_003_cosine_seed_000{}"), 53}, {sweep("temperature_value_003_co\u2026000{}"), 44},
         {sweep("temperatur\u2026000{}"), 30}},
        {"wide characters count two columns", {cjk, "b"}, {{cjk, "b"}, 43}, {{cjk, "b"}, 43},
         {{"\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u2026", "b"}, 30}},
        {"combining marks take no column", {"e\u0301t\u00e9", "b"}, {{"e\u0301t\u00e9", "b"}, 30},
         {{"e\u0301t\u00e9", "b"}, 30}, {{"e\u0301t\u00e9", "b"}, 30}},
        {"far wider than the pane", {far, "b"}, {{std::string(56, 'x') + "\u2026", "b"}, 72},
         {{std::string(28, 'x') + "\u2026", "b"}, 44}, {{std::string(14, 'x') + "\u2026", "b"}, 30}},
    };
    store.add_experiment("e", "exp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case deletes the previous case's runs. Start dates fall by one day per index, so
        // run r0 is the newest and the rows keep the case's order.
        store.exec("DELETE FROM runs");
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            store.add_run(fmt::format("r{}", i), "e", "completed", fmt::format("2025-03-{:02}T00:00:00Z", 20 - i), c.names[i]);
        }
        // Resets and restarts the app so the drawn page reads this case's runs from the store.
        app.reset();
        start();
        const std::vector<std::tuple<std::uint16_t, std::uint16_t, const Shown*>> sizes = {
            {120, 30, &c.wide}, {80, 24, &c.usual}, {60, 20, &c.narrow}};
        for (const auto& [w, h, shown] : sizes) {
            SCOPED_TRACE(fmt::format("{}x{}", w, h));
            KeyRoad road;
            // A fresh KeyRoad for each size, resized before its single frame, so one size's layout
            // cannot leak into the next.
            road.resize(w, h);
            road.frame(state());
            const std::vector<std::string> rows = right_panel_rows(road.last_frame());
            ASSERT_GE(rows.size(), 9 + c.names.size());
            // Row 7 is the heading padded to the row's full width; 17 is the length of "  Recent
            // Activity".
            EXPECT_EQ(rows[7], "  Recent Activity" + std::string(rows[7].size() - 17, ' '));
            for (std::size_t i = 0; i < c.names.size(); ++i) {
                // The runs start at row 9, after the heading at row 7 and its rule at row 8.
                std::string row = rows[9 + i];
                row.erase(row.find_last_not_of(' ') + 1);
                expect_name_then_value(row, shown->date_column, "  completed   " + shown->names[i],
                                       fmt::format("2025-03-{:02}", 20 - i));
            }
        }
    }
}

// A run without a name shows its short id (its id's last 8 bytes), as every view does. Runs
// that read alike (short ids alike, a short id that is another run's name, one name twice)
// put their experiments' paths in front, then their short ids, then their whole ids.
TEST_F(DashboardRecentTest, NamelessRunsShowTheirShortIdsAndRunsAlikeMore) {
    // A local struct that shadows the library's Run inside this test; label is the text the row is
    // expected to show.
    struct Run {
        std::string id;
        std::optional<std::string> name;
        std::string label;  // as shown
        std::string experiment = "e";
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;  // newest first
        std::size_t date_column = 30;  // the field's 16 columns, or the widest label and a blank
    };
    // Worked date columns: "8J9K0M1N 8J9K0M1N" is 17 wide, giving 14 + 17 + 1 = 32.
    // "sim/sim-child-118/trial" is 23 wide, giving 38. The other cases fit the 16-column field and
    // keep the default of 30.
    const std::vector<Case> cases = {
        {"ids that share their first 8 bytes",
         {{"01KA0B2C3D4E5F6G7H8J9K0M1N", {}, "8J9K0M1N"}, {"01KA0B2C3D4E5F6G7H8J9K0M2P", {}, "8J9K0M2P"}}},
        {"ids alike in their last 8 bytes, in two experiments",
         {{"01KA0B2C3D4E5F6G7H8J9K0M1N", {}, "exp/8J9K0M1N"},
          {"01KB0B2C3D4E5F6G7H8J9K0M1N", {}, "sim/8J9K0M1N", "e-sim"}}},
        // One experiment: the short ids after, and no path in front.
        {"a short id that is another run's name",
         {{"01KA0B2C3D4E5F6G7H8J9K0M1N", {}, "8J9K0M1N 8J9K0M1N"}, {"r2", "8J9K0M1N", "8J9K0M1N r2"}},
         32},
        {"runs named alike in one experiment",
         {{"r1", "01KA0B2C", "01KA0B2C r1"},
          {"r2", "01KA0B2C", "01KA0B2C r2"},
          {"01KA0B2C3D4E5F6G7H8J9K0M1N", {}, "8J9K0M1N"}}},
        {"runs named alike in two experiments",
         {{"r1", "trial", "sim/sim-child-18/trial", "e18"}, {"r2", "trial", "sim/sim-child-118/trial", "e118"}},
         38},
    };
    store.add_experiment("e", "exp");
    store.add_experiment("e-sim", "sim");
    // The third argument makes e18 and e118 children of e-sim, so their paths share the "sim/"
    // prefix.
    store.add_experiment("e18", "sim/sim-child-18", "e-sim");
    store.add_experiment("e118", "sim/sim-child-118", "e-sim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.exec("DELETE FROM runs");
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const Run& run = c.runs[i];
            // A nameless run is stored with nullopt, not an empty name, so it is labelled by its
            // short id.
            store.add_run(run.id, run.experiment, "completed", fmt::format("2025-03-{:02}T00:00:00Z", 20 - i),
                          run.name ? std::optional<std::string_view>(*run.name) : std::nullopt);
        }
        app.reset();
        start();
        KeyRoad road;
        road.resize(80, 24);
        road.frame(state());
        const std::vector<std::string> rows = right_panel_rows(road.last_frame());
        ASSERT_GE(rows.size(), 9 + c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            std::string row = rows[9 + i];
            row.erase(row.find_last_not_of(' ') + 1);
            expect_name_then_value(row, c.date_column, "  completed   " + c.runs[i].label,
                                   fmt::format("2025-03-{:02}", 20 - i));
        }
    }
}

// Builds a parent summary by hand and checks the whole page text, then the span styles of the
// ranking rows.
TEST(DashboardParent, CountsChildrenAndRankings) {
    Dashboard dash{Theme{}};
    SelectionSummary::Parent p;
    p.path = "vision";
    p.descendant_experiment_count = 2;
    p.subtree_run_count = 3;
    p.status_counts = {{"completed", 2}, {"failed", 1}};
    p.child_run_counts = {{"mnist", 1}, {"cifar", 2}};
    // The loss ranking, flagged true, is drawn with a down arrow and the acc ranking with an up
    // arrow. The acc ranking has no entries, so it shows only its heading and a blank line.
    p.rankings = {MetricRanking{"loss", {{"mnist", 0.25}, {"cifar", 0.5}}, true}, MetricRanking{"acc", {}, false}};
    auto text = plain(dash.parent_lines(p, 80));
    // Children rows put the count at column 2 + 5 + 23 = 30, with "run" made plural for counts
    // above one. Ranking rows put the four-decimal value at column 7 + 5 + 19 = 31.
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
    // Only the rank-1 entry's name span takes completed_style; rank 2 is unstyled.
    EXPECT_EQ(lines[14].spans[1].style, Theme{}.completed_style);
    EXPECT_EQ(lines[15].spans[1].style, tui::Style{});

    // Setting a child node type names it in the Rankings heading, in the plural.
    p.child_node_type = "model";
    text = plain(dash.parent_lines(p, 80));
    EXPECT_EQ(text[11], "  Rankings (models)");
}

// When every value of a ranking is NaN, no entry gets the best style. In acc, the one finite value
// (0.5) is still styled as the best, ahead of the NaN.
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
    // NaN is written "NaN" and starts at column 8 + 23 = 31, as the finite values do.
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
    // Worked columns: the children block puts its value at 2 + name + 1, and never before 30. The
    // rankings put theirs at 7 + name + 1, and never before 31. So 28 a's give 31 and 36, and 35
    // give 38 and 43. The 14 wide characters count as 28 columns. In the 80-column pane the long
    // name is cut to 39 columns, so with its blank it takes 40, half the pane; that gives 42 and
    // 47.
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
        // Row indexes in this page: the two children at 7 and 8, loss entries at 13 and 14, the
        // one acc entry at 17.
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

// The rank numbers of the Rankings block take one width, right-aligned, so that from rank 10
// on the names and values start in the columns of ranks 1 to 9; a long name widens the
// block's name column within what the pane can spare beside the numbers.
class DashboardRankingsTest : public ::testing::Test, public UiFixture {};

// Each case builds a parent with a given number of children and checks both rankings' rank
// prefixes, names and value columns.
TEST_F(DashboardRankingsTest, RankNumbersTakeOneWidthSoNamesAndValuesLineUp) {
    struct Case {
        const char* what;
        std::size_t children;                    // child i ranks i + 1 by loss
        std::map<std::size_t, std::string> names;  // by child, instead of "cNN"
        std::uint16_t width;                     // the pane's
        std::size_t number_width;
        std::size_t value_column;
        std::map<std::size_t, std::string> shown;  // by child, the name as drawn, when not whole
    };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    std::map<std::size_t, std::string> sweep, sweep_shown;
    for (std::size_t i = 0; i < 10; ++i) {
        sweep[i] = fmt::format("temperature_value_003_cosine_seed_00{:02}", i + 1);
        sweep_shown[i] = fmt::format("temperature_value_\u202600{:02}", i + 1);
    }
    // With nine ranks the prefix is 7 columns and the value sits at 7 + 24 = 31. With ten ranks
    // every prefix is 8 columns, so the default is 32. A 24-wide name gives 8 + 24 + 1 = 33 and a
    // 35-wide one gives 44. In the 54-column pane the long name is cut to 26 columns, giving 35.
    const std::vector<Case> cases = {
        {"nine ranks: one digit", 9, {}, 82, 1, 31, {}},
        {"ranks 9 and 10", 10, {}, 82, 2, 32, {}},
        {"rank 10 one narrower than the field", 10, {{9, std::string(23, 'a')}}, 82, 2, 32, {}},
        {"rank 9 as wide as the field", 10, {{8, std::string(24, 'a')}}, 82, 2, 33, {}},
        {"rank 10 longer", 10, {{9, std::string(35, 'a')}}, 82, 2, 44, {}},
        {"rank 10 in wide characters", 10, {{9, cjk}}, 82, 2, 37, {}},
        {"rank 10 far wider than the pane", 10, {{9, std::string(200, 'x')}}, 54, 2, 35,
         {{9, std::string(25, 'x') + "\u2026"}}},
        {"a sweep alike but for its ends, in a pane narrower than two fields", 10, sweep, 40, 2, 32, sweep_shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears runs, metrics and experiments, so each case builds its parent and children from
        // nothing.
        store.exec("DELETE FROM runs; DELETE FROM scalar_metrics; DELETE FROM experiments");
        store.add_experiment("p", "group");
        for (std::size_t i = 0; i < c.children; ++i) {
            const auto named = c.names.find(i);
            const std::string name = named != c.names.end() ? named->second : fmt::format("c{:02}", i);
            const std::string id = fmt::format("c{}", i);
            store.add_experiment(id, "group/" + name, "p", fmt::format("2024-01-02T00:00:{:02}Z", i));
            store.add_run("r" + id, id, "completed", "2024-02-01T00:00:00Z", "run");
            // The loss rises with i, and lower is ranked first, so child i takes rank i + 1.
            store.add_metric("r" + id, "loss", 1, 0.01 * static_cast<double>(i + 1));
            // A second, shorter ranking of the block.
            if (i < 3) store.add_metric("r" + id, "acc", 1, 0.9 - 0.1 * static_cast<double>(i));
        }
        app.reset();
        AppState& s = start();
        // Selects the first experiment in the tree; the following asserts check that the summary
        // is a parent page.
        test_support::select_experiment_at(s, 0);
        ASSERT_TRUE(s.refresh_selection_summary());
        ASSERT_NE(s.selection_summary.parent(), nullptr);
        Dashboard dash{Theme{}};
        // A height of 80 rows so the whole page, up to ten ranks per ranking, is drawn without
        // scrolling.
        const std::vector<std::string> rows = draw_view(dash, c.width, 80).rows();

        // Index of the first row that starts with the heading, or rows.size() if none does. That
        // makes check_ranking's ASSERT_LE fail rather than read past the end.
        const auto row_of = [&](const std::string& heading) {
            const auto at =
                std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(heading, 0) == 0; });
            return static_cast<std::size_t>(at - rows.begin());
        };
        const auto check_ranking = [&](const std::string& heading, std::size_t entries, auto name_of, auto value_of) {
            const std::size_t first = row_of(heading) + 1;
            ASSERT_LE(first + entries, rows.size()) << heading;
            for (std::size_t k = 0; k < entries; ++k) {
                std::string row = rows[first + k];
                row.erase(row.find_last_not_of(' ') + 1);
                const std::string rank = std::to_string(k + 1);
                // The rank is right-aligned in a field of 4 + number_width. With two-digit ranks,
                // rank 1 gets five blanks and then "1. ", so every prefix is 8 columns wide.
                const std::string number = std::string(4 + c.number_width - rank.size(), ' ') + rank + ". ";
                expect_name_then_value(row, c.value_column, number + name_of(k), text::fixed_text(value_of(k), 4));
            }
        };
        // Prefers the expected cut form, then the case's own name, then the default "cNN" name the
        // child was created with.
        const auto shown_name = [&](std::size_t i) {
            if (const auto cut = c.shown.find(i); cut != c.shown.end()) return cut->second;
            const auto named = c.names.find(i);
            return named != c.names.end() ? named->second : fmt::format("c{:02}", i);
        };
        check_ranking("  loss \u2193", c.children, shown_name, [](std::size_t k) { return 0.01 * static_cast<double>(k + 1); });
        check_ranking("  acc \u2191", 3, shown_name, [](std::size_t k) { return 0.9 - 0.1 * static_cast<double>(k); });
    }
}

// The parent page at the pane of an 80 x 24 screen (54 columns): the names of children alike
// but for their ends are cut apart in both blocks, and the rankings' names widen only into
// what their widest value leaves, so that a value of 22 columns shows whole.
TEST_F(DashboardRankingsTest, NamesAreCutApartAndLeaveTheirValuesWhole) {
    const std::string first = "temperature_value_003_cosine_seed_0001";
    const std::string second = "temperature_value_003_cosine_seed_0002";
    store.add_experiment("p", "group");
    store.add_experiment("c1", "group/" + first, "p", "2024-01-02T00:00:01Z");
    store.add_experiment("c2", "group/" + second, "p", "2024-01-02T00:00:02Z");
    store.add_run("r1", "c1", "completed", "2024-02-01T00:00:00Z", "run");
    store.add_run("r2", "c2", "completed", "2024-02-01T00:00:00Z", "run");
    store.add_metric("r1", "loss", 1, 0.5);
    // A loss of 1e16 prints as "10000000000000000.0000", 22 columns. This forces the rankings'
    // name column to shrink so the value ends exactly at column 54.
    store.add_metric("r2", "loss", 1, 1e16);
    AppState& s = start();
    test_support::select_experiment_at(s, 0);
    ASSERT_TRUE(s.refresh_selection_summary());
    Dashboard dash{Theme{}};
    const std::vector<std::string> rows = draw_view(dash, 54, 40).rows();
    const auto row_after = [&](const std::string& heading, std::size_t k) {
        // Matches the heading row exactly, padded to the pane's 54 columns. It returns the k-th
        // row after it with trailing blanks trimmed, or an empty string after a failed expectation
        // if that row is missing.
        const auto at = std::find(rows.begin(), rows.end(), text::pad_right(heading, 54));
        EXPECT_NE(at, rows.end()) << heading;
        if (at == rows.end() || at + static_cast<std::ptrdiff_t>(k) >= rows.end()) return std::string();
        std::string row = *(at + static_cast<std::ptrdiff_t>(k));
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    };
    // Children: the field of 28 columns, names cut to 27 and apart.
    const std::vector<std::string> children = {row_after("  Children", 2), row_after("  Children", 3)};
    // 22 leading characters, the ellipsis and the 4 distinguishing ones make 27 columns, one short
    // of the 28-column field, so the value stays at column 30.
    expect_name_then_value(children[0], 30, "  temperature_value_003_\u20260001", "1 run");
    expect_name_then_value(children[1], 30, "  temperature_value_003_\u20260002", "1 run");
    // Rankings: 7 columns of rank, 25 of names, the value's 22.
    expect_name_then_value(row_after("  loss \u2193", 1), 32, "    1. temperature_value_0\u20260001", "0.5000");
    expect_name_then_value(row_after("  loss \u2193", 2), 32, "    2. temperature_value_0\u20260002",
                           "10000000000000000.0000");
}

class DashboardLeafTest : public ::testing::Test, public UiFixture {};

// Draws a leaf summary into a pane 6 rows high and checks the heights written back into the state
// and the scroll markers.
TEST_F(DashboardLeafTest, DrawsTheSummaryAndWritesItsHeights) {
    store.add_experiment("e1", "mnist");
    for (int i = 0; i < 8; ++i) store.add_run("r" + std::to_string(i), "e1", "completed", "2024-01-0" + std::to_string(i + 1) + "T00:00:00Z");
    AppState& s = start();
    test_support::select_experiment_at(s, 0);
    (void)s.refresh_runs();
    (void)s.refresh_selection_summary();
    (void)s.reload_leaf_preview_data();
    ASSERT_NE(s.selection_summary.leaf(), nullptr);
    // Seeded with 99 so the check below shows that render_measured overwrites it with the drawn
    // height.
    s.summary_viewport_height = 99;

    Dashboard dash{Theme{}};
    Screen screen(60, 6);
    render_measured(dash, screen.frame, screen.buf.area(), s);
    EXPECT_EQ(screen.buf.row_text(1).rfind("  mnist", 0), 0u);
    // The measured page height, which is longer than the 6-row pane, so the bottom row shows the
    // "more below" marker.
    EXPECT_EQ(s.summary_content_height, 3u + 9 + 1);
    EXPECT_EQ(s.summary_viewport_height, 6u);
    EXPECT_EQ(screen.buf.row_text(5).rfind(" \u25bc more below", 0), 0u);

    // The same scroll as the Summary tab moves it.
    s.summary_scroll = 4;
    Screen scrolled(60, 6);
    render_measured(dash, scrolled.frame, scrolled.buf.area(), s);
    EXPECT_EQ(scrolled.buf.row_text(0).rfind(" \u25b2 more above", 0), 0u);
}

// A parent page longer than the pane scrolls by the summary's offset, as a leaf's page does,
// and measures itself as the summary: an offset past its end shows its last page.
TEST_F(DashboardLeafTest, ParentPageScrollsAsTheSummary) {
    store.add_experiment("p", "group");
    for (int i = 0; i < 12; ++i) store.add_experiment("c" + std::to_string(i), "group/c" + std::to_string(i), "p");
    AppState& s = start();
    test_support::select_experiment_at(s, 0);
    (void)s.refresh_selection_summary();
    ASSERT_NE(s.selection_summary.parent(), nullptr);
    Dashboard dash{Theme{}};
    // The parent lines built at the same 50 columns, used as the expected page.
    const std::vector<tui::Line> lines = dash.parent_lines(*s.selection_summary.parent(), 50);
    s.summary_scroll = 3;
    Screen screen(50, 5);
    render_measured(dash, screen.frame, screen.buf.area(), s);
    EXPECT_EQ(screen.buf.row_text(0).rfind(lines[3].plain(), 0), 0u);
    EXPECT_EQ(s.summary_content_height, lines.size());
    EXPECT_EQ(s.summary_scroll, 3u);

    // An offset past the end is clamped to the line count minus the 5-row pane, so the last line
    // lands on the bottom row.
    s.summary_scroll = 200;
    Screen again(50, 5);
    render_measured(dash, again.frame, again.buf.area(), s);
    EXPECT_EQ(s.summary_scroll, lines.size() - 5);
    EXPECT_EQ(again.buf.row_text(4).rfind(lines.back().plain(), 0), 0u);
}

}  // namespace
}  // namespace quillet
