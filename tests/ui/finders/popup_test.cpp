/*
 * Checks the confirmation popups drawn by PopupRenderer by rendering each one into a fresh buffer
 * and comparing whole rows of text, corner columns and cell styles. Screen ties a buffer to a
 * frame over the same area, so a render call draws into cells the test can read back. Delete
 * confirmations size their box from display columns and put the key hints on the bottom border.
 * Archive confirmations size from the byte length of the question and keep three lines inside the
 * box.
 */
#include "ui/finders/popup.h"

#include <gtest/gtest.h>

#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using ui_test::dashes;

struct Screen {
    explicit Screen(std::uint16_t w, std::uint16_t h) : buf(tui::Rect{0, 0, w, h}), frame(buf) {}
    // Columns of the box's top corners on row y, or -1.
    std::pair<int, int> corners(std::uint16_t y) const {
        int left = -1, right = -1;
        // Scans the whole row, so if a corner symbol appears twice the rightmost column wins; a
        // row with no box keeps -1 for both.
        for (std::uint16_t x = 0; x < buf.area().width; ++x) {
            if (buf.cell(x, y)->symbol == "\u256d") left = x;
            if (buf.cell(x, y)->symbol == "\u256e") right = x;
        }
        return {left, right};
    }
    // Declared before frame, so it is constructed first and frame is built over an existing
    // buffer.
    tui::Buffer buf;
    tui::Frame frame;
};

TEST(DeleteConfirm, CentredBoxWithQuestionAndHints) {
    Screen s(60, 11);
    PopupRenderer popups{Theme{}};
    popups.render_delete_confirm(s.frame, s.buf.area(), DeleteConfirmState{DeleteKind::Run, "r1", "best-run"});
    // 44 × 5 centred: left (60 − 44) / 2 = 8, top (11 − 5) / 2 = 3.
    const std::string margin(8, ' ');
    EXPECT_EQ(s.buf.row_text(3), margin + "\u256d Delete " + dashes(34) + "\u256e" + margin);
    EXPECT_EQ(s.buf.row_text(4), margin + "\u2502" + std::string(" Delete run best-run?") + std::string(21, ' ') + "\u2502" + margin);
    EXPECT_EQ(s.buf.row_text(5), margin + "\u2502" + std::string(42, ' ') + "\u2502" + margin);
    EXPECT_EQ(s.buf.row_text(7), margin + "\u2570 [y] confirm  [esc] cancel " + dashes(15) + "\u256f" + margin);
    // Column 8, row 3 is the top-left corner, so the border is drawn in the error colour.
    EXPECT_EQ(s.buf.cell_style(8, 3).fg, Theme{}.error);
    const auto key = s.buf.cell_style(10, 7);  // "[" of "[y]"
    EXPECT_EQ(key.fg, Theme{}.accent);
    EXPECT_TRUE(tui::has(key.add_modifier, tui::Modifier::Bold));
}

TEST(DeleteConfirm, NarrowAndLowAreas) {
    PopupRenderer popups{Theme{}};
    Screen narrow(30, 10);
    const std::string label = "a-rather-long-experiment-name";
    popups.render_delete_confirm(narrow.frame, narrow.buf.area(), DeleteConfirmState{DeleteKind::Experiment, "e", label});
    // Full width from the left edge; the question cut at the 28-column inner width, marked.
    EXPECT_EQ(narrow.corners(2), std::make_pair(0, 29));
    EXPECT_EQ(narrow.buf.row_text(3), "\u2502" + (" Delete experiment " + label + "?").substr(0, 27) + "\u2026\u2502");

    Screen low(50, 3);
    popups.render_delete_confirm(low.frame, low.buf.area(), DeleteConfirmState{DeleteKind::Run, "r", "x"});
    // Three rows leave no room for the blank line: the top border is on row 0, the question on row
    // 1 and the hint border on row 2; horizontally (50 − 44) / 2 = 3.
    EXPECT_EQ(low.corners(0), std::make_pair(3, 46));
    EXPECT_NE(low.buf.row_text(1).find(" Delete run x?"), std::string::npos);
    EXPECT_NE(low.buf.row_text(2).find("\u2570 [y] confirm"), std::string::npos);
}

// An experiment whose delete takes descendants says so, in a box wide enough for the whole
// question while the screen has room; one without keeps the short question.
TEST(DeleteConfirm, AnExperimentWithDescendantsSaysTheyGo) {
    struct Case {
        const char* what;
        std::uint16_t width;
        DeleteConfirmState confirm;
        std::pair<int, int> corners;
        std::string question;  // row 3, inside the borders, as far as it shows
    };
    const std::string with = " Delete experiment 'nlp' and all descendants?";  // 45 columns
    const std::string with_wide = " Delete experiment '\u65e5\u672c' and all descendants?";  // 46 columns
    // The box is the question's columns plus 3, which leaves one trailing space inside. Two
    // double-width characters make 46 columns and a box of 49, so the left corner is (80 − 49) / 2
    // = 15 after integer division and the right corner is still 63.
    const std::vector<Case> cases = {
        {"with descendants: 45 + 3 columns", 80, {DeleteKind::Experiment, "e", "nlp", true}, {16, 63}, with + " "},
        {"display columns, not bytes", 80, {DeleteKind::Experiment, "e", "\u65e5\u672c", true}, {15, 63},
         with_wide + " "},
        {"without descendants: the short question", 80, {DeleteKind::Experiment, "e", "nlp", false}, {18, 61},
         " Delete experiment nlp?" + std::string(19, ' ')},
        {"a narrow screen cuts the question", 30, {DeleteKind::Experiment, "e", "nlp", true}, {0, 29},
         with.substr(0, 27) + "\u2026"},
    };
    PopupRenderer popups{Theme{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s(c.width, 10);
        popups.render_delete_confirm(s.frame, s.buf.area(), c.confirm);
        // Row 2 is the top border of a 5-row box on a 10-row screen.
        EXPECT_EQ(s.corners(2), c.corners);
        const std::string row = s.buf.row_text(3);
        EXPECT_NE(row.find("\u2502" + c.question + "\u2502"), std::string::npos) << row;
    }
}

TEST(ArchiveConfirm, WidthCountsBytesOfTheQuestion) {
    struct Case {
        const char* what;
        std::string name;
        std::uint16_t area_width;
        int box_width;
    };
    // The question is 31 bytes plus the name, and the box adds 6: twenty n's give 51 and 57. A
    // 40-wide area caps the box at 36. Each é is two bytes in UTF-8, so four make 39 bytes and a
    // box of 45 for only 35 characters.
    const std::vector<Case> cases = {
        {"ascii name: question of 51 bytes", std::string(20, 'n'), 80, 57},
        {"narrow area", std::string(20, 'n'), 40, 36},
        {"multi-byte name: 39 bytes for 35 characters", "\u00e9\u00e9\u00e9\u00e9", 80, 45},
    };
    PopupRenderer popups{Theme{}};
    for (const auto& c : cases) {
        Screen s(c.area_width, 9);
        popups.render_archive_confirm(s.frame, s.buf.area(), ArchiveConfirmState{"e", c.name});
        // Expected left corner from centring with integer division, e.g. (40 − 36) / 2 = 2.
        const int left = (c.area_width - c.box_width) / 2;
        EXPECT_EQ(s.corners(2), std::make_pair(left, left + c.box_width - 1)) << c.what;
        EXPECT_EQ(s.buf.cell_style(static_cast<std::uint16_t>(left), 2).fg, Theme{}.warning) << c.what;
    }
    // A 3-column area is too narrow for the box, so the row where its top border would go stays
    // blank.
    Screen tiny(3, 9);
    popups.render_archive_confirm(tiny.frame, tiny.buf.area(), ArchiveConfirmState{"e", "x"});
    EXPECT_EQ(tiny.buf.row_text(2), "   ");
}

TEST(ArchiveConfirm, ThreeLinesOfText) {
    Screen s(80, 9);
    PopupRenderer popups{Theme{}};
    popups.render_archive_confirm(s.frame, s.buf.area(), ArchiveConfirmState{"e", "mnist"});
    // "Archive 'mnist' and all descendants?" is 36 bytes: a box 42 wide at column 19.
    const std::string margin(19, ' ');
    EXPECT_EQ(s.buf.row_text(2), margin + "\u256d Archive " + dashes(31) + "\u256e" + margin);
    // Unlike the delete popup, the question sits flush against the left border and is padded with
    // 4 spaces to the 40-column inner width.
    EXPECT_EQ(s.buf.row_text(3), margin + "\u2502Archive 'mnist' and all descendants?    \u2502" + margin);
    EXPECT_EQ(s.buf.row_text(4), margin + "\u2502" + std::string(40, ' ') + "\u2502" + margin);
    // The key hints have their own inside row, so the bottom border on row 6 is plain dashes.
    EXPECT_EQ(s.buf.row_text(5), margin + "\u2502[y] confirm  [any] cancel" + std::string(15, ' ') + "\u2502" + margin);
    EXPECT_EQ(s.buf.row_text(6), margin + "\u2570" + dashes(40) + "\u256f" + margin);
    // Column 20 is the first inner column, and "[y] confirm  " is 13 columns wide, which puts
    // "[any]" at 33.
    EXPECT_EQ(s.buf.cell_style(20 + 13, 5).fg, Theme{}.accent_dim);  // "[" of "[any]"
    EXPECT_EQ(s.buf.cell_style(20, 5).fg, Theme{}.accent);           // "[" of "[y]"
}

TEST(Confirmations, ClearWhatIsUnderneath) {
    Screen s(60, 11);
    // Fills every cell with 'z' on blue, so any cell the popup leaves untouched still shows it.
    for (std::uint16_t y = 0; y < 11; ++y) s.buf.set_string(0, y, std::string(60, 'z'), tui::Style{}.bg_(tui::colors::Blue));
    PopupRenderer popups{Theme{}};
    popups.render_delete_confirm(s.frame, s.buf.area(), DeleteConfirmState{DeleteKind::Run, "r", "x"});
    // The box spans columns 8 to 51 from row 3, so (30, 5) is inside and must be blank with a
    // reset background, while column 7 is just outside and keeps its 'z'.
    EXPECT_EQ(s.buf.cell(30, 5)->symbol, " ");
    EXPECT_EQ(s.buf.cell_style(30, 5).bg, tui::colors::Reset);
    EXPECT_EQ(s.buf.cell(7, 5)->symbol, "z");
}

}  // namespace
}  // namespace quillet
