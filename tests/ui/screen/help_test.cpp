// The help overlay: its binding rows, its box and what of it shows.
#include "ui/screen/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tui/buffer.h"

namespace {

using quillet::Theme;

// Renders the overlay into a fresh w x h buffer at the given scroll. It hands back the buffer's
// rows as UTF-8 strings and, when asked, the ScrollMeasure that render returned.
std::vector<std::string> draw(std::uint16_t w, std::uint16_t h, std::size_t scroll = 0,
                              quillet::ScrollMeasure* measured = nullptr) {
    tui::Buffer buffer(tui::Rect{0, 0, w, h});
    tui::Frame frame(buffer);
    const auto m = quillet::help::render(frame, frame.area(), Theme{}, scroll);
    if (measured) *measured = m;
    return buffer.rows();
}

// The text between the box's side borders on one screen row, blanks at either end dropped.
std::string inside(const std::string& row) {
    // The box's side border is a three-byte UTF-8 character, so offsets step over bar.size()
    // bytes, not one.
    const std::string bar = "\u2502";
    const std::size_t first = row.find(bar);
    const std::size_t last = row.rfind(bar);
    // A row with fewer than two bars is a top or bottom border or lies outside the box, and it has
    // no inside text.
    if (first == std::string::npos || last == first) return "";
    std::string text = row.substr(first + bar.size(), last - first - bar.size());
    const std::size_t b = text.find_first_not_of(' ');
    const std::size_t e = text.find_last_not_of(' ');
    return b == std::string::npos ? "" : text.substr(b, e - b + 1);
}

// Words joined by single blanks.
std::string words(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    // Stream extraction splits on any run of whitespace, so "   j/k           navigate" becomes
    // "j/k navigate". Comparing words this way ignores padding and where a wrapped line breaks.
    for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

// binding_line gives three spans: a three-blank unstyled indent, the key padded with blanks to 14
// characters in the key style, and the description in its own style. Keys of 14 characters or more
// get no padding and are not cut, as the last two cases show.
TEST(HelpBindingLine, PadsTheKeyToFourteenCharacters) {
    struct Case {
        std::string key;
        std::string padded;
    };
    // Padding is counted in characters: "←/→" is three characters but seven bytes, so it gets 11
    // blanks, the same as "S-r".
    const Case cases[] = {
        {"S-r", "S-r           "},
        {"\u2190/\u2192", "\u2190/\u2192           "},  // counted in characters, not bytes
        {"Tab/S-Tab", "Tab/S-Tab     "},
        {"fourteen-chars", "fourteen-chars"},
        {"fifteen-chars!!", "fifteen-chars!!"},
    };
    const tui::Style key_style = tui::Style{}.fg_(tui::colors::Cyan);
    const tui::Style desc_style = tui::Style{}.fg_(tui::colors::DarkGray);
    for (const Case& c : cases) {
        tui::Line line = quillet::help::binding_line(c.key, "desc", key_style, desc_style);
        ASSERT_EQ(line.spans.size(), 3u);
        EXPECT_EQ(line.spans[0].content, "   ");
        EXPECT_EQ(line.spans[0].style, tui::Style{});
        EXPECT_EQ(line.spans[1].content, c.padded);
        EXPECT_EQ(line.spans[1].style, key_style);
        EXPECT_EQ(line.spans[2].content, "desc");
        EXPECT_EQ(line.spans[2].style, desc_style);
    }
}

TEST(HelpText, HasSevenSectionsOfBindings) {
    const tui::Text text = quillet::help::help_text(Theme{});
    ASSERT_EQ(text.lines.size(), 59u);
    EXPECT_EQ(text.lines[0].plain(), "");
    EXPECT_EQ(text.lines[1].plain(), " Explorer");
    EXPECT_EQ(text.lines[2].plain(), "   j/k           navigate");
    EXPECT_EQ(text.lines[58].plain(), "   Esc           back / close");
    // The longest row, 42 cells, fits the 48-cell inner width.
    std::size_t widest = 0;
    for (const auto& line : text.lines) widest = std::max(widest, line.width());
    EXPECT_EQ(widest, 42u);
}

// In the TODO view G picks the Global filter, so its section says so and promises no bottom.
TEST(HelpText, TheTodoSectionNamesGAsTheGlobalFilter) {
    std::vector<std::string> todo_rows;
    bool in_todo = false;
    for (const auto& line : quillet::help::help_text(Theme{}).lines) {
        const std::string text = line.plain();
        if (text.starts_with(" ") && !text.starts_with("   ")) in_todo = text == " TODO View";
        if (in_todo) todo_rows.push_back(text);
    }
    ASSERT_FALSE(todo_rows.empty());
    EXPECT_NE(std::find(todo_rows.begin(), todo_rows.end(), "   A/G/E/R       all / global / exp / run"), todo_rows.end());
    for (const std::string& row : todo_rows) EXPECT_EQ(row.find("bottom"), std::string::npos) << row;
}

// help_area places the box in the screen rectangle. At 80x24 it is 50 wide, centred at (80-50)/2 =
// 15, and 22 high from row 1. At 200x100 the height is also 50, at (100-50)/2 = 25. The tiny cases
// shrink to 1x1 and then to an empty box.
TEST(HelpOverlay, BoxSizeAndPlacement) {
    struct Case {
        std::uint16_t w, h;
        tui::Rect box;
    };
    const Case cases[] = {
        {80, 24, {15, 1, 50, 22}},
        {200, 100, {75, 25, 50, 50}},
        {5, 3, {2, 1, 1, 1}},
        {3, 2, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quillet::help::help_area(tui::Rect{0, 0, c.w, c.h}), c.box) << c.w << "x" << c.h;
    }
}

TEST(HelpOverlay, On80x24ShowsTwentyLinesEndingWithCycleRuns) {
    const auto rows = draw(80, 24);
    // The 15 margin blanks are one byte each and the corner is three bytes, which gives 15 + 3 * 1
    // bytes.
    EXPECT_EQ(rows[1].substr(0, 15 + 3 * 1), std::string(15, ' ') + "╭");
    EXPECT_NE(rows[1].find("╭ ? Help ─"), std::string::npos);
    EXPECT_NE(rows[4].find("│   j/k           navigate"), std::string::npos);
    EXPECT_NE(rows[21].find("cycle runs"), std::string::npos);
    EXPECT_NE(rows[22].find("╰"), std::string::npos);
    EXPECT_EQ(rows[0], std::string(80, ' '));
    EXPECT_EQ(rows[23], std::string(80, ' '));
}

TEST(HelpOverlay, ScrollingShowsTheLastSectionsWithMarksInTheBorder) {
    quillet::ScrollMeasure m;
    auto rows = draw(200, 100, 0, &m);
    // The 50-row box leaves 48 rows inside its borders, so at most 59 - 48 = 11 is a useful
    // scroll.
    EXPECT_EQ(m.content_rows, 59u);
    EXPECT_EQ(m.viewport_rows, 48u);
    std::string all;
    for (const auto& r : rows) all += r + "\n";
    // The Global section lies below the first 48 lines.
    EXPECT_EQ(all.find(" Global"), std::string::npos);
    // The bottom border is row 25 + 50 - 1 = 74. At scroll 0 it carries the lower mark.
    EXPECT_NE(rows[74].find("\u2570"), std::string::npos);
    EXPECT_NE(rows[74].find(" \u25bc more below \u2500\u256f"), std::string::npos) << rows[74];
    EXPECT_EQ(all.find("more above"), std::string::npos);

    // Scrolled to the end (and beyond, which stops there): the last rows, the upper mark only.
    for (std::size_t scroll : {11u, 500u}) {
        rows = draw(200, 100, scroll);
        all.clear();
        for (const auto& r : rows) all += r + "\n";
        EXPECT_EQ(inside(rows[73]), "Esc           back / close") << scroll;
        EXPECT_EQ(inside(rows[70]), "Global");
        // The top border row keeps the title and also gets the upper mark.
        EXPECT_NE(rows[25].find("\u256d ? Help \u2500"), std::string::npos);
        EXPECT_NE(rows[25].find(" \u25b2 more above \u2500\u256e"), std::string::npos) << rows[25];
        EXPECT_EQ(all.find("more below"), std::string::npos);
    }
}

// On every terminal of at least 40 x 12 every row of the table can be scrolled into view,
// and no description is cut: its words wrap under the description column instead.
TEST(HelpOverlay, EveryLineIsReachableWholeFrom40x12Up) {
    // Every word of the table in order, with blank lines dropped, joined into one string.
    std::string expected;
    for (const auto& line : quillet::help::help_text(Theme{}).lines) {
        const std::string w = words(line.plain());
        if (!w.empty()) expected += (expected.empty() ? "" : " ") + w;
    }
    for (auto [w, h] : {std::pair<std::uint16_t, std::uint16_t>{40, 12}, {41, 13}, {45, 20}, {80, 24}, {200, 100}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        quillet::ScrollMeasure m;
        (void)draw(w, h, 0, &m);
        ASSERT_GT(m.viewport_rows, 0u);
        const tui::Rect box = quillet::help::help_area(tui::Rect{0, 0, w, h});
        // The largest scroll that shows anything new. It is 0 when all the text fits, and std::min
        // keeps the unsigned subtraction from wrapping.
        const std::size_t last = m.content_rows - std::min(m.content_rows, m.viewport_rows);
        // Row s of the text is the box's first row at scroll s; the final draw gives the rest.
        std::string seen;
        auto add = [&](const std::string& row) {
            const std::string t = words(inside(row));
            if (!t.empty()) seen += (seen.empty() ? "" : " ") + t;
        };
        for (std::size_t scroll = 0; scroll < last; ++scroll) add(draw(w, h, scroll)[box.y + 1]);
        const auto rows = draw(w, h, last);
        for (std::size_t i = 0; i < m.viewport_rows; ++i) add(rows[box.y + 1 + i]);
        // Equality shows that every word can be reached, in order, with none cut off or seen
        // twice.
        EXPECT_EQ(seen, expected);
    }
}

TEST(HelpRows, ALongDescriptionWrapsUnderItsColumn) {
    const auto rows = quillet::help::help_rows(Theme{}, 34);  // the inner width at 40 columns
    std::vector<std::string> texts;
    for (const auto& r : rows) texts.push_back(r.plain());
    const auto at = std::find(texts.begin(), texts.end(), "   S-r           rename run on");
    ASSERT_NE(at, texts.end());
    // The continuation is indented 17 blanks, the three-blank indent plus the 14-character key
    // column, so its words start under the description.
    EXPECT_EQ(*(at + 1), std::string(17, ' ') + "summary tab");
    for (const auto& r : rows) EXPECT_LE(r.width(), 34u) << r.plain();
    // Wide enough, the rows are the table's lines themselves.
    EXPECT_EQ(quillet::help::help_rows(Theme{}, 48).size(), 59u);
}

TEST(HelpOverlay, TinyTerminalsDrawNothingReadableAndDoNotFail) {
    // These boxes have no room for a readable title. The test only asks that render returns and
    // that no "Help" appears anywhere.
    for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {5, 3}, {6, 4}, {3, 50}}) {
        const auto rows = draw(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        for (const auto& r : rows) EXPECT_EQ(r.find("Help"), std::string::npos);
    }
}

}  // namespace
