/*
 * Checks how Terminal turns frames into escape output. Each draw paints a Frame into an in-memory
 * terminal, which compares it with the previous frame. It records only the changed cells, with
 * cursor moves and the style changes sgr_change computes, wrapped in kBegin and kEnd.
 * clear_written empties the record between draws, so each expectation sees one frame's output.
 * clear and resize drop the previous frame, so the next draw repaints; the last test drives
 * enter_screen and leave_screen against a pipe.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tui/block.h"
#include "tui/terminal.h"

namespace {

using tui::Frame;
using tui::Style;
using tui::Terminal;
namespace colors = tui::colors;

// Every non-empty write is framed by these two sequences; a frame with no changes writes neither.
const std::string kBegin = "\x1b[?2026h";
const std::string kEnd = "\x1b[?2026l";

TEST(Terminal, FirstFrameErasesAndPaintsEveryCell) {
    // In these tests a successful frame is one where draw returns false.
    Terminal t = Terminal::in_memory(3, 2);
    ASSERT_FALSE(t.draw([](Frame& f) {
        f.buffer().set_string(0, 0, "ab", Style{}.fg_(colors::Red).add(tui::Modifier::Bold));
        f.buffer().set_string(0, 1, "c", Style{});
    }));
    // The first frame erases the screen and writes every cell, blanks included. Bold red "ab"
    // comes first, then 22;39 drops the bold and the red before the blank third cell. Row two
    // needs its own cursor move, and rows and columns are 1-based. The last cell has the default
    // style, so no reset follows.
    EXPECT_EQ(t.written(), kBegin + "\x1b[2J" + "\x1b[1;1H" + "\x1b[1;31mab" + "\x1b[22;39m " + "\x1b[2;1Hc  " +
                               "" + kEnd);
}

TEST(Terminal, UnchangedFrameWritesNothing) {
    Terminal t = Terminal::in_memory(10, 3);
    const auto scene = [](Frame& f) { tui::Block::bordered().title(tui::Line("t")).render(f.area(), f.buffer()); };
    ASSERT_FALSE(t.draw(scene));
    t.clear_written();
    ASSERT_FALSE(t.draw(scene));
    EXPECT_EQ(t.written(), "");
    EXPECT_EQ(t.last_write_size(), 0u);
}

TEST(Terminal, OneChangedCellWritesOneMoveAndOneSymbol) {
    Terminal t = Terminal::in_memory(5, 2);
    ASSERT_FALSE(t.draw([](Frame& f) { f.buffer().set_string(0, 0, "hello", Style{}); }));
    t.clear_written();
    ASSERT_FALSE(t.draw([](Frame& f) {
        f.buffer().set_string(0, 0, "hello", Style{});
        f.buffer().set_string(3, 1, "x", Style{}.bg_(tui::Color::rgb(1, 2, 3)));
    }));
    // Cell (3, 1) becomes the 1-based move 2;4, and 48;2 sets a truecolor background. The 0m after
    // the changed run returns the terminal to the default style.
    EXPECT_EQ(t.written(), kBegin + "\x1b[2;4H" + "\x1b[48;2;1;2;3mx" + "\x1b[0m" + kEnd);
}

TEST(Terminal, MovedHighlightRewritesOnlyItsRows) {
    Terminal t = Terminal::in_memory(6, 4);
    const auto scene = [](int selected) {
        return [selected](Frame& f) {
            for (std::uint16_t y = 0; y < 4; ++y) {
                f.buffer().set_string(0, y, "row " + std::to_string(y), Style{});
                if (y == selected) f.buffer().set_style(tui::Rect{0, y, 6, 1}, Style{}.bg_(colors::Blue));
            }
        };
    };
    // Moving the selection from row 1 to row 2 changes only those two rows. So only the moves to
    // screen rows 2 and 3 appear, and the unchanged text "row 0" is not sent again.
    ASSERT_FALSE(t.draw(scene(1)));
    t.clear_written();
    ASSERT_FALSE(t.draw(scene(2)));
    const std::string& out = t.written();
    EXPECT_NE(out.find("\x1b[2;1H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[3;1H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[1;1H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[4;1H"), std::string::npos);
    EXPECT_EQ(out.find("row 0"), std::string::npos);
}

TEST(Terminal, WideSymbolsAndContiguousRuns) {
    Terminal t = Terminal::in_memory(4, 1);
    ASSERT_FALSE(t.draw([](Frame& f) { f.buffer().set_string(0, 0, "日x", Style{}); }));
    // 日 fills columns 0 and 1, so x follows with no move, and column 3 is the blank.
    EXPECT_EQ(t.written(), kBegin + "\x1b[2J\x1b[1;1H日x " + kEnd) << "the cursor moves two columns after 日";
    t.clear_written();
    ASSERT_FALSE(t.draw([](Frame& f) { f.buffer().set_string(0, 0, "ab", Style{}); }));
    // Columns 0 to 2 all changed, including the old trailing half of 日. One move is followed by
    // the single run "ab ", and column 3, still blank, is skipped.
    EXPECT_EQ(t.written(), kBegin + "\x1b[1;1Hab " + kEnd) << "both halves of the old wide symbol are replaced";
}

TEST(Terminal, ClearAndResizeRepaintEverything) {
    Terminal t = Terminal::in_memory(2, 1);
    const auto scene = [](Frame& f) { f.buffer().set_string(0, 0, "ok", Style{}); };
    ASSERT_FALSE(t.draw(scene));
    t.clear_written();
    // clear forgets the last frame, so the same scene is repainted after an erase.
    t.clear();
    ASSERT_FALSE(t.draw(scene));
    EXPECT_EQ(t.written(), kBegin + "\x1b[2J\x1b[1;1Hok" + kEnd);
    t.clear_written();
    // After resize the wider frame is also repainted from an erase, with the new third column
    // blank.
    t.resize(3, 1);
    ASSERT_FALSE(t.draw(scene));
    EXPECT_EQ(t.written(), kBegin + "\x1b[2J\x1b[1;1Hok " + kEnd);
    EXPECT_EQ(t.area(), (tui::Rect{0, 0, 3, 1}));
}

TEST(Terminal, StyleCodes) {
    struct Case {
        tui::Cell from, to;
        std::string sgr;
    };
    const auto cell = [](tui::Color fg, tui::Color bg, tui::Modifier m) {
        tui::Cell c;
        c.fg = fg;
        c.bg = bg;
        c.modifier = m;
        return c;
    };
    using tui::Modifier;
    // Only the differences come out as SGR parameters, and equal cells give none. White as
    // background is 107 and DarkGray 100. Dropping Bold while keeping Dim needs 22, which clears
    // both, followed by 2 to put Dim back. Each removed modifier has its own off code: 23, 24, 25
    // and 27.
    const std::vector<Case> cases = {
        {cell(colors::Reset, colors::Reset, Modifier::None), cell(colors::Reset, colors::Reset, Modifier::None), ""},
        {cell(colors::Reset, colors::Reset, Modifier::None), cell(colors::Black, colors::White, Modifier::None), "30;107"},
        {cell(colors::Reset, colors::Reset, Modifier::None), cell(colors::Gray, colors::DarkGray, Modifier::None), "37;100"},
        {cell(colors::Red, colors::Reset, Modifier::None), cell(colors::Reset, colors::Reset, Modifier::None), "39"},
        {cell(colors::Reset, colors::Reset, Modifier::Bold | Modifier::Dim), cell(colors::Reset, colors::Reset, Modifier::Dim), "22;2"},
        {cell(colors::Reset, colors::Reset, Modifier::None),
         cell(colors::Reset, colors::Reset, Modifier::Italic | Modifier::Underlined | Modifier::SlowBlink | Modifier::Reversed),
         "3;4;5;7"},
        {cell(colors::Reset, colors::Reset, Modifier::Italic | Modifier::Underlined | Modifier::SlowBlink | Modifier::Reversed),
         cell(colors::Reset, colors::Reset, Modifier::None), "23;24;25;27"},
    };
    for (const auto& c : cases) EXPECT_EQ(tui::sgr_change(c.from, c.to), c.sgr);
}

}  // namespace

namespace {

// Reads until read returns 0 or fails. On the non-blocking pipe an empty read fails at once, so
// this drains what was written without waiting.
std::string read_pipe(int fd) {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// Entering the screen asks for bracketed paste, so that a paste arrives marked as one and
// not as typed keys; every way of leaving it turns the mode off again for the shell.
TEST(Terminal, TheScreenTurnsBracketedPasteOnAndOff) {
    int fds[2];
    // pipe2 with O_NONBLOCK makes both ends non-blocking, which read_pipe needs in order to stop.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    ASSERT_FALSE(tui::enter_screen(fds[1]));
    // The alternate screen and the hidden cursor are requested before bracketed paste. Leaving
    // turns the modes off in reverse order, with a style reset before the cursor is shown again.
    EXPECT_EQ(read_pipe(fds[0]), "\x1b[?1049h\x1b[?25l\x1b[?2004h");
    ASSERT_FALSE(tui::leave_screen(fds[1]));
    EXPECT_EQ(read_pipe(fds[0]), "\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l");
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
