#include "ui/explorer/info_tab.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/json_text.h"
#include "support/time_zone.h"
#include "tui/paragraph.h"
#include "ui/explorer/detail.h"
#include "ui/screen/layout.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using info_tab::ConfigRow;
using tui::Line;
using ui_test::plain;
using tui::Style;

// gtest's Test has a Run() member, which hides the record's name inside test bodies.
using RunRecord = quillet::Run;

const Theme kTheme{};
const Style kBold = Style{}.add(tui::Modifier::Bold);
const Style kMath = Style{}.fg_(kTheme.warning).add(tui::Modifier::Italic);

RunRecord bare_run() {
    RunRecord run;
    run.id = "r1";
    run.experiment_id = "e1";
    run.status = RunStatus(RunStatusKind::Archived);
    run.started_at = "2024-01-02T03:04:05Z";
    return run;
}

TEST(InfoTab, FieldRows) {
    test_support::WithTimeZone utc("UTC0");
    struct Case {
        const char* what;
        void (*change)(RunRecord&);
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"only the fields every run has", [](RunRecord&) {},
         {"  Run ID  r1", "  Status  archived", "  Time    2024-01-02 03:04:05"}},
        {"every optional field",
         [](RunRecord& r) {
             r.name = "";
             r.ended_at = "2024-01-02T05:00:00+01:00";
             r.hostname = "gpu1";
             r.git_sha = "abc123";
         },
         {"  Run ID   r1", "  Name     ", "  Status   archived", "  Time     2024-01-02 03:04:05 \u2192 2024-01-02 04:00:00",
          "  Host     gpu1", "  Git SHA  abc123"}},
        {"host without commit keeps the narrow labels", [](RunRecord& r) { r.hostname = "h"; },
         {"  Run ID  r1", "  Status  archived", "  Time    2024-01-02 03:04:05", "  Host    h"}},
        {"a time that does not parse is shown as stored", [](RunRecord& r) { r.started_at = "yesterday"; },
         {"  Run ID  r1", "  Status  archived", "  Time    yesterday"}},
    };
    for (const Case& c : cases) {
        RunRecord run = bare_run();
        c.change(run);
        const auto lines = info_tab::lines(run, InfoConfig{}, kTheme);
        EXPECT_EQ(plain(lines), c.lines) << c.what;
        for (const Line& line : lines) {
            ASSERT_EQ(line.spans.size(), 2u);
            EXPECT_EQ(line.spans[0].style, kBold) << line.plain();
        }
    }
}

TEST(InfoTab, TimeFormatAndStatusStyles) {
    test_support::WithTimeZone zone("EST5");
    InfoConfig info;
    info.time_format = "%d/%m %H:%M";
    const std::vector<std::pair<std::string, Style>> statuses = {
        {"completed", kTheme.completed_style},
        {"running", kTheme.running_style},
        {"failed", kTheme.failed_style},
        {"archived", Style{}},
        {"Failed", Style{}},
    };
    for (const auto& [status, style] : statuses) {
        RunRecord run = bare_run();
        run.status = RunStatus::from_text(status);
        const auto lines = info_tab::lines(run, info, kTheme);
        EXPECT_EQ(lines[1].spans[1].style, style) << status;
        EXPECT_EQ(lines[2].plain(), "  Time    01/01 22:04");
    }
}

std::vector<ConfigRow> flattened(const std::string& json) {
    std::vector<ConfigRow> rows;
    const auto parsed = parse_json_limited(json);
    EXPECT_TRUE(parsed) << json;
    if (parsed) {
        for (const auto& [name, member] : parsed->items()) info_tab::flatten(name, member, rows);
    }
    return rows;
}

TEST(InfoTab, Flattening) {
    struct Case {
        std::string json;
        std::vector<ConfigRow> rows;
    };
    const std::vector<Case> cases = {
        {R"({"a": {"b": 1}})", {{"a.b", "1"}}},
        {R"({"opt": {"adam": {"beta1": 0.9}, "name": "adam"}})", {{"opt.adam.beta1", "0.9"}, {"opt.name", "adam"}}},
        {R"({"n": null, "t": true, "f": false, "s": "say \"hi\""})",
         {{"f", "false"}, {"n", "null"}, {"s", "say \"hi\""}, {"t", "true"}}},
        {R"({"i": -3, "u": 18446744073709551615, "one": 1.0, "q": 0.25, "big": 1e16, "tiny": 1.5e-7, "e": 2E3})",
         {{"big", "1e16"}, {"e", "2000.0"}, {"i", "-3"}, {"one", "1.0"}, {"q", "0.25"}, {"tiny", "1.5e-7"},
          {"u", "18446744073709551615"}}},
        {R"({"list": [1, 2.0, "x", null, true, {"k": [ ]}], "nested": [[1, 2], []]})",
         {{"list", R"([1,2.0,"x",null,true,{"k":[]}])"}, {"nested", "[[1,2],[]]"}}},
        {R"({"empty": {}, "deep": {"er": {}}, "z": 1})", {{"z", "1"}}},
        // Byte-wise order: capitals before lower case, a shorter name before its extensions.
        {R"({"b": 1, "B": 2, "a": {"y": 1, "x": 2}, "a.x": 3})", {{"B", "2"}, {"a.x", "2"}, {"a.y", "1"}, {"a.x", "3"}, {"b", "1"}}},
        {R"({"é": "\u00e9", "tab": "a\tb"})", {{"tab", "a\tb"}, {"é", "é"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(flattened(c.json), c.rows) << c.json;
}

std::string nested(std::size_t depth) {
    std::string json = "[1]";
    for (std::size_t i = 1; i < depth; ++i) json = R"({"a":)" + json + "}";
    return json;
}

TEST(InfoTab, ConfigSection) {
    struct Case {
        const char* what;
        std::optional<std::string> config;
        std::vector<std::string> fields;
        std::vector<std::string> section;  // the lines after the field rows
    };
    const std::vector<Case> cases = {
        {"no config, no section", std::nullopt, {}, {}},
        {"an empty object: the heading alone", "{}", {}, {"", "Config"}},
        {"an array shows raw", "[1, 2]", {}, {"", "Config", "  [1, 2]"}},
        {"text that is not JSON shows raw", "lr=0.1", {}, {"", "Config", "  lr=0.1"}},
        {"a short key list is padded to 4", R"({"lr": 0.1, "bs": 32})", {}, {"", "Config", "  bs    32", "  lr    0.1"}},
        {"the widest key sets the column", R"({"seed": 1, "optimizer": {"lr": 0.1}})", {},
         {"", "Config", "  optimizer.lr  0.1", "  seed          1"}},
        {"excludes only: everything else stays", R"({"seed": 1, "lr": 0.1, "bs": 8})", {"!seed"},
         {"", "Config", "  bs    8", "  lr    0.1"}},
        {"includes and excludes", R"({"model": {"depth": 4, "debug": {"level": 2}}, "seed": 1})",
         {"model.**", "!model.debug.*"}, {"", "Config", "  model.depth  4"}},
        {"nothing passes: heading alone", R"({"seed": 1})", {"lr"}, {"", "Config"}},
        // Padding counts display columns, not bytes: a key of multi-byte characters ends its
        // column where the others do.
        {"padding by columns", R"({"ééé": 1, "abcdef": 2})", {}, {"", "Config", "  abcdef  2", "  ééé     1"}},
    };
    for (const Case& c : cases) {
        RunRecord run = bare_run();
        run.config = c.config;
        InfoConfig info;
        info.fields = c.fields;
        auto lines = plain(info_tab::lines(run, info, kTheme));
        lines.erase(lines.begin(), lines.begin() + 3);
        EXPECT_EQ(lines, c.section) << c.what;
    }
}

// A config nested deeper than the JSON reader's limit shows as its raw text, like one that
// does not parse; at the limit it still flattens.
TEST(InfoTab, ConfigNestingLimit) {
    std::string key = "a";
    for (std::size_t i = 1; i + 1 < JSON_NESTING_LIMIT; ++i) key += ".a";
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {JSON_NESTING_LIMIT, "  " + key + "  [1]"},
        {JSON_NESTING_LIMIT + 1, "  " + nested(JSON_NESTING_LIMIT + 1)},
    };
    for (const auto& [depth, row] : cases) {
        RunRecord run = bare_run();
        run.config = nested(depth);
        const auto lines = plain(info_tab::lines(run, InfoConfig{}, kTheme));
        ASSERT_EQ(lines.size(), 6u) << depth;
        EXPECT_EQ(lines[5], row) << depth;
    }
}

TEST(InfoTab, ConfigRowStyles) {
    RunRecord run = bare_run();
    run.config = R"({"lr": 0.1})";
    const auto lines = info_tab::lines(run, InfoConfig{}, kTheme);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(lines[3].spans.empty());
    EXPECT_EQ(lines[4].spans[0].style, kBold);
    EXPECT_EQ(lines[5].spans[0].style, Style{}.fg_(kTheme.accent_dim));
    EXPECT_EQ(lines[5].spans[1].style, Style{});
}

struct SpanOf {
    std::string text;
    bool math;
    friend bool operator==(const SpanOf&, const SpanOf&) = default;
};
std::ostream& operator<<(std::ostream& os, const SpanOf& s) { return os << (s.math ? "math:" : "") << '"' << s.text << '"'; }

TEST(InfoTab, NoteLines) {
    struct Case {
        std::string line;
        std::vector<SpanOf> spans;  // after the two leading blanks
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"plain words", {{"plain words", false}}},
        {"loss is $\\mathcal{L} = \\sum_i \\ell_i$ here",
         {{"loss is ", false}, {" L = \u03a3\u208bi \u2113\u208bi ", true}, {" here", false}}},
        {"$$\\alpha$$", {{" \u03b1 ", true}}},
        {"$$a$$$$b$$ c", {{" a ", true}, {" b ", true}, {" c", false}}},
        {"cost $5 and then $6", {{"cost ", false}, {" 5 and then ", true}, {"6", false}}},
        // "$$" is sought in the whole rest first, so the single pair before it stays text.
        {"$x$ and $$y$$", {{"$x$ and ", false}, {" y ", true}}},
        {"open $$\\alpha to the end", {{"open ", false}, {"$$\\alpha to the end", true}}},
        {"open $\\alpha to the end", {{"open ", false}, {"$\\alpha to the end", false}}},
        {"$$a$$ then $b", {{" a ", true}, {" then ", false}, {"$b", false}}},
        {"$$$$", {{"  ", true}}},
    };
    for (const Case& c : cases) {
        const Line line = info_tab::note_line(c.line, kTheme);
        ASSERT_FALSE(line.spans.empty());
        EXPECT_EQ(line.spans[0].content, "  ");
        std::vector<SpanOf> got;
        for (std::size_t i = 1; i < line.spans.size(); ++i) {
            const auto& s = line.spans[i];
            EXPECT_TRUE(s.style == kMath || s.style == Style{}) << c.line;
            got.push_back({s.content, s.style == kMath});
        }
        EXPECT_EQ(got, c.spans) << c.line;
    }
}

TEST(InfoTab, NotesSection) {
    RunRecord run = bare_run();
    run.config = "{}";
    run.notes = "one\r\ntwo\n\nthree $\\pi$\n";
    const auto lines = info_tab::lines(run, InfoConfig{}, kTheme);
    EXPECT_EQ(plain(lines), (std::vector<std::string>{"  Run ID  r1", "  Status  archived", lines[2].plain(), "",
                                                      "Config", "", "Notes", "  one", "  two", "  ", "  three  \u03c0 "}));
    EXPECT_EQ(lines[6].spans[0].style, kBold);
    run.notes = "";
    EXPECT_EQ(plain(info_tab::lines(run, InfoConfig{}, kTheme)).back(), "Notes");
    run.notes = "a\rb";  // a carriage return alone stays in the line (it is never drawn)
    EXPECT_EQ(plain(info_tab::lines(run, InfoConfig{}, kTheme)).back(), "  a\rb");
}

// The Info tab inside the detail panel: drawing, heights and scrolling.
class InfoPanelTest : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e1", "mnist");
        store.add_run("r1", "e1", "completed", "2024-02-01T00:00:00Z", "first");
        store.exec("UPDATE runs SET config = '{\"lr\": 0.1}', notes = 'n1\nn2\nn3\nn4\nn5\nn6 and a long line that wraps "
                   "around the narrow body' WHERE id = 'r1'");
        AppState& s = start();
        test_support::select_experiment_at(s, 0);
        (void)s.refresh_runs();
        test_support::select_run_at(s, 0);
        s.back_to_explorer(Focus::Detail);
        panel.tab = DetailTab::Info;
    }
    std::vector<std::string> draw(std::uint16_t w, std::uint16_t h) { return draw_view(panel, w, h).rows(); }
    DetailPanel panel{Theme{}};
};

TEST_F(InfoPanelTest, DrawsBelowTheTabBarAndRecordsHeights) {
    const auto rows = draw(40, 10);
    EXPECT_EQ(rows[1].rfind("\u2502 [Summary] [Info]", 0), 0u) << rows[1];
    EXPECT_EQ(rows[3].rfind("\u2502  Run ID  r1", 0), 0u) << rows[3];
    // Four field rows, Config with one row, Notes with six lines, the last of them two rows
    // at 38 columns.
    EXPECT_EQ(state().info_content_height, 4u + 3u + 8u + 1u);
    EXPECT_EQ(state().info_viewport_height, 6u);
}

TEST_F(InfoPanelTest, ScrollStopsWhenTheLastWrappedRowReachesTheBottom) {
    draw(40, 10);
    const std::uint64_t limit = state().info_content_height - state().info_viewport_height;
    for (int i = 0; i < 30; ++i) panel.handle_key(ui_test::ch('j'), state());
    EXPECT_EQ(state().info_scroll, limit);
    EXPECT_EQ(state().summary_scroll, 0);
    const auto rows = draw(40, 10);
    // Scrolled by rows after wrapping: the wrapped notes line ends on the bottom row.
    EXPECT_EQ(rows[3].rfind("\u2502  n2", 0), 0u) << rows[3];
    EXPECT_EQ(rows[7].rfind("\u2502  n6 and a long line", 0), 0u) << rows[7];
    EXPECT_EQ(rows[8].rfind("\u2502  the narrow body", 0), 0u) << "at the line's indent: " << rows[8];
    panel.handle_key(ui_test::ch('k'), state());
    EXPECT_EQ(state().info_scroll, limit - 1);
}

// The config keys are padded by display columns: a key of wide characters or combining
// marks ends where the others do, so every value of the section starts in one column.
TEST_F(InfoPanelTest, ConfigValuesStartInOneColumnWhateverTheKeysCharacters) {
    struct Case {
        const char* what;
        std::string config;
        std::vector<std::pair<std::string, std::string>> rows;  // key and value, as listed
        std::size_t value_column;  // inside the panel's border
    };
    const std::vector<Case> cases = {
        {"ASCII keys", R"({"batch_size": 32, "lr": 0.1})", {{"batch_size", "32"}, {"lr", "0.1"}}, 14},
        {"a key of wide characters narrower than the widest",
         R"({"batch_size": 32, "\u5b66\u4e60\u7387": 0.1})", {{"batch_size", "32"}, {"\u5b66\u4e60\u7387", "0.1"}}, 14},
        {"a key of wide characters the widest",
         R"({"lr": 0.1, "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u4e0a\u9650": 500})",
         {{"lr", "0.1"}, {"\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u4e0a\u9650", "500"}}, 22},
        {"combining marks take no column", R"({"abcdef": 1, "e\u0301te\u0301": 2})",
         {{"abcdef", "1"}, {"e\u0301te\u0301", "2"}}, 10},
        {"dotted keys of wide characters", R"({"\u6a21\u578b": {"\u6df1\u5ea6": 4}, "seed": 1})",
         {{"seed", "1"}, {"\u6a21\u578b.\u6df1\u5ea6", "4"}}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.exec("UPDATE runs SET config = '" + c.config + "' WHERE id = 'r1'");
        ASSERT_TRUE(state().refresh_runs());
        draw(60, 30);
        std::vector<std::string> rows;
        for (std::uint16_t y = 1; y + 1 < 30; ++y) {
            std::string row = ui_test::cells_text(buffer, y, 1, 59);
            row.erase(row.find_last_not_of(' ') + 1);
            rows.push_back(row);
        }
        const auto heading = std::find(rows.begin(), rows.end(), "Config");
        ASSERT_NE(heading, rows.end());
        ASSERT_LT(static_cast<std::size_t>(heading - rows.begin()) + c.rows.size(), rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            ui_test::expect_name_then_value(*(heading + 1 + static_cast<std::ptrdiff_t>(i)), c.value_column,
                                            "  " + c.rows[i].first, c.rows[i].second);
        }
    }
}

// Notes for the scroll limit: the end of each must be reachable at every size.
std::string words(std::string_view word, std::size_t n, std::string_view last) {
    std::string out;
    for (std::size_t i = 0; i + 1 < n; ++i) out += fmt::format("{}{} ", word, i);
    return out + std::string(last);
}

// The text of columns [x0, x1) of row y: what the panel shows there, wide characters once.
std::string cells(const tui::Buffer& buf, std::uint16_t y, std::uint16_t x0, std::uint16_t x1) {
    std::string out;
    for (std::uint16_t x = x0; x < x1; ++x) out += buf.cell(x, y)->symbol;
    return out;
}

std::string without_trailing_blanks(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The rows the Info tab's text takes `width` columns wide, as a paragraph draws them with
// room for all, up to the last row that shows something (the note's last).
std::vector<std::string> rows_drawn(const std::vector<tui::Line>& lines, std::uint16_t width) {
    tui::Buffer buf(tui::Rect{0, 0, width, 3000});
    tui::Paragraph(tui::Text(lines)).wrap().render(buf.area(), buf);
    std::vector<std::string> rows;
    for (std::uint16_t y = 0; y < buf.area().height; ++y) rows.push_back(without_trailing_blanks(cells(buf, y, 0, width)));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// The scroll limit counts the rows after wrapping at the body's width, in display columns:
// j down to the limit puts the note's last row on the body's bottom row, at every size.
TEST_F(InfoPanelTest, TheEndOfTheNotesIsReachedAtEveryWidth) {
    struct Note {
        const char* what;
        std::string text;
        std::string last_word;
    };
    const std::vector<Note> notes = {
        {"short", "a short note", "note"},
        {"160 words", words("word", 160, "finis"), "finis"},
        {"wide characters", words("\u65e5\u672c\u8a9e", 50, "\u7d42\u308f\u308a"), "\u7d42\u308f\u308a"},
        {"accented words", words("\u00e9t\u00e9", 80, "fin\u00ee"), "fin\u00ee"},
        {"one word longer than the line", "see " + std::string(150, 'w') + "Z", std::string(150, 'w') + "Z"},
    };
    // Screen sizes; the body is two columns narrower and four rows lower (borders, tabs).
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> sizes = {{5, 30}, {12, 12}, {44, 30}, {100, 8}};
    for (const Note& note : notes) {
        store.exec(fmt::format("UPDATE runs SET config = NULL, notes = '{}' WHERE id = 'r1'", note.text));
        ASSERT_TRUE(state().refresh_runs().ok());
        ASSERT_EQ(state().runs[0].notes, note.text);
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", note.what, w, h));
            const auto body_width = static_cast<std::uint16_t>(w - 2);
            const std::size_t viewport = h - 4u;
            const auto rows = rows_drawn(info_tab::lines(state().runs[0], state().config.info, panel.theme), body_width);
            state().info_scroll = 0;
            draw(w, h);
            EXPECT_EQ(state().info_content_height, rows.size());
            EXPECT_EQ(state().info_viewport_height, viewport);
            for (std::size_t i = 0; i < rows.size() + 2; ++i) panel.handle_key(ui_test::ch('j'), state());
            EXPECT_EQ(state().info_scroll, rows.size() > viewport ? rows.size() - viewport : 0);
            draw(w, h);
            std::vector<std::string> shown;
            for (std::uint16_t y = 3; y + 1 < h; ++y) shown.push_back(without_trailing_blanks(cells(buffer, y, 1, w - 1)));
            std::vector<std::string> expected(rows.end() - static_cast<std::ptrdiff_t>(std::min(rows.size(), viewport)), rows.end());
            expected.resize(viewport);
            EXPECT_EQ(shown, expected);
            // The last word, maybe cut across rows, ends the body's text (its end, when the
            // word is taller than the body).
            std::string joined;
            for (const std::string& row : shown) joined += row;
            std::erase(joined, ' ');
            const std::size_t n = std::min(joined.size(), note.last_word.size());
            EXPECT_EQ(joined.substr(joined.size() - n), note.last_word.substr(note.last_word.size() - n)) << joined;
        }
    }
}

// In the whole screen at 60 x 20, where the panel's body is 40 columns wide: a value that
// stands under its key starts on the next row at the key's indent, with no empty row between,
// and the rest of a value that wraps goes on at the column it started in: a config value
// under its key at the keys' indent, a field's value under the value's first row.
TEST_F(InfoPanelTest, AValueUnderItsKeyAndTheRowsOfAWrappedValueKeepTheirIndent) {
    test_support::WithTimeZone utc("UTC0");
    const std::string kind = "cosine_with_hard_restarts_and_linear_warmup";
    const std::string host = "gpu-node-0017.cluster-a.example.org.internal.lan";  // 47 columns
    struct Case {
        const char* what;
        std::string config;
        std::string host;
        std::vector<std::string> rows;  // the panel's rows from the Time row on
    };
    const std::vector<std::string> time = {"  Time    2024-02-01 00:00:00 \u2192", "          2024-02-01 01:00:00"};
    const auto then = [&](std::vector<std::string> rows) {
        rows.insert(rows.begin(), time.begin(), time.end());
        return rows;
    };
    const std::vector<Case> cases = {
        {"a word wider than the body under its key", R"({"optimizer": {"scheduler": {"kind": ")" + kind + R"("}}})",
         "", then({"", "Config", "  optimizer.scheduler.kind", "  cosine_with_hard_restarts_and_linear_w", "  armup", ""})},
        {"words wider than the body under a short key, and a host cut across rows",
         R"({"lr": "cosine with hard restarts and a linear warmup"})", host,
         then({"  Host    " + host.substr(0, 30), "          " + host.substr(30), "", "Config", "  lr",
               "  cosine with hard restarts and a linear", "  warmup", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.exec("UPDATE runs SET ended_at = '2024-02-01T01:00:00Z', config = '" + c.config + "', hostname = " +
                   test_support::sql_text(c.host.empty() ? std::nullopt : std::optional<std::string_view>(c.host)) +
                   " WHERE id = 'r1'");
        ASSERT_TRUE(state().refresh_runs());
        AppLayout layout{Theme{}};
        layout.set_detail_tab(DetailTab::Info);
        ui_test::Screen screen(60, 20);
        layout.render(screen.frame, state());
        std::vector<std::string> rows = ui_test::right_panel_rows(screen.buf);
        for (std::string& row : rows) row = without_trailing_blanks(row);
        const auto at = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("  Time", 0) == 0; });
        ASSERT_NE(at, rows.end());
        const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(c.rows.size(), static_cast<std::size_t>(rows.end() - at)));
        EXPECT_EQ(std::vector<std::string>(at, at + n), c.rows);
    }
}

// G on the Info tab, in the whole screen of the report that found the limit short: the
// note's last word is on the panel's last row.
TEST_F(InfoPanelTest, GoingToTheBottomShowsTheLastWordOfALongNote) {
    store.exec(fmt::format("UPDATE runs SET notes = '{}' WHERE id = 'r1'", words("word", 160, "finis")));
    ASSERT_TRUE(state().refresh_runs().ok());
    AppLayout layout{Theme{}};
    layout.set_detail_tab(DetailTab::Info);
    ui_test::Screen screen(60, 30);
    layout.render(screen.frame, state());
    (void)layout.handle_event(AppEvent::key_event(ui_test::shift('G')), state());
    layout.render(screen.frame, state());
    const auto rows = screen.buf.rows();
    std::size_t last = rows.size();
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].find("finis") != std::string::npos) last = y;
    }
    ASSERT_LT(last, rows.size()) << "the last word is not on screen";
    EXPECT_NE(rows[last + 1].find("\u2570"), std::string::npos) << "a row below the last word: " << rows[last + 1];
}

TEST_F(InfoPanelTest, SummaryKeyGoesBackAndInfoKeyReturns) {
    panel.handle_key(ui_test::shift('S'), state());
    EXPECT_EQ(panel.tab, DetailTab::Summary);
    panel.handle_key(ui_test::shift('I'), state());
    EXPECT_EQ(panel.tab, DetailTab::Info);
    EXPECT_NE(draw(40, 10)[3].find("Run ID"), std::string::npos);
}

}  // namespace
}  // namespace quillet
