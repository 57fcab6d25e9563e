#include "ui/summary/summary.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <set>
#include <limits>

#include <fmt/format.h>

#include "app/run_order.h"
#include "support/cut_oracle.h"
#include "ui/summary/summary_chart.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using tui::Line;
using ui_test::plain;

Run make_run(std::string id, std::optional<std::string> name = std::nullopt, std::string status = "completed",
             std::optional<std::string> tags = std::nullopt) {
    Run r;
    r.id = std::move(id);
    r.experiment_id = "e";
    r.name = std::move(name);
    r.started_at = "2024-03-04 05:06:07.123456";  // not RFC 3339: shown as its first 19 characters
    r.status = RunStatus::from_text(std::move(status));
    r.tags = std::move(tags);
    return r;
}

// Builds every line of a summary, as drawn without scrolling.
struct Built {
    std::vector<Line> lines;
    std::size_t total;
};
Built build(const SummaryInput& input, std::vector<SummarySection> sections, SummaryCurveOptions curves = {},
            std::vector<HighlightRule> rules = {}) {
    SummaryRenderer renderer{Theme{}};
    LineSink sink;
    renderer.build_lines(sink, input, sections, curves, rules);
    return {sink.lines(), sink.total()};
}

TEST(SummaryHeader, CountsRunsAndUniqueConfigs) {
    struct Case {
        std::size_t runs;
        std::int64_t unique;
        const char* line;
    };
    const std::vector<Case> cases = {
        {0, 0, "  0 runs"},
        {1, 0, "  1 run"},
        {1, 1, "  1 run \u00b7 1 unique configs"},
        {3, 2, "  3 runs \u00b7 2 unique configs"},
    };
    for (const auto& c : cases) {
        std::vector<quillet::Run> runs;
        for (std::size_t i = 0; i < c.runs; ++i) runs.push_back(make_run("r" + std::to_string(i)));
        SummaryInput input;
        input.title = "exp";
        input.runs = runs;
        input.unique_configs = c.unique;
        const auto built = build(input, {});
        EXPECT_EQ(plain(built.lines), (std::vector<std::string>{"", "  exp", c.line, ""}));
        EXPECT_EQ(built.total, 4u);
    }
}

TEST(SummaryRuns, WindowHeadingsAndMoreLines) {
    struct Case {
        const char* what;
        std::size_t n;
        std::optional<std::size_t> selected;
        std::vector<std::string> labels;  // first column of every line after the separator
    };
    const std::vector<Case> cases = {
        {"one run", 1, std::nullopt, {"  Runs", "r0"}},
        {"eight, none selected", 8, std::nullopt,
         {"  Runs (5/8)", "r0", "r1", "r2", "r3", "r4", "  \u25bc 3 more below"}},
        {"ten, run 5", 10, 5,
         {"  Runs (5/10)", "r5", "  \u25b2 2 more above", "r2", "r3", "r4", "r6", "  \u25bc 3 more below"}},
        {"ten, run 9", 10, 9, {"  Runs (5/10)", "r9", "  \u25b2 5 more above", "r5", "r6", "r7", "r8"}},
    };
    for (const auto& c : cases) {
        std::vector<quillet::Run> runs;
        for (std::size_t i = 0; i < c.n; ++i) runs.push_back(make_run("r" + std::to_string(i), "r" + std::to_string(i)));
        SummaryInput input;
        input.runs = runs;
        input.selected_run = c.selected;
        input.width = 120;
        const auto lines = plain(build(input, {SummarySection::Runs}).lines);
        // header (3), empty, heading, separator, rows..., final empty
        ASSERT_GE(lines.size(), 7u) << c.what;
        std::vector<std::string> got{lines[4]};
        for (std::size_t i = 6; i + 1 < lines.size(); ++i) {
            const auto& l = lines[i];
            got.push_back(l.rfind("  \u25b2", 0) == 0 || l.rfind("  \u25bc", 0) == 0 ? l : l.substr(2, l.find(' ', 2) - 2));
        }
        EXPECT_EQ(got, c.labels) << c.what;
    }
}

TEST(SummaryRuns, RowSpansAndDimming) {
    std::vector<quillet::Run> runs = {make_run("0123456789abcdefXYZ12345", std::nullopt, "running"),
                             make_run("r1", "second", "failed")};
    std::vector<std::vector<ScalarMetric>> metrics(2);
    for (const char* n : {"acc", "loss", "lr", "extra"}) {
        ScalarMetric m;
        m.name = n;
        m.value = 0.12345;
        metrics[0].push_back(m);
    }
    SummaryInput input;
    input.runs = runs;
    input.run_metrics = metrics;
    input.selected_run = 0;
    input.width = 200;
    const Theme theme;
    const auto lines = build(input, {SummarySection::Runs}).lines;
    const Line& row = lines[6];
    EXPECT_EQ(row.plain(),
              "  XYZ12345     \u25cf 2024-03-04 05:06:07  acc: 0.123  loss: 0.123  lr: 0.123");
    ASSERT_EQ(row.spans.size(), 5u);
    EXPECT_EQ(row.spans[2].style, theme.running_style);
    EXPECT_EQ(row.spans[3].style.fg, theme.accent_dim);
    EXPECT_EQ(row.spans[1].style, tui::Style{});

    const Line& dimmed = lines[7];
    EXPECT_EQ(dimmed.plain(), "  second       \u25cf 2024-03-04 05:06:07 ");
    for (std::size_t i = 1; i < dimmed.spans.size(); ++i) EXPECT_EQ(dimmed.spans[i].style.fg, theme.accent_dim) << i;
}

TEST(SummaryRuns, OnlyRunIsNeverDimmedEvenWithoutSelection) {
    std::vector<quillet::Run> runs = {make_run("r0", "only", "failed")};
    SummaryInput input;
    input.runs = runs;
    const auto lines = build(input, {SummarySection::Runs}).lines;
    EXPECT_EQ(lines[6].spans[2].style, Theme{}.failed_style);
    EXPECT_EQ(lines[6].spans[1].style, tui::Style{});
}

TEST(SummaryRuns, TagChipsUseDefinitionsThenThePaletteAndWrap) {
    std::vector<quillet::Run> runs = {make_run("r0", "a", "completed", R"(["best","new","x"])"),
                             make_run("r1", "b", "completed", "best,new")};
    std::vector<TagDef> defs = {TagDef{"best", "red"}};
    SummaryInput input;
    input.runs = runs;
    input.tag_definitions = defs;
    input.selected_run = 0;
    // Row "  a            ● 2024-03-04 05:06:07 " is 37 columns; room = 50 - 38 = 12.
    input.width = 50;
    const auto lines = build(input, {SummarySection::Runs}).lines;
    const Line& row = lines[6];
    EXPECT_EQ(row.plain(), "  a            \u25cf 2024-03-04 05:06:07   best ");
    const auto& chip = row.spans.back();
    EXPECT_EQ(chip.content, " best ");
    EXPECT_EQ(chip.style.fg, tui::colors::Black);
    EXPECT_EQ(chip.style.bg, tui::colors::Red);
    EXPECT_TRUE(tui::has(chip.style.add_modifier, tui::Modifier::Bold));
    // " best " + blank = 7, " new " + blank = 6: 13 > 12, so "new" wraps; " x " fits after it.
    const Line& cont = lines[7];
    EXPECT_EQ(cont.plain(), std::string(38, ' ') + " new   x ");
    EXPECT_EQ(cont.spans[1].style.bg, tui::colors::Blue);    // palette entry 1
    EXPECT_EQ(cont.spans[3].style.bg, tui::colors::Cyan);    // palette entry 2
    // The dimmed row's tags are not JSON: no chips at all.
    EXPECT_EQ(lines[8].plain(), "  b            \u25cf 2024-03-04 05:06:07 ");
}

// A narrow pane: chips that do not fit after the row go below it, inside the pane, and a
// chip wider than the pane is cut with "…"; no line is ever wider than the pane.
TEST(SummaryRuns, TagChipsStayInsideANarrowPane) {
    struct Case {
        const char* what;
        const char* tags;
        std::uint16_t width;
        std::vector<std::string> chip_lines;  // the lines after the row line
    };
    const std::vector<Case> cases = {
        {"two chips below a row that leaves no room", R"(["paper","best"])", 40, {"     paper   best "}},
        {"chips wrap at the pane's edge", R"(["paper","best"])", 14, {"     paper ", "     best "}},
        {"a chip wider than the pane is cut", R"(["a-very-long-tag-name"])", 12, {"     a-very\u2026"}},
        {"wide characters are measured in columns", R"(["\u65e5\u672c\u8a9e\u30bf\u30b0"])", 12,
         {"     \u65e5\u672c\u8a9e\u2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<quillet::Run> runs = {make_run("r0", "a", "completed", c.tags)};
        SummaryInput input;
        input.runs = runs;
        input.width = c.width;
        const auto lines = build(input, {SummarySection::Runs}).lines;
        ASSERT_GE(lines.size(), 7u + c.chip_lines.size());
        EXPECT_EQ(lines[6].plain(), "  a            \u25cf 2024-03-04 05:06:07 ") << "the row line alone";
        for (std::size_t i = 0; i < c.chip_lines.size(); ++i) {
            EXPECT_EQ(lines[7 + i].plain(), c.chip_lines[i]);
            EXPECT_LE(lines[7 + i].width(), c.width);
        }
    }
}

// The labels of the rows shown share one column: the 12-column field and the blank before
// the dot while every label is narrower than 13, else the widest label and that blank, within
// what the row leaves beside the dot, the start time and the first metric with its value
// (" loss: 0.500"). Labels that do not fit are cut apart, and the start time always shows
// whole, then the first metric wherever the field leaves it room, else on a line of its own
// under the row, whole.
TEST(SummaryRuns, LabelsShareAColumnThatWidensAndCutsThemApart) {
    struct Shown {
        std::size_t dot_column;
        std::vector<std::string> labels;  // as drawn, when not whole
    };
    struct Case {
        const char* what;
        std::vector<std::string> names;  // the selected run's first, then the four others
        // Panes of 82, 54 and 40 (at 120, 80 and 60 columns); at 40 the metrics take a line of
        // their own, and the labels widen into what the dot and the time leave.
        Shown wide, usual, narrow;
    };
    const auto sweep = [](const char* format) {
        std::vector<std::string> names;
        for (int i = 1; i <= 5; ++i) names.push_back(fmt::format(fmt::runtime(format), i));
        return names;
    };
    const auto with_others = [](std::string first) { return std::vector<std::string>{std::move(first), "b", "c", "d", "e"}; };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    const std::vector<Case> cases = {
        {"one narrower than the field", with_others("label-smoot"), {15, {}}, {15, {}}, {15, {}}},
        {"as wide as the field", with_others("label-smooth"), {15, {}}, {15, {}}, {15, {}}},
        {"longer", with_others("label-smoothing-0.10"), {23, {}}, {20, with_others("label-smoothing-\u2026")},
         {18, with_others("label-smoothin\u2026")}},
        {"a sweep alike but for its middle", sweep("temperature_value_00{}_cosine_seed_0001"), {41, {}},
         {20, sweep("\u202600{}_cosine_seed\u2026")}, {18, sweep("\u202600{}_cosine_se\u2026")}},
        {"a sweep alike but for its end", sweep("temperature_value_003_cosine_seed_000{}"), {41, {}},
         {20, sweep("temperature_\u2026000{}")}, {18, sweep("temperatur\u2026000{}")}},
        {"wide characters count two columns", with_others(cjk), {31, {}},
         {20, with_others("\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u5b66\u2026")},
         {18, with_others("\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u2026")}},
        {"far wider than the pane", with_others(std::string(200, 'x')), {43, with_others(std::string(39, 'x') + "\u2026")},
         {20, with_others(std::string(16, 'x') + "\u2026")}, {18, with_others(std::string(14, 'x') + "\u2026")}},
    };
    const Theme theme;
    SummaryRenderer renderer{theme};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<quillet::Run> runs;
        std::vector<std::vector<ScalarMetric>> metrics;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            runs.push_back(make_run(fmt::format("r{}", i), c.names[i]));
            ScalarMetric loss;
            loss.name = "loss";
            loss.value = 0.5;
            metrics.push_back({loss});
        }
        for (const auto& [width, shown] : {std::pair{82, &c.wide}, std::pair{54, &c.usual}, std::pair{40, &c.narrow}}) {
            SCOPED_TRACE(width);
            SummaryInput input;
            input.runs = runs;
            input.run_metrics = metrics;
            input.selected_run = 0;
            input.width = static_cast<std::uint16_t>(width);
            tui::Buffer buf(tui::Rect{0, 0, input.width, 20});
            tui::Frame frame(buf);
            (void)renderer.render(frame, ScrollBody{buf.area()}, input, {SummarySection::Runs}, 0, {}, {});
            // Where the pane leaves the metrics no room after the time, each row's metrics take
            // the line under it.
            const std::string metrics = "  loss: 0.500";
            const std::size_t left = width - shown->dot_column - 2 - 19;
            const bool own_line = left < metrics.size();
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const std::size_t y = 6 + (own_line ? 2 * i : i);
                const std::string row = buf.row_text(static_cast<std::uint16_t>(y));
                const std::string label = shown->labels.empty() ? c.names[i] : shown->labels[i];
                const std::string_view head = text::prefix_by_width(row, shown->dot_column);
                EXPECT_EQ(text::display_width(head), shown->dot_column) << row;
                EXPECT_EQ(head, "  " + text::pad_to_width(label, shown->dot_column - 2)) << row;
                const std::string_view rest = std::string_view(row).substr(head.size());
                const std::string_view time = "\u25cf 2024-03-04 05:06:07";
                ASSERT_EQ(rest.substr(0, time.size()), time) << row;
                if (own_line) {
                    EXPECT_EQ(rest.substr(time.size()).find_first_not_of(' '), std::string::npos) << row;
                    const std::string below = buf.row_text(static_cast<std::uint16_t>(y + 1));
                    EXPECT_EQ(below.substr(0, 2 + metrics.size()), "  " + metrics) << below;
                } else {
                    EXPECT_EQ(rest.substr(time.size(), metrics.size()), metrics) << row;
                }
            }
        }
    }
}

// A rerun in the window reads as itself and not as its twin outside it: the rows are cut apart
// from every run of the experiment, not only from those they show.
TEST(SummaryRuns, AWindowsRowsReadApartFromTheRunsOutsideIt) {
    const std::vector<std::string> names = {"vit_003_distill_\u691c\u8a3c", "vit_005_distill_\u691c\u8a3c",
                                            "vit_007_distill_\u691c\u8a3c", "scheduler",
                                            "vit_011_distill_\u691c\u8a3c", "vit_013_distill_\u691c\u8a3c",
                                            "lr",                              "vit_011_distill_\u691c\u8a3c"};
    std::vector<quillet::Run> runs;
    std::vector<std::string> full;
    for (std::size_t i = 0; i < names.size(); ++i) {
        runs.push_back(make_run(fmt::format("01EJB9SARQ9AB4RZ8B90GV6JA{}", i), names[i]));
        full.push_back(i == 4 || i == 7 ? fmt::format("{} {}", names[i], short_id(runs.back().id)) : names[i]);
    }
    const Theme theme;
    SummaryRenderer renderer{theme};
    for (const std::uint16_t width : {40, 54}) {
        SCOPED_TRACE(width);
        SummaryInput input;
        input.runs = runs;
        input.selected_run = 0;
        input.width = width;
        tui::Buffer buf(tui::Rect{0, 0, input.width, 20});
        tui::Frame frame(buf);
        (void)renderer.render(frame, ScrollBody{buf.area()}, input, {SummarySection::Runs}, 0, {}, {});
        std::size_t rows = 0;
        for (std::uint16_t y = 0; y < 20; ++y) {
            const std::string row = buf.row_text(y);
            const std::size_t dot = row.find("\u25cf");
            if (dot == std::string::npos) continue;
            std::string label = row.substr(0, dot);
            label.erase(0, label.find_first_not_of(' '));
            label.erase(label.find_last_not_of(' ') + 1);
            // The window shows runs 0 to 4; run 7, run 4's twin, is outside it.
            const std::size_t own = rows++;
            EXPECT_TRUE(test_support::reads_as(label, full[own])) << label << " / " << full[own];
            for (std::size_t k = 0; k < full.size(); ++k) {
                if (k != own) {
                    EXPECT_FALSE(test_support::reads_as(label, full[k])) << label << " reads as " << full[k];
                }
            }
        }
        EXPECT_EQ(rows, 5u);
    }
}

TEST(SummaryRuns, DimmedChipsHaveNoBackground) {
    std::vector<quillet::Run> runs = {make_run("r0", "a"), make_run("r1", "b", "completed", R"(["t"])")};
    SummaryInput input;
    input.runs = runs;
    input.selected_run = 0;
    input.width = 100;
    const auto lines = build(input, {SummarySection::Runs}).lines;
    const auto& chip = lines[7].spans.back();
    EXPECT_EQ(chip.content, " t ");
    EXPECT_EQ(chip.style, tui::Style{}.fg_(Theme{}.accent_dim));
}

TEST(SummaryMetrics, AggregatesAndParams) {
    std::vector<MetricAggregate> aggs = {{"loss", 0.5, 0.125, 0.25, 0.75, 3}, {"acc", 0.9, 0.0, 0.9, 0.9, 1}};
    std::vector<RunParam> params = {{"r", "lr", "0.001"}};
    SummaryInput input;
    input.aggregates = aggs;
    input.run_params = params;
    input.width = 80;
    const auto lines = build(input, {SummarySection::Metrics}).lines;
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4].plain(), "  Summary");
    EXPECT_EQ(lines[6].plain(), "  loss          mean: 0.5000  \u00b10.1250  [0.2500, 0.7500]");
    EXPECT_EQ(lines[6].spans[2].style.fg, Theme{}.accent_dim);
    EXPECT_EQ(lines[7].plain(), "  acc           0.9000");
    EXPECT_EQ(lines[8].plain(), "  lr            0.001");
    EXPECT_EQ(lines[8].spans[1].style.fg, Theme{}.accent);
}

// A name as wide as the 14-column field or wider widens the name column of the whole
// section (aggregates and parameters alike) to the widest name and one blank, within what
// the widest values leave of the pane (half of it at most); a wider name is cut with "…",
// and the values show whole. Names that fit draw as they always have.
TEST(SummaryMetrics, EveryNameKeepsABlankAndTheSectionsValuesLineUp) {
    struct Case {
        const char* what;
        std::string name;     // given to an aggregate, or to a parameter
        std::uint16_t width;  // the pane's
        std::string shown;    // the name as drawn
        std::size_t column;   // where every value of the section starts
    };
    const std::string far(120, 'x');
    std::string combining;  // 7 letters with a combining accent each: 14 characters, 7 columns
    for (int i = 0; i < 7; ++i) combining += "e\u0301";
    const std::vector<Case> cases = {
        {"13 columns fit the field", "val_perplexit", 80, "val_perplexit", 16},
        {"14 columns widen the section by one", "val_perplexity", 80, "val_perplexity", 17},
        {"20 columns", "learning_rate_warmup", 80, "learning_rate_warmup", 23},
        {"wide characters count two columns", "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570", 80,
         "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570", 17},
        {"14 characters of 7 columns fill the field's characters, not its columns", combining, 80, combining, 16},
        {"a name far wider than the pane is cut to what the values leave", far, 60, std::string(17, 'x') + "\u2026", 21},
        {"at 120 it is cut to half the pane", far, 120, std::string(58, 'x') + "\u2026", 62},
    };
    for (const Case& c : cases) {
        // The long name on an aggregate, then on a parameter: either way it moves them all.
        for (const bool on_param : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (on_param ? ", a parameter" : ", an aggregate"));
            const std::string agg_name = on_param ? "val" : c.name;
            const std::string param_name = on_param ? c.name : "warmup";
            std::vector<MetricAggregate> aggs = {{"loss", 0.5, 0.125, 0.25, 0.75, 3},
                                                 {agg_name, 2.3, 0.2, 2.1, 2.5, 4},
                                                 {"top1", 0.9, 0.0, 0.9, 0.9, 1}};
            std::vector<RunParam> params = {{"r", "lr", "0.001"}, {"r", param_name, "500"}};
            SummaryInput input;
            input.aggregates = aggs;
            input.run_params = params;
            input.width = c.width;
            const auto lines = plain(build(input, {SummarySection::Metrics}).lines);
            ASSERT_EQ(lines.size(), 12u);
            const std::vector<std::pair<std::string, std::string>> rows = {
                {"loss", "mean: 0.5000  \u00b10.1250  [0.2500, 0.7500]"},
                {on_param ? agg_name : c.shown, "mean: 2.3000  \u00b10.2000  [2.1000, 2.5000]"},
                {"top1", "0.9000"},
                {"lr", "0.001"},
                {on_param ? c.shown : param_name, "500"},
            };
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ui_test::expect_name_then_value(lines[6 + i], c.column, "  " + rows[i].first, rows[i].second);
                EXPECT_LE(text::display_width(lines[6 + i]), c.width) << "the values show whole: " << lines[6 + i];
            }
        }
    }
}

// A mean or a std of 8 characters or more keeps a blank before what follows it; the
// section's means (and stds) still start in one column.
TEST(SummaryMetrics, AWideMeanOrStdKeepsABlankBeforeTheNextValue) {
    std::vector<MetricAggregate> aggs = {{"ppl", 123.4567, 1000.5, 100, 150, 5}, {"loss", 0.5, 0.125, 0.25, 0.75, 3}};
    SummaryInput input;
    input.aggregates = aggs;
    input.width = 80;
    const auto lines = plain(build(input, {SummarySection::Metrics}).lines);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[6], "  ppl           mean: 123.4567 \u00b11000.5000 [100.0000, 150.0000]");
    EXPECT_EQ(lines[7], "  loss          mean: 0.5000   \u00b10.1250    [0.2500, 0.7500]");
}

TEST(SummaryMetrics, NothingToShowAddsNoLines) {
    SummaryInput input;
    EXPECT_EQ(build(input, {SummarySection::Metrics, SummarySection::Runs, SummarySection::Tables,
                            SummarySection::Curves})
                  .total,
              4u);
}

TEST(SummaryTables, CellsRowsAndHighlightColours) {
    TableData table;
    table.rows = {{CellValue{1.0}, CellValue{1.5}, CellValue{2.0}},
                  {CellValue{std::numeric_limits<double>::quiet_NaN()}, CellValue{0.5}, CellValue{123456789.0}}};
    table.n_rows = 2;
    table.n_cols = 3;
    std::vector<HighlightRule> rules(3);
    rules[0].eq = 1.0;
    rules[0].color = "red";
    rules[1].pattern = "1";
    rules[1].color = "blue";
    rules[2].min = 0.0;
    rules[2].max = 1.0;
    rules[2].color = "transparent";
    SummaryInput input;
    input.table = &table;
    const auto lines = build(input, {SummarySection::Tables}, {}, rules).lines;
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4].plain(), "  Table");
    const Line& r1 = lines[5];
    EXPECT_EQ(r1.plain(), "  R1       1.00      1.50      2.00  ");
    EXPECT_EQ(r1.spans[1].style.fg, tui::colors::Red);
    EXPECT_EQ(r1.spans[2].style.fg, tui::colors::Blue);
    EXPECT_EQ(r1.spans[3].style.fg, tui::colors::Reset);
    const Line& r2 = lines[6];
    // NaN shows a dot; 0.5 is blanked; a long value is not cut.
    EXPECT_EQ(r2.plain(), "  R2          \u00b7            123456789.00  ");
    EXPECT_EQ(lines[8].plain(), "  2\u00d73");
}

TEST(SummaryTables, AxesAddAColumnHeaderAndTitle) {
    TableData table;
    table.rows = {{CellValue{std::int64_t{7}}, CellValue{std::int64_t{-3}}}};
    table.n_rows = 1;
    table.n_cols = 2;
    SummaryInput input;
    input.table = &table;
    input.table_title = "confusion";
    input.has_table_axes = true;
    const auto lines = plain(build(input, {SummarySection::Tables}).lines);
    EXPECT_EQ(lines[4], "  confusion");
    EXPECT_EQ(lines[5], "             C1        C2  ");
    EXPECT_EQ(lines[6], "  R1          7        -3  ");
}

TEST(SummarySections, OrderFollowsTheListAndRepeats) {
    TableData table;
    table.rows = {{CellValue{1.0}}};
    table.n_rows = 1;
    table.n_cols = 1;
    std::vector<quillet::Run> runs = {make_run("r0", "a")};
    SummaryInput input;
    input.runs = runs;
    input.table = &table;
    const auto lines = plain(build(input, {SummarySection::Tables, SummarySection::Runs, SummarySection::Tables}).lines);
    std::vector<std::string> headings;
    for (const auto& l : lines) {
        if (l == "  Table" || l == "  Runs") headings.push_back(l);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"  Table", "  Runs", "  Table"}));
}

// True when the text holds a Braille pattern with at least one dot raised.
bool has_braille_dot(const std::string& s) {
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        const auto b2 = static_cast<unsigned char>(s[i + 2]);
        if (b0 == 0xE2 && b1 >= 0xA0 && b1 <= 0xA3 && !(b1 == 0xA0 && b2 == 0x80)) return true;
    }
    return false;
}

std::vector<SeriesPoint> points(std::vector<std::pair<std::int64_t, double>> pts) {
    std::vector<SeriesPoint> out;
    for (auto [s, v] : pts) out.push_back({s, v});
    return out;
}

TEST(SummaryCurves, GroupsTitlesLegendsAndHeights) {
    const std::vector<CurveSeries> curves = {
        {"lr", points({{0, 1}, {10, 0.5}})},
        {"train/acc", points({{0, 0.1}, {10, 0.9}})},
        {"train/loss", points({{0, 2}, {10, 0.2}})},
    };
    SummaryInput input;
    input.metric_histories = curves;
    input.width = 100;
    const auto lines = build(input, {SummarySection::Curves}).lines;
    // header 3; lr: empty, title, 10 chart rows; train: empty, title, legend, 10 rows; final empty.
    ASSERT_EQ(lines.size(), 3u + 12 + 13 + 1);
    EXPECT_EQ(lines[4].plain(), "  lr");
    EXPECT_EQ(lines[4].spans[0].style, tui::Style{}.fg_(Theme{}.accent).add(tui::Modifier::Bold));
    EXPECT_EQ(lines[16].plain(), "  train");
    const Line& legend = lines[17];
    EXPECT_EQ(legend.plain(), "  \u2500\u2500 acc  \u2500\u2500 loss");
    EXPECT_EQ(legend.spans[1].style.fg, tui::colors::Cyan);
    EXPECT_EQ(legend.spans[3].style.fg, tui::colors::Magenta);
    // Every chart row starts with the two-blank indent and is 80 columns wide after it.
    for (std::size_t i = 5; i < 15; ++i) {
        EXPECT_EQ(lines[i].spans[0].content, "  ");
        EXPECT_EQ(lines[i].width(), 82u) << i;
    }
    // The x axis title and labels of the lr chart.
    bool found_step = false;
    for (std::size_t i = 5; i < 15; ++i) found_step |= lines[i].plain().find("step") != std::string::npos;
    EXPECT_TRUE(found_step);
    // The label row: "0" at the axis corner, right of the y labels' column ("0.450" and
    // "1.050"), and the last step ending at the chart's right edge.
    EXPECT_EQ(lines[14].plain(), "  " + std::string(5, ' ') + "0" + std::string(72, ' ') + "10");
}

TEST(SummaryCurves, SingleGroupedCurveIsTitledByItsFullName) {
    const std::vector<CurveSeries> curves = {{"val/loss", points({{100, 5}, {200, 5}})}};
    SummaryInput input;
    input.metric_histories = curves;
    input.width = 100;
    const auto lines = build(input, {SummarySection::Curves}).lines;
    ASSERT_EQ(lines.size(), 3u + 2 + 12 + 1);
    EXPECT_EQ(lines[4].plain(), "  val/loss");
    // Flat values: y labels 4.900 and 5.100; x labels 0 and 200.
    std::string all;
    for (const auto& l : lines) all += l.plain() + "\n";
    EXPECT_NE(all.find("4.900"), std::string::npos);
    EXPECT_NE(all.find("5.100"), std::string::npos);
    EXPECT_NE(all.find("200"), std::string::npos);
    // The single curve is drawn in extra_accent.
    bool accent_dots = false;
    for (const auto& l : lines) {
        for (const auto& sp : l.spans) accent_dots |= sp.style.fg == Theme{}.extra_accent && has_braille_dot(sp.content);
    }
    EXPECT_TRUE(accent_dots);
}

TEST(SummaryCurves, EmptyAndAllNanCurves) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<CurveSeries> curves = {{"empty", {}}, {"nan", points({{0, nan}, {5, nan}, {9, nan}})}};
    SummaryInput input;
    input.metric_histories = curves;
    input.width = 60;
    const auto lines = build(input, {SummarySection::Curves}, SummaryCurveOptions{80, std::nullopt, true}).lines;
    // The empty curve shows nothing; the NaN one a chart with no dots (2 groups: 10 rows).
    ASSERT_EQ(lines.size(), 3u + 2 + 10 + 1);
    EXPECT_EQ(lines[4].plain(), "  nan");
    for (const auto& l : lines) EXPECT_FALSE(has_braille_dot(l.plain())) << l.plain();
}

TEST(SummaryCurves, ConfiguredHeightAndManyGroups) {
    std::vector<CurveSeries> curves;
    for (const char* n : {"a", "b", "c", "d"}) curves.push_back({n, points({{0, 1}, {1, 2}})});
    SummaryInput input;
    input.metric_histories = curves;
    input.width = 50;
    EXPECT_EQ(build(input, {SummarySection::Curves}).total, 3u + 4 * (2 + 6) + 1);
    EXPECT_EQ(build(input, {SummarySection::Curves}, SummaryCurveOptions{80, std::uint16_t{20}, false}).total,
              3u + 4 * (2 + 20) + 1);
}

TEST(SummaryCurves, ARendererKeepingItsChartPointsDrawsWhatAFreshOneDraws) {
    // One renderer draws a sequence of changes; after each, its lines must be exactly those
    // of a renderer that never drew before. The curve is changed in place (same vector, same
    // size), which only a cache that compares the points themselves notices.
    std::vector<SeriesPoint> long_curve;
    for (int i = 0; i < 5000; ++i) long_curve.push_back({i, std::sin(i / 300.0)});
    std::vector<CurveSeries> curves = {{"train/loss", long_curve}};
    SummaryInput input;
    input.width = 100;
    SummaryCurveOptions options;
    const SummaryRenderer kept{Theme{}};
    const auto draw = [&](const SummaryRenderer& renderer) {
        input.metric_histories = curves;
        LineSink sink;
        renderer.build_lines(sink, input, {SummarySection::Curves}, options, {});
        return sink.lines();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"first draw", [] {}},
        {"a value changed in place", [&] { curves[0].second[2500].value = 4.0; }},
        {"smoothing on", [&] { options.curve_smooth = true; }},
        {"a narrower area", [&] { input.width = 60; }},
        {"a last step declared further out", [&] { input.reference_total_steps = 9000; }},
        {"a second curve in the group", [&] { curves.push_back({"train/acc", long_curve}); }},
        {"smoothing off, the first curve back as it was", [&] {
             options.curve_smooth = false;
             curves[0].second = long_curve;
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const auto reused = draw(kept);
        const auto fresh = draw(SummaryRenderer{Theme{}});
        ASSERT_EQ(reused.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(reused[i], fresh[i]) << "line " << i;
    }
}

TEST(CurveLegend, WrapsByColumnsAndLeadsEveryLineWithTwoBlanks) {
    std::vector<Line> lines;
    push_curve_legend(lines, {{"aaaa", tui::colors::Cyan}, {"bbbb", tui::colors::Red}, {"cccc", tui::colors::Blue}}, 20);
    // "  ── aaaa" is 9; + 2 + 7 = 18 ≤ 20; the third would make 27.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].plain(), "  \u2500\u2500 aaaa  \u2500\u2500 bbbb");
    EXPECT_EQ(lines[1].plain(), "  \u2500\u2500 cccc");
    // Wide characters take two columns: "── 学习" and "── 率" (7 and 5 columns) make a line of
    // 16, which 15 columns do not hold.
    for (const std::uint16_t width : {16, 15}) {
        lines.clear();
        push_curve_legend(lines, {{"\u5b66\u4e60", tui::colors::Cyan}, {"\u7387", tui::colors::Red}}, width);
        EXPECT_EQ(lines.size(), width == 16 ? 1u : 2u) << width;
    }
    // An entry wider than the line is cut to it.
    lines.clear();
    push_curve_legend(lines, {{"a-very-long-curve-name", tui::colors::Cyan}}, 12);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].plain(), "  \u2500\u2500 a-very\u2026");
    push_curve_legend(lines, {}, 5);
    EXPECT_EQ(lines.size(), 1u);
}

// The summary's legend, as drawn: its entries (the curves' short names) are cut apart to the
// chart's width (80 % of the panel), less the line's two blanks and an entry's "── ".
TEST(SummaryCurves, LegendEntriesAreCutApartToTheChartWidth) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // after "train/"
        std::uint16_t width;             // the panel's
        std::vector<std::string> shown;
    };
    const auto sweep = [](int seed) { return fmt::format("contrastive_temperature_value_003_cosine_seed_{:04}", seed); };
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed";  // 5 characters, 10 columns
    const std::vector<Case> cases = {
        // A panel of 80: charts of 64 columns, names of up to 59.
        {"one column narrower than the line", {std::string(58, 'a'), "b"}, 80, {std::string(58, 'a'), "b"}},
        {"as wide as it", {std::string(59, 'a'), "b"}, 80, {std::string(59, 'a'), "b"}},
        {"one column wider", {std::string(60, 'a'), "b"}, 80, {std::string(58, 'a') + "\u2026", "b"}},
        {"one a start of the other", {"loss_step_" + std::string(50, 's'), "loss_step_" + std::string(50, 's') + "_ema"},
         80, {"loss_ste\u2026" + std::string(50, 's'), "loss_step_" + std::string(44, 's') + "\u2026_ema"}},
        {"a sweep's curves at 60", {sweep(1), sweep(2)}, 60,
         {"contrastive_temperature_value_003_cosi\u2026" "0001", "contrastive_temperature_value_003_cosi\u2026" "0002"}},
        {"a sweep's curves at 120 show whole", {sweep(1), sweep(2)}, 120, {sweep(1), sweep(2)}},
        {"CJK", {cjk + cjk + cjk + cjk + cjk + "_a", cjk + cjk + cjk + cjk + cjk + "_b"}, 60,
         {cjk + cjk + cjk + cjk + "\u2026a", cjk + cjk + cjk + cjk + "\u2026b"}},
        {"far wider than the panel", {std::string(300, 'x') + "_a", std::string(300, 'x') + "_b"}, 80,
         {std::string(57, 'x') + "\u2026a", std::string(57, 'x') + "\u2026b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CurveSeries> curves;
        for (const std::string& name : c.names) curves.push_back({"train/" + name, points({{0, 1}, {10, 0.5}})});
        SummaryInput input;
        input.metric_histories = curves;
        input.width = c.width;
        tui::Buffer buf(tui::Rect{0, 0, c.width, 30});
        tui::Frame frame(buf);
        (void)SummaryRenderer{Theme{}}.render(frame, ScrollBody{buf.area()}, input, {SummarySection::Curves}, 0, {},
                                              {});
        const std::vector<std::string> shown = ui_test::legend_entries(buf.rows());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "two read the same";
    }
}

TEST(BufferToLines, MergesCellsOfEqualStyle) {
    tui::Buffer buf(tui::Rect{0, 0, 6, 2});
    buf.set_string(0, 0, "ab", tui::Style{}.fg_(tui::colors::Red));
    buf.set_string(2, 0, "cd", tui::Style{}.fg_(tui::colors::Red).add(tui::Modifier::Bold));
    const auto lines = buffer_to_lines(buf);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].spans.size(), 4u);
    EXPECT_EQ(lines[0].spans[0].content, "  ");
    EXPECT_EQ(lines[0].spans[1].content, "ab");
    EXPECT_EQ(lines[0].spans[2].content, "cd");
    EXPECT_EQ(lines[0].spans[3].content, "  ");
    // Unpainted cells carry the reset colours explicitly.
    EXPECT_EQ(lines[0].spans[3].style.fg, tui::colors::Reset);
    EXPECT_EQ(lines[0].spans[3].style.bg, tui::colors::Reset);
    EXPECT_EQ(lines[1].plain(), "        ");
}

// What the renderer draws must not depend on how much it skips building.
TEST(SummaryRender, ScrolledDrawMatchesTheFullTextAndShowsMarkers) {
    std::vector<quillet::Run> runs;
    for (int i = 0; i < 8; ++i) runs.push_back(make_run("r" + std::to_string(i), "run" + std::to_string(i)));
    const std::vector<CurveSeries> curves = {{"loss", points({{0, 3}, {5, 1}, {9, 2}})}};
    std::vector<MetricAggregate> aggs = {{"loss", 1, 0.5, 0.5, 2, 8}};
    SummaryInput input;
    input.title = "exp";
    input.runs = runs;
    input.aggregates = aggs;
    input.metric_histories = curves;
    input.width = 60;
    const std::vector<SummarySection> sections = {SummarySection::Runs, SummarySection::Metrics, SummarySection::Curves};
    const auto full = build(input, sections);

    const Theme theme;
    SummaryRenderer renderer{theme};
    // The top, the middle, and the last page exactly, whose bottom row is the text's last.
    ASSERT_GT(full.total, 30u);
    const auto last_page = static_cast<std::uint16_t>(full.total - 10);
    for (std::uint16_t scroll : {std::uint16_t{0}, std::uint16_t{3}, std::uint16_t{12}, std::uint16_t{20}, last_page}) {
        tui::Buffer buf(tui::Rect{0, 0, 60, 10});
        tui::Frame frame(buf);
        const std::size_t total =
            renderer.render(frame, ScrollBody{buf.area()}, input, sections, scroll, {}, {}).content_rows;
        EXPECT_EQ(total, full.total);
        for (std::uint16_t row = 0; row < 10; ++row) {
            tui::Buffer expect(tui::Rect{0, 0, 60, 1});
            const bool above = row == 0 && scroll > 0;
            const bool below = row == 9 && scroll + 10u < total;
            // A marker takes its row alone; nothing of the text under it shows beside it.
            if (above) expect.set_string(0, 0, " \u25b2 more above", {});
            if (below) expect.set_string(0, 0, " \u25bc more below", {});
            if (!above && !below && scroll + row < full.lines.size()) expect.set_line(0, 0, full.lines[scroll + row], 60);
            EXPECT_EQ(buf.row_text(row), expect.row_text(0)) << "scroll " << scroll << " row " << row;
        }
    }
}

// The legend of a chart on the bottom row: the marker shows alone, not over the legend's
// entries (and not over a chart row either, scrolled one further).
TEST(SummaryRender, TheMoreBelowMarkerNeverSharesARowWithALegend) {
    const std::vector<CurveSeries> curves = {
        {"train/acc", points({{0, 0.1}, {10, 0.9}})},
        {"train/loss", points({{0, 2}, {10, 0.2}})},
    };
    SummaryInput input;
    input.title = "exp";
    input.metric_histories = curves;
    input.width = 60;
    const std::vector<SummarySection> sections = {SummarySection::Curves};
    const auto full = build(input, sections);
    ASSERT_EQ(full.lines[5].plain().substr(0, 8), "  \u2500\u2500");  // header 3, empty, title, legend
    SummaryRenderer renderer{Theme{}};
    for (std::uint16_t scroll : {0, 1}) {
        SCOPED_TRACE(scroll);
        tui::Buffer buf(tui::Rect{0, 0, 60, 6});
        tui::Frame frame(buf);
        (void)renderer.render(frame, ScrollBody{buf.area()}, input, sections, scroll, {}, {});
        EXPECT_EQ(buf.row_text(5), " \u25bc more below" + std::string(60 - 13, ' '));
    }
}

TEST(SummaryRender, MarkersOnlyWhenTheTextOverflows) {
    SummaryInput input;
    input.title = "exp";
    SummaryRenderer renderer{Theme{}};
    tui::Buffer buf(tui::Rect{0, 0, 30, 10});
    tui::Frame frame(buf);
    EXPECT_EQ(renderer.render(frame, ScrollBody{buf.area()}, input, {}, 0, {}, {}).content_rows, 4u);
    EXPECT_EQ(buf.row_text(1).substr(0, 5), "  exp");
    EXPECT_EQ(buf.row_text(9), std::string(30, ' '));
}

}  // namespace
}  // namespace quillet
