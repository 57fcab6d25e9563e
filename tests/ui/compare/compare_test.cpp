// The compare view: its frame, the pivot and config sections, the table blocks and the
// overlaid curve charts, built from compare data made in memory.
#include "ui/compare/compare.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "ui/compare/compare_fixture.h"
#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/compare/analysis_sections.h"
#include "ui/summary/summary.h"
#include "ui/summary/summary_chart.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::Line;
using tui::Span;
using tui::Style;
namespace colors = tui::colors;

// Quiet NaN, used to check how metric rows, table cells and curve bounds treat a value that
// compares unequal even to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Positive infinity, used for the pivot's equality cases on infinite metric values.
const double kInf = std::numeric_limits<double>::infinity();

// Stamps each parameter with the run's id, which run_data set to "id-<label>". Call it only after
// the run's id is final.
void add_param(CompareRunData& r, std::string name, std::string value) {
    r.params.push_back(RunParam{r.run.id, std::move(name), std::move(value)});
}

// Appends a (name, points) pair; with_keys reads the name back through `first` to build the union
// of curve names.
void add_curve(CompareRunData& r, std::string name, std::vector<SeriesPoint> points) {
    r.curve_series.emplace_back(std::move(name), std::move(points));
}

// The union lists, as the loader makes them (without the configured metric order).
CompareData with_keys(std::vector<CompareRunData> runs) {
    CompareData d;
    d.runs = std::move(runs);
    // Keeps first-seen order and drops duplicates, so a name reported by several runs gives one
    // key.
    auto add = [](std::vector<std::string>& keys, const std::string& k) {
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    };
    // Runs are walked in order, so metric keys follow the first run that reports each metric. Only
    // the other lists are sorted below.
    for (const auto& r : d.runs) {
        for (const auto& m : r.latest_metrics) add(d.metric_keys, m.name);
        for (const auto& p : r.params) add(d.param_keys, p.name);
        // A run without a configuration adds no config key. collect_config_keys merges into the
        // shared list across runs.
        if (r.config) collect_config_keys(*r.config, d.config_keys);
        for (const auto& t : r.matrix_tables) add(d.table_names, t.name);
        for (const auto& c : r.curve_series) add(d.curve_names, c.first);
    }
    // Sorting is by std::string's byte order. metric_keys is left in first-seen order, so pivot
    // metric rows follow run order, then report order.
    std::sort(d.param_keys.begin(), d.param_keys.end());
    std::sort(d.config_keys.begin(), d.config_keys.end());
    std::sort(d.table_names.begin(), d.table_names.end());
    std::sort(d.curve_names.begin(), d.curve_names.end());
    return d;
}

// Every other setting keeps its default. Sections are drawn in list order, and a repeated entry is
// drawn again (see SectionsFollowTheConfiguredListAndRepeat).
Config only(std::vector<CompareSection> sections) {
    Config c;
    c.compare.sections = std::move(sections);
    return c;
}

// `lines` holds what the sink kept and `total` counts every line the view built. The windowed
// tests rely on these two being able to differ.
struct Body {
    std::vector<Line> lines;
    std::size_t total;
};
// Builds with a default LineSink, which the windowed tests take as the full rendering to compare
// windows against.
Body body_of(const CompareData& data, const Config& config, std::uint16_t width) {
    LineSink sink;
    CompareView{Theme{}}.build_body(sink, data, config, width);
    return {sink.lines(), sink.total()};
}

// The style of the span whose text is exactly `text` on a line (default when none).
std::optional<Style> style_of(const Line& line, std::string_view text) {
    // Only a span whose whole content equals `text` matches, so a span with extra padding around
    // the same words is not found. The first match wins.
    for (const Span& s : line.spans) {
        if (s.content == text) return s.style;
    }
    return std::nullopt;
}

// rfind(prefix, 0) only looks at position 0, so this is a starts-with test. The pointer stays
// valid as long as `lines` does.
const Line* line_starting(const std::vector<Line>& lines, std::string_view prefix) {
    for (const Line& l : lines) {
        if (l.plain().rfind(prefix, 0) == 0) return &l;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Frame

// Left with no run to show (another process deleted the marked runs), the view still draws
// its frame and says why, measured as that one line.
TEST(CompareFrame, WithoutRunsTheFrameSaysWhy) {
    // Covers both an absent CompareData and a present one holding no run. The second case starts
    // with a stale total of 50 and scroll of 30 that the render must overwrite.
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "compare data of no run" : "no compare data");
        ui_test::UiFixture fx;
        AppState& state = fx.start();
        if (loaded) {
            state.compare = CompareData{};
            state.compare->total_lines = 50;
            state.compare->scroll = 30;
        }
        // A 60 x 8 screen leaves 58 inner columns and a 4-row body under the two borders and the
        // two-row tab bar.
        ui_test::Screen screen(60, 8);
        ui_test::render_measured(CompareView{Theme{}}, screen.frame, screen.buf.area(), state);
        // "╭ Compare " takes 10 columns, then 49 dashes and the corner: 10 + 49 + 1 = 60.
        EXPECT_EQ(screen.buf.row_text(0), "\u256d Compare " + ui_test::dashes(49) + "\u256e");
        // "│ [Compare] [Diff]" takes 18 columns; 41 blanks and the border bring it to 60.
        EXPECT_EQ(screen.buf.row_text(1), "\u2502 [Compare] [Diff]" + std::string(41, ' ') + "\u2502");
        // Row 2 is the tab bar's second row, so the message is the body's first line on row 3,
        // padded to the 58 inner columns.
        EXPECT_EQ(screen.buf.row_text(3),
                  "\u2502" + text::pad_to_width("  Nothing to compare: no marked run is left.", 58) + "\u2502");
        // Column 3 of row 3 is the "N" after the border and two-column indent, so the message text
        // itself is drawn in accent_dim.
        EXPECT_EQ(screen.buf.cell(3, 3)->fg, Theme{}.accent_dim);
        if (loaded) {
            // One line is measured: the message. The viewport is 8 rows less 2 borders and 2 tab
            // rows, and the stale scroll of 30 is pulled back to 0.
            EXPECT_EQ(state.compare->total_lines, 1u);
            EXPECT_EQ(state.compare->viewport_height, 8u - 2 - 2);
            EXPECT_EQ(state.compare->scroll, 0u);
        }
    }
}

TEST(CompareFrame, TitleTabBarBodyAndWriteBack) {
    ui_test::UiFixture fx;
    AppState& state = fx.start();
    const Theme theme;

    // One run: the title names it, the body is the final empty line.
    state.compare = with_keys({run_data("solo")});
    state.compare->scroll = 0;
    ui_test::Screen screen(60, 12);
    ui_test::render_measured(CompareView{theme}, screen.frame, screen.buf.area(), state);
    // rfind(..., 0) == 0 checks the top row starts with the title, which names the single run's
    // label.
    EXPECT_EQ(screen.buf.row_text(0).rfind("\u256d Compare: solo \u2500", 0), 0u) << screen.buf.row_text(0);
    EXPECT_EQ(screen.buf.row_text(1), "\u2502 [Compare] [Diff]" + std::string(41, ' ') + "\u2502");
    EXPECT_EQ(screen.buf.cell(0, 0)->fg, theme.border_focused);
    // Column 3 of row 1 is the "C" of "[Compare]" (border, blank, bracket before it). The tab's
    // first letter is accent, bold and underlined.
    EXPECT_EQ(screen.buf.cell(3, 1)->fg, theme.accent);
    EXPECT_EQ(screen.buf.cell(3, 1)->modifier, tui::Modifier::Bold | tui::Modifier::Underlined);
    // The rest of the active tab's text takes the active tab style.
    EXPECT_EQ(screen.buf.cell(4, 1)->fg, theme.tab_active_style.fg.value());
    // Column 13 is the "D" of "[Diff]": the inactive tab's first letter is also accent, and column
    // 14 onward takes the inactive style.
    EXPECT_EQ(screen.buf.cell(13, 1)->fg, theme.accent);
    EXPECT_EQ(screen.buf.cell(14, 1)->fg, theme.tab_inactive_style.fg.value());
    // With one run and nothing reported, no section has a row to draw, so only the final empty
    // line is counted.
    EXPECT_EQ(state.compare->total_lines, 1u);
    EXPECT_EQ(state.compare->viewport_height, 8u) << "12 rows less two borders and the two-row tab bar";

    // Two runs, one named: labels joined by " vs ".
    state.compare = with_keys({run_data("exp", "r1"), run_data("other")});
    ui_test::render_measured(CompareView{theme}, screen.frame, screen.buf.area(), state);
    // compare_title includes the leading and trailing blanks that set it apart from the border
    // dashes.
    EXPECT_EQ(compare_title(*state.compare), " Compare: exp/r1 vs other ");
    EXPECT_EQ(state.compare->total_lines, 1u) << "nothing to show: the final empty line only";
}

TEST(CompareFrame, DrawsTheScrolledBodyCutAtTheRightEdge) {
    ui_test::UiFixture fx;
    AppState& state = fx.start();
    // Only run a gets metrics, so every value in b's column shows "-".
    std::vector<CompareRunData> runs = {run_data("a"), run_data("b")};
    // Thirty metrics m100 to m129 with values 0 to 29; four-character names fit the default label
    // field.
    for (int i = 0; i < 30; ++i) add_metric(runs[0], "m" + std::to_string(100 + i), i);
    state.compare = with_keys(std::move(runs));
    state.config = only({CompareSection::Pivot});
    ui_test::Screen screen(50, 10);

    state.compare->scroll = 3;
    ui_test::render_measured(CompareView{Theme{}}, screen.frame, screen.buf.area(), state);
    // Body (48 columns: two run columns): empty, heading, separator, header, 30 rows, final
    // empty line.
    EXPECT_EQ(state.compare->total_lines, 35u);
    // 10 rows less two borders and the two tab rows.
    EXPECT_EQ(state.compare->viewport_height, 6u);
    // The label column takes 18 columns before "a", and each run column is 13 wide.
    EXPECT_EQ(screen.buf.row_text(3), "\u2502                  a            b                \u2502");
    EXPECT_EQ(screen.buf.row_text(4), "\u2502  m100            0.0000       -                \u2502");

    // Past the end after the body shrank: the last page is drawn (from line 35 - 6), and
    // that is the offset kept.
    state.compare->scroll = 40;
    ui_test::Screen again(50, 10);
    ui_test::render_measured(CompareView{Theme{}}, again.frame, again.buf.area(), state);
    EXPECT_EQ(state.compare->scroll, 29u);
    EXPECT_EQ(again.buf.row_text(3), "\u2502  m125            25.0000      -                \u2502");
    EXPECT_EQ(again.buf.row_text(7), "\u2502  m129            29.0000      -                \u2502");
}

TEST(CompareFrame, SectionsFollowTheConfiguredListAndRepeat) {
    CompareRunData a = run_data("a"), b = run_data("b");
    // The two configurations differ, so the Config section has a row to draw. Run a's metric gives
    // the pivot a row too.
    a.config = nlohmann::json::parse(R"({"lr": 0.1})");
    b.config = nlohmann::json::parse(R"({"lr": 0.2})");
    add_metric(a, "loss", 1);
    const CompareData data = with_keys({a, b});
    // Collects only lines that are exactly one of the two section headings, in the order the body
    // draws them.
    const auto headings = [&](const Config& c) {
        std::vector<std::string> out;
        for (const auto& l : body_of(data, c, 80).lines) {
            const std::string p = l.plain();
            if (p == "  Config" || p == "  Pivot Table") out.push_back(p);
        }
        return out;
    };
    EXPECT_EQ(headings(only({CompareSection::Config, CompareSection::Config})),
              (std::vector<std::string>{"  Config", "  Config"}));
    EXPECT_EQ(headings(only({CompareSection::Config, CompareSection::Pivot})),
              (std::vector<std::string>{"  Config", "  Pivot Table"}));
    // An empty section list still measures one line, the final empty one.
    EXPECT_EQ(body_of(data, only({}), 80).total, 1u) << "no section: the final empty line";
}

// ---------------------------------------------------------------------------------------
// Pivot

TEST(ComparePivot, OpeningHeaderAndGroupsByWidth) {
    // Six runs with loss 0.25 * i: 0, 0.25, 0.5, 0.75, 1.0 and 1.25.
    std::vector<CompareRunData> runs;
    for (int i = 0; i < 6; ++i) {
        runs.push_back(run_data("run-" + std::to_string(i)));
        add_metric(runs.back(), "loss", 0.25 * i);
    }
    const CompareData data = with_keys(runs);
    const Config config = only({CompareSection::Pivot});

    // At 100 columns, 18 for labels plus 6 x 13 = 96, so every run fits one group.
    const Body wide = body_of(data, config, 100);
    EXPECT_EQ(plain(wide.lines), (std::vector<std::string>{
                                     "",
                                     "  Pivot Table",
                                     separator_line(colors::Reset).plain(),
                                     std::string(18, ' ') + "run-0        run-1        run-2        run-3        run-4        run-5        ",
                                     "  loss            0.0000       0.2500       0.5000       0.7500       1.0000       1.2500       ",
                                     "",
                                 }));
    const Theme theme;
    // The section heading is accent and bold.
    EXPECT_EQ(style_of(wide.lines[1], "  Pivot Table"), Style{}.fg_(theme.accent).add(tui::Modifier::Bold));
    // Span 0 of the header is the leading blanks. The first run's label is cyan and the sixth
    // run's label red, both bold.
    EXPECT_EQ(wide.lines[3].spans[1].style, Style{}.fg_(colors::Cyan).add(tui::Modifier::Bold));
    EXPECT_EQ(wide.lines[3].spans[6].style, Style{}.fg_(colors::Red).add(tui::Modifier::Bold));

    struct Case {
        std::uint16_t width;
        std::size_t groups;
    };
    // Runs per group are (width - 18) / 13. Width 50 gives 2 (3 groups), 44 gives 2 (3 groups) and
    // 31 gives 1 (6 groups). Width 15 stacks names above values, one run per group.
    for (const Case c : {Case{100, 1}, Case{50, 3}, Case{15, 6}, Case{31, 6}, Case{44, 3}}) {
        SCOPED_TRACE(c.width);
        const Body body = body_of(data, config, c.width);
        std::size_t headers = 0, blanks_between = 0;
        // Starts after the opening empty line, heading and separator.
        for (std::size_t i = 3; i < body.lines.size(); ++i) {
            // The header stands over the run columns: 18 columns in, or 2 where the names stand
            // above their values (15 columns leave a name too little beside one run's column).
            const std::string line = body.lines[i].plain();
            const std::size_t at = line.find_first_not_of(' ');
            // A header is recognised by where its first run label starts and by the "run-" prefix
            // there.
            if (at == (c.width == 15 ? 2u : 18u) && line.compare(at, 4, "run-") == 0) ++headers;
            // Every empty line except the final one counts as a gap between groups.
            if (body.lines[i].plain().empty() && i + 1 < body.lines.size()) ++blanks_between;
        }
        EXPECT_EQ(headers, c.groups);
        EXPECT_EQ(blanks_between, c.groups - 1) << "one empty line between groups, none after the last";
    }
}

TEST(ComparePivot, MetricRowsDifferByNeighbouringPairs) {
    struct Case {
        const char* what;
        std::vector<std::optional<double>> values;
        bool differs;
    };
    // The cases show an absolute tolerance. 1e-20 and 2e-20 are closer than epsilon (about
    // 2.2e-16) and match, while 1 and 1 + epsilon differ. NaN never matches, not even NaN. Equal
    // infinities match. A row differs when any neighbouring pair differs.
    const std::vector<Case> cases = {
        {"present in one of two runs", {1.0, std::nullopt}, true},
        {"missing in both", {std::nullopt, std::nullopt}, false},
        {"closer than EPSILON", {1e-20, 2e-20}, false},
        {"exactly EPSILON apart", {1.0, 1.0 + std::numeric_limits<double>::epsilon()}, true},
        {"NaN in one run", {kNaN, 1.0}, true},
        {"NaN in both runs", {kNaN, kNaN}, true},
        {"the same infinity", {kInf, kInf}, false},
        {"the same minus infinity", {-kInf, -kInf}, false},
        {"infinity against minus infinity", {kInf, -kInf}, true},
        {"infinity against the largest finite value", {kInf, 1.7e308}, true},
        {"1, 1, 2: the second pair differs", {1.0, 1.0, 2.0}, true},
        {"1, missing, missing, 1 is two pairs that differ", {1.0, std::nullopt, std::nullopt, 1.0}, true},
        {"a single run never differs", {5.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CompareRunData> runs;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            runs.push_back(run_data("r" + std::to_string(i)));
            if (c.values[i]) add_metric(runs.back(), "m", *c.values[i]);
        }
        add_metric(runs.front(), "anchor", 0);  // keeps the pivot there when "m" is missing everywhere
        CompareData data = with_keys(runs);
        // Overrides the union so the pivot has an "m" row even where no run reported "m", and no
        // "anchor" row.
        data.metric_keys = {"m"};
        EXPECT_EQ(metric_row_differs(data, "m"), c.differs);
        // Every cell of the row takes the colour, also in a group holding only the first two
        // runs (a body 44 columns wide holds two columns).
        const Body body = body_of(data, only({CompareSection::Pivot}), 44);
        const Line* row = line_starting(body.lines, "  m ");
        ASSERT_NE(row, nullptr);
        // A differing row is drawn in the warning colour; otherwise cells keep the default style.
        const Style expected = c.differs ? Style{}.fg_(Theme{}.warning) : Style{};
        // Spans 1 and 3 are read as the first two runs' cells, the name being span 0.
        EXPECT_EQ(row->spans[1].style, expected);
        // A single run has no second cell to check.
        if (c.values.size() > 1) {
            EXPECT_EQ(row->spans[3].style, expected);
        }
    }

    // A NaN value is written "NaN" and a missing one "-", both in 13-column cells.
    CompareRunData a = run_data("a"), b = run_data("b");
    add_metric(a, "m", kNaN);
    const Body body = body_of(with_keys({a, b}), only({CompareSection::Pivot}), 80);
    EXPECT_EQ(line_starting(body.lines, "  m ")->plain(), "  m               NaN          -            ");
}

TEST(ComparePivot, ParameterRowsCompareTextsAsBytes) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> texts;
        bool same;
    };
    // Texts compare byte for byte, so "0.1" and "0.10" differ. A missing value compares as "-", so
    // "-" matches it.
    const std::vector<Case> cases = {
        {"equal in all runs", {"0.1", "0.1", "0.1"}, true},
        {"0.1 against 0.10", {"0.1", "0.10"}, false},
        {"missing everywhere but one", {"x", std::nullopt}, false},
        {"\"-\" equals a missing value", {"-", std::nullopt}, true},
        {"one run", {"3"}, true},
    };
    const Theme theme;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CompareRunData> runs;
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            runs.push_back(run_data("r" + std::to_string(i)));
            // Every run gets "other" so the pivot keeps a parameter section whichever runs lack
            // "p".
            add_param(runs.back(), "other", "o");
            if (c.texts[i]) add_param(runs.back(), "p", *c.texts[i]);
        }
        const Body body = body_of(with_keys(runs), only({CompareSection::Pivot}), 120);
        const Line* row = line_starting(body.lines, "  p ");
        ASSERT_NE(row, nullptr);
        // Matching texts use accent_dim; texts that differ use accent.
        EXPECT_EQ(row->spans[1].style, Style{}.fg_(c.same ? theme.accent_dim : theme.accent));
    }
}

TEST(ComparePivot, LongNamesAndValuesAndNoRuns) {
    CompareRunData a = run_data("a"), b = run_data("b");
    // A 20-column name widens the labels to 2 + 20 + 1 = 23 columns, 5 more than the default 18.
    add_metric(a, "a_metric_named_20chr", 1);
    // A 25-column value wraps inside its 13-column cell as 10, 10 and 5 columns, one line each.
    add_param(b, "note", std::string(25, 'n'));
    const Body body = body_of(with_keys({a, b}), only({CompareSection::Pivot}), 120);
    // The long name widens the label column of the whole pivot, header and wrapped lines
    // included: every cell starts 5 columns further right, one blank after the name.
    EXPECT_EQ(body.lines[3].plain(), std::string(23, ' ') + "a            b            ");
    EXPECT_EQ(line_starting(body.lines, "  a_metric")->plain(), "  a_metric_named_20chr 1.0000       -            ");
    const Line* note = line_starting(body.lines, "  note");
    ASSERT_NE(note, nullptr);
    // Finds the row's index by comparing whole Line values with the one line_starting returned.
    const auto at = std::find(body.lines.begin(), body.lines.end(), *note) - body.lines.begin();
    EXPECT_EQ(plain({body.lines.begin() + at, body.lines.begin() + at + 3}),
              (std::vector<std::string>{"  note                 -            nnnnnnnnnn   ",
                                        "                                    nnnnnnnnnn   ",
                                        "                                    nnnnn        "}));

    // Runs present but no keys: no section; keys but no runs: the opening only.
    CompareData none = with_keys({});
    // No runs and no keys: the body is just the final empty line.
    EXPECT_EQ(body_of(none, only({CompareSection::Pivot}), 80).total, 1u);
    none.metric_keys = {"loss"};
    // With a key but no run, the kept lines are the section's opening: four lines.
    EXPECT_EQ(plain(body_of(none, only({CompareSection::Pivot}), 80).lines).size(), 4u);
}

// A metric or parameter name as wide as the 16-column label field or wider widens the
// label column of the whole pivot (header included) to the widest name and one blank,
// leaving at least one run column beside it and taking at most half the body; a wider
// name is cut with "…", and the runs' values still show.
TEST(ComparePivot, EveryNameKeepsABlankAndAllCellsStartWhereTheHeaderSays) {
    std::vector<NameFieldCase> cases = name_field_cases();
    // The 200-column name is cut to 38 columns and "…". Values then start at 2 + 39 + 1 = 42,
    // leaving 38 columns for the two 13-column runs.
    cases.push_back({"a name far wider than the body is cut to half of it", std::string(200, 'm'), 80,
                     std::string(38, 'm') + "\u2026", 42});
    for (const NameFieldCase& c : cases) {
        // The long name on a metric, then on a parameter: either way it moves every row.
        for (const bool on_param : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (on_param ? ", a parameter" : ", a metric"));
            const std::string metric = on_param ? "acc" : c.name;
            const std::string param = on_param ? c.name : "lr";
            CompareRunData a = run_data("a"), b = run_data("b");
            add_metric(a, metric, 1);
            add_metric(a, "loss", 0.5);
            add_metric(b, "loss", 0.25);
            add_param(a, param, "x");
            add_param(b, param, "y");
            // Eight lines: empty, heading, separator, header, the three rows and the final empty
            // line.
            const auto lines = plain(body_of(with_keys({a, b}), only({CompareSection::Pivot}), c.width).lines);
            ASSERT_EQ(lines.size(), 8u);
            EXPECT_EQ(lines[3], std::string(c.column, ' ') + "a            b            ");
            const std::vector<std::pair<std::string, std::string>> rows = {
                {on_param ? metric : c.shown, "1.0000       -            "},
                {"loss", "0.5000       0.2500       "},
                {on_param ? c.shown : param, "x            y            "},
            };
            for (std::size_t i = 0; i < rows.size(); ++i) {
                expect_name_then_value(lines[4 + i], c.column, "  " + rows[i].first, rows[i].second);
                // Each row must fit the body, so the cut name never pushes a value off the right
                // edge.
                EXPECT_LE(text::display_width(lines[4 + i]), c.width) << "every value shows";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Config

TEST(CompareConfig, RowsByDottedPathColouredWhenTheyDiffer) {
    CompareRunData a = run_data("a"), b = run_data("b"), c = run_data("c");
    // Run a has optimizer as an object, run b has it as a string. The path optimizer.name
    // therefore exists only in a.
    a.config = nlohmann::json::parse(R"({"lr": 0.1, "optimizer": {"name": "adam"}, "layers": [1, 2, 3]})");
    b.config = nlohmann::json::parse(R"({"lr": 0.1, "optimizer": "sgd", "layers": [4, 5, 6]})");
    // c has no configuration at all.
    CompareData data = with_keys({a, b, c});
    // Set by hand, so the rows follow this order, not the sorted union. Each key is a path of
    // member names.
    data.config_keys = {ConfigKey({"lr"}), ConfigKey({"layers"}), ConfigKey({"optimizer", "name"})};
    const Body body = body_of(data, only({CompareSection::Config}), 120);
    const Theme theme;

    // k = 14 (optimizer.name), so the row labels take 18 columns and the header 18 blanks.
    EXPECT_EQ(body.lines[1].plain(), "  Config");
    EXPECT_EQ(body.lines[3].plain(), std::string(18, ' ') + "a            b            c            ");
    // Both arrays show as "[3]". A missing path, or a run with no configuration, shows "-".
    EXPECT_EQ(plain({body.lines.begin() + 4, body.lines.end()}),
              (std::vector<std::string>{
                  "  lr              0.1          0.1          -            ",
                  "  layers          [3]          [3]          -            ",
                  "  optimizer.name  adam         -            -            ",
                  "",
              }));
    // Span 1 is run a's cell. With c lacking lr, the row differs even though a and b agree.
    EXPECT_EQ(body.lines[4].spans[1].style, Style{}.fg_(theme.warning)) << "c lacks lr";
    // Dropping c leaves two runs with configurations, so only real differences colour a row.
    data.runs.pop_back();
    const Body two = body_of(data, only({CompareSection::Config}), 120);
    EXPECT_EQ(two.lines[4].spans[1].style, Style{}) << "0.1 in both";
    // [1, 2, 3] and [4, 5, 6] both display "[3]", so the row counts as the same.
    EXPECT_EQ(two.lines[5].spans[1].style, Style{}) << "arrays compare by their display text";
    EXPECT_EQ(two.lines[6].spans[1].style, Style{}.fg_(theme.warning));

    // In a body of 40 columns the keys give way to the two run columns, which stand side by
    // side beside them (as in the pivot), every value whole.
    std::vector<std::size_t> headers;
    for (const auto& l : body_of(data, only({CompareSection::Config}), 40).lines) {
        if (l.plain().find("a            b") != std::string::npos) headers.push_back(l.plain().find_first_not_of(' '));
        EXPECT_LE(text::display_width(l.plain()), 40u) << l.plain();
    }
    EXPECT_EQ(headers, std::vector<std::size_t>{14}) << "keys cut to 10 columns and two blanks";

    // Short keys: k is at least 8, so labels take 12 columns.
    CompareRunData short_keys = run_data("s");
    short_keys.config = nlohmann::json::parse(R"({"lr": 1})");
    const Body small = body_of(with_keys({short_keys}), only({CompareSection::Config}), 80);
    EXPECT_EQ(small.lines[3].plain(), std::string(12, ' ') + "s            ");
    EXPECT_EQ(small.lines[4].plain(), "  lr        1            ");
}

TEST(CompareConfig, KeysAreFoundByTheirPathOfMemberNames) {
    struct Case {
        const char* what;
        const char* a;
        const char* b;
        std::vector<std::string> rows;
        bool differ;
    };
    // A member name holding a dot stays one path segment. An empty member name gives a blank
    // label. "a.b" as one member and a -> b as two members stay apart even though both read "a.b".
    // In this case the nested path's row comes first.
    const std::vector<Case> cases = {
        {"a dot inside a key", R"({"loss.weight": 0.1})", R"({"loss.weight": 0.9})",
         {"  loss.weight  0.1          0.9          "}, true},
        {"nested objects", R"({"opt": {"lr": 1}})", R"({"opt": {"lr": 1}})",
         {"  opt.lr    1            1            "}, false},
        {"an empty key", R"({"": 1})", R"({"": 2})", {"            1            2            "}, true},
        {"two paths whose dotted texts are equal stay two rows", R"({"a.b": 1})", R"({"a": {"b": 2}})",
         {"  a.b       -            2            ", "  a.b       1            -            "}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareRunData a = run_data("a"), b = run_data("b");
        a.config = nlohmann::json::parse(c.a);
        b.config = nlohmann::json::parse(c.b);
        CompareData data = with_keys({a, b});
        // Gives the data the row index that loaded data carries, as the config section sees it.
        index_compare_rows(data);
        const Body body = body_of(data, only({CompareSection::Config}), 120);
        // Four opening lines, one line per row, and the final empty line.
        ASSERT_EQ(body.lines.size(), 4 + c.rows.size() + 1);
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            const Line& row = body.lines[4 + r];
            EXPECT_EQ(row.plain(), c.rows[r]);
            // Every row of a case takes the same style: warning when the runs differ, default
            // otherwise.
            EXPECT_EQ(row.spans[1].style, c.differ ? Style{}.fg_(Theme{}.warning) : Style{});
        }
    }
}

TEST(CompareWidths, CellsArePaddedAndCutByDisplayWidth) {
    // A CJK run label, a value of precomposed accents, one of combining marks, an emoji
    // metric name: every column starts where the header says.
    CompareRunData a = run_data("\u65e5\u672c"), b = run_data("b");  // 日本: 4 columns, 6 bytes
    add_param(a, "acc", "a\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");     // 7 columns, 13 bytes
    add_param(b, "acc", "x");
    add_param(a, "comb", "e\u0301e\u0301e\u0301");                    // 3 columns
    add_param(b, "comb", "y");
    add_param(a, "wide", "\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e");     // 12 columns: wraps at 10
    add_param(b, "wide", "a\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e");    // 13 columns: the 5th cluster would straddle
    add_metric(a, "\U0001F642acc", 1);                                // 🙂acc: 5 columns
    CompareData data = with_keys({a, b});
    // Padding counts display columns, not bytes. "日本" takes 4 columns, so its header cell gets 9
    // blanks to reach 13. "🙂acc" takes 5 columns, so 11 blanks reach the 18-column label field.
    const Body body = body_of(data, only({CompareSection::Pivot}), 120);
    // "wide" wraps at 10 columns. a's value splits as 10 + 2 columns. b's stops at 9 columns
    // because the next 2-column character would pass 10.
    const std::vector<std::string> expected = {
        "",
        "  Pivot Table",
        "  " + dashes(37),
        std::string(18, ' ') + "\u65e5\u672c" + std::string(9, ' ') + "b" + std::string(12, ' '),
        "  \U0001F642acc" + std::string(11, ' ') + "1.0000       -            ",
        "  acc             a\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9      x            ",
        "  comb            e\u0301e\u0301e\u0301          y            ",
        "  wide            \u65e5\u672c\u8a9e\u65e5\u672c   a\u65e5\u672c\u8a9e\u65e5    ",
        "                  \u8a9e           \u672c\u8a9e         ",
        "",
    };
    EXPECT_EQ(plain(body.lines), expected);
    // Every line from the header to the last row measures 18 + 2 x 13 = 44 columns.
    for (std::size_t i = 3; i + 1 < expected.size(); ++i) {
        EXPECT_EQ(text::display_width(body.lines[i].plain()), 18u + 2 * 13) << i;
    }

    // The config section's label column is as wide as its widest key in columns.
    CompareRunData c = run_data("c");
    c.config = nlohmann::json::parse(R"({"\u5b66\u4e60\u7387\u5b66\u4e60\u7387": 1})");  // 12 columns, 18 bytes
    const Body config = body_of(with_keys({c}), only({CompareSection::Config}), 120);
    // The 12-column key gives labels of 2 + 12 + 2 = 16 columns.
    EXPECT_EQ(config.lines[3].plain(), std::string(16, ' ') + "c            ");
    EXPECT_EQ(config.lines[4].plain(), "  \u5b66\u4e60\u7387\u5b66\u4e60\u7387  1            ");
}

TEST(ComparePivot, ALongPivotShowsOnlyTheRowsInViewWithTheSameOutput) {
    // Loaded data carries its row index; rows that wrap are counted out of view too.
    std::vector<CompareRunData> runs = {run_data("a"), run_data("b")};
    for (int p = 0; p < 300; ++p) {
        const std::string name = fmt::format("p{:03}", p);
        // Every 7th value in run a is 25 columns and wraps to three lines. Every 11th in run b is
        // 12 columns and wraps to two lines. The wrapped rows test the counting of lines out of
        // view.
        add_param(runs[0], name, p % 7 == 0 ? std::string(25, 'v') : std::to_string(p));
        add_param(runs[1], name, p % 11 == 0 ? "\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e" : std::to_string(p));
    }
    add_metric(runs[0], "m", 1);
    CompareData data = with_keys(runs);
    const Config config = only({CompareSection::Pivot});
    // Rendered before index_compare_rows, as the reference the indexed output must match exactly.
    const Body unindexed = body_of(data, config, 80);
    index_compare_rows(data);
    LineSink all;
    CompareView{Theme{}}.build_body(all, data, config, 80);
    EXPECT_EQ(all.lines(), unindexed.lines);
    // The starts cover the opening, middle rows and the end. 500 lies past the body, so its
    // expected window is empty through the clamped begin and end.
    for (const std::size_t first : {0u, 3u, 57u, 200u, 389u, 500u}) {
        SCOPED_TRACE(first);
        // This sink keeps only the 20 lines from `first` but must still count every line built.
        LineSink window(first, 20);
        CompareView{Theme{}}.build_body(window, data, config, 80);
        EXPECT_EQ(window.total(), all.total());
        const auto begin = all.lines().begin() + static_cast<std::ptrdiff_t>(std::min(first, all.lines().size()));
        const auto end = all.lines().begin() + static_cast<std::ptrdiff_t>(std::min(first + 20, all.lines().size()));
        EXPECT_EQ(window.lines(), std::vector<Line>(begin, end));
    }
}

// The pivot keeps its name column from frame to frame, and makes it again for compare data
// loaded again: after a parameter is renamed in the store, the live refresh's reload shows
// the names as they are now, cut apart at 80 x 24 where they differ.
class ComparePivotReload : public ::testing::Test, public UiFixture {};

TEST_F(ComparePivotReload, AReloadedPivotShowsTheNamesAsTheyAreNow) {
    // The 62-character names differ only in the two-digit head number. They are too long to show
    // whole in an 80-column pivot.
    const auto param = [](int head) {
        return fmt::format("model.encoder.layers.000.attention.head_{:02}.dropout_probability", head);
    };
    store.add_experiment("e", "sweep");
    store.add_run("r1", "e", "completed", "2024-03-01T00:00:00Z", "a");
    store.add_run("r2", "e", "completed", "2024-03-02T00:00:00Z", "b");
    for (const char* run : {"r1", "r2"}) {
        for (const int head : {0, 1}) {
            // Both runs report both parameters with the same value "0.1", so only the names tell
            // the two rows apart.
            store.exec(fmt::format("INSERT INTO run_params (run_id, name, value) VALUES ('{}', '{}', '0.1')", run, param(head)));
        }
    }
    AppState& s = start();
    s.marked_runs = {"r1", "r2"};
    // Opens the compare view on the marked runs. Failing to load stops the test here.
    ASSERT_TRUE(s.open_compare(ViewMode::Compare, AppState::CompareLoadFailure::Notify));
    KeyRoad road;
    road.resize(80, 24);
    // The names as the pivot's rows (after the header, screen row 6) show them, before the
    // values of the runs.
    const auto names = [&] {
        const std::vector<std::string> rows = road.screen(s);
        std::vector<std::string> shown;
        // Screen rows 7 and 8 hold the two parameter rows.
        for (std::size_t y = 7; y < 9; ++y) {
            // The border character takes 3 bytes in UTF-8, then the two-blank indent follows.
            const std::string row = rows[y].substr(3 + 2);  // the border and the indent
            // Keeps the shown name up to the first run's value.
            shown.push_back(row.substr(0, row.find(" 0.1")));
        }
        return shown;
    };
    const std::vector<std::string> before = names();
    ASSERT_EQ(before.size(), 2u);
    // Before the rename, the second row's shown name still carries the head number "01".
    EXPECT_NE(before[1].find("01"), std::string::npos) << before[1];

    // Renames head_01 to head_07 in the store behind the loaded data. Only a reload can show it.
    store.exec(fmt::format("UPDATE run_params SET name = '{}' WHERE name = '{}'", param(7), param(1)));
    // The tick's live refresh reloads the compare data. The pivot must rebuild its name column,
    // not reuse the one kept from the last frame.
    road.tick(s);
    const std::vector<std::string> after = names();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1].find("07"), std::string::npos) << after[1];
    // The renamed row must still read differently from its neighbour once both are cut.
    EXPECT_NE(after[1], after[0]);
}

// ---------------------------------------------------------------------------------------
// Tables

TEST(CompareTables, BlocksSideBySideByWidth) {
    std::vector<CompareRunData> runs = {run_data("r0"), run_data("r1"), run_data("r2")};
    // The same 3 x 2 table goes to runs 0 and 2. Run 1 gets a 3 x 4 table mixing an integer, 0.5
    // and NaN.
    const TableData three_by_two = table_of({{CellValue{1.0}, CellValue{2.0}, CellValue{3.0}},
                                             {CellValue{4.0}, CellValue{5.0}, CellValue{6.0}}});
    const TableData three_by_four = table_of({{CellValue{std::int64_t{3}}, CellValue{0.5}, CellValue{kNaN}},
                                              {CellValue{1.0}, CellValue{1.0}, CellValue{1.0}},
                                              {CellValue{1.0}, CellValue{1.0}, CellValue{1.0}},
                                              {CellValue{1.0}, CellValue{1.0}, CellValue{1.0}}});
    // Each entry is a name, the table and an empty optional.
    runs[0].matrix_tables.push_back({"conf", three_by_two, std::nullopt});
    runs[1].matrix_tables.push_back({"conf", three_by_four, std::nullopt});
    runs[2].matrix_tables.push_back({"conf", three_by_two, std::nullopt});
    const CompareData data = with_keys(runs);
    const Config config = only({CompareSection::Tables});

    // C = 3: blocks 36 wide; 80 columns hold two ((80 + 3) / 39), so three runs make two groups.
    const Body body = body_of(data, config, 80);
    // Three blanks between blocks: the 3 that (80 + 3) / 39 adds to the 36-column block.
    const std::string gap(3, ' ');
    // The integer shows as "3", floats with two decimals and NaN as "·". The shorter block's
    // missing rows are filled with 36 blanks so the taller block keeps its place.
    EXPECT_EQ(plain(body.lines), (std::vector<std::string>{
                                     "",
                                     "  conf",
                                     separator_line(colors::Reset).plain(),
                                     "  r0" + std::string(32, ' ') + gap + "  r1" + std::string(32, ' '),
                                     "  R1      1.00      2.00      3.00  " + gap + "  R1         3      0.50         \u00b7  ",
                                     "  R2      4.00      5.00      6.00  " + gap + "  R2      1.00      1.00      1.00  ",
                                     std::string(36, ' ') + gap + "  R3      1.00      1.00      1.00  ",
                                     std::string(36, ' ') + gap + "  R4      1.00      1.00      1.00  ",
                                     "",
                                     "  r2" + std::string(32, ' '),
                                     "  R1      1.00      2.00      3.00  ",
                                     "  R2      4.00      5.00      6.00  ",
                                     "",
                                     "",
                                 }));
    const Theme theme;
    // Span 0 is run r0's title in cyan; span 2, past the gap, is r1's in magenta.
    EXPECT_EQ(body.lines[3].spans[0].style, Style{}.fg_(colors::Cyan).add(tui::Modifier::Bold));
    EXPECT_EQ(body.lines[3].spans[2].style, Style{}.fg_(colors::Magenta).add(tui::Modifier::Bold));
    // Row labels are a single accent_dim span.
    EXPECT_EQ(body.lines[4].spans[0], Span("  R1  ", Style{}.fg_(theme.accent_dim)));

    // 38 columns: one block per line, three groups.
    std::size_t titles = 0;
    for (const auto& l : body_of(data, config, 38).lines) {
        if (l.plain().rfind("  r", 0) == 0) ++titles;
    }
    EXPECT_EQ(titles, 3u);
}

TEST(CompareTables, OnlyRunsWithTheTableAndHighlightRules) {
    std::vector<CompareRunData> runs = {run_data("r0"), run_data("r1"), run_data("r2")};
    TableData t = table_of({{CellValue{0.5}, CellValue{std::int64_t{7}}}});
    // Nine rows of 1.0 make ten rows in all. table_of counted one row, so n_rows is set again.
    for (int r = 0; r < 9; ++r) t.rows.push_back({CellValue{1.0}, CellValue{1.0}});
    t.n_rows = t.rows.size();
    runs[1].matrix_tables.push_back({"only-second", t, std::nullopt});
    CompareData data = with_keys(runs);
    // A table name no run holds, to check it adds nothing.
    data.table_names.push_back("nobody-has-it");
    Config config = only({CompareSection::Tables});
    // Rules matching 0.5 and 7.0: "transparent" and "green".
    config.tables.highlight = {HighlightRule{0.5, std::nullopt, std::nullopt, std::nullopt, "transparent"},
                               HighlightRule{7.0, std::nullopt, std::nullopt, std::nullopt, "green"}};
    const Body body = body_of(data, config, 200);
    EXPECT_EQ(body.lines[1].plain(), "  only-second");
    EXPECT_EQ(body.lines[3].spans[0].style, Style{}.fg_(colors::Magenta).add(tui::Modifier::Bold))
        << "titled with the second run's label, in the second colour";
    // The 0.5 cell is blanked by the transparent rule; 7 keeps its text as an integer.
    EXPECT_EQ(body.lines[4].plain(), "  R1  " + std::string(10, ' ') + "       7  ");
    EXPECT_EQ(body.lines[4].spans[1], Span(std::string(10, ' '))) << "transparent: blanks without style";
    EXPECT_EQ(body.lines[4].spans[2].style, Style{}.fg_(colors::Green));
    // A cell no rule matches is drawn in the reset colour.
    EXPECT_EQ(body.lines[5].spans[2].style, Style{}.fg_(colors::Reset)) << "no rule: reset";
    EXPECT_EQ(body.lines[13].plain().substr(0, 6), "  R10 ");
    // Sixteen lines: empty, heading, separator, title and ten rows (14), plus two empty lines.
    EXPECT_EQ(body.total, 16u) << "no lines at all for a name no run has";
}

// ---------------------------------------------------------------------------------------
// Curves

std::vector<SeriesPoint> ramp(std::int64_t from, std::int64_t to, double lo, double hi) {
    // Linear from lo at step `from` to hi at step `to`. The max with 1 stops a zero divisor when
    // from == to, which leaves a single point at lo. For example, ramp(0, 9, 2, 2) gives ten
    // points at 2.
    std::vector<SeriesPoint> pts;
    for (std::int64_t s = from; s <= to; ++s) {
        pts.push_back({s, lo + (hi - lo) * static_cast<double>(s - from) / static_cast<double>(std::max<std::int64_t>(1, to - from))});
    }
    return pts;
}

TEST(CompareCurves, GroupsDatasetsLegendsAndColours) {
    CompareRunData a = run_data("a"), b = run_data("b");
    add_curve(a, "train/acc", ramp(0, 49, 0.5, 1.5));
    add_curve(a, "train/loss", ramp(0, 49, 0.5, 1.5));
    add_curve(b, "train/acc", ramp(0, 49, 0.5, 1.5));
    add_curve(b, "train/loss", ramp(0, 49, 0.5, 1.5));
    // Only run b has "loss": a flat line at 2 over steps 0 to 9.
    add_curve(b, "loss", ramp(0, 9, 2, 2));
    // A curve with no points still adds the name "empty" to the union.
    add_curve(a, "empty", {});
    const Body body = body_of(with_keys({a, b}), only({CompareSection::Curves}), 100);
    const Theme theme;

    EXPECT_EQ(body.lines[1].plain(), "  Curves (overlay)");
    // Groups in first-seen order of the byte-sorted names: empty (no points: left out but
    // counted), loss, train. Three groups give 8-row charts.
    EXPECT_EQ(body.lines[3].plain(), "");
    EXPECT_EQ(body.lines[4].plain(), "  loss");
    EXPECT_EQ(style_of(body.lines[4], "  loss"), Style{}.fg_(theme.accent).add(tui::Modifier::Bold));
    EXPECT_EQ(body.lines[5].plain(), "  \u2500\u2500 b") << "a single member: the run's label";
    EXPECT_EQ(style_of(body.lines[5], "\u2500\u2500 b"), Style{}.fg_(colors::Magenta)) << "and the run's colour";
    const std::size_t train = 6 + 8;
    EXPECT_EQ(body.lines[train].plain(), "");
    EXPECT_EQ(body.lines[train + 1].plain(), "  train");
    // A group of several members labels each "run: name-after-slash". Colours go cyan, magenta,
    // green, yellow in legend order.
    EXPECT_EQ(body.lines[train + 2].plain(), "  \u2500\u2500 a: acc  \u2500\u2500 b: acc  \u2500\u2500 a: loss  \u2500\u2500 b: loss");
    EXPECT_EQ(style_of(body.lines[train + 2], "\u2500\u2500 a: acc"), Style{}.fg_(colors::Cyan));
    EXPECT_EQ(style_of(body.lines[train + 2], "\u2500\u2500 b: acc"), Style{}.fg_(colors::Magenta));
    EXPECT_EQ(style_of(body.lines[train + 2], "\u2500\u2500 a: loss"), Style{}.fg_(colors::Green));
    EXPECT_EQ(style_of(body.lines[train + 2], "\u2500\u2500 b: loss"), Style{}.fg_(colors::Yellow));
    // 3 opening lines, 11 for loss, 11 for train and the final empty line: 26.
    EXPECT_EQ(body.total, train + 3 + 8 + 1);

    // The chart rows: two blanks, then 80 columns (80 % of 100); y from 1.9 to 2.1 for
    // the flat curve, and 0.4 to 1.6 for the ramps; x from 0 to the last step.
    EXPECT_EQ(text::display_width(body.lines[6].plain()), 82u);
    EXPECT_EQ(body.lines[6].plain().substr(0, 7), "  2.100");
    EXPECT_EQ(body.lines[11].plain().substr(0, 7), "  1.900");
    EXPECT_EQ(body.lines[13].plain().back(), '9');
    // The ramps span 0.5 to 1.5 and are padded by 0.1 to 0.4 to 1.6.
    EXPECT_EQ(body.lines[train + 3].plain().substr(0, 7), "  1.600");
    EXPECT_EQ(body.lines[train + 3 + 5].plain().substr(0, 7), "  0.400");
    EXPECT_EQ(body.lines[train + 3 + 7].plain().substr(body.lines[train + 3 + 7].plain().size() - 2), "49");
    bool axis_dim = false;
    // Row train + 9 holds the axis corner "└"; its span must be extra_dim.
    for (const Span& span : body.lines[train + 3 + 6].spans) {
        if (span.content.find("\u2514") != std::string::npos) axis_dim = span.style.fg == theme.extra_dim;
    }
    EXPECT_TRUE(axis_dim) << "axes in extra_dim";
}

TEST(CompareCurves, ChartSizesFollowTheWidthPercentAndTheGroupCount) {
    struct Case {
        const char* what;
        std::uint16_t width;
        std::uint8_t percent;
        std::optional<std::uint16_t> height;
        std::size_t groups;
        std::size_t chart_width, chart_height;
    };
    // Width is the percent of the body, at least 20 and at most the whole body. Height falls with
    // the group count (1: 12, 2: 10, 3: 8, 4 to 6: 6) unless configured. The "32-bit" cases pin
    // how the percent product is truncated.
    const std::vector<Case> cases = {
        {"default width", 100, 80, std::nullopt, 1, 80, 12},
        {"at least 20", 20, 80, std::nullopt, 2, 20, 10},
        {"above 100 % is the whole body", 100, 150, std::nullopt, 3, 100, 8},
        {"six groups", 90, 80, std::nullopt, 6, 72, 6},
        {"32-bit: 0.53 x 100 truncates to 52", 100, 53, std::nullopt, 4, 52, 6},
        {"32-bit: 0.21 x 300 truncates to 62", 300, 21, std::nullopt, 1, 62, 12},
        {"32-bit: 0.29 x 100 stays 29", 100, 29, std::nullopt, 1, 29, 12},
        {"configured height", 100, 80, std::uint16_t{3}, 5, 80, 3},
        {"height 0: title and legend only", 100, 80, std::uint16_t{0}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareRunData a = run_data("a");
        for (std::size_t g = 0; g < c.groups; ++g) add_curve(a, "c" + std::to_string(g), ramp(0, 5, 0, 1));
        // total_steps 100 stretches the x axis to 99, though the points stop at step 5.
        a.run.total_steps = 100;
        Config config = only({CompareSection::Curves});
        config.compare.curve_width = c.percent;
        config.compare.curve_height = c.height;
        const Body body = body_of(with_keys({a}), config, c.width);
        // Per group: empty line, title, one legend line, then the chart rows.
        EXPECT_EQ(body.total, 3 + c.groups * (3 + c.chart_height) + 1);
        if (c.chart_height > 0) {
            EXPECT_EQ(text::display_width(body.lines[6].plain()), 2 + c.chart_width);
            EXPECT_NE(body.lines[5 + c.chart_height].plain().find("99"), std::string::npos)
                << "x runs to total_steps - 1";
        }
    }
}

TEST(CompareCurves, TheXAxisRunsToTheLargestTotalStepsOfTheRuns) {
    struct Case {
        std::int64_t first, second;
    };
    // Both orders: the axis takes the larger total_steps, not the first or last run's.
    for (const Case& c : std::vector<Case>{{100, 50}, {50, 100}}) {
        SCOPED_TRACE(fmt::format("{} then {}", c.first, c.second));
        CompareRunData a = run_data("a"), b = run_data("b");
        add_curve(a, "loss", ramp(0, 10, 0, 1));
        add_curve(b, "loss", ramp(0, 10, 1, 0));
        a.run.total_steps = c.first;
        b.run.total_steps = c.second;
        Config config = only({CompareSection::Curves});
        config.compare.curve_height = 8;
        const Body body = body_of(with_keys({a, b}), config, 60);
        // The x axis' labels are the last row of the chart: 0 at the left, the end at the right.
        std::string axis = body.lines[body.lines.size() - 2].plain();
        while (!axis.empty() && axis.back() == ' ') axis.pop_back();
        EXPECT_EQ(axis.substr(axis.size() - 3), " 99") << axis;
    }
}

TEST(CompareCurves, BoundsSkipNonFiniteValuesAndBadBoundsDrawNoDots) {
    const double inf = std::numeric_limits<double>::infinity();
    // Checks every line for any of the four UTF-8 byte prefixes listed, which the test takes as
    // the sign of a drawn dot.
    const auto has_dots = [](const Body& body) {
        for (const auto& l : body.lines) {
            if (l.plain().find("\xe2\xa0") != std::string::npos || l.plain().find("\xe2\xa1") != std::string::npos ||
                l.plain().find("\xe2\xa2") != std::string::npos || l.plain().find("\xe2\xa3") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    CompareRunData a = run_data("a"), b = run_data("b");
    // NaN and both infinities are skipped for the bounds. The finite values 1, 2 and b's 1.5 span
    // 1 to 2, padded to 0.9 and 2.1.
    add_curve(a, "loss", {{0, 1.0}, {1, kNaN}, {2, inf}, {3, 2.0}, {4, -inf}});
    add_curve(b, "loss", {{0, 1.5}});
    Config config = only({CompareSection::Curves});
    config.compare.curve_height = 8;
    const Body body = body_of(with_keys({a, b}), config, 60);
    EXPECT_EQ(body.lines[6].plain().substr(0, 7), "  2.100") << "y over the finite values 1 to 2";
    EXPECT_EQ(body.lines[11].plain().substr(0, 7), "  0.900");
    EXPECT_TRUE(has_dots(body));

    // Values at the ends of the float range: the padded span is infinite, so the bounds
    // cannot place a dot; the chart shows its axes and no dots.
    CompareRunData huge = run_data("h");
    // The span between these values overflows to infinity, so the top label reads "inf" and no dot
    // can be placed.
    add_curve(huge, "loss", {{0, -1.7e308}, {1, 1.7e308}});
    const Body wild = body_of(with_keys({huge}), config, 60);
    EXPECT_EQ(wild.lines[6].plain().substr(0, 5), "  inf");
    EXPECT_FALSE(has_dots(wild));

    // Only NaN: a flat range around 0, no dots.
    CompareRunData nan_only = run_data("n");
    // With no finite value, the range is flat around 0 and padded to 0.1 at the top.
    add_curve(nan_only, "loss", {{0, kNaN}, {1, kNaN}});
    const Body blank = body_of(with_keys({nan_only}), config, 60);
    EXPECT_EQ(blank.lines[6].plain().substr(0, 7), "  0.100");
    EXPECT_FALSE(has_dots(blank));
}

TEST(CompareCurves, ATallChartDrawsOnlyTheRowsInViewWithTheSameOutput) {
    CompareRunData a = run_data("a"), b = run_data("b");
    std::vector<SeriesPoint> noisy;
    // 2000 points of a sine scaled by s % 13, so the curve jumps between rows across the tall
    // chart.
    for (std::int64_t s = 0; s < 2000; ++s) noisy.push_back({s, std::sin(static_cast<double>(s) / 7.0) * (s % 13)});
    add_curve(a, "loss", noisy);
    add_curve(b, "loss", ramp(0, 1500, -3, 12));
    CompareData data = with_keys({a, b});
    Config config = only({CompareSection::Pivot, CompareSection::Curves});
    config.compare.curve_height = 1500;
    // Added after with_keys, so the metric key is set by hand for the pivot row.
    add_metric(data.runs[0], "m", 1);
    data.metric_keys = {"m"};

    LineSink all;
    CompareView{Theme{}}.build_body(all, data, config, 70);
    // The pivot's 5 lines, the curve section's 3 opening lines, the group's 3 lines, 1500 chart
    // rows and the final empty line.
    EXPECT_EQ(all.total(), 5 + 3 + 3 + 1500 + 1u);
    // Windows start in the pivot, in the curve opening, mid-chart and near the end. At 1510 the
    // window holds only the last two lines.
    for (const std::size_t first : {0u, 9u, 13u, 700u, 1495u, 1510u}) {
        SCOPED_TRACE(first);
        LineSink window(first, 25);
        CompareView{Theme{}}.build_body(window, data, config, 70);
        EXPECT_EQ(window.total(), all.total()) << "the rows out of view are counted";
        const auto begin = all.lines().begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = all.lines().begin() + static_cast<std::ptrdiff_t>(std::min(first + 25, all.lines().size()));
        // Each window must equal the same slice of the full rendering, chart rows drawn out of
        // view included.
        EXPECT_EQ(window.lines(), std::vector<Line>(begin, end));
    }
}

}  // namespace
}  // namespace quillet
