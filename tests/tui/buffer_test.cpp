/*
 * Checks how tui::Buffer writes text and styles into cells. Each test builds a small buffer over a
 * Rect, writes with set_string, set_line or set_style, and compares row_text, rows or single
 * cells. The expectations cover clipping at the buffer edge and at a maximum width, symbols that
 * take two cells, controls that are dropped, style patching, the ellipsis that marks cut text, and
 * areas whose origin is not zero.
 */
#include <gtest/gtest.h>

#include "tui/buffer.h"

namespace {

using tui::Buffer;
using tui::Rect;
using tui::Style;
namespace colors = tui::colors;

// One set_string call on row 0 of a 6-cell buffer: row is the expected row text, and end is the
// expected return value, the column just past the last cell written.
struct WriteCase {
    const char* name;
    std::uint16_t x;
    std::string text;
    std::uint16_t max_width;
    std::string row;
    std::uint16_t end;
};

// Trace of "cut at max width": starting at x=1 with max_width 2, 'a' and 'b' fill columns 1 and 2
// and 'c' does not fit, so the call returns 3. In "wide symbol straddling max width", 日 would need
// columns 1 and 2, so writing stops at 1 and 'b' is never written either.
TEST(Buffer, SetStringClipsAndStopsAtTheFirstGraphemeThatDoesNotFit) {
    const std::vector<WriteCase> cases = {
        {"fits", 0, "abc", 10, "abc   ", 3},
        {"cut at the buffer edge", 4, "abcdef", 10, "    ab", 6},
        {"cut at max width", 1, "abcdef", 2, " ab   ", 3},
        {"wide symbol takes two cells", 0, "日本", 10, "日本  ", 4},
        {"wide symbol that would straddle the edge is left out", 5, "日", 10, "      ", 5},
        {"wide symbol straddling max width stops the text", 0, "a日b", 2, "a     ", 1},
        {"combining mark stays in its cell", 0, "e\u0301x", 10, "e\u0301x    ", 2},
        {"controls are never written", 0, "a\x1b[2Jb\x07", 10, "a[2Jb ", 5},
        {"C1 controls too", 0, "a\xc2\x9b" "b", 10, "ab    ", 2},
        {"zero-width space takes no cell", 0, "a\u200bb", 10, "ab    ", 2},
        {"outside the buffer nothing happens", 9, "abc", 10, "      ", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer for each case, so one case's cells cannot show up in the next.
        Buffer buf(Rect{0, 0, 6, 1});
        EXPECT_EQ(buf.set_string(c.x, 0, c.text, Style{}, c.max_width), c.end);
        EXPECT_EQ(buf.row_text(0), c.row);
    }
}

TEST(Buffer, OverwritingHalfAWideSymbolBlanksTheOtherHalf) {
    Buffer buf(Rect{0, 0, 4, 1});
    buf.set_string(0, 0, "日本", Style{});
    // Column 1 holds the second half of 日, so 日 is blanked as a whole and column 0 becomes a
    // space.
    buf.set_string(1, 0, "x", Style{});  // second half of 日
    EXPECT_EQ(buf.row_text(0), " x本");
    buf.set_string(2, 0, "y", Style{});  // first half of 本
    EXPECT_EQ(buf.row_text(0), " xy ");
    // After both overwrites, no cell may still be marked as the tail of a wide symbol.
    for (std::uint16_t x = 0; x < 4; ++x) EXPECT_FALSE(buf.cell(x, 0)->is_continuation());
}

TEST(Buffer, StylesArePatchedOntoCells) {
    Buffer buf(Rect{0, 0, 3, 1});
    buf.set_style(Rect{0, 0, 3, 1}, Style{}.fg_(colors::Red).bg_(colors::Blue).add(tui::Modifier::Bold));
    // The string's style is patched over the cell's style: fg is replaced, the unset bg is kept,
    // and removing Bold leaves no modifier.
    buf.set_string(0, 0, "ab", Style{}.fg_(colors::Green).remove(tui::Modifier::Bold));
    EXPECT_EQ(buf.cell(0, 0)->fg, colors::Green);
    EXPECT_EQ(buf.cell(0, 0)->bg, colors::Blue) << "an unset background keeps the cell's";
    EXPECT_EQ(buf.cell(0, 0)->modifier, tui::Modifier::None);
    EXPECT_EQ(buf.cell(2, 0)->fg, colors::Red);
    // Column 2 is not reached by "ab", so it keeps the whole style set over the rect.
    EXPECT_EQ(buf.cell_style(2, 0), Style{}.fg_(colors::Red).bg_(colors::Blue).add(tui::Modifier::Bold));
}

TEST(Buffer, LinesPatchSpansOverTheLineStyleAndStopAtTheFirstMisfit) {
    Buffer buf(Rect{0, 0, 5, 1});
    tui::Line line{tui::Span("ab"), tui::Span("日x", Style{}.fg_(colors::Cyan)), tui::Span("z")};
    line.style = Style{}.fg_(colors::Yellow);
    // A clipped line is cut without an ellipsis, which is why the cut rows below show no mark.
    line.clipped();
    // With 3 cells, "ab" ends at column 2 and 日 would need columns 2 and 3, so writing stops there
    // and returns 2; the span "z" is not written.
    EXPECT_EQ(buf.set_line(0, 0, line, 3), 2);
    EXPECT_EQ(buf.row_text(0), "ab   ");
    // With 5 cells, "ab" (2) + 日 (2) + "x" (1) fill the row exactly, leaving "z" out.
    EXPECT_EQ(buf.set_line(0, 0, line, 5), 5);
    EXPECT_EQ(buf.row_text(0), "ab日x");
    // The line's yellow applies where a span sets no fg, and the cyan span overrides it.
    EXPECT_EQ(buf.cell(0, 0)->fg, colors::Yellow);
    EXPECT_EQ(buf.cell(2, 0)->fg, colors::Cyan);
}

// Text that does not fit ends in "…" where it is cut, so a cut number or word never reads as
// a whole one; blanks past the edge are no text, and a clipped line (a rule, a picture) is
// just cut.
TEST(Buffer, ALineThatLeavesTextOutEndsInAnEllipsis) {
    struct Case {
        const char* name;
        tui::Line line;
        std::uint16_t x;
        std::uint16_t max_width;
        std::string row;
        std::uint16_t end;
    };
    const Style cyan = Style{}.fg_(colors::Cyan);
    // Trace of "a wide cluster before the mark": with 4 cells, "ab" takes 0-1, and 日 plus the mark
    // would need 3 more, so "…" goes in column 2 and the call returns 3.
    const std::vector<Case> cases = {
        {"fits", tui::Line("1.0.10"), 0, 8, "1.0.10  ", 6},
        {"cut at max width", tui::Line("1.0.10-rc"), 0, 5, "1.0.…   ", 5},
        {"cut at the buffer's edge", tui::Line("2024-03-01"), 3, 20, "   2024…", 8},
        {"only blanks are left out", tui::Line{tui::Span("abc"), tui::Span("      ")}, 0, 4, "abc     ", 4},
        {"a wide cluster before the mark", tui::Line("ab日本x"), 0, 4, "ab…     ", 3},
        {"room for the mark alone", tui::Line("Esc"), 0, 1, "…       ", 1},
        {"a rule is just cut", std::move(tui::Line("\u2500\u2500\u2500\u2500").clipped()), 0, 2, "\u2500\u2500      ", 2},
        {"the mark in the style of the span it cuts", tui::Line{tui::Span("ab"), tui::Span("cdef", cyan)}, 0, 4,
         "abc…    ", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buf(Rect{0, 0, 8, 1});
        EXPECT_EQ(buf.set_line(c.x, 0, c.line, c.max_width), c.end);
        EXPECT_EQ(buf.row_text(0), c.row);
    }
    // The cut falls in the cyan span, so the mark in column 3 is cyan.
    Buffer buf(Rect{0, 0, 8, 1});
    buf.set_line(0, 0, tui::Line{tui::Span("ab"), tui::Span("cdef", cyan)}, 4);
    EXPECT_EQ(buf.cell(3, 0)->fg, colors::Cyan);
}

TEST(Buffer, OffsetAreasAndOutOfRangeAccessAreSafe) {
    // Coordinates are absolute: this buffer covers columns 10-12 and rows 5-6, so (0,0) and (13,5)
    // are outside and give nullptr.
    Buffer buf(Rect{10, 5, 3, 2});
    EXPECT_EQ(buf.cell(0, 0), nullptr);
    EXPECT_EQ(buf.cell(13, 5), nullptr);
    ASSERT_NE(buf.cell(12, 6), nullptr);
    // From column 11, only "xy" fits before the right edge at 13.
    buf.set_string(11, 6, "xyz", Style{});
    EXPECT_EQ(buf.rows(), (std::vector<std::string>{"   ", " xy"}));
    // A rect far larger than the buffer still styles only the cells that exist.
    buf.set_style(Rect{0, 0, 65535, 65535}, Style{}.fg_(colors::Red));
    EXPECT_EQ(buf.cell(10, 5)->fg, colors::Red);
    // A row outside the area reads as an empty string.
    EXPECT_EQ(buf.row_text(99), "");
}

}  // namespace
