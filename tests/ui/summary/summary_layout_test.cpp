/*
 * Checks the summary tab's layout helpers, each called directly with table cases: the window of
 * run rows shown around a selected run, tag chips wrapped beside a run row and onto continuation
 * lines, a tag list parsed from optional text, and run labels cut by bytes or characters without
 * splitting a UTF-8 character.
 */
#include "ui/summary/summary_layout.h"
#include "app/run_order.h"
#include "ui/common/run_label.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace quillet {
namespace {

TEST(SummaryRunsWindow, ShowsTheSelectedRunFirstAndAWindowOfOthers) {
    struct Case {
        const char* what;
        std::size_t n;
        std::optional<std::size_t> selected;
        std::vector<std::size_t> rows;
        std::size_t above, below;
    };
    // Up to five rows are shown: the selected run first, then the rest of a five-run window in
    // index order. For ten runs with run 5 selected, the window is runs 2 to 6, hiding 0 and 1
    // above and 7 to 9 below. Near either end the window stops at the edge, so run 9 hides five
    // runs above.
    const std::vector<Case> cases = {
        {"one run", 1, std::nullopt, {0}, 0, 0},
        {"five runs, all shown", 5, 3, {3, 0, 1, 2, 4}, 0, 0},
        {"eight runs, none selected", 8, std::nullopt, {0, 1, 2, 3, 4}, 0, 3},
        {"ten runs, run 5", 10, 5, {5, 2, 3, 4, 6}, 2, 3},
        {"ten runs, run 9", 10, 9, {9, 5, 6, 7, 8}, 5, 0},
        {"ten runs, run 1", 10, 1, {1, 0, 2, 3, 4}, 0, 5},
        {"ten runs, run 3", 10, 3, {3, 0, 1, 2, 4}, 0, 5},
        {"ten runs, run 4", 10, 4, {4, 1, 2, 3, 5}, 1, 4},
        {"six runs, run 5", 6, 5, {5, 1, 2, 3, 4}, 1, 0},
        {"index past the end counts as none", 8, 42, {0, 1, 2, 3, 4}, 0, 3},
    };
    for (const auto& c : cases) {
        const auto w = summary_runs_window(c.n, c.selected);
        EXPECT_EQ(w.rows(), c.rows) << c.what;
        EXPECT_EQ(w.hidden_above(), c.above) << c.what;
        EXPECT_EQ(w.hidden_below(), c.below) << c.what;
    }
}

TEST(LayoutTagChips, ChipsWrapInsideThePane) {
    using Lines = std::vector<std::vector<std::size_t>>;
    struct Case {
        const char* what;
        std::vector<std::size_t> widths;
        std::size_t row_width, pane_width;
        Lines lines;  // lines[0] is the row line
        std::size_t indent;
    };
    // Each chip after the first needs one more column for the blank before it. With a row of 37 in
    // a pane of 50, the row line leaves 12, and continuation lines start at column 38, under the
    // chip column. Where chips cannot stay under that column the cases expect an indent of 4, and
    // 0 when the pane is narrower than that.
    const std::vector<Case> cases = {
        {"all fit on the row line", {5, 5, 5}, 10, 111, {{0, 1, 2}}, 11},
        // room 12; widths with the separating blank: 6, 6, 5
        {"an exact fit keeps the chip", {5, 5, 5}, 37, 50, {{0, 1}, {2}}, 38},
        {"wrap onto continuation lines under the chip column", {5, 5, 5, 5}, 37, 50, {{0, 1}, {2, 3}}, 38},
        {"a first chip that does not fit leaves the row line", {7, 6}, 76, 82, {{}, {0, 1}}, 4},
        {"a row line wider than the pane", {7}, 90, 82, {{}, {0}}, 4},
        {"a chip wider than the pane has a line to itself", {4, 100, 4}, 37, 50, {{0}, {1}, {2}}, 4},
        {"no room at all", {5, 5}, 10, 3, {{}, {0}, {1}}, 0},
        {"no chips", {}, 10, 50, {{}}, 11},
    };
    for (const auto& c : cases) {
        const TagChipLayout layout = layout_tag_chips(c.widths, c.row_width, c.pane_width);
        EXPECT_EQ(layout.lines, c.lines) << c.what;
        EXPECT_EQ(layout.indent, c.indent) << c.what;
    }
}

TEST(ParseTagList, AcceptsOnlyAnArrayOfStrings) {
    struct Case {
        std::optional<std::string> text;
        std::vector<std::string> tags;
    };
    // Only a whole JSON array whose items are all strings yields tags. Absent text, plain commas,
    // trailing text, a number item, an object, a bare string and 10,000 nested brackets all give
    // an empty list.
    const std::vector<Case> cases = {
        {std::nullopt, {}},
        {"[\"a\",\"b\"]", {"a", "b"}},
        {"[]", {}},
        {"a,b", {}},
        {"[\"a\"] x", {}},
        {"[\"a\", 1]", {}},
        {"{\"a\": 1}", {}},
        {"\"a\"", {}},
        {std::string(10000, '[') + std::string(10000, ']'), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tag_list(c.text), c.tags) << c.text.value_or("(absent)").substr(0, 20);
}

TEST(RunLabels, CutByBytesWithoutSplittingCharacters) {
    // short_id keeps the last 8 bytes of a long id, here "PQRSTVWX", and byte_prefix_or_whole
    // keeps the first n bytes. Either returns the whole string when the cut would land inside a
    // two-byte character. first_chars counts characters, not bytes.
    EXPECT_EQ(short_id("abcdef"), "abcdef");
    EXPECT_EQ(short_id("01HZX3ABCDEFGHJKMNPQRSTVWX"), "MNPQRSTVWX"s.substr(2));
    // "é" is two bytes: the last 8 bytes of "xxé1234567" begin inside it.
    EXPECT_EQ(short_id("xx\xc3\xa9" "1234567"), "xx\xc3\xa9" "1234567");
    EXPECT_EQ(byte_prefix_or_whole("01HZX3ABCDEF", 8), "01HZX3AB");
    EXPECT_EQ(byte_prefix_or_whole("1234567\xc3\xa9", 8), "1234567\xc3\xa9");
    EXPECT_EQ(byte_prefix_or_whole("2024-01-02T03:04:05Z", 10), "2024-01-02");
    EXPECT_EQ(first_chars("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(first_chars("short", 19), "short");
}

}  // namespace
}  // namespace quillet
