/*
 * Tests the compare screen's diff view: the cell formatters for metric and table deltas, the body
 * builder that lays out metric deltas, config changes and table delta blocks against a baseline
 * run, and the framed view with its title, scroll bookkeeping and keys. Body tests go through the
 * DiffBody fixture, which builds lines into a sink at a chosen width and baseline index and checks
 * their plain text and span styles. Screen tests use UiFixture's store and AppState, open the
 * compare in Diff mode and read the drawn rows. Expected layouts are rebuilt from pad, separator
 * and the body's 33-column value cells.
 */
#include "ui/compare/diff.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "ui/compare/compare_fixture.h"
#include "text/number.h"
#include "ui/screen/key_road.h"
#include "ui/common/run_label.h"
#include "ui/summary/summary_chart.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::Line;

// Non-finite inputs, used to check how deltas treat NaN and infinities on either side.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Right-pads to n columns so expected rows line up with the body's fixed-width cells.
std::string pad(const std::string& s, std::size_t n) { return text::pad_right(s, n); }
// The rule under every section heading: the two-blank indent, then 37 dashes.
std::string separator() { return "  " + dashes(37); }

// A compared run labelled `label` (a nameless run, so the label is shown alone).
CompareRunData diff_run(const std::string& label, const std::vector<std::pair<std::string, double>>& metrics = {},
                        std::optional<nlohmann::json> config = {}, std::vector<MatrixTable> tables = {}) {
    // Metrics are added in the order given; the config and tables are moved in as passed, so a
    // defaulted argument leaves the run without config or tables.
    CompareRunData r = run_data(label);
    for (const auto& [name, value] : metrics) add_metric(r, name, value);
    r.config = std::move(config);
    r.matrix_tables = std::move(tables);
    return r;
}

// Builds only a DiffView's body, with no frame or AppState, so layout can be checked in isolation
// at any width.
class DiffBody : public ::testing::Test {
public:
    // Each call uses a fresh sink, so repeated calls in one test never pile up lines; the default
    // baseline 0 makes the first run the baseline.
    std::vector<Line> body(const CompareData& data, std::size_t width, std::size_t baseline = 0) {
        LineSink sink;
        view.build_body(sink, data, baseline, width, metrics);
        return sink.lines();
    }
    // Declared before view, so it is already constructed when view's initializer takes it (members
    // initialize in declaration order).
    Theme theme;
    DiffView view{theme};
    // A default MetricsConfig. The MetricDeltasSection expectations show that under it a fall in
    // "loss" counts as better.
    MetricsConfig metrics;
};

// A cell reads value, Δ, signed delta and an arrow. It is success when the move goes the better
// way, error otherwise, and accent_dim with two blanks in place of an arrow when nothing moved. A
// NaN on either side always reads down and error. A change below EPSILON keeps its sign but gets
// no arrow, while a change of exactly EPSILON counts. Equal infinities count as no change rather
// than giving a NaN delta.
TEST(DiffCells, MetricDeltas) {
    const Theme t;
    struct Case {
        const char* name;
        std::optional<double> baseline, other;
        bool lower_is_better;
        DiffCell cell;
    };
    const std::vector<Case> cases = {
        {"up, higher is better", 0.5, 0.75, false, {"0.7500 \u0394 +0.2500 \u2191", t.success}},
        {"up, lower is better", 0.5, 0.75, true, {"0.7500 \u0394 +0.2500 \u2191", t.error}},
        {"down, lower is better", 0.5, 0.25, true, {"0.2500 \u0394 -0.2500 \u2193", t.success}},
        {"down, higher is better", 0.5, 0.25, false, {"0.2500 \u0394 -0.2500 \u2193", t.error}},
        {"equal", 2.0, 2.0, false, {"2.0000 \u0394 0.0000  ", t.accent_dim}},
        {"a change below EPSILON", 0.0, 1e-17, true, {"0.0000 \u0394 +0.0000  ", t.accent_dim}},
        {"a change of EPSILON counts", 1.0, 1.0 + std::numeric_limits<double>::epsilon(), false,
         {"1.0000 \u0394 +0.0000 \u2191", t.success}},
        {"NaN on the other side", 1.0, kNaN, false, {"NaN \u0394 NaN \u2193", t.error}},
        {"NaN on the other side, lower is better", 1.0, kNaN, true, {"NaN \u0394 NaN \u2193", t.error}},
        {"NaN baseline", kNaN, 1.0, true, {"1.0000 \u0394 NaN \u2193", t.error}},
        {"to infinity", 1.0, kInf, false, {"inf \u0394 +inf \u2191", t.success}},
        {"the same infinity is no change", kInf, kInf, false, {"inf \u0394 0.0000  ", t.accent_dim}},
        {"the same minus infinity, lower is better", -kInf, -kInf, true, {"-inf \u0394 0.0000  ", t.accent_dim}},
        {"infinity to minus infinity", kInf, -kInf, false, {"-inf \u0394 -inf \u2193", t.error}},
        {"only the baseline has it", 1.0, std::nullopt, false, {"-", t.error}},
        {"only the other has it", std::nullopt, 0.3, true, {"0.3000", t.success}},
        {"neither has it", std::nullopt, std::nullopt, false, {"-", std::nullopt}},
    };
    // SCOPED_TRACE names the failing case in gtest's report, since all cases share one EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metric_delta_cell(c.baseline, c.other, c.lower_is_better, t), c.cell);
    }
}

// Table cells are 11 columns: the two-decimal delta right-aligned, then two blanks. A NaN on
// either side becomes a dim middle dot. An equal pair of infinities is 0.00, and a text longer
// than the cell is kept whole, not cut.
TEST(DiffCells, TableDeltas) {
    const Theme t;
    struct Case {
        const char* name;
        double baseline, other;
        DiffCell cell;
    };
    const std::vector<Case> cases = {
        {"up", 1.0, 3.0, {"    +2.00  ", t.success}},
        {"down", 3.0, 1.0, {"    -2.00  ", t.error}},
        {"same", 1.5, 1.5, {"     0.00  ", t.accent_dim}},
        {"below EPSILON", 0.0, 1e-17, {"    +0.00  ", t.accent_dim}},
        {"NaN baseline", kNaN, 1.0, {"        \u00b7  ", t.accent_dim}},
        {"NaN other", 1.0, kNaN, {"        \u00b7  ", t.accent_dim}},
        {"the same infinity is an equal pair", kInf, kInf, {"     0.00  ", t.accent_dim}},
        {"the same minus infinity", -kInf, -kInf, {"     0.00  ", t.accent_dim}},
        {"minus infinity to infinity", -kInf, kInf, {"     +inf  ", t.success}},
        {"infinity to a finite value", kInf, 1.0, {"     -inf  ", t.error}},
        {"long texts are not cut", 0.0, 1e9, {"+1000000000.00  ", t.success}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table_delta_cell(c.baseline, c.other, t), c.cell);
    }
}

// Equal metrics, equal configs and a table only the baseline has give no section at all, just the
// body's one closing empty line.
TEST_F(DiffBody, NothingDiffersLeavesOneEmptyLine) {
    CompareData data;
    data.runs = {diff_run("a", {{"loss", 0.5}}, nlohmann::json{{"lr", 1}}, {{"t", table_of({{1.0}}), {}}}),
                 diff_run("b", {{"loss", 0.5}}, nlohmann::json{{"lr", 1}})};
    data.metric_keys = {"loss"};
    data.config_keys = {ConfigKey({"lr"})};
    data.table_names = {"t"};
    EXPECT_EQ(plain(body(data, 100)), (std::vector<std::string>{""}));
}

// Rows follow metric_keys' order. The names' column is 18 wide (a two-blank indent plus a
// 16-column field), and each run gets 33 columns. A metric only the other run has shows "-" under
// the baseline, and one only the baseline has shows "-" under the other.
TEST_F(DiffBody, MetricDeltasSection) {
    CompareData data;
    data.runs = {diff_run("base", {{"acc", 0.5}, {"loss", 0.5}, {"same", 1.0}, {"old", 1.0}}),
                 diff_run("other", {{"acc", 0.75}, {"loss", 0.25}, {"same", 1.0}, {"extra", 3.0}})};
    data.metric_keys = {"acc", "loss", "same", "extra", "old"};
    const auto lines = body(data, 100);
    EXPECT_EQ(plain(lines), (std::vector<std::string>{
                                "",
                                "  Metric Deltas",
                                separator(),
                                std::string(18, ' ') + pad("base", 33) + pad("other", 33),
                                "  acc             " + pad("0.5000", 33) + pad("0.7500 \u0394 +0.2500 \u2191", 33),
                                "  loss            " + pad("0.5000", 33) + pad("0.2500 \u0394 -0.2500 \u2193", 33),
                                "  same            " + pad("1.0000", 33) + pad("1.0000 \u0394 0.0000  ", 33),
                                "  extra           " + pad("-", 33) + pad("3.0000", 33),
                                "  old             " + pad("1.0000", 33) + pad("-", 33),
                                "",
                            }));
    // The heading, the header's labels and each delta's colour.
    EXPECT_EQ(lines[1].spans[0].style, tui::Style{}.fg_(theme.accent).add(tui::Modifier::Bold));
    // The baseline's label is bold but uncoloured, while the other run's label takes its palette
    // colour by position (index 1).
    EXPECT_EQ(lines[3].spans[1].style, tui::Style{}.add(tui::Modifier::Bold));
    EXPECT_EQ(lines[3].spans[2].style, tui::Style{}.fg_(run_palette_color(1)).add(tui::Modifier::Bold));
    // One colour per metric_keys entry: acc rises and loss falls, both better; same is unchanged;
    // extra exists only in the other run (success); old exists only in the baseline (error).
    const std::vector<std::optional<tui::Color>> colours = {theme.success, theme.success, theme.accent_dim, theme.success,
                                                            theme.error};
    for (std::size_t k = 0; k < colours.size(); ++k) {
        EXPECT_EQ(lines[4 + k].spans[2].style.fg, colours[k]) << data.metric_keys[k];
        // The baseline's values are never styled; only the other run's cells carry colour.
        EXPECT_EQ(lines[4 + k].spans[1].style, tui::Style{}) << data.metric_keys[k];
    }
}

// A metric appears only when the two sides are not exactly equal. 1e-17 against 0 still differs,
// and NaN against NaN differs because NaN never equals itself.
TEST_F(DiffBody, AMetricDiffersOnlyWhenNotExactlyEqual) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, double>> base, other;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"equal", {{"m", 1.0}}, {{"m", 1.0}}, false},
        {"both missing", {}, {}, false},
        {"a change below EPSILON still differs", {{"m", 0.0}}, {{"m", 1e-17}}, true},
        {"NaN on both sides never equals", {{"m", kNaN}}, {{"m", kNaN}}, true},
        {"only the baseline", {{"m", 1.0}}, {}, true},
        {"only the other", {}, {{"m", 1.0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareData data;
        data.runs = {diff_run("a", c.base), diff_run("b", c.other)};
        data.metric_keys = {"m"};
        // A body with no section is a single empty line, so more than one line means the metric
        // was shown.
        EXPECT_EQ(body(data, 100).size() > 1, c.shown);
    }
}

// Run i has metric m = i, so every delta from r0 equals the other run's number. At 117 columns, 18
// + 3 × 33 fills exactly, giving three runs per group; at 83 only the baseline and one other fit.
// At 20 the names move onto their own line above the values. Every group repeats r0 and is set off
// by an empty line.
TEST_F(DiffBody, OthersAreGroupedToTheWidthAndEveryGroupRepeatsTheBaseline) {
    CompareData data;
    for (int i = 0; i < 6; ++i) data.runs.push_back(diff_run("r" + std::to_string(i), {{"m", i * 1.0}}));
    data.metric_keys = {"m"};
    struct Case {
        std::size_t width;
        std::vector<std::vector<std::string>> groups;  // labels of each group's header
        bool names_above = false;  // the body leaves a name too little beside the values
    };
    const std::vector<Case> cases = {
        {83, {{"r0", "r1"}, {"r0", "r2"}, {"r0", "r3"}, {"r0", "r4"}, {"r0", "r5"}}},
        {117, {{"r0", "r1", "r2"}, {"r0", "r3", "r4"}, {"r0", "r5"}}},
        {20, {{"r0", "r1"}, {"r0", "r2"}, {"r0", "r3"}, {"r0", "r4"}, {"r0", "r5"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto lines = plain(body(data, c.width));
        std::vector<std::string> expected = {"", "  Metric Deltas", separator()};
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            if (g > 0) expected.emplace_back();
            // With names above, the header and row indent by 2 only; otherwise they leave the
            // 18-column names' field.
            std::string header(c.names_above ? 2 : 18, ' ');
            if (c.names_above) expected.push_back(header + "m");
            // Every group's row starts with the baseline r0's value, 0.0000.
            std::string row = (c.names_above ? "  " : "  " + pad("m", 16)) + pad("0.0000", 33);
            for (const std::string& label : c.groups[g]) header += pad(label, 33);
            for (std::size_t k = 1; k < c.groups[g].size(); ++k) {
                // The label's number is the run's value: "r3" gives 3.0000, and its delta from 0
                // is +3.0000 with an up arrow.
                const std::string v = text::fixed_text(std::stod(c.groups[g][k].substr(1)), 4);
                row += pad(v + " \u0394 +" + v + " \u2191", 33);
            }
            // With names above, the header goes before the name line already pushed, so the group
            // reads header, name, values.
            expected.insert(expected.end() - (c.names_above ? 1 : 0), header);
            expected.push_back(row);
        }
        expected.emplace_back();
        EXPECT_EQ(lines, expected);
    }
}

// A metric name as wide as the 16-column name field or wider widens the names' column
// of the whole section (header included) to the widest name and one blank, leaving room
// for the baseline's column and taking at most half the body; a wider name is cut with
// "…", and both values still show.
TEST_F(DiffBody, EveryMetricNameKeepsABlankAndAllCellsStartWhereTheHeaderSays) {
    // The added case traces the cap. A 200-character name at width 120 shows 58 characters and
    // "…", so the column is 2 + 59 + 1 = 62. That leaves 33 for the baseline and 25 for the
    // 18-column delta.
    std::vector<NameFieldCase> cases = name_field_cases();
    cases.push_back({"a name far wider than the body is cut", std::string(200, 'm'), 120, std::string(58, 'm') + "\u2026", 62});
    for (const NameFieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data;
        data.runs = {diff_run("base", {{c.name, 1.0}, {"loss", 0.5}}), diff_run("other", {{c.name, 2.0}, {"loss", 0.5}})};
        data.metric_keys = {c.name, "loss"};
        const auto lines = plain(body(data, c.width));
        // Empty line, heading, rule, header, the two metric rows, and the closing empty line.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[3], std::string(c.column, ' ') + pad("base", 33) + pad("other", 33));
        const std::vector<std::pair<std::string, std::string>> rows = {
            {c.shown, pad("1.0000", 33) + pad("2.0000 \u0394 +1.0000 \u2191", 33)},
            {"loss", pad("0.5000", 33) + pad("0.5000 \u0394 0.0000  ", 33)},
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            expect_name_then_value(lines[4 + i], c.column, "  " + rows[i].first, rows[i].second);
            // Trailing pad blanks may pass the width, so they are trimmed before checking that
            // both values lie within it.
            std::string shown = lines[4 + i];
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            EXPECT_LE(text::display_width(shown), c.width) << "both values show";
        }
    }
}

// Two runs of one experiment whose metrics are two long names alike at their start and a
// short one, in the diff as the terminal draws it: the names' column widens only into what
// the baseline's column and the other run's delta leave, so that beside a cut name both
// values and the whole delta show, and the header's cells read as the runs.
class DiffRoomTest : public ::testing::Test, public UiFixture {};

TEST_F(DiffRoomTest, BesideACutNameBothValuesAndTheWholeDeltaShow) {
    const std::string accuracy = "validation/accuracy_top1_exponential_moving_avg";
    const std::string entropy = "validation/cross_entropy_loss_per_token";
    store.add_experiment("e", "sweep");
    store.add_run("r1", "e", "completed", "2024-03-01T00:00:00Z");
    store.add_run("r2", "e", "completed", "2024-03-02T00:00:00Z");
    // Values per run for the accuracy name, the entropy name and train/loss, in that order.
    for (const auto& [run, values] : {std::pair{"r1", std::array{0.8, 0.5, 2.0}}, std::pair{"r2", std::array{0.85, 0.45, 1.9}}}) {
        store.add_metric(run, accuracy, 1, values[0]);
        store.add_metric(run, entropy, 1, values[1]);
        store.add_metric(run, "train/loss", 1, values[2]);
    }
    struct Case {
        std::uint16_t width;   // the terminal's
        std::string accuracy;  // the long names as drawn
        std::string entropy;
    };
    const std::vector<Case> cases = {
        {80, "validation/accuracy_top\u2026", "validation/cross_entrop\u2026"},
        {100, "validation/accuracy_top1_exponential_moving\u2026", "validation/cross_entropy_loss_per_token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        AppState& s = start();
        s.marked_runs = {"r1", "r2"};
        // Opening the compare must succeed, or the screen rows read below would hold no diff.
        ASSERT_TRUE(s.open_compare(ViewMode::Diff, AppState::CompareLoadFailure::Notify));
        KeyRoad road;
        road.resize(c.width, 24);
        const std::vector<std::string> rows = road.screen(s);
        // The body starts on the screen's fourth row: the section's heading is its second line.
        ASSERT_GE(rows.size(), 10u);
        // Row 4 begins with the frame's vertical bar, which is 3 bytes in UTF-8, hence the 3 + 15
        // byte prefix.
        ASSERT_EQ(rows[4].substr(0, 3 + 15), "\u2502  Metric Deltas") << rows[4];
        // The body is the terminal width less the two border columns.
        const std::size_t body = c.width - 2u;
        // Drops the 3-byte bar at each end, leaving the body's columns.
        const auto body_row = [&](std::size_t y) { return rows[y].substr(3, rows[y].size() - 6); };
        // Where the baseline's column starts: after the indent and the names' column.
        const std::size_t name_column = 2 + text::display_width(c.accuracy) + 1;
        const auto row = [&](const std::string& name, const std::string& base, const std::string& delta) {
            return pad("  " + name, name_column) + pad(base, 33) + pad(delta, body - name_column - 33);
        };
        // The header's cells are the runs' labels, experiment name then run id.
        EXPECT_EQ(body_row(6), pad(pad("", name_column) + pad("sweep/r1", 33) + "sweep/r2", body));
        EXPECT_EQ(body_row(7), row("train/loss", "2.0000", "1.9000 \u0394 -0.1000 \u2193"));
        EXPECT_EQ(body_row(8), row(c.accuracy, "0.8000", "0.8500 \u0394 +0.0500 \u2191"));
        EXPECT_EQ(body_row(9), row(c.entropy, "0.5000", "0.4500 \u0394 -0.0500 \u2193"));
    }
}

// The room the other runs' cells need follows the baseline: from a baseline of 2 the other
// run's delta of a loss of 1000 takes 23 columns, from a baseline of 1000 it takes 20, and the
// names' column takes the rest in the frame after the baseline changes.
TEST_F(DiffRoomTest, TheNamesTakeWhatTheDeltasFromTheBaselineLeave) {
    // From baseline 0 the delta "1000.0000 Δ +998.0000 ↑" is 23 wide, so the names' column is 78 −
    // 33 − 23 = 22, showing 18 characters and "…". From baseline 1 the delta "2.0000 Δ -998.0000
    // ↓" is 20 wide, so the column is 25 and the cut name keeps 21 characters. The third entry
    // checks that the column shrinks back.
    const std::string accuracy = "validation/accuracy_top1_exponential_moving_avg";
    store.add_experiment("e", "sweep");
    store.add_run("r1", "e", "completed", "2024-03-01T00:00:00Z");
    store.add_run("r2", "e", "completed", "2024-03-02T00:00:00Z");
    store.add_metric("r1", "train/loss", 1, 2.0);
    store.add_metric("r2", "train/loss", 1, 1000.0);
    store.add_metric("r1", accuracy, 1, 0.5);
    store.add_metric("r2", accuracy, 1, 0.5);
    AppState& s = start();
    s.marked_runs = {"r1", "r2"};
    ASSERT_TRUE(s.open_compare(ViewMode::Diff, AppState::CompareLoadFailure::Notify));
    KeyRoad road;
    road.resize(80, 24);
    struct Shown {
        std::size_t baseline;  // the mark
        std::string accuracy;  // the long name as drawn
        std::string base, delta;
    };
    const std::vector<Shown> shown = {
        {0, "validation/accurac\u2026", "2.0000", "1000.0000 \u0394 +998.0000 \u2191"},
        {1, "validation/accuracy_t\u2026", "1000.0000", "2.0000 \u0394 -998.0000 \u2193"},
        {0, "validation/accurac\u2026", "2.0000", "1000.0000 \u0394 +998.0000 \u2191"},
    };
    for (const Shown& c : shown) {
        SCOPED_TRACE(c.baseline);
        // Only the baseline changes between frames; the same road and state draw each one.
        s.set_baseline(c.baseline);
        const std::vector<std::string> rows = road.screen(s);
        const std::size_t name_column = 2 + text::display_width(c.accuracy) + 1;
        const auto body_row = [&](std::size_t y) { return rows[y].substr(3, rows[y].size() - 6); };
        EXPECT_EQ(body_row(7), pad("  train/loss", name_column) + pad(c.base, 33) + pad(c.delta, 78 - name_column - 33));
        // rfind at position 0 returning 0 checks that the row starts with the name and the
        // baseline's value.
        EXPECT_EQ(body_row(8).rfind(pad("  " + c.accuracy, name_column) + "0.5000", 0), 0u) << body_row(8);
    }
}

// Changes are listed per config key in config_keys' order, then per other run in run order, with
// "-" where a run lacks the key. A run without any config, such as o3, differs at every key the
// baseline has.
TEST_F(DiffBody, ConfigChanges) {
    CompareData data;
    data.runs = {
        diff_run("base", {}, nlohmann::json::parse(R"({"lr": 0.1, "layers": [1, 2, 3], "opt": {"name": "adam"}})")),
        diff_run("o1", {}, nlohmann::json::parse(R"({"lr": 0.2, "layers": [4, 5, 6], "opt": {"name": "adam"}, "seed": 3})")),
        diff_run("o2", {}, nlohmann::json::parse(R"({"lr": 0.1, "opt": "adam"})")),
        diff_run("o3"),
    };
    data.config_keys = {ConfigKey({"layers"}), ConfigKey({"lr"}), ConfigKey({"opt", "name"}), ConfigKey({"seed"})};
    const auto lines = body(data, 100);
    EXPECT_EQ(plain(lines), (std::vector<std::string>{
                                "",
                                "  Config Changes",
                                separator(),
                                // Lists of the same length show alike: no change for o1.
                                "  o2: layers: [3] \u2192 -",
                                "  o3: layers: [3] \u2192 -",
                                "  o1: lr: 0.1 \u2192 0.2",
                                "  o3: lr: 0.1 \u2192 -",
                                // "opt" is not an object in o2: the dotted key reaches nothing.
                                "  o2: opt.name: adam \u2192 -",
                                "  o3: opt.name: adam \u2192 -",
                                "  o1: seed: - \u2192 3",
                                "",
                            }));
    // A change line is one span coloured by the other run's palette index: o2 is 2, o1 is 1.
    EXPECT_EQ(lines[3].spans.size(), 1u);
    EXPECT_EQ(lines[3].spans[0].style.fg, run_palette_color(2));
    EXPECT_EQ(lines[5].spans[0].style.fg, run_palette_color(1));
}

// Keys are paths, not dotted text: a key containing a dot, an empty key, and a nested key whose
// dotted form collides with a flat one each stay distinct.
TEST_F(DiffBody, ConfigKeysAreFoundByTheirPath) {
    struct Case {
        const char* what;
        const char* base;
        const char* other;
        std::vector<std::string> changes;
    };
    const std::vector<Case> cases = {
        {"a dot inside a key", R"({"loss.weight": 0.1})", R"({"loss.weight": 0.9})",
         {"  o: loss.weight: 0.1 \u2192 0.9"}},
        {"nested objects", R"({"opt": {"lr": 1}})", R"({"opt": {"lr": 2}})", {"  o: opt.lr: 1 \u2192 2"}},
        {"an empty key", R"({"": 1})", R"({"": 2})", {"  o: : 1 \u2192 2"}},
        {"two paths whose dotted texts are equal", R"({"a.b": 1})", R"({"a": {"b": 2}})",
         {"  o: a.b: - \u2192 2", "  o: a.b: 1 \u2192 -"}},
        {"equal values at a dotted key", R"({"x.y": 1})", R"({"x.y": 1})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data;
        data.runs = {diff_run("base", {}, nlohmann::json::parse(c.base)), diff_run("o", {}, nlohmann::json::parse(c.other))};
        // Keys come from both runs' configs and are sorted, and that order fixes the order of the
        // change lines.
        for (const auto& r : data.runs) collect_config_keys(*r.config, data.config_keys);
        std::sort(data.config_keys.begin(), data.config_keys.end());
        std::vector<std::string> expected;
        // The heading and rule appear only when some key changed; otherwise the body is the
        // closing empty line alone.
        if (!c.changes.empty()) expected = {"", "  Config Changes", separator()};
        expected.insert(expected.end(), c.changes.begin(), c.changes.end());
        expected.push_back("");
        EXPECT_EQ(plain(body(data, 100)), expected);
    }
}

TEST_F(DiffBody, WideTextIsPaddedByDisplayWidth) {
    CompareData data;
    // 日本 (4 columns) as the baseline's label, an emoji metric name, an accented label.
    data.runs = {diff_run("\u65e5\u672c", {{"\U0001F642acc", 1.0}}), diff_run("\u00e9t\u00e9", {{"\U0001F642acc", 2.0}})};
    data.metric_keys = {"\U0001F642acc"};
    const auto lines = plain(body(data, 200));
    ASSERT_GE(lines.size(), 5u);
    // 日本 is 4 columns wide, so 29 blanks complete its 33; été is 3 wide and takes 30.
    EXPECT_EQ(lines[3], std::string(18, ' ') + "\u65e5\u672c" + std::string(29, ' ') + "\u00e9t\u00e9" + std::string(30, ' '));
    // The emoji is 2 columns, so with "acc" the name is 5 wide and 11 blanks fill the 16-column
    // field.
    EXPECT_EQ(lines[4], "  \U0001F642acc" + std::string(11, ' ') + "1.0000" + std::string(27, ' ') +
                            pad("2.0000 \u0394 +1.0000 \u2191", 33));
    // A label wider than its column is cut between clusters, marked, and keeps its blank.
    data.runs[1].label = std::string(32, 'x') + "\u65e5";
    // The new label is 32 + 2 = 34 columns. It is cut to 31 x's and "…" (32 columns), keeping one
    // blank. The offset skips 18 columns, the 6 UTF-8 bytes of 日本, and 29 blanks.
    EXPECT_EQ(plain(body(data, 200))[3].substr(18 + 6 + 29), std::string(31, 'x') + "\u2026 ");  // after 日本 and its blanks
}

// The integer 1 against 3.5 gives +2.50, and 2.0 against NaN a dot. o2's 2 × 1 table does not
// match the baseline's 1 × 2 shape, so only o1's block appears. The title is padded to 27: a
// 5-column row-label field plus two 11-column cells.
TEST_F(DiffBody, TableDeltaBlocks) {
    CompareData data;
    data.runs = {diff_run("base", {}, {}, {{"conf", table_of({{CellValue{std::int64_t{1}}, 2.0}}), {}}}),
                 diff_run("o1", {}, {}, {{"conf", table_of({{3.5, kNaN}}), {}}}),
                 diff_run("o2", {}, {}, {{"conf", table_of({{1.0}, {2.0}}), {}}})};
    data.table_names = {"conf"};
    const auto lines = body(data, 100);
    EXPECT_EQ(plain(lines), (std::vector<std::string>{
                                "",
                                "  Delta: conf",
                                separator(),
                                "  " + pad("o1 - base", 27),
                                "       " + std::string("       C1  ") + "       C2  ",
                                "  R1   " + std::string("    +2.50  ") + "        \u00b7  ",
                                "",
                                "",
                            }));
    // A block's title is bold in the other run's palette colour.
    EXPECT_EQ(lines[3].spans[0].style, tui::Style{}.fg_(run_palette_color(1)).add(tui::Modifier::Bold));
    // The row label is dim, and the +2.50 cell, a rise, is success.
    EXPECT_EQ(lines[5].spans[0].style.fg, theme.accent_dim);
    EXPECT_EQ(lines[5].spans[1].style.fg, theme.success);
}

TEST_F(DiffBody, TableBlocksSitSideBySideToTheWidth) {
    const TableData three = table_of({{1.0, 2.0, 3.0}});
    CompareData data;
    data.runs = {diff_run("base", {}, {}, {{"t", three, {}}}), diff_run("o1", {}, {}, {{"t", three, {}}}),
                 diff_run("o2", {}, {}, {{"t", three, {}}}), diff_run("o3", {}, {}, {{"t", three, {}}})};
    data.table_names = {"t"};
    // Blocks of 40 columns: (83 + 3) / 43 = 2 per line, so o1 and o2, then o3.
    const auto lines = plain(body(data, 83));
    // Three section lines, two lines of blocks at four lines each (title, header, row, empty), and
    // the closing empty line.
    ASSERT_EQ(lines.size(), 3u + 4 + 4 + 1);
    EXPECT_EQ(lines[3], "  " + pad("o1 - base", 38) + "   " + "  " + pad("o2 - base", 38));
    const std::string zeros = "     0.00       0.00       0.00  ";
    EXPECT_EQ(lines[5], "  R1   " + zeros + "   " + "  R1   " + zeros);
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "  " + pad("o3 - base", 38));
    // A narrow body: one block per line.
    EXPECT_EQ(plain(body(data, 40)).size(), 3u + 3 * 4 + 1);
}

// A table far wider than the body: only what fits the width is built, and what shows is
// exactly the start of the full lines; a table of no rows and 10^12 columns (a header a
// file may claim) is no different.
TEST_F(DiffBody, WideTablesBuildWhatFitsTheWidth) {
    // 2 rows × 50,000 columns, with values cycling through multiples of 0..12.
    TableData wide;
    wide.n_rows = 2;
    wide.n_cols = 50'000;
    for (int r = 0; r < 2; ++r) {
        std::vector<CellValue> row;
        for (int c = 0; c < 50'000; ++c) row.emplace_back(static_cast<double>(c % 13) * (r + 1));
        wide.rows.push_back(std::move(row));
    }
    TableData no_rows;
    // No rows at all, with a column count far beyond anything that could be built.
    no_rows.n_cols = 1'000'000'000'000;
    struct Case {
        const char* what;
        TableData table;
    };
    const std::vector<Case> cases = {{"2 x 50,000", wide}, {"0 x 10^12", no_rows}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data;
        data.runs = {diff_run("base", {}, {}, {{"t", c.table, {}}}), diff_run("o1", {}, {}, {{"t", c.table, {}}}),
                     diff_run("o2", {}, {}, {{"t", c.table, {}}})};
        data.table_names = {"t"};
        const std::size_t width = 90;
        const auto lines = body(data, width);
        // The section's three lines, one block per line (title, header, rows, empty), the final line.
        ASSERT_EQ(lines.size(), 3 + 2 * (c.table.n_rows + 3) + 1);
        // Cells are 11 columns, so the last one started may reach at most 11 past the width.
        for (const Line& line : lines) EXPECT_LE(line.width(), width + 11);  // the last cell may cross the edge
        EXPECT_EQ(first_chars(plain(lines)[3], width), "  " + pad("o1 - base", width - 2));
        // Seven columns for indent and row labels, then 11-column cells right-aligning C1 and C2.
        EXPECT_EQ(first_chars(plain(lines)[4], 29), "              C1         C2  ");
    }
    // What shows is what building every column would show.
    CompareData data;
    data.runs = {diff_run("base", {}, {}, {{"t", wide, {}}}), diff_run("o1", {}, {}, {{"t", wide, {}}})};
    data.table_names = {"t"};
    const auto narrow = plain(body(data, 90));
    // 2 + 5 + 11 × 50,000 columns hold every column of the table, so this build is the full one.
    const auto full = plain(body(data, 11 * 50'000 + 7));
    ASSERT_EQ(narrow.size(), full.size());
    for (std::size_t i = 0; i < narrow.size(); ++i) EXPECT_EQ(first_chars(narrow[i], 90), first_chars(full[i], 90)) << i;
}

// Blocks are compared only for the same shape, and only when the baseline has a table of that
// name.
TEST_F(DiffBody, TablesOfAnotherShapeOrMissingAreLeftOut) {
    CompareData data;
    data.runs = {diff_run("base", {}, {}, {{"t", table_of({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}), {}}}),
                 diff_run("o1", {}, {}, {{"t", table_of({{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}), {}}}),
                 diff_run("o2", {}, {}, {{"other", table_of({{1.0}}), {}}})};
    data.table_names = {"other", "t"};
    // The 3 x 2 table is not compared with the 2 x 3 one, and "other" has no baseline table.
    EXPECT_EQ(plain(body(data, 100)), (std::vector<std::string>{""}));
}

class DiffViewTest : public ::testing::Test, public UiFixture {
public:
    // Draws the view through UiFixture at w × h and returns each row as text.
    std::vector<std::string> draw(std::uint16_t w, std::uint16_t h) { return draw_view(view, w, h).rows(); }
    DiffView view{Theme{}};
};

// Left with fewer than two runs (another process deleted one), the view still draws its
// frame and says why, measured as that one line, so no scroll key moves into nothing.
TEST_F(DiffViewTest, WithoutTwoRunsTheFrameSaysWhy) {
    // With no data, an empty run list or one run, the message names the case.
    struct Case {
        const char* name;
        std::optional<std::vector<CompareRunData>> runs;  // none: no compare data
        const char* why;
    };
    const std::vector<Case> cases = {
        {"no compare data", std::nullopt, "no marked run is left."},
        {"no run", std::vector<CompareRunData>{}, "no marked run is left."},
        {"one run", std::vector<CompareRunData>{diff_run("only")}, "only one marked run is left."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState& s = start();
        if (c.runs) {
            // Stale totals and scroll are set so the test can check that the message resets them.
            s.compare = CompareData{};
            s.compare->runs = *c.runs;
            s.compare->total_lines = 77;
            s.compare->scroll = 40;
        }
        const auto rows = draw(100, 8);
        // Corner, " Diff " (6 columns), 92 dashes and corner make 100.
        EXPECT_EQ(rows[0], "\u256d Diff " + dashes(92) + "\u256e");
        EXPECT_EQ(rows[1], "\u2502 [Compare] [Diff]" + std::string(81, ' ') + "\u2502");
        EXPECT_EQ(rows[3], "\u2502" + pad("  Nothing to diff: a diff needs two runs, and " + std::string(c.why), 98) + "\u2502");
        EXPECT_EQ(buffer.cell(3, 3)->fg, Theme{}.accent_dim);
        EXPECT_EQ(rows[7], "\u2570" + dashes(98) + "\u256f");
        if (c.runs) {
            // The message counts as one line, so scroll drops to 0 and no scroll key has lines to
            // move into.
            EXPECT_EQ(s.compare->total_lines, 1u);
            EXPECT_EQ(s.compare->viewport_height, 8u - 2 - 2);
            EXPECT_EQ(s.compare->scroll, 0u);
        }
    }
}

// The title names the baseline first, then the others in run order with their labels. The
// baseline's id is written back to AppState.
TEST_F(DiffViewTest, FrameTitleAndWriteBack) {
    AppState& s = start();
    s.compare = CompareData{};
    s.compare->runs = {diff_run("r0", {{"m", 1.0}}), diff_run("r1", {{"m", 2.0}}), diff_run("r2", {{"m", 3.0}})};
    s.compare->runs[1].run.name = "named";
    s.compare->runs[1].label += "/named";
    s.compare->metric_keys = {"m"};
    // The baseline is the marked run chosen by b, wherever it stands among the marks.
    s.marked_runs = {"id-r0", "id-r1", "id-r2"};
    s.set_baseline(2);
    const auto rows = draw(120, 12);
    EXPECT_EQ(rows[0].substr(0, 3 + 26), "\u256d Diff: r2 vs r0, r1/named ");
    EXPECT_EQ(rows[1].substr(0, 3 + 17), "\u2502 [Compare] [Diff]");
    EXPECT_EQ(rows[4].substr(3, 15), "  Metric Deltas");
    EXPECT_EQ(s.baseline_run, std::optional<std::string>("id-r2"));
    // Section lines (empty, heading, rule), the header, one metric row, and the closing empty
    // line: 6.
    EXPECT_EQ(s.compare->total_lines, 3u + 1 + 1 + 1);
    EXPECT_EQ(s.compare->viewport_height, 12u - 2 - 2);

    // Scrolled, in a body of 4 rows that the 6 lines overflow: the body starts further down.
    s.compare->scroll = 1;
    EXPECT_EQ(draw(120, 8)[3].substr(3, 15), "  Metric Deltas");
}

TEST_F(DiffViewTest, Keys) {
    AppState& s = start();
    auto press = [&](const tui::KeyEvent& k) { return view.handle_event(AppEvent::key_event(k), s); };
    s.show_compare_as(ViewMode::Diff);
    s.compare = CompareData{};
    s.compare->total_lines = 3;
    s.compare->viewport_height = 10;
    // 3 lines fit in 10 rows, so Down leaves scroll at 0.
    press(key(KeyCode::Down));
    EXPECT_EQ(s.compare->scroll, 0u);  // everything fits

    // Shift+C goes back to compare whatever the number of marked runs.
    s.marked_runs = {"one"};
    s.compare->scroll = 2;
    EXPECT_EQ(press(shift(U'C')), AppAction::none());
    EXPECT_EQ(s.view(), ViewMode::Compare);
    EXPECT_EQ(s.compare->scroll, 0u);

    s.show_compare_as(ViewMode::Diff);
    // Places the selection window first, so that Tab has a Selection focus to move to.
    test_support::place_selection_window(s);
    press(key(KeyCode::Tab));
    EXPECT_EQ(s.focus(), Focus::Selection);
    EXPECT_EQ(press(ch(U'q')), AppAction::quit());
    // Esc leaves the diff for the explorer with focus on the tree and drops the compare data
    // altogether.
    press(key(KeyCode::Esc));
    EXPECT_EQ(s.view(), ViewMode::Explorer);
    EXPECT_EQ(s.focus(), Focus::Tree);
    EXPECT_FALSE(s.compare.has_value());
}

}  // namespace
}  // namespace quillet
