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
    const auto b = Block::bordered().title(Line(" 1 Experiments ")).title_bottom(Line(" [y] ok "));
    EXPECT_EQ(render_rows(b, 20, 4), (Rows{
                                          "╭ 1 Experiments ───╮",
                                          "│                  │",
                                          "│                  │",
                                          "╰ [y] ok ──────────╯",
                                      }));
}

TEST(BlockWidget, TitleIsCutBetweenTheCorners) {
    EXPECT_EQ(render_rows(Block::bordered().title(Line(" error ")), 6, 3), (Rows{"╭ err╮", "│    │", "╰────╯"}));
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
    EXPECT_EQ(buf.cell(2, 0)->fg, colors::Blue) << "unstyled title text";
    EXPECT_EQ(buf.cell(4, 0)->fg, colors::Red);
    EXPECT_EQ(buf.cell(4, 0)->modifier, tui::Modifier::Bold);
    EXPECT_EQ(buf.cell(1, 1)->fg, colors::Reset) << "the inside is not border-coloured";
}

TEST(BlockWidget, InnerArea) {
    EXPECT_EQ(Block::bordered().inner(Rect{2, 3, 10, 5}), (Rect{3, 4, 8, 3}));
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
    const std::vector<ParagraphCase> cases = {
        {"cut at the width", Text{Line("abcdefgh"), Line("xy")}, false, 0, {"abcde", "xy   ", "     "}},
        {"scroll skips lines", Text{Line("one"), Line("two"), Line("six")}, false, 1, {"two  ", "six  ", "     "}},
        {"scroll past the end", Text{Line("one")}, false, 5, {"     ", "     ", "     "}},
        {"wrap at blanks", Text{Line("ab cd ef")}, true, 0, {"ab cd", "ef   ", "     "}},
        {"leading blanks kept", Text{Line("  ab cd")}, true, 0, {"  ab ", "cd   ", "     "}},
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
    EXPECT_EQ(buf.cell(5, 1)->fg, colors::Gray) << "the base style covers the whole area";
}

TEST(ParagraphWidget, RowCountFollowsWrapping) {
    const Paragraph p = Paragraph(Text{Line("ab cd ef"), Line("")}).wrap();
    EXPECT_EQ(p.row_count(5), 3u);
    EXPECT_EQ(p.row_count(20), 2u);
}

TEST(ClearWidget, ResetsCellsAndRepairsWideSymbolsAtItsEdges) {
    tui::Buffer buf(Rect{0, 0, 6, 1});
    buf.set_string(0, 0, "日本語", Style{}.fg_(colors::Red));
    tui::Clear{}.render(Rect{1, 0, 2, 1}, buf);
    EXPECT_EQ(buf.row_text(0), "    語") << "both halves of 日 and 本 go";
    EXPECT_EQ(buf.cell(1, 0)->fg, colors::Reset);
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
    tui::Buffer buf(Rect{0, 0, 11, 3});
    table.render(buf.area(), buf);
    // 11 columns less one of spacing: 6 and 4.
    EXPECT_EQ(buf.rows(), (Rows{"Name   N   ", "alpha  1   ", "a-very 22  "}));
    EXPECT_EQ(buf.cell(0, 0)->modifier, tui::Modifier::Bold);
    for (std::uint16_t x = 0; x < 11; ++x) EXPECT_EQ(buf.cell(x, 2)->bg, colors::Blue) << "full width at " << x;
    EXPECT_EQ(buf.cell(0, 1)->bg, colors::Reset);
}

TEST(TableWidget, TinyAreasDrawWhatFits) {
    using tui::Constraint;
    const auto table = tui::Table({tui::Row({Line("abc"), Line("def")})}, {Constraint::percentage(50), Constraint::percentage(50)});
    EXPECT_EQ(render_rows(table, 1, 1), (Rows{" "})) << "no room for two columns and their gap";
    EXPECT_EQ(render_rows(table, 3, 1), (Rows{"a d"}));
    EXPECT_EQ(render_rows(table, 0, 0), (Rows{}));
    EXPECT_EQ(render_rows(tui::Table({}, {}), 3, 1), (Rows{"   "}));
}

}  // namespace
