/*
 * Checks how the widgets draw into a Buffer. Block borders and titles are covered, as is Paragraph
 * cutting, wrapping and scrolling, with row_count matching what render draws. Clear blanks wide
 * symbols cut at its edges, and Table lays out columns and its highlight. Most cases render
 * through render_rows into a fresh buffer and compare each row as text, while style checks read
 * single cells.
 */
#include <gtest/gtest.h>

#include "render_helpers.h"
#include "tui/block.h"
#include "tui/paragraph.h"
#include "tui/table.h"

namespace {

using tui::Block;
using tui::Line;
using tui::Paragraph;
using tui::Rect;
using tui::Span;
using tui::Style;
using tui::Text;
using tui_test::render_rows;
namespace colors = tui::colors;
using Rows = std::vector<std::string>;

TEST(BlockWidget, RoundedBordersAndTitles) {
    // The top title starts after the left corner and the bottom title on the bottom border. The
    // border fills the rest of each row up to the rounded corners.
    const auto b = Block::bordered().title(Line(" 1 Experiments ")).title_bottom(Line(" [y] ok "));
    EXPECT_EQ(render_rows(b, 20, 4), (Rows{
                                          "╭ 1 Experiments ───╮",
                                          "│                  │",
                                          "│                  │",
                                          "╰ [y] ok ──────────╯",
                                      }));
}

TEST(BlockWidget, TitleIsCutBetweenTheCorners) {
    // Six columns leave four between the corners, so " error " is cut to " er…". At two columns no
    // title fits, and a 1 x 1 block shows only the bottom-right corner.
    EXPECT_EQ(render_rows(Block::bordered().title(Line(" error ")), 6, 3), (Rows{"╭ er…╮", "│    │", "╰────╯"}));
    EXPECT_EQ(render_rows(Block::bordered().title(Line(" x ")), 2, 2), (Rows{"╭╮", "╰╯"}));
    EXPECT_EQ(render_rows(Block::bordered(), 1, 1), (Rows{"╯"}));
}

TEST(BlockWidget, UnstyledTitleShowsInTheBorderStyle) {
    tui::Buffer buf(Rect{0, 0, 12, 3});
    Block::bordered()
        .border_style(Style{}.fg_(colors::Blue))
        .title(Line{Span(" a "), Span("b", Style{}.fg_(colors::Red).add(tui::Modifier::Bold))})
        .render(buf.area(), buf);
    EXPECT_EQ(buf.cell(0, 0)->fg, colors::Blue);
    // A span with no style of its own takes the border style, while a styled span keeps its colour
    // and modifier.
    EXPECT_EQ(buf.cell(2, 0)->fg, colors::Blue) << "unstyled title text";
    EXPECT_EQ(buf.cell(4, 0)->fg, colors::Red);
    EXPECT_EQ(buf.cell(4, 0)->modifier, tui::Modifier::Bold);
    EXPECT_EQ(buf.cell(1, 1)->fg, colors::Reset) << "the inside is not border-coloured";
}

TEST(BlockWidget, InnerArea) {
    EXPECT_EQ(Block::bordered().inner(Rect{2, 3, 10, 5}), (Rect{3, 4, 8, 3}));
    // The bordered inner area is one cell in on each side and shrinks to zero size for a 1 x 1
    // area. Without borders the area comes back unchanged.
    EXPECT_EQ(Block::bordered().inner(Rect{2, 3, 1, 1}), (Rect{3, 4, 0, 0}));
    EXPECT_EQ(Block().inner(Rect{2, 3, 10, 5}), (Rect{2, 3, 10, 5}));
}

struct ParagraphCase {
    const char* name;
    Text text;
    bool wrap;
    std::size_t scroll;
    Rows rows;
};

TEST(ParagraphWidget, CutsWrapsAndScrolls) {
    // Every case draws into 5 x 3. wrapped_at(n) sets the column where continuation rows start.
    // When no grapheme fits after it, as with 5 in width 5, rows start at column 0. Blanks that
    // overflow at a break are dropped, and scroll counts wrapped rows, not lines. 日 fits after
    // "ab", but 本 needs two columns and only one is left, so it starts the next row.
    const std::vector<ParagraphCase> cases = {
        {"cut at the width, marked", Text{Line("abcdefgh"), Line("xy")}, false, 0, {"abcd…", "xy   ", "     "}},
        {"scroll skips lines", Text{Line("one"), Line("two"), Line("six")}, false, 1, {"two  ", "six  ", "     "}},
        {"scroll past the end", Text{Line("one")}, false, 5, {"     ", "     ", "     "}},
        {"wrap at blanks", Text{Line("ab cd ef")}, true, 0, {"ab cd", "ef   ", "     "}},
        {"leading blanks kept, and on the rows that continue the line", Text{Line("  ab cd")}, true, 0,
         {"  ab ", "  cd ", "     "}},
        {"a long word after the indent alone leaves no empty row", Text{Line("  abcdefg")}, true, 0,
         {"  abc", "  def", "  g  "}},
        {"rows continue at the indent the line sets", Text{Line("ab: cdefgh").wrapped_at(4)}, true, 0,
         {"ab: c", "    d", "    e"}},
        {"an indent no grapheme fits after starts at the edge", Text{Line("ab cdefghij").wrapped_at(5)}, true, 0,
         {"ab cd", "efghi", "j    "}},
        {"long word is cut across rows", Text{Line("abcdefghijk")}, true, 0, {"abcde", "fghij", "k    "}},
        {"overflowing blanks dropped at the break", Text{Line("abcde   fg")}, true, 0, {"abcde", "fg   ", "     "}},
        {"wrapped rows scroll", Text{Line("ab cd ef gh")}, true, 1, {"ef gh", "     ", "     "}},
        {"wide symbols wrap whole", Text{Line("ab日本語")}, true, 0, {"ab日 ", "本語 ", "     "}},
        {"empty lines stay", Text{Line(""), Line("x")}, true, 0, {"     ", "x    ", "     "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render_rows(Paragraph(c.text).wrap(c.wrap).scroll(c.scroll), 5, 3), c.rows);
    }
}

TEST(ParagraphWidget, BaseStyleUnderSpansAndBlock) {
    tui::Buffer buf(Rect{0, 0, 8, 3});
    Paragraph(Text{Line{Span("a"), Span("b", Style{}.fg_(colors::Green))}})
        .style(Style{}.fg_(colors::Gray))
        .block(Block::bordered())
        .render(buf.area(), buf);
    EXPECT_EQ(buf.rows(), (Rows{"╭──────╮", "│ab    │", "╰──────╯"}));
    EXPECT_EQ(buf.cell(1, 1)->fg, colors::Gray);
    EXPECT_EQ(buf.cell(2, 1)->fg, colors::Green);
    // The base style fills the whole inner area, blank cells included, and a span's own colour
    // overrides it.
    EXPECT_EQ(buf.cell(5, 1)->fg, colors::Gray) << "the base style covers the whole area";
}

TEST(ParagraphWidget, RowCountFollowsWrapping) {
    const Paragraph p = Paragraph(Text{Line("ab cd ef"), Line("")}).wrap();
    // At width 5 "ab cd ef" wraps to two rows and the empty line adds a third. At width 20 the
    // line fits, giving 2.
    EXPECT_EQ(p.row_count(5), 3u);
    EXPECT_EQ(p.row_count(20), 2u);
}

// A scroll limit taken from row_count must reach the last row drawn: scrolled by the count
// less one, the last row is on top and nothing follows it; scrolled by the count, nothing
// is left. Counted by display columns, as the wrapping draws.
TEST(ParagraphWidget, RowCountIsTheRowsRenderDraws) {
    struct Case {
        const char* name;
        Text text;
        bool wrap;
        std::uint16_t width;
        std::size_t rows;
        std::string last_row;  // as drawn, trailing blanks dropped
    };
    // "日本語のノート" at width 5 fits two two-column characters per row, so seven characters take four
    // rows ending in "ト". "éèê àâ" at width 3 takes two rows because each accented letter counts
    // one column. In one column 日 is left out, so "a日b" gives two rows.
    const std::vector<Case> cases = {
        {"a line that fits", Text{Line("  a short note")}, true, 20, 1, "  a short note"},
        {"words wrap at blanks, at the line's indent", Text{Line("  the quick brown fox jumps over")}, true, 10, 6,
         "  over"},
        {"a set indent", Text{Line("Time: 10:00 \u2192 11:00").wrapped_at(6)}, true, 12, 3, "      11:00"},
        {"a word longer than the line is cut", Text{Line("x supercalifragilistic")}, true, 6, 5, "ic"},
        {"wide characters take two columns", Text{Line("日本語のノート")}, true, 5, 4, "ト"},
        {"wide characters: one per row of three", Text{Line("日本 語")}, true, 3, 3, "語"},
        {"accents take one column, not their bytes", Text{Line("éèê àâ")}, true, 3, 2, "àâ"},
        {"empty lines take a row", Text{Line("a"), Line(""), Line("b c")}, true, 2, 4, "c"},
        {"blanks past the edge add no row", Text{Line("ab   "), Line("cd")}, true, 2, 2, "cd"},
        {"one column", Text{Line("ab c")}, true, 1, 3, "c"},
        // A wide character no row can hold is left out; it makes no row of its own.
        {"a wide character in one column", Text{Line("a日b")}, true, 1, 2, "b"},
        {"unwrapped: one row per line", Text{Line("abcdefgh"), Line("xy")}, false, 3, 2, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Paragraph p = Paragraph(c.text).wrap(c.wrap);
        EXPECT_EQ(p.row_count(c.width), c.rows);
        tui::Buffer buf(Rect{0, 0, c.width, 3});
        // Scrolled by rows - 1, the last counted row must be on top with nothing below it.
        Paragraph(p).scroll(c.rows - 1).render(buf.area(), buf);
        std::string top = buf.row_text(0);
        // find_last_not_of gives npos for an all-blank row, and npos + 1 wraps to 0, so such a row
        // is erased to empty.
        top.erase(top.find_last_not_of(' ') + 1);
        EXPECT_EQ(top, c.last_row);
        EXPECT_EQ(buf.row_text(1), std::string(c.width, ' ')) << "a row drawn past the count";
        tui::Buffer past(Rect{0, 0, c.width, 3});
        // Scrolled by the full count, nothing is left to draw.
        Paragraph(p).scroll(c.rows).render(past.area(), past);
        EXPECT_EQ(past.rows(), Rows(3, std::string(c.width, ' ')));
        // Nothing is drawn outside the area, a wide character neither.
        tui::Buffer wider(Rect{0, 0, static_cast<std::uint16_t>(c.width + 2), 40});
        // Rendering into a narrower area of a wider buffer shows whether any character, wide or
        // cut, spills into the two extra columns.
        p.render(Rect{0, 0, c.width, 40}, wider);
        for (std::uint16_t y = 0; y < 40; ++y) {
            for (std::uint16_t x = c.width; x < wider.area().width; ++x) EXPECT_EQ(wider.cell(x, y)->symbol, " ") << x << "," << y;
        }
    }
}

TEST(ClearWidget, ResetsCellsAndRepairsWideSymbolsAtItsEdges) {
    tui::Buffer buf(Rect{0, 0, 6, 1});
    buf.set_string(0, 0, "日本語", Style{}.fg_(colors::Red));
    // The cleared columns 1 and 2 hold the right half of 日 and the left half of 本. So both symbols
    // are blanked whole, columns 0 to 3, and 語 stays.
    tui::Clear{}.render(Rect{1, 0, 2, 1}, buf);
    EXPECT_EQ(buf.row_text(0), "    語") << "both halves of 日 and 本 go";
    EXPECT_EQ(buf.cell(1, 0)->fg, colors::Reset);
    // An area larger than the buffer is clipped to it.
    tui::Clear{}.render(Rect{0, 0, 100, 100}, buf);
    EXPECT_EQ(buf.row_text(0), "      ");
}

TEST(EmptyOverlap, ARectangleThatMissesTheBufferTouchesNothing) {
    // The buffer sits at (10, 5), 4 x 3, filled with wide symbols whose halves a repair
    // would blank; every placement below shares no cell with it.
    struct Case {
        const char* name;
        Rect area;
    };
    // "far corner" uses the largest position and size, so any sum that wrapped past 65535 would
    // land back on the buffer.
    const Case cases[] = {
        {"left", Rect{0, 5, 10, 3}},        {"right", Rect{14, 5, 3, 3}},
        {"right, low", Rect{14, 6, 9, 9}},  {"above", Rect{10, 0, 4, 5}},
        {"below", Rect{10, 8, 4, 2}},       {"corner", Rect{20, 20, 2, 2}},
        {"zero size", Rect{11, 6, 0, 0}},   {"zero width", Rect{11, 5, 0, 3}},
        {"zero height", Rect{10, 6, 4, 0}}, {"far corner", Rect{65535, 65535, 65535, 65535}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.area.intersection(Rect{10, 5, 4, 3}).empty());
        tui::Buffer buf(Rect{10, 5, 4, 3});
        for (std::uint16_t y = 5; y < 8; ++y) buf.set_string(10, y, "日本", Style{}.fg_(colors::Red));
        const tui::Buffer before = buf;
        buf.set_style(c.area, Style{}.fg_(colors::Green).add(tui::Modifier::Bold));
        tui::Clear{}.render(c.area, buf);
        // Neither set_style nor Clear may change a cell, not even by repairing wide symbols, when
        // the area shares no cell with the buffer.
        EXPECT_EQ(buf.content(), before.content());
    }
}

TEST(TableWidget, HeaderRowsColumnsAndHighlight) {
    using tui::Constraint;
    std::vector<tui::Row> rows = {
        tui::Row({Line("alpha"), Line("1")}),
        tui::Row({Line("a-very-long-name"), Line("22")}),
        tui::Row({Line("gamma"), Line("333")}),
    };
    const auto table = tui::Table(rows, {Constraint::percentage(60), Constraint::percentage(40)})
                           .header(tui::Row({Line("Name"), Line("N")}, Style{}.add(tui::Modifier::Bold)))
                           .highlight_style(Style{}.bg_(colors::Blue))
                           .selected(1);
    // selected(1) is the second data row, drawn on screen row 2 under the header. Its highlight
    // covers the full width including the gap, and "a-very-long-name" is cut to the six columns
    // with its mark.
    tui::Buffer buf(Rect{0, 0, 11, 3});
    table.render(buf.area(), buf);
    // 11 columns less one of spacing: 6 and 4.
    EXPECT_EQ(buf.rows(), (Rows{"Name   N   ", "alpha  1   ", "a-ver… 22  "}));
    EXPECT_EQ(buf.cell(0, 0)->modifier, tui::Modifier::Bold);
    for (std::uint16_t x = 0; x < 11; ++x) EXPECT_EQ(buf.cell(x, 2)->bg, colors::Blue) << "full width at " << x;
    EXPECT_EQ(buf.cell(0, 1)->bg, colors::Reset);
}

TEST(TableWidget, TinyAreasDrawWhatFits) {
    using tui::Constraint;
    // In width 1 the one-column gap leaves nothing for the two columns. Width 3 leaves one column
    // each, so a cut cell shows only "…".
    const auto table = tui::Table({tui::Row({Line("abc"), Line("def")})}, {Constraint::percentage(50), Constraint::percentage(50)});
    EXPECT_EQ(render_rows(table, 1, 1), (Rows{" "})) << "no room for two columns and their gap";
    EXPECT_EQ(render_rows(table, 3, 1), (Rows{"… …"})) << "a cell cut to one column shows only its mark";
    // A 0 x 0 area gives no rows, and a table with no rows and no columns draws blanks.
    EXPECT_EQ(render_rows(table, 0, 0), (Rows{}));
    EXPECT_EQ(render_rows(tui::Table({}, {}), 3, 1), (Rows{"   "}));
}

}  // namespace
