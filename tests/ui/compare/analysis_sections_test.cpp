// The pieces the compare and diff views share: wrapped rows, group and block counts, the
// lookups by name and configuration path, and the keys of both views.
#include "ui/compare/analysis_sections.h"

#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using tui::Line;
using ui_test::plain;
using tui::Span;
using tui::Style;

// Checks how a labelled row of cells is laid out, with long cell text wrapped into pieces across
// several lines.
TEST(EmitWrappedRow, CutsCellsIntoPiecesAndPadsColumns) {
    const Style red = Style{}.fg_(tui::colors::Red);
    const Style blue = Style{}.fg_(tui::colors::Blue);
    // One ASCII letter and six two-byte letters: 13 bytes, 7 columns.
    const std::string mixed = "a\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
    // lines holds each expected output line as plain text, blanks included.
    struct Case {
        const char* what;
        std::string label;
        std::vector<std::string> cells;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"short cells fill their columns", "loss", {"0.5000", "-"},
         {"  loss            0.5000       -            "}},
        {"a long ASCII value wraps in pieces of w bytes; the label stands on the first line only", "note",
         {"abcdefghijklmnopqrstuvwxy", "x"},
         {"  note            abcdefghij   x            ", "                  klmnopqrst                ",
          "                  uvwxy                     "}},
        {"a value of two-byte letters is as wide as its letters: 7 columns fit", "k", {mixed},
         {"  k               " + mixed + "      "}},
        {"wide letters wrap by columns and are never split", "w", {"\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e"},
         {"  w               \u65e5\u672c\u8a9e\u65e5\u672c   ", "                  \u8a9e           "}},
        {"a wide letter that would straddle the edge starts the next piece", "s", {"a\u65e5\u672c\u8a9e\u65e5\u672c"},
         {"  s               a\u65e5\u672c\u8a9e\u65e5    ", "                  \u672c           "}},
        {"combining marks take no column", "c", {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"},
         {"  c               e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301   "}},
        {"emoji are two columns", "\U0001F642", {"\U0001F642\U0001F642\U0001F642\U0001F642\U0001F642\U0001F642", "x"},
         {"  \U0001F642              \U0001F642\U0001F642\U0001F642\U0001F642\U0001F642   x            ",
          "                  \U0001F642                        "}},
        {"a label is padded by its width", "\u65e5\u672c", {"1"}, {"  \u65e5\u672c            1            "}},
        {"a label longer than its width is not cut", "a_metric_named_twenty", {"1"},
         {"  a_metric_named_twenty1            "}},
        {"an empty value is one empty piece", "e", {""}, {"  e                            "}},
        {"no cells: one line with the label", "lonely", {}, {"  lonely          "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineSink sink;
        const std::vector<Style> styles(c.cells.size(), red);
        // The arguments are 16 columns for the label after a two-space indent, 13 for each cell's
        // column, and 10 for each piece of cell text. "abcdefghijklmnopqrstuvwxy" (25 bytes)
        // therefore becomes pieces of 10, 10 and 5 on three lines, and "x" stands only on the
        // first, its column blank below.
        emit_wrapped_row(sink, 16, 13, 10, c.label, c.cells, styles);
        EXPECT_EQ(plain(sink.lines()), c.lines);
        EXPECT_EQ(sink.total(), c.lines.size());
        // The height is found from the cells and piece width alone, and must match the lines the
        // row actually emits.
        EXPECT_EQ(wrapped_row_height(c.cells, 10), c.lines.size());
    }

    // Only the text carries the cell's style, never the blanks after it.
    LineSink sink;
    const std::vector<std::string> cells = {"abcdefghijkl", "x"};
    const std::vector<Style> styles = {red, blue};
    // With a 4-column label, "abcdefghijkl" (12 bytes) wraps into "abcdefghij" and "kl".
    emit_wrapped_row(sink, 4, 13, 10, "k", cells, styles);
    ASSERT_EQ(sink.lines().size(), 2u);
    // Each cell is a span of text in its style and then an unstyled blank span filling its 13
    // columns. That is 10 letters plus 3 blanks, or "x" plus 12.
    EXPECT_EQ(sink.lines()[0].spans,
              (std::vector<Span>{Span("  k   "), Span("abcdefghij", red), Span("   "), Span("x", blue),
                                 Span(std::string(12, ' '))}));
    // On the second line the blue cell has no text left, so it gives an empty span in its style
    // followed by all 13 blanks.
    EXPECT_EQ(sink.lines()[1].spans, (std::vector<Span>{Span("      "), Span("kl", red), Span(std::string(11, ' ')),
                                                        Span("", blue), Span(std::string(13, ' '))}));
}

TEST(EmitWrappedRow, CountsTheLinesOutsideTheWindowWithoutBuildingThem) {
    // 35 bytes in pieces of 10 make four lines: 10, 10, 10 and 5.
    const std::vector<std::string> cells = {std::string(35, 'v')};
    const std::vector<Style> styles(1);
    LineSink all;
    emit_wrapped_row(all, 16, 13, 10, "key", cells, styles);
    for (std::size_t first = 0; first < 5; ++first) {
        SCOPED_TRACE(first);
        // A LineSink given a first line and a count of 2 keeps at most those two lines but counts
        // every line pushed. total stays 4 at every offset, and first = 4 keeps none.
        LineSink window(first, 2);
        emit_wrapped_row(window, 16, 13, 10, "key", cells, styles);
        EXPECT_EQ(window.total(), 4u);
        const std::size_t end = std::min<std::size_t>(first + 2, 4);
        // The start is clamped to 4 so the slice is empty rather than past the end.
        const std::vector<Line> expected(all.lines().begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(first, 4)),
                                         all.lines().begin() + static_cast<std::ptrdiff_t>(end));
        EXPECT_EQ(window.lines(), expected);
    }
}

// Checks how many columns, groups and blocks fit a given width.
TEST(GroupCounts, ColumnsAndBlocksThatFitAWidth) {
    struct Case {
        std::size_t width, label, column, groups;
    };
    // Pivot: L = 18 and columns of 13 (labels of at most 10 bytes).
    for (const Case& c : std::vector<Case>{{100, 18, 13, 6}, {50, 18, 13, 2}, {15, 18, 13, 1}, {18, 18, 13, 1},
                                           {31, 18, 13, 1}, {44, 18, 13, 2}, {0, 0, 0, 1}}) {
        // This is (width - label) / column, at least 1. For 100 that is 82 / 13 = 6 and for 44 it
        // is 26 / 13 = 2. A width at or under the label, and a zero column, both give 1.
        EXPECT_EQ(columns_per_group(c.width, c.label, c.column), c.groups) << c.width;
    }
    struct Blocks {
        std::size_t width, block, count, per_line;
    };
    for (const Blocks& b : std::vector<Blocks>{
             {80, 36, 3, 2},  // three columns: (80 + 3) / 39
             {38, 36, 3, 1},
             {200, 36, 3, 3},  // never more than there are blocks
             {83, 40, 5, 2},   // a delta block of three columns: (83 + 3) / 43
             {39, 36, 1, 1},
             {0, 6, 2, 1},
         }) {
        // The third argument is the gap between blocks. The count is (width + gap) / (block +
        // gap), capped at the number of blocks and raised to at least 1. For example, 200 gives
        // 203 / 39 = 5, capped to 3, and 0 gives 3 / 9 = 0, raised to 1.
        EXPECT_EQ(blocks_per_line(b.width, b.block, 3, b.count), b.per_line) << b.width << " " << b.block;
    }
    using Groups = std::vector<std::pair<std::size_t, std::size_t>>;
    // Groups are half-open index ranges, with the last one shorter when the size does not divide
    // the count.
    EXPECT_EQ(cut_into_groups(6, 2), (Groups{{0, 2}, {2, 4}, {4, 6}}));
    EXPECT_EQ(cut_into_groups(5, 2), (Groups{{0, 2}, {2, 4}, {4, 5}}));
    // A group size of 0 is taken as 1; no items give no groups.
    EXPECT_EQ(cut_into_groups(3, 0), (Groups{{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_EQ(cut_into_groups(0, 4), Groups{});
}

TEST(ConfigLookup, PathsSelectObjectMembers) {
    // Checks that configuration lookups treat each path element as one whole member name.
    CompareRunData run;
    run.config = nlohmann::json::parse(R"({"lr": 0.1, "model": {"depth": 12, "layers": [1, 2, 3]},
                                           "a.b": 1, "a": {"b": 2}, "": 3, "flag": true, "name": "x", "none": null})");
    struct Case {
        std::vector<std::string> path;
        std::optional<std::string> text;
    };
    for (const Case& c : std::vector<Case>{
             {{"lr"}, "0.1"},
             {{"model", "depth"}, "12"},
             {{"model", "layers"}, "[3]"},
             {{"model"}, "{2}"},
             {{"flag"}, "true"},
             {{"name"}, "x"},
             {{"none"}, "null"},
             {{"missing"}, std::nullopt},
             {{"model", "width"}, std::nullopt},
             {{"lr", "x"}, std::nullopt},  // a number has no members
             {{"a.b"}, "1"},               // a member whose own name holds a dot
             {{"a", "b"}, "2"},            // shows the same text, another value
             {{""}, "3"},                  // an empty member name
             {{"model", ""}, std::nullopt},
         }) {
        // Each element is matched whole against a member name and never split at dots. So {"a.b"}
        // finds the member named "a.b", while {"a", "b"} descends into "a". An array shows its
        // element count in brackets and an object its member count in braces. The key's text is
        // printed when a row fails.
        EXPECT_EQ(config_value_text(run, ConfigKey(c.path)), c.text) << ConfigKey(c.path).text;
    }
    CompareRunData without;
    // A run whose config was never set has nothing to look up, so the lookup gives a null pointer.
    EXPECT_EQ(config_value_at(without, {"lr"}), nullptr);
}

TEST(AnalysisKeys, ScrollSaturatesAndEscLeavesWithTheDataDropped) {
    ui_test::UiFixture fx;
    AppState& state = fx.start();
    // Each press goes through the event handler as on the Compare tab, returning its action.
    auto press = [&](tui::KeyEvent k) { return handle_analysis_event(AppEvent::key_event(k), state, AnalysisTab::Compare); };
    using ui_test::ch;
    using ui_test::key;
    using ui_test::shift;
    using tui::KeyCode;

    state.show_compare_as(ViewMode::Compare);
    state.compare = CompareData{};
    state.compare->total_lines = 12;
    state.compare->viewport_height = 10;
    // With 12 lines and a viewport of 10 the offset can reach 2, so the third downward press
    // changes nothing.
    press(key(KeyCode::Down));
    press(ch('j'));
    press(ch('j'));
    EXPECT_EQ(state.compare->scroll, 2u) << "stops at total_lines - viewport_height";
    press(ch('k'));
    press(key(KeyCode::Up));
    press(key(KeyCode::Up));
    EXPECT_EQ(state.compare->scroll, 0u);
    // Control+j does not scroll; only the bare letter does.
    press(ch('j', tui::KeyModifiers::Control));
    EXPECT_EQ(state.compare->scroll, 0u) << "a modifier makes it another key";

    // A body taller than 65,535 lines past the viewport: the offset stops, never wraps.
    state.compare->total_lines = 200'000;
    // The offset starts at the 16-bit maximum, 65,535, while 200,000 lines would allow more. j
    // must leave it there, not wrap it to 0.
    state.compare->scroll = std::numeric_limits<std::uint16_t>::max();
    press(ch('j'));
    EXPECT_EQ(state.compare->scroll, std::numeric_limits<std::uint16_t>::max());

    // An offset beyond the end after a reload shortened the body: Down does nothing, Up lowers it.
    state.compare->total_lines = 5;
    // The offset 9 is past the end of a 5-line body. Down keeps it, and Up lowers it by one to 8
    // rather than jumping back into range.
    state.compare->scroll = 9;
    press(ch('j'));
    EXPECT_EQ(state.compare->scroll, 9u);
    press(ch('k'));
    EXPECT_EQ(state.compare->scroll, 8u);

    press(key(KeyCode::Tab));
    EXPECT_EQ(state.focus(), Focus::Tree) << "Tab without marks does nothing";
    press(shift('D'));
    EXPECT_EQ(state.view(), ViewMode::Compare) << "Shift+D needs two marked runs";
    state.marked_runs = {"a"};
    test_support::place_selection_window(state);
    press(shift('D'));
    EXPECT_EQ(state.view(), ViewMode::Compare);
    // With one mark, '3', Tab and Shift+BackTab each move focus from the tree to the selection and
    // leave the Compare view in place.
    for (const tui::KeyEvent k : {ch('3'), key(KeyCode::Tab), key(KeyCode::BackTab, tui::KeyModifiers::Shift)}) {
        state.focus_tree();
        press(k);
        EXPECT_EQ(state.focus(), Focus::Selection);
        EXPECT_EQ(state.view(), ViewMode::Compare) << "the view stays";
    }
    state.marked_runs = {"a", "b"};
    // With two marks, Shift+D opens the diff and starts it at the top.
    press(shift('D'));
    EXPECT_EQ(state.view(), ViewMode::Diff);
    EXPECT_EQ(state.compare->scroll, 0u);
    state.compare->scroll = 3;
    // Shift+C from the Diff tab returns to Compare, resets the offset set to 3 just before, and
    // asks nothing of the app.
    EXPECT_EQ(handle_analysis_event(AppEvent::key_event(shift('C')), state, AnalysisTab::Diff), AppAction::none());
    EXPECT_EQ(state.view(), ViewMode::Compare);
    EXPECT_EQ(state.compare->scroll, 0u);

    // q quits; a tick changes nothing and returns no action.
    EXPECT_EQ(press(ch('q')), AppAction::quit());
    EXPECT_EQ(handle_analysis_event(AppEvent::tick(), state, AnalysisTab::Compare), AppAction::none());

    ASSERT_TRUE(state.focus_selection());
    // Esc leaves for the explorer with the tree focused and drops the compare data.
    EXPECT_EQ(press(key(KeyCode::Esc)), AppAction::none());
    EXPECT_EQ(state.view(), ViewMode::Explorer);
    EXPECT_EQ(state.focus(), Focus::Tree);
    EXPECT_FALSE(state.compare.has_value()) << "nothing left for a live refresh to reload";
    // After the data is dropped, a scroll key finds nothing to move and must still be handled
    // without failing.
    press(ch('j'));  // no compare data: nothing to scroll, nothing fails
}

// The line that says why a view has nothing to show wraps at the body's width, whole words
// kept, and is measured as the rows it takes, so that no scroll key moves past it.
TEST(AnalysisNotice, WrapsAtTheBodysWidth) {
    // Each case gives the view, how many marked runs remain, the screen width, and the sentence
    // the notice must read as.
    struct Case {
        const char* what;
        ViewMode view;
        std::size_t runs;
        std::uint16_t width;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"compare, no run left, at 30 columns", ViewMode::Compare, 0, 30, "Nothing to compare: no marked run is left."},
        {"diff, one run left, at 60 columns", ViewMode::Diff, 1, 60,
         "Nothing to diff: a diff needs two runs, and only one marked run is left."},
        {"diff, no run left, at 60 columns", ViewMode::Diff, 0, 60,
         "Nothing to diff: a diff needs two runs, and no marked run is left."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_test::UiFixture fx;
        AppState& state = fx.start();
        state.compare = CompareData{};
        for (std::size_t i = 0; i < c.runs; ++i) state.compare->runs.push_back(CompareRunData{});
        ui_test::show(state, c.view, Focus::Tree);
        ui_test::KeyRoad road;
        // The screen is 12 rows tall. j then G try to scroll, and the checks below show the offset
        // stays 0 once the notice is measured as its own rows.
        road.resize(c.width, 12);
        road.press_all(state, {ui_test::ch('j'), ui_test::shift('G')});
        road.frame(state);
        const tui::Buffer& frame = road.last_frame();
        std::vector<std::string> rows;
        // This reads body rows 3 up to 9 of the frame, trims trailing blanks and skips empty rows.
        for (std::uint16_t y = 3; y + 2 < 12; ++y) {
            std::string row = ui_test::cells_text(frame, y, 1, static_cast<std::uint16_t>(c.width - 1));
            while (!row.empty() && row.back() == ' ') row.pop_back();
            if (!row.empty()) rows.push_back(row);
        }
        EXPECT_GE(rows.size(), 2u) << "too narrow for one row";
        if (rows.empty()) continue;
        // The first row loses its two-column indent and later rows lose their leading blanks.
        // Joined by single spaces, they must give the sentence back, so no word was cut across
        // rows.
        std::string read = rows.front().substr(2);
        for (std::size_t i = 1; i < rows.size(); ++i) read += " " + rows[i].substr(rows[i].find_first_not_of(' '));
        EXPECT_EQ(read, c.why);
        // The measured height equals the rows drawn, so the body fits and neither j nor G moves
        // it.
        EXPECT_EQ(state.compare->total_lines, rows.size());
        EXPECT_EQ(state.compare->scroll, 0u);
    }
}

// At 80 x 24 the selection window of three marks covers the body's last four rows and, left
// of them, nothing: a body that ends under it keeps what is there hidden unless it can
// scroll its last line clear of it, whether it fits the screen (so that no key would scroll
// it) or runs past it. G shows the last page: from the window's top row down, the body is
// blank, and its last line stands whole above.
TEST(AnalysisBody, ItsLastLineScrollsClearOfTheSelectionWindow) {
    // Each case gives the key that opens the view from the tree, how many config keys each run
    // gets, whether each run has a loss curve, and the expected last body line.
    struct Case {
        const char* what;
        char32_t view_key;        // c or d from the tree
        int config_keys;          // k01 .. kNN, then seed
        bool curve;               // each run has a loss curve
        std::string last;         // the text of the body's last line, when it has one
    };
    const std::vector<Case> cases = {
        {"compare: the config rows fit the screen", U'c', 12, false, "  seed      12           11           11"},
        {"diff: the config changes fit the screen", U'd', 6, false, "  cls/run-3: seed: 12 \u2192 11"},
        {"diff: the config changes run past the screen", U'd', 12, false, "  cls/run-3: seed: 12 \u2192 11"},
        {"compare: a curve chart", U'c', 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_test::UiFixture fx;
        fx.store.add_experiment("e-cls", "cls");
        // Each of three runs r1 to r3 gets keys k01 onward, each holding the run's number, then a
        // seed of 12 for r1 and 11 for the others. With curves, each run gets ten loss points at 1
        // / (step + i).
        for (int i = 1; i <= 3; ++i) {
            const std::string id = fmt::format("r{}", i);
            fx.store.add_run(id, "e-cls", "completed", fmt::format("2024-02-0{}T00:00:00Z", i), fmt::format("run-{}", i));
            std::string config = "{";
            for (int k = 1; k <= c.config_keys; ++k) config += fmt::format("\"k{:02}\": {}, ", k, i);
            // The doubled brace closes the JSON object. The keys loop leaves a trailing ", " so
            // seed follows directly, for example {"k01": 1, "seed": 12}.
            if (c.config_keys > 0) fx.store.exec(fmt::format("UPDATE runs SET config = '{}\"seed\": {}}}' WHERE id = '{}'",
                                                             config, i == 1 ? 12 : 11, id));
            for (int step = 0; c.curve && step < 10; ++step) fx.store.add_curve_point(id, "loss", step, 1.0 / (step + i));
        }
        AppState& state = fx.start();
        state.marked_runs = {"r1", "r2", "r3"};
        state.marks_changed();
        ui_test::KeyRoad road;
        road.resize(80, 24);
        // The view key opens compare or diff from the tree and G jumps to the last page.
        road.press_all(state, {ui_test::ch(c.view_key), ui_test::shift('G')});
        const std::vector<std::string> rows = road.screen(state);
        ASSERT_EQ(state.view(), c.view_key == U'c' ? ViewMode::Compare : ViewMode::Diff);

        const tui::Buffer& frame = road.last_frame();
        // The window's top border is row 18, and it spans rows 18 to 22 above the status row 23.
        const std::uint16_t top = 24 - 1 - 5;  // the window: 5 rows over the status row
        // Columns 45 to 58 of that row hold the window's top border and its title.
        ASSERT_EQ(ui_test::cells_text(frame, top, 45, 58), "\u256d 3 Selected ") << rows[top];
        // From the window's top down, the body's 44 columns left of it must be blank.
        for (std::uint16_t y = top; y < 22; ++y) {
            EXPECT_EQ(ui_test::cells_text(frame, y, 1, 45), std::string(44, ' ')) << "under the window's top: " << rows[y];
        }
        if (c.last.empty()) continue;
        // Walk up from the window's top past blank rows; the first row with text above them is the
        // body's last line. Row 3 is where the body starts, so it must be found below that.
        std::uint16_t last = top;
        while (last > 3 && ui_test::cells_text(frame, static_cast<std::uint16_t>(last - 1), 1, 45) == std::string(44, ' ')) --last;
        ASSERT_GT(last, 3);
        std::string line = ui_test::cells_text(frame, static_cast<std::uint16_t>(last - 1), 1, 79);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // The trimmed text must be the view's last line, such as the seed row with 12, 11 and 11,
        // whole above the window.
        EXPECT_EQ(line, c.last);
    }
}

}  // namespace
}  // namespace quillet
