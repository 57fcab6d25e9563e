// Names and run labels cut to fit the diff, the compare view and the selection window, drawn
// at the sizes terminals open at: what is cut ends in "…", a label gives up its experiment's
// part before its run's, and the names of one list never read the same where what tells
// them apart fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/compare/compare.h"
#include "ui/compare/compare_fixture.h"
#include "ui/compare/diff.h"
#include "ui/compare/selection.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;

// A sweep's names, alike but for their ends.
const std::string kSweep = "contrastive_temperature_sweep_cosine_long";
std::string sweep_run(int value, int seed) { return fmt::format("temperature_value_{:03}_cosine_seed_{:04}", value, seed); }
const std::string kCjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";  // 7 characters, 14 columns

// `n` CJK characters (2n columns).
std::string cjk(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\u5b66";
    return out;
}

// Row y of a frame between its left and right borders.
std::string inner(const tui::Buffer& buf, std::uint16_t y) {
    std::string out;
    for (std::uint16_t x = 1; x + 1 < buf.area().width; ++x) out += buf.cell(x, y)->symbol;
    return out;
}

// The text of `line` before display column `column`, without its trailing blanks, and
// whether a blank stood between it and the column.
struct Head {
    std::string text;
    bool blank_after;
};
Head head_of(std::string_view line, std::size_t column) {
    std::string_view head = text::prefix_by_width(line, column);
    const std::size_t full = head.size();
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    return {std::string(head), head.size() < full};
}

// The texts of a list read apart, and each is whole or says it is cut.
void expect_apart(const std::vector<std::string>& shown, const std::vector<std::string>& whole) {
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "two read the same";
    for (std::size_t i = 0; i < shown.size() && i < whole.size(); ++i) {
        EXPECT_EQ(shown[i] == whole[i], shown[i].find(text::kEllipsis) == std::string::npos) << shown[i];
    }
}

std::string trim_end(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The names of the first `count` rows of a name-and-value section drawn from body line 4 on
// (screen row 7), each checked to be followed by a blank and by the first value, 1.0000, at
// `column` of the body.
std::vector<std::string> names_in(const tui::Buffer& buf, std::size_t count, std::size_t column) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string row = inner(buf, static_cast<std::uint16_t>(7 + k));
        const Head name = head_of(row, column);
        EXPECT_TRUE(name.blank_after) << row;
        EXPECT_EQ(name.text.substr(0, 2), "  ") << row;
        names.push_back(name.text.size() > 2 ? name.text.substr(2) : "");
        EXPECT_EQ(row.substr(text::prefix_by_width(row, column).size(), 6), "1.0000") << row;
    }
    return names;
}

class LabelCuts : public ::testing::Test, public UiFixture {
public:
    void SetUp() override { start(); }
    const tui::Buffer& diff(const CompareData& data, std::uint16_t w, std::uint16_t h) {
        state().compare = data;
        return draw_view(DiffView{Theme{}}, w, h);
    }
    const tui::Buffer& compare(const CompareData& data, std::uint16_t w, std::uint16_t h,
                               CompareSection section = CompareSection::Pivot) {
        state().compare = data;
        state().config.compare.sections = {section};
        return draw_view(CompareView{Theme{}}, w, h);
    }
};

// ---------------------------------------------------------------------------------------
// Diff: Metric Deltas

// The names' column takes only what the body leaves beside the baseline's column and the
// other runs' widest cell (half the body at most): at 80 columns, a body of 78 beside cells
// of 18 columns ("2.0000 Δ +1.0000 ↑"), names of up to 24 columns show whole.
TEST_F(LabelCuts, DiffNamesUseTheRoomTheValuesLeave) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::uint16_t width;  // the terminal's
        std::vector<std::string> shown;
        std::size_t column;  // where the baseline's values start in the body
        bool below = false;  // the values stand under their names, which take a line each
    };
    const std::vector<Case> cases = {
        {"top1 and top5 show whole at 80", {"val/accuracy_top1", "val/accuracy_top5"}, 80,
         {"val/accuracy_top1", "val/accuracy_top5"}, 20},
        {"one column narrower than the room", {std::string(23, 'm')}, 80, {std::string(23, 'm')}, 26},
        {"as wide as the room", {std::string(24, 'm')}, 80, {std::string(24, 'm')}, 27},
        {"one column wider", {std::string(25, 'm')}, 80, {std::string(23, 'm') + "\u2026"}, 27},
        {"CJK", {cjk(20)}, 80, {cjk(11) + "\u2026"}, 27},
        {"far wider than the panel", {std::string(300, 'm')}, 80, {std::string(23, 'm') + "\u2026"}, 27},
        {"far wider, at 120", {std::string(300, 'm')}, 120, {std::string(57, 'm') + "\u2026"}, 61},
        {"a sweep at 120 shows whole", {sweep_run(3, 1), sweep_run(3, 2)}, 120, {sweep_run(3, 1), sweep_run(3, 2)}, 41},
        {"a sweep at 80 is cut apart", {sweep_run(3, 1), sweep_run(3, 2)}, 80,
         {"temperature_value_0\u2026" "0001", "temperature_value_0\u2026" "0002"}, 27},
        {"alike but for a suffix, at 80", {"val/accuracy_top1_ema_averaged", "val/accuracy_top1_ema_averaged_v2"}, 80,
         {"val/accuracy_to\u2026" "averaged", "val/accuracy_top1_em\u2026_v2"}, 27},
        {"at 60 the values leave a name too little: they stand under it", {sweep_run(3, 1), sweep_run(3, 2)}, 60,
         {sweep_run(3, 1), sweep_run(3, 2)}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareRunData base = run_data("base"), other = run_data("other");
        for (const std::string& name : c.names) {
            add_metric(base, name, 1.0);
            add_metric(other, name, 2.0);
        }
        CompareData data;
        data.runs = {base, other};
        data.metric_keys = c.names;
        const tui::Buffer& buf = diff(data, c.width, 24);
        const std::string header = inner(buf, 6);
        EXPECT_EQ(head_of(header, c.column).text, "") << header;
        EXPECT_EQ(header.substr(c.column, 4), "base") << "the header lines up with the values";
        std::vector<std::string> shown;
        if (c.below) {
            for (std::size_t k = 0; k < c.names.size(); ++k) {
                shown.push_back(trim_end(inner(buf, static_cast<std::uint16_t>(7 + 2 * k))).substr(2));
                const std::string values = inner(buf, static_cast<std::uint16_t>(8 + 2 * k));
                EXPECT_EQ(trim_end(values), "  1.0000" + std::string(27, ' ') + "2.0000 \u0394 +1.0000 \u2191") << values;
            }
        } else {
            shown = names_in(buf, c.names.size(), c.column);
        }
        EXPECT_EQ(shown, c.shown);
        expect_apart(shown, c.names);
    }
}

// A compared run, as the loader labels it: its experiment's name (numbered when several
// runs share it), then its own name.
struct Labelled {
    std::string label;
    std::optional<std::string> name = std::nullopt;
};
std::vector<Labelled> sweep(int runs, int value = 3) {
    std::vector<Labelled> out;
    for (int i = 1; i <= runs; ++i) out.push_back({fmt::format("{} #{}", kSweep, i), sweep_run(value, i)});
    return out;
}
// The whole labels of sweep(runs).
std::vector<std::string> sweep_labels(int runs) {
    std::vector<std::string> out;
    for (int i = 1; i <= runs; ++i) out.push_back(fmt::format("{} #{}/{}", kSweep, i, sweep_run(3, i)));
    return out;
}

// Compare data of `runs`, each filled by fill(run, its index).
template <class Fill>
CompareData compared(const std::vector<Labelled>& runs, Fill&& fill) {
    CompareData data;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        data.runs.push_back(run_data(runs[i].label, runs[i].name));
        fill(data.runs.back(), i);
    }
    return data;
}

std::vector<std::string> labels_of(const CompareData& data) {
    std::vector<std::string> out;
    for (const CompareRunData& run : data.runs) out.push_back(run.display_label());
    return out;
}

// The texts on the rows of `buf` from `first` on that hold `holding`, split where two or more
// blanks stand between them: the titles of blocks side by side.
std::vector<std::string> titles_in(const tui::Buffer& buf, std::uint16_t first, std::string_view holding) {
    std::vector<std::string> titles;
    for (std::uint16_t y = first; y < buf.area().height; ++y) {
        const std::string row = inner(buf, y);
        if (row.find(holding) == std::string::npos) continue;
        for (std::size_t at = row.find_first_not_of(' '); at != std::string::npos;) {
            const std::size_t end = row.find("  ", at);
            titles.push_back(row.substr(at, end - at));
            at = end == std::string::npos ? end : row.find_first_not_of(' ', end);
        }
    }
    return titles;
}

// The diff's run headers: each label in its 33-column cell keeps a blank before the next
// (cut to 32 columns, ending in "…"), the experiment's part goes before the run's, and the
// labels of a header are cut apart; the cell the body's edge cuts is cut apart to what shows.
TEST_F(LabelCuts, DiffHeaderCellsKeepABlankAndTheirLabelsApart) {
    struct Case {
        const char* what;
        std::vector<Labelled> runs;  // the baseline first
        std::uint16_t width;
        std::vector<std::string> shown;  // each run's header text, in run order
    };
    const std::vector<Case> cases = {
        {"one column narrower than the cell's text", {{std::string(31, 'a')}, {std::string(31, 'b')}}, 120,
         {std::string(31, 'a'), std::string(31, 'b')}},
        {"as wide as it", {{std::string(32, 'a')}, {std::string(32, 'b')}}, 120,
         {std::string(32, 'a'), std::string(32, 'b')}},
        {"one column wider", {{std::string(33, 'a')}, {std::string(33, 'b')}}, 120,
         {std::string(31, 'a') + "\u2026", std::string(31, 'b') + "\u2026"}},
        {"a sweep's runs", sweep(3), 120,
         {"\u2026#1/temperature_value_003_c\u2026" "0001", "\u2026#2/temperature_value_003_c\u2026" "0002",
          "\u2026#3/temperature_value_003_c\u2026" "0003"}},
        {"one run name in two experiments",
         {{"exp_alpha_long_name_for_sweeps", "seed_0001"}, {"exp_bravo_long_name_for_sweeps", "seed_0001"}}, 120,
         {"exp_alpha_long_name_f\u2026/seed_0001", "exp_bravo_long_name_f\u2026/seed_0001"}},
        {"CJK", {{cjk(17)}, {kCjk, "r"}}, 120, {cjk(15) + "\u2026", kCjk + "/r"}},
        {"far wider than the panel", {{std::string(300, 'x'), "a"}, {std::string(300, 'x'), "b"}}, 120,
         {std::string(29, 'x') + "\u2026/a", std::string(29, 'x') + "\u2026/b"}},
        // The labels of the section in one room: the baseline's too, in a cell of its own.
        {"a sweep at 80: the edge's cell shows 27 columns", sweep(3), 80,
         {"\u2026#1/temperature_value_\u2026" "0001", "\u2026#2/temperature_value_\u2026" "0002",
          "\u2026#3/temperature_value_\u2026" "0003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data =
            compared(c.runs, [](CompareRunData& run, std::size_t i) { add_metric(run, "m", static_cast<double>(i)); });
        data.metric_keys = {"m"};
        const tui::Buffer& buf = diff(data, c.width, 30);
        const std::size_t body = c.width - 2;
        // Groups of the others that fit beside the names and the baseline, one header each.
        const std::size_t per_group = std::max<std::size_t>(1, (body - 18 - 33) / 33);
        std::vector<std::string> shown(c.runs.size());
        for (std::size_t first = 1, y = 6; first < c.runs.size(); first += per_group, y += 3) {
            const std::string header = inner(buf, static_cast<std::uint16_t>(y));
            for (std::size_t k = 0; k <= per_group && first + k - 1 < c.runs.size(); ++k) {
                const std::size_t run = k == 0 ? 0 : first + k - 1;
                const std::size_t start = 18 + 33 * k;
                const std::string_view cell = std::string_view(header).substr(text::prefix_by_width(header, start).size());
                const Head text = head_of(cell, 33);
                if (start + 33 <= body) {
                    EXPECT_TRUE(text.blank_after) << "cell " << k << " touches the next: " << header;
                }
                if (k == 0 && first > 1) {
                    EXPECT_EQ(text.text, shown[0]) << "every group repeats the baseline";
                }
                shown[run] = text.text;
            }
        }
        EXPECT_EQ(shown, c.shown);
        expect_apart(shown, labels_of(data));
    }
}

// The config changes name each run apart from the others, giving way to the key and the
// values, which show whole (the labels whole where they fit); a delta table's titles keep to
// their blocks while blocks share a line, the two labels of a title cut apart from the other
// titles' ("{other} - {baseline}").
TEST_F(LabelCuts, DiffConfigChangesAndTableTitlesNameTheRunsApart) {
    struct Case {
        const char* what;
        std::uint16_t width;
        std::size_t table_columns;
        bool labels_whole;                // the change lines show the runs' labels whole
        std::vector<std::string> titles;  // the other runs' table titles
    };
    const auto short_titles = [] {
        std::vector<std::string> out;
        for (int i = 2; i <= 4; ++i) out.push_back(fmt::format("\u2026#{}/te\u2026 - \u2026#1/t\u2026", i));
        return out;
    };
    std::vector<std::string> long_titles;
    for (int i = 2; i <= 4; ++i) {
        long_titles.push_back("contrastive_tempe\u2026/" + sweep_run(3, i) + " - contrastive_temp\u2026/" + sweep_run(3, 1));
    }
    const std::vector<Case> cases = {
        {"80 columns, three blocks of 18 on a line", 80, 1, false, short_titles()},
        {"120 columns, one block of 73 on a line", 120, 6, true, long_titles},
        {"60 columns, two blocks of 18 on a line", 60, 1, false, short_titles()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data = compared(sweep(4), [&](CompareRunData& run, std::size_t i) {
            run.config = nlohmann::json{{"lr", static_cast<double>(i) / 10}};
            const std::vector<CellValue> row(c.table_columns, CellValue{static_cast<double>(i)});
            run.matrix_tables.push_back({"t", table_of({row}), std::nullopt});
        });
        data.config_keys = {ConfigKey({"lr"})};
        data.table_names = {"t"};
        const tui::Buffer& buf = diff(data, c.width, 30);
        std::vector<std::string> changes;
        const std::vector<std::string> labels = labels_of(data);
        for (std::uint16_t y = 6; y < 9; ++y) {
            const std::string change = head_of(inner(buf, y), c.width).text;
            const int i = y - 4;  // runs #2 to #4 against the baseline #1
            const std::string tail = fmt::format(": lr: 0.0 \u2192 0.{}", i - 1);
            ASSERT_GE(change.size(), tail.size()) << change;
            EXPECT_EQ(change.substr(change.size() - tail.size()), tail) << "the key and the values whole";
            EXPECT_LE(text::display_width(change), c.width - 2u);
            const std::string label = change.substr(2, change.size() - tail.size() - 2);
            EXPECT_EQ(label == labels[static_cast<std::size_t>(i - 1)], c.labels_whole) << change;
            changes.push_back(label);
        }
        expect_apart(changes, {});
        const std::vector<std::string> titles = titles_in(buf, 9, " - ");
        EXPECT_EQ(titles, c.titles);
        expect_apart(titles, {});
    }
}

// A delta table's title gives each of its labels the room the other leaves: a short
// baseline leaves the rest to a long other label, a short other label the rest to a long
// baseline, and where both fit together both show whole.
TEST_F(LabelCuts, DiffTableTitlesGiveUnequalLabelsTheRoomTheyLeave) {
    const std::string long_run(70, 'n');  // "cls/" and 70 columns: 74, beyond half the room
    struct Case {
        const char* what;
        std::vector<Labelled> runs;  // the baseline first
        std::string title;
    };
    const std::vector<Case> cases = {
        {"a short baseline", {{"cls", "b"}, {"cls", long_run}}, "cls/" + long_run + " - cls/b"},
        {"a short other run", {{"cls", long_run}, {"cls", "b"}}, "cls/b - cls/" + long_run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data = compared(c.runs, [&](CompareRunData& run, std::size_t i) {
            const std::vector<CellValue> row(6, CellValue{static_cast<double>(i)});
            run.matrix_tables.push_back({"t", table_of({row}), std::nullopt});
        });
        data.table_names = {"t"};
        // A body of 118: one block of 73 on a line, its title in 116 columns.
        const tui::Buffer& buf = diff(data, 120, 20);
        EXPECT_EQ(titles_in(buf, 3, " - "), std::vector<std::string>{c.title});
    }
}

// ---------------------------------------------------------------------------------------
// Compare: the pivot

// The compared runs of a sweep, each with the metrics `names` (the first run's values 1.0).
CompareData pivot_of(const std::vector<Labelled>& runs, const std::vector<std::string>& names) {
    CompareData data = compared(runs, [&](CompareRunData& run, std::size_t i) {
        for (const std::string& name : names) add_metric(run, name, 1.0 + static_cast<double>(i));
    });
    data.metric_keys = names;
    return data;
}

// The names' column widens only into what the run columns leave: as many of them as a group
// holds beside names at their field, each as wide as the runs' labels and 3 blanks, half the
// body at most; what it cuts it cuts apart. Beside a sweep's labels (83 columns) one run
// column of 42 (39 and its blanks) in a body of 78 at 80 columns leaves the names 33 columns
// and their blank; beside short labels two columns of 13 leave them half the body.
TEST_F(LabelCuts, PivotNamesLeaveTheRunColumnsTheirRoom) {
    struct Case {
        const char* what;
        std::vector<Labelled> runs;
        std::vector<std::string> names;
        std::uint16_t width;
        std::vector<std::string> shown;
        std::size_t column;  // where the first run's values start in the body
    };
    const std::string averaged = "val/accuracy_top1_ema_averaged";
    const std::vector<Labelled> short_labels = {{"a"}, {"b"}};
    const std::vector<Case> cases = {
        {"long labels, one column narrower than the room", sweep(2), {std::string(32, 'm')}, 80,
         {std::string(32, 'm')}, 35},
        {"long labels, as wide as the room", sweep(2), {std::string(33, 'm')}, 80, {std::string(33, 'm')}, 36},
        {"long labels, one column wider", sweep(2), {std::string(34, 'm')}, 80, {std::string(32, 'm') + "\u2026"},
         36},
        {"long labels, alike but for a suffix, at 80", sweep(2), {averaged, averaged + "_v2"}, 80,
         {averaged, averaged + "_v2"}, 36},
        {"long labels, alike but for a suffix, at 60", sweep(2), {averaged, averaged + "_v2"}, 60,
         {"val/accuracy_t\u2026averaged", "val/accuracy_top1_e\u2026_v2"}, 26},
        {"long labels, far wider than the panel, at 120", sweep(2), {std::string(300, 'm')}, 120,
         {std::string(52, 'm') + "\u2026"}, 56},
        {"short labels leave half the body", short_labels, {std::string(300, 'm')}, 80,
         {std::string(37, 'm') + "\u2026"}, 41},
        {"short labels, a sweep's names", short_labels, {sweep_run(3, 1), sweep_run(3, 2)}, 80,
         {sweep_run(3, 1), sweep_run(3, 2)}, 41},
        {"short labels, CJK", short_labels, {cjk(20)}, 80, {cjk(18) + "\u2026"}, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tui::Buffer& buf = compare(pivot_of(c.runs, c.names), c.width, 24);
        EXPECT_EQ(head_of(inner(buf, 6), c.column).text, "") << "the header starts at the values' column";
        const std::vector<std::string> shown = names_in(buf, c.names.size(), c.column);
        EXPECT_EQ(shown, c.shown);
        expect_apart(shown, c.names);
    }
}

// Beside labels of 22 columns two run columns of 25 fit a body of 78 beside names at their
// field: a long name leaves them both on its rows (26 columns for the names) rather than
// push the second run into a group of its own below every row.
TEST_F(LabelCuts, PivotNamesNeverPushARunColumnIntoAnotherGroup) {
    const std::vector<Labelled> runs = {{"sweep_experiment", "run-a"}, {"sweep_experiment", "run-b"}};
    const std::string name = "model.encoder.layers.000.attention.head_00.dropout_probability";
    const tui::Buffer& buf = compare(pivot_of(runs, {name}), 80, 24);
    EXPECT_EQ(inner(buf, 6), std::string(28, ' ') + text::pad_right("sweep_experiment/run-a", 25) +
                                 text::pad_right("sweep_experiment/run-b", 25));
    EXPECT_EQ(inner(buf, 7), "  " + text::pad_to_width(names_in(buf, 1, 28).front(), 26) + text::pad_right("1.0000", 25) +
                                 text::pad_right("2.0000", 25));
}

// The pivot's header: each run's label in a column as wide as the widest and 3 blanks, within
// what the body leaves beside the names (a body of 78 and names of 18 leave labels 57
// columns), cut apart from the others' to it, the experiment's part first.
TEST_F(LabelCuts, PivotHeadersCutTheirLabelsApartToTheColumn) {
    struct Case {
        const char* what;
        std::vector<Labelled> runs;
        std::uint16_t width;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"one column narrower than the room", {{std::string(56, 'a')}, {std::string(56, 'b')}}, 80,
         {std::string(56, 'a'), std::string(56, 'b')}},
        {"as wide as it", {{std::string(57, 'a')}, {std::string(57, 'b')}}, 80,
         {std::string(57, 'a'), std::string(57, 'b')}},
        {"one column wider", {{std::string(58, 'a')}, {std::string(58, 'b')}}, 80,
         {std::string(56, 'a') + "\u2026", std::string(56, 'b') + "\u2026"}},
        {"a sweep's runs", sweep(3), 80,
         {"contrastive_tempe\u2026/" + sweep_run(3, 1), "contrastive_tempe\u2026/" + sweep_run(3, 2),
          "contrastive_tempe\u2026/" + sweep_run(3, 3)}},
        {"a sweep's runs at 120 show whole", sweep(3), 120,
         {kSweep + " #1/" + sweep_run(3, 1), kSweep + " #2/" + sweep_run(3, 2), kSweep + " #3/" + sweep_run(3, 3)}},
        {"CJK", {{cjk(30)}, {kCjk, "r"}}, 80, {cjk(28) + "\u2026", kCjk + "/r"}},
        {"far wider than the panel", {{std::string(300, 'x'), "a"}, {std::string(300, 'x'), "b"}}, 80,
         {std::string(54, 'x') + "\u2026/a", std::string(54, 'x') + "\u2026/b"}},
        {"short labels share a header and never touch", {{"run_a"}, {"run_b"}, {"run_c_longest"}}, 80,
         {"run_a", "run_b", "run_c_longest"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CompareData data = pivot_of(c.runs, {"m"});
        const tui::Buffer& buf = compare(data, c.width, 30);
        const std::size_t body = c.width - 2;
        const std::size_t w = compare_run_text_width(data, body - 18);
        const std::size_t per_group = std::max<std::size_t>(1, (body - 18) / (w + 3));
        std::vector<std::string> shown;
        for (std::size_t first = 0, y = 6; first < c.runs.size(); first += per_group, y += 3) {
            const std::string header = inner(buf, static_cast<std::uint16_t>(y));
            for (std::size_t k = 0; k < per_group && first + k < c.runs.size(); ++k) {
                const std::size_t start = 18 + (w + 3) * k;
                const std::string_view cell = std::string_view(header).substr(text::prefix_by_width(header, start).size());
                const Head label = head_of(cell, w + 3);
                EXPECT_LE(text::display_width(label.text), w) << "three blanks before the next: " << header;
                shown.push_back(label.text);
            }
        }
        EXPECT_EQ(shown, c.shown);
        expect_apart(shown, labels_of(data));
    }
}

// The titles of a table's blocks: each keeps to its block while blocks share a line (a table
// of one column: blocks of 16, three on a line at 80), else it has the body's width; the
// labels are cut apart.
TEST_F(LabelCuts, CompareTableTitlesKeepToTheirBlocks) {
    struct Case {
        const char* what;
        std::uint16_t width;
        std::size_t table_columns;
        std::vector<std::string> titles;
    };
    const std::vector<std::string> whole = sweep_labels(3);
    const std::vector<Case> cases = {
        {"80 columns, three blocks of 16 on a line", 80, 1,
         {"\u2026#1/tempe\u2026" "0001", "\u2026#2/tempe\u2026" "0002", "\u2026#3/tempe\u2026" "0003"}},
        {"120 columns, one block of 86 on a line", 120, 8, whole},
        {"60 columns, one block of 56 on a line", 60, 5,
         {"contrastive_temp\u2026/" + sweep_run(3, 1), "contrastive_temp\u2026/" + sweep_run(3, 2),
          "contrastive_temp\u2026/" + sweep_run(3, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data = compared(sweep(3), [&](CompareRunData& run, std::size_t) {
            const std::vector<CellValue> row(c.table_columns, CellValue{1.0});
            run.matrix_tables.push_back({"t", table_of({row}), std::nullopt});
        });
        data.table_names = {"t"};
        const std::vector<std::string> titles = titles_in(compare(data, c.width, 30, CompareSection::Tables), 6, "tempe");
        EXPECT_EQ(titles, c.titles);
        expect_apart(titles, whole);
    }
}

// ---------------------------------------------------------------------------------------
// Compare: the curves' legends

// The rows of `buf` between its borders.
std::vector<std::string> inner_rows(const tui::Buffer& buf) {
    std::vector<std::string> rows;
    for (std::uint16_t y = 0; y < buf.area().height; ++y) rows.push_back(inner(buf, y));
    return rows;
}

// An entry "{run label}: {curve}" gives up the run label's experiment part, then its run
// part, before the curve's name; the entries of a legend are cut apart, and none is wider
// than the legend's line (the body less two blanks and "── ": 73 columns at 80).
TEST_F(LabelCuts, CompareLegendEntriesKeepTheCurveAndStayApart) {
    struct Case {
        const char* what;
        std::vector<Labelled> runs;
        std::vector<std::string> curves;  // of one chart
        std::uint16_t width;
        std::vector<std::string> shown;   // member by member, run by run
    };
    const std::vector<std::string> both = {"train/loss_step", "train/loss_epoch"};
    // Entries member by member, run by run: "{label}{cut}: {curve}" for each curve and run.
    const auto entries = [&](const std::vector<std::string>& labels, const std::vector<std::string>& curves) {
        std::vector<std::string> out;
        for (const std::string& curve : curves) {
            for (const std::string& label : labels) out.push_back(label + ": " + curve);
        }
        return out;
    };
    const std::string a61(61, 'a'), b61(61, 'b'), a62(62, 'a'), b62(62, 'b');
    const std::vector<Case> cases = {
        // "{61}: loss_step" is one column narrower than the line, "{61}: loss_epoch" as wide.
        {"one column narrower, and as wide", {{a61}, {b61}}, both, 80,
         entries({a61, b61}, {"loss_step", "loss_epoch"})},
        // "{62}: loss_epoch" is one column wider: the run's label gives, the same beside both
        // of its curves.
        {"as wide, and one column wider", {{a62}, {b62}}, both, 80,
         entries({std::string(60, 'a') + "\u2026", std::string(60, 'b') + "\u2026"}, {"loss_step", "loss_epoch"})},
        {"a sweep at 80 gives up the experiment's part", sweep(2), both, 80,
         entries({"contrastive_temperatu\u2026/" + sweep_run(3, 1), "contrastive_temperatu\u2026/" + sweep_run(3, 2)},
                 {"loss_step", "loss_epoch"})},
        {"a sweep at 60", sweep(2), both, 60,
         entries({"c\u2026/" + sweep_run(3, 1), "c\u2026/" + sweep_run(3, 2)}, {"loss_step", "loss_epoch"})},
        {"a sweep at 120 shows whole", sweep(2), both, 120, entries(sweep_labels(2), {"loss_step", "loss_epoch"})},
        {"a sweep in a chart of one curve", sweep(2), {"loss"}, 60,
         {"contrastive_t\u2026/" + sweep_run(3, 1), "contrastive_t\u2026/" + sweep_run(3, 2)}},
        {"a sweep in a chart of one curve at 40: the labels are cut apart", sweep(2), {"loss"}, 40,
         {"\u2026#1/temperature_value_003_co\u2026" "0001", "\u2026#2/temperature_value_003_co\u2026" "0002"}},
        {"CJK", {{cjk(40), "a"}, {cjk(40), "b"}}, both, 80,
         entries({cjk(29) + "\u2026/a", cjk(29) + "\u2026/b"}, {"loss_step", "loss_epoch"})},
        {"far wider than the panel", {{std::string(300, 'x'), "a"}, {std::string(300, 'x'), "b"}}, both, 80,
         entries({std::string(58, 'x') + "\u2026/a", std::string(58, 'x') + "\u2026/b"}, {"loss_step", "loss_epoch"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompareData data = compared(c.runs, [&](CompareRunData& run, std::size_t) {
            for (const std::string& curve : c.curves) {
                run.curve_series.emplace_back(curve, std::vector<SeriesPoint>{{0, 1.0}, {1, 0.5}});
            }
        });
        data.curve_names = c.curves;
        const std::vector<std::string> shown = legend_entries(inner_rows(compare(data, c.width, 40, CompareSection::Curves)));
        EXPECT_EQ(shown, c.shown);
        for (const std::string& entry : shown) EXPECT_LE(text::display_width(entry), c.width - 2u - 5u) << entry;
        std::vector<std::string> whole;
        for (const std::string& curve : c.curves) {
            for (const std::string& label : labels_of(data)) {
                whole.push_back(c.curves.size() == 1 ? label : label + ": " + curve.substr(curve.find('/') + 1));
            }
        }
        expect_apart(shown, whole);
    }
}

// ---------------------------------------------------------------------------------------
// The selection window

// Its labels "{experiment}/{run}", with what tells equal ones apart of the experiments' paths
// in front, in the 31 columns after "★ " or "· ": the experiment's part and the path go
// before the run's, and the labels of the window are cut apart.
TEST(SelectionLabelCuts, TheRunsPartStaysAndTheLabelsStayApart) {
    struct Mark {
        std::string experiment;  // its path; its name is the last part
        std::optional<std::string> run;
        std::string id = {};  // "r{index}" when not given
    };
    struct Case {
        const char* what;
        std::vector<Mark> marks;
        std::vector<std::string> shown;
    };
    std::vector<Mark> sweep_marks;
    for (int i = 1; i <= 3; ++i) sweep_marks.push_back({"sweeps/" + kSweep, sweep_run(3, i)});
    const std::vector<Case> cases = {
        {"one column narrower than the room", {{"exp", std::string(26, 'n')}}, {"exp/" + std::string(26, 'n')}},
        {"as wide as it", {{"exp", std::string(27, 'n')}}, {"exp/" + std::string(27, 'n')}},
        {"one column wider: the experiment gives", {{"exp", std::string(28, 'n')}}, {"e\u2026/" + std::string(28, 'n')}},
        {"a sweep", sweep_marks,
         {"\u2026/temperature_value_003_co\u2026" "0001", "\u2026/temperature_value_003_co\u2026" "0002",
          "\u2026/temperature_value_003_co\u2026" "0003"}},
        // Each label shows its experiment's whole path in place of its name, once; the run's
        // part stays, and the part of the path that tells them apart shows.
        {"one run name in two experiments of one name",
         {{"a/exp_long_name_for_sweeps", "temperature_seed_0001"}, {"b/exp_long_name_for_sweeps", "temperature_seed_0001"}},
         {"a/exp_lo\u2026/temperature_seed_0001", "b/exp_lo\u2026/temperature_seed_0001"}},
        {"CJK", {{"exp", cjk(20)}}, {"\u2026/" + cjk(14) + "\u2026"}},
        // A nameless run's part is its short id, the last 8 bytes of its id.
        {"two nameless runs of one experiment",
         {{"cls", std::nullopt, "01J9ZK3Wrun1tail"}, {"cls", std::nullopt, "01J9ZK3Wrun2tail"}},
         {"cls/run1tail", "cls/run2tail"}},
        {"a nameless run of a long experiment name keeps its short id",
         {{kSweep, std::nullopt, "01J9ZK3Wrun1tail"}, {kSweep, std::nullopt, "01J9ZK3Wrun2tail"}},
         {"contrastive_temperatu\u2026/run1tail", "contrastive_temperatu\u2026/run2tail"}},
        {"far wider than the panel", {{"exp", std::string(300, 'n') + "_a"}, {"exp", std::string(300, 'n') + "_b"}},
         {"\u2026/" + std::string(27, 'n') + "\u2026a", "\u2026/" + std::string(27, 'n') + "\u2026b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiFixture fx;
        std::set<std::string> made;
        std::vector<std::string> marked;
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            // Each experiment on the path, parents first.
            std::string parent;
            for (std::size_t slash = 0; slash != std::string::npos;) {
                slash = c.marks[i].experiment.find('/', slash + 1);
                const std::string path = c.marks[i].experiment.substr(0, slash);
                if (made.insert(path).second) {
                    fx.store.add_experiment("e:" + path, path,
                                            parent.empty() ? std::nullopt : std::optional<std::string_view>(parent));
                }
                parent = "e:" + path;
            }
            marked.push_back(c.marks[i].id.empty() ? fmt::format("r{}", i) : c.marks[i].id);
            fx.store.add_run(marked.back(), parent, "completed", "2024-01-01T00:00:00Z", c.marks[i].run);
        }
        AppState& state = fx.start();
        state.marked_runs = marked;
        const std::uint16_t w = 80, h = 24;
        const tui::Buffer& buf = fx.draw_view(SelectionWindow{Theme{}}, w, h);
        std::vector<std::string> shown;
        for (std::size_t j = 0; j < c.marks.size(); ++j) {
            const auto y = static_cast<std::uint16_t>(h - 1 - c.marks.size() + j);
            std::string row;
            for (std::uint16_t x = w - 35 + 3; x < w - 1; ++x) row += buf.cell(x, y)->symbol;
            while (!row.empty() && row.back() == ' ') row.pop_back();
            shown.push_back(row);
        }
        EXPECT_EQ(shown, c.shown);
        expect_apart(shown, {});
    }
}

// ---------------------------------------------------------------------------------------
// One run, one label, on every line of a section

// The report's sweep: experiments alike but for their schedule, each holding seeds 1 to 3 and
// seed 1 run again under its name, every run with several long config keys of its own values,
// two metrics and a group of two curves.
constexpr const char* kSchedules[] = {"linear", "constant", "cosine"};
std::string schedule_run(const char* schedule, int seed, bool again = false) {
    return fmt::format("r-{}-{}{}", schedule, seed, again ? "-again" : "");
}

class SectionLabels : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("p", "pretraining");
        int n = 0;
        for (const char* schedule : kSchedules) {
            ++n;
            const std::string middle = fmt::format("pretraining/pretraining_resnet50_imagenet_{}_schedule_temperature_sweep_long_run", schedule);
            store.add_experiment(fmt::format("m-{}", schedule), middle, "p", fmt::format("2024-01-0{}T00:00:00Z", n));
            const std::string leaf = fmt::format("l-{}", schedule);
            store.add_experiment(leaf, middle + "/seeds", fmt::format("m-{}", schedule), fmt::format("2024-01-0{}T00:00:01Z", n));
            for (int seed = 1; seed <= 4; ++seed) {
                const bool again = seed == 4;
                const int s = again ? 1 : seed;
                const std::string id = schedule_run(schedule, s, again);
                store.add_run(id, leaf, "completed", fmt::format("2024-02-0{}T1{}:00:00Z", n, seed),
                              fmt::format("contrastive_temperature_sweep_run_seed_{:04}", s));
                const int v = 10 * n + seed;
                nlohmann::json config;
                config["optimizer"]["scheduler"]["kind"] = fmt::format("{}_with_warmup", schedule);
                config["optimizer"]["scheduler"]["warmup_steps_stage_1_linear_decay_value"] = 100 * v;
                config["optimizer"]["scheduler"]["warmup_steps_stage_2_linear_decay_value"] = 0.01 * v;
                config["model"]["encoder"]["layers"]["000"]["attention"]["head_00"]["dropout_probability"] = 0.001 * v;
                config["lr"] = 0.1 * seed;
                store.exec(fmt::format("UPDATE runs SET config = '{}' WHERE id = '{}'", config.dump(), id));
                store.add_metric(id, "validation/accuracy_top1_exponential_moving_avg", 10, 0.01 * v);
                store.add_metric(id, "validation/cross_entropy_loss_per_token", 10, 1.0 - 0.01 * v);
                for (int step = 0; step < 3; ++step) {
                    store.add_curve_point(id, "train/acc", step, 0.1 * step + 0.01 * v);
                    store.add_curve_point(id, "train/loss", step, 1.0 - 0.1 * step);
                }
            }
        }
        start();
    }

    // The rows of the full-screen view inside its borders, with the palette entry each row's
    // first text is drawn in (none for the default colour).
    struct Row {
        std::string text;
        std::optional<tui::Color> colour;
        std::uint16_t y;
    };
    std::vector<Row> body_rows() {
        road.frame(state());
        const tui::Buffer& buf = road.last_frame();
        std::vector<Row> rows;
        for (std::uint16_t y = 1; y + 1 < buf.area().height; ++y) {
            Row row{trim_end(inner(buf, y)), std::nullopt, y};
            const std::size_t at = row.text.find_first_not_of(' ');
            if (at != std::string::npos) {
                const tui::Color fg = buf.cell(static_cast<std::uint16_t>(1 + text::display_width(row.text.substr(0, at))), y)->fg;
                if (fg != tui::colors::Reset) row.colour = fg;
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    KeyRoad road;
};

// The rows of the section under `heading` (its rule skipped), down to the next section's
// heading or two blank rows (the body's end), its blank rows between groups left out.
template <class Row>
std::vector<Row> section(const std::vector<Row>& rows, std::string_view heading) {
    const std::string rule = "  " + dashes(3);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].text != "  " + std::string(heading)) continue;
        std::vector<Row> out;
        for (std::size_t k = y + 2; k < rows.size(); ++k) {
            if (k + 1 < rows.size() && rows[k + 1].text.rfind(rule, 0) == 0) break;
            if (k + 1 < rows.size() && rows[k].text.empty() && rows[k + 1].text.empty()) break;
            if (!rows[k].text.empty()) out.push_back(rows[k]);
        }
        return out;
    }
    return {};
}

// Within a section, a run's label reads the same on every line that names it (the baseline in
// every group's header too), and two runs' labels differ: the diff's metric headers and config
// changes, whose keys give way to the labels (but a label cutting a key takes no more than half
// the line) and whose values show whole, and the compare's
// legends of a group of curves. With seed 0001 of the three schedules (the report's), and with
// six runs: seed 0001 twice in two experiments, beside another seed.
TEST_F(SectionLabels, ARunReadsTheSameOnEveryLineOfASection) {
    struct Case {
        const char* what;
        std::vector<std::string> marks;  // the first is the baseline
    };
    const std::vector<Case> cases = {
        {"seed 0001 of the three schedules, linear the baseline",
         {schedule_run("linear", 1), schedule_run("constant", 1), schedule_run("cosine", 1)}},
        {"six runs, two of them seed 0001 again",
         {schedule_run("linear", 1), schedule_run("linear", 1, true), schedule_run("constant", 1),
          schedule_run("constant", 1, true), schedule_run("cosine", 1), schedule_run("cosine", 2)}},
    };
    for (const Case& c : cases) {
        for (const std::uint16_t width : {80, 60, 120, 160}) {
            SCOPED_TRACE(fmt::format("{} at {} columns", c.what, width));
            state().marked_runs = c.marks;
            state().marks_changed();
            road.restart();
            road.resize(width, 90);
            road.press_all(state(), {ch('c'), shift('D'), shift('G')});
            ASSERT_EQ(state().view(), ViewMode::Diff);
            const std::vector<Row> rows = body_rows();
            std::vector<std::pair<tui::Color, std::string>> label_of;  // by the run's colour
            std::set<std::string> labels;
            const auto same_label = [&](std::optional<tui::Color> colour, const std::string& label, const std::string& row) {
                const tui::Color key = colour.value_or(tui::colors::Reset);
                const auto at = std::find_if(label_of.begin(), label_of.end(), [&](const auto& l) { return l.first == key; });
                if (at == label_of.end()) {
                    label_of.emplace_back(key, label);
                    EXPECT_TRUE(labels.insert(label).second) << "two runs read " << label;
                } else {
                    EXPECT_EQ(at->second, label) << "a run named another way: " << row;
                }
            };

            // The metric headers: the baseline's label, bold in the default colour, then the
            // others' in their colours, each in a cell of 33 columns.
            const tui::Buffer& buf = road.last_frame();
            for (const Row& row : section(rows, "Metric Deltas")) {
                const std::size_t first = text::display_width(row.text.substr(0, row.text.find_first_not_of(' ')));
                const bool header = (buf.cell(static_cast<std::uint16_t>(1 + first), row.y)->modifier & tui::Modifier::Bold) ==
                                    tui::Modifier::Bold;
                if (!header) continue;  // the metrics' rows
                for (std::size_t column = first; column < text::display_width(row.text); column += 33) {
                    const std::string_view rest = std::string_view(row.text).substr(text::prefix_by_width(row.text, column).size());
                    const tui::Color fg = buf.cell(static_cast<std::uint16_t>(1 + column), row.y)->fg;
                    same_label(fg == tui::colors::Reset ? std::nullopt : std::optional<tui::Color>(fg),
                               head_of(rest, 33).text, row.text);
                }
            }
            EXPECT_EQ(label_of.size(), c.marks.size()) << "every run has a header";

            // The config changes: "{run}: {key}: {values}", the values on the next line where
            // they leave the key too little.
            label_of.clear();
            labels.clear();
            std::map<std::string, std::set<std::string>> keys_of;  // each run's keys
            const std::vector<Row> changes = section(rows, "Config Changes");
            ASSERT_FALSE(changes.empty());
            for (std::size_t k = 0; k < changes.size(); ++k) {
                const std::string& row = changes[k].text;
                ASSERT_EQ(row.rfind("  ", 0), 0u) << row;
                const std::size_t label_end = row.find(": ");
                ASSERT_NE(label_end, std::string::npos) << row;
                const std::string label = row.substr(2, label_end - 2);
                same_label(changes[k].colour, label, row);
                const std::size_t key_end = row.find(':', label_end + 2);
                ASSERT_NE(key_end, std::string::npos) << row;
                const std::string key = row.substr(label_end + 2, key_end - label_end - 2);
                EXPECT_TRUE(keys_of[label].insert(key).second) << "two keys of a run read the same: " << row;
                // A label takes no more than half of what the line leaves beside its two colons
                // from a key it cuts.
                if (key.find(text::kEllipsis) != std::string::npos) {
                    EXPECT_LE(text::display_width(label), (width - 2u - 2u - 3u) / 2) << "a key cut for a long label: " << row;
                }
                std::string values = row.substr(key_end + 1);
                if (values.empty()) {
                    ASSERT_LT(k + 1, changes.size()) << "values below the last line";
                    values = changes[++k].text;
                    EXPECT_EQ(values.rfind("  ", 0), 0u) << "the values under the key, at the line's indent: " << values;
                    EXPECT_EQ(changes[k].colour, changes[k - 1].colour);
                }
                EXPECT_NE(values.find(" \u2192 "), std::string::npos) << row;
                EXPECT_EQ(values.find(text::kEllipsis), std::string::npos) << "the values whole: " << values;
            }
            EXPECT_EQ(label_of.size(), c.marks.size() - 1) << "every other run changed";

            // The compare's legend of train/acc and train/loss: every run's dataset of each,
            // "{label}: acc" then "{label}: loss" in the same order of runs.
            // Tall enough that the selection window stands below the legends.
            road.resize(width, 240);
            road.press_all(state(), {shift('C')});
            std::vector<std::string> plain_rows;
            for (const Row& row : body_rows()) plain_rows.push_back(row.text);
            std::vector<std::string> acc, loss;
            for (const std::string& entry : legend_entries(plain_rows)) {
                const std::size_t colon = entry.rfind(": ");
                ASSERT_NE(colon, std::string::npos) << entry;
                (entry.substr(colon + 2) == "acc" ? acc : loss).push_back(entry.substr(0, colon));
            }
            EXPECT_EQ(acc.size(), c.marks.size());
            EXPECT_EQ(acc, loss) << "a run's label differs between its curves";
            EXPECT_EQ(std::set<std::string>(acc.begin(), acc.end()).size(), acc.size()) << "two runs read the same";
            state().leave_compare();
        }
    }
}

}  // namespace
}  // namespace quillet
