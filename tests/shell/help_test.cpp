// The help overlay: its binding rows, its box and what of it shows.
#include "ui/help.h"

#include <gtest/gtest.h>

#include "tui/buffer.h"

namespace {

using quillet::Theme;

// Renders the overlay with a default theme into a buffer covering the whole w by h area and
// returns its rows as strings, so tests can search the drawn text.
std::vector<std::string> draw(std::uint16_t w, std::uint16_t h) {
    tui::Buffer buffer(tui::Rect{0, 0, w, h});
    tui::Frame frame(buffer);
    quillet::help::render(frame, frame.area(), Theme{});
    return buffer.rows();
}

TEST(HelpBindingLine, PadsTheKeyToFourteenCharacters) {
    struct Case {
        std::string key;
        std::string padded;
    };
    // Keys shorter than fourteen characters are padded on the right to fourteen, and longer ones
    // are kept whole, never cut. The arrow key is three characters, so eleven spaces follow it
    // even though its UTF-8 bytes number more.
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
    // A binding row is three unstyled spaces, the key padded to fourteen, then the description.
    EXPECT_EQ(text.lines[2].plain(), "   j/k           navigate");
    EXPECT_EQ(text.lines[58].plain(), "   Esc           back / close");
    // The longest row, 42 cells, fits the 48-cell inner width.
    std::size_t widest = 0;
    for (const auto& line : text.lines) widest = std::max(widest, line.width());
    EXPECT_EQ(widest, 42u);
}

TEST(HelpOverlay, BoxSizeAndPlacement) {
    struct Case {
        std::uint16_t w, h;
        tui::Rect box;
    };
    // Each box is centred: (80 - 50) / 2 = 15 and (24 - 22) / 2 = 1; (200 - 50) / 2 = 75 and (100
    // - 50) / 2 = 25; on 5 by 3, a 1 by 1 box sits at (2, 1). On 3 by 2, the box is empty.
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
    // The corner "╭" is three bytes in UTF-8, so the prefix checked is fifteen spaces plus three
    // bytes.
    EXPECT_EQ(rows[1].substr(0, 15 + 3 * 1), std::string(15, ' ') + "╭");
    EXPECT_NE(rows[1].find("╭ ? Help ─"), std::string::npos);
    EXPECT_NE(rows[4].find("│   j/k           navigate"), std::string::npos);
    EXPECT_NE(rows[21].find("cycle runs"), std::string::npos);
    EXPECT_NE(rows[22].find("╰"), std::string::npos);
    // Rows outside the box stay blank.
    EXPECT_EQ(rows[0], std::string(80, ' '));
    EXPECT_EQ(rows[23], std::string(80, ' '));
}

TEST(HelpOverlay, OnATallTerminalTheLastTwoSectionsStayBelowTheBox) {
    const auto rows = draw(200, 100);
    std::string all;
    for (const auto& r : rows) all += r + "\n";
    EXPECT_NE(all.find("lineage DAG"), std::string::npos);
    EXPECT_EQ(all.find("TODO View"), std::string::npos);
    EXPECT_EQ(all.find("Global"), std::string::npos);
}

TEST(HelpOverlay, TinyTerminalsDrawNothingReadableAndDoNotFail) {
    // Each of these sizes leaves the title unreadable, and drawing must not throw.
    for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {5, 3}, {6, 4}, {3, 50}}) {
        const auto rows = draw(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        for (const auto& r : rows) EXPECT_EQ(r.find("Help"), std::string::npos);
    }
}

}  // namespace
