#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_helpers.h"
#include "tui/chart.h"

namespace {

using tui::Axis;
using tui::Chart;
using tui::Dataset;
using tui::Span;
using tui::Style;
using tui_test::render_rows;
namespace colors = tui::colors;
using Rows = std::vector<std::string>;

Chart make_chart(std::vector<tui::DataPoint> points, double xmin, double xmax, double ymin, double ymax) {
    return Chart({Dataset(std::move(points), Style{}.fg_(colors::Cyan))})
        .x_axis(Axis{}.bounds(xmin, xmax).with_title(tui::Line("step")).with_labels({Span("0"), Span("9")}).with_style(
            Style{}.fg_(colors::DarkGray)))
        .y_axis(Axis{}.bounds(ymin, ymax).with_labels({Span("lo"), Span("hi")}).with_style(Style{}.fg_(colors::DarkGray)));
}

TEST(ChartWidget, AxesLabelsAndTitle) {
    EXPECT_EQ(render_rows(make_chart({}, 0, 9, 0, 1), 12, 5), (Rows{
                                                                  "hi│         ",
                                                                  "  │         ",
                                                                  "lo│     step",
                                                                  "  └─────────",
                                                                  "  0        9",
                                                              }));
}

TEST(ChartWidget, CornerPointsLandInTheCornerCells) {
    // Graph area: columns 3..11, rows 0..2 (9 x 3 cells, 18 x 12 dots).
    const auto chart = Chart({Dataset({{0.0, 0.0}}, Style{}.fg_(colors::Red)), Dataset({{9.0, 1.0}}, Style{}.fg_(colors::Green))})
                           .x_axis(Axis{}.bounds(0, 9))
                           .y_axis(Axis{}.bounds(0, 1).with_labels({Span("lo"), Span("hi")}));
    tui::Buffer buf(tui::Rect{0, 0, 12, 4});
    chart.render(buf.area(), buf);
    EXPECT_EQ(chart.graph_area(buf.area()), (tui::Rect{3, 0, 9, 3}));
    EXPECT_EQ(buf.cell(3, 2)->symbol, "⡀") << "lower-left dot: left column, bottom row";
    EXPECT_EQ(buf.cell(3, 2)->fg, colors::Red);
    EXPECT_EQ(buf.cell(11, 0)->symbol, "⠈") << "upper-right dot: right column, top row";
    EXPECT_EQ(buf.cell(11, 0)->fg, colors::Green);
}

TEST(ChartWidget, LinesJoinConsecutivePoints) {
    // A horizontal line along the bottom of a 4-cell-wide graph fills every cell's bottom dots.
    const auto chart = Chart({Dataset({{0.0, 0.0}, {1.0, 0.0}}, Style{})}).x_axis(Axis{}.bounds(0, 1)).y_axis(Axis{}.bounds(0, 1));
    const Rows rows = render_rows(chart, 5, 2);
    EXPECT_EQ(rows[0], "│⣀⣀⣀⣀");
    EXPECT_EQ(rows[1], "└────");
}

TEST(ChartWidget, BadInputsDrawNoDotsAndNeverFault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<tui::DataPoint> points;
        double xmin, xmax, ymin, ymax;
    };
    const std::vector<Case> cases = {
        {"NaN values", {{0, nan}, {nan, 1}, {nan, nan}}, 0, 9, 0, 1},
        {"infinite values", {{0, inf}, {inf, 0}, {-inf, -inf}}, 0, 9, 0, 1},
        {"zero-width x bounds", {{1, 0.5}, {2, 0.5}}, 1, 1, 0, 1},
        {"inverted y bounds", {{1, 0.5}, {2, 0.5}}, 0, 9, 1, 0},
        {"NaN bounds", {{1, 0.5}}, nan, 9, 0, 1},
        {"points outside the bounds", {{-5, -5}, {-4, -6}}, 0, 9, 0, 1},
        // Each bound finite, the span between them not: no point can be placed.
        {"y span overflows", {{0, 8.5e307}, {1, -8.5e307}, {2, 8.5e307}}, 0, 9, -1.02e308, 1.02e308},
        {"x span overflows", {{-8.5e307, 0.5}, {8.5e307, 0.5}}, -1.02e308, 1.02e308, 0, 1},
        {"span per dot below the smallest float", {{0, 0}, {1, 5e-324}}, 0, 9, 0, 5e-324},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows rows = render_rows(make_chart(c.points, c.xmin, c.xmax, c.ymin, c.ymax), 12, 5);
        for (const auto& row : rows) EXPECT_EQ(row.find("\xe2\xa0"), std::string::npos) << row;  // no U+28xx
        EXPECT_EQ(rows[3], "  └─────────");
    }
    for (std::uint16_t w = 0; w < 4; ++w) {
        for (std::uint16_t h = 0; h < 4; ++h) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            render_rows(make_chart({{0, 0}, {9, 1}}, 0, 9, 0, 1), w, h);
        }
    }
    EXPECT_EQ(render_rows(make_chart({{0, 0}, {9, 1}}, 0, 9, 0, 1), 1, 1), (Rows{"0"}));
}

// Bounds near the ends of the float range whose span is still finite: points map to dots
// as with small numbers, even where a point's distance from an edge overflows.
TEST(ChartWidget, HugeFiniteBoundsStillPlacePoints) {
    const auto chart = Chart({Dataset({{0.0, -8.9e307}, {1.0, 8.9e307}}, Style{})})
                           .x_axis(Axis{}.bounds(0, 1))
                           .y_axis(Axis{}.bounds(-8.95e307, 8.95e307));
    const Rows rows = render_rows(chart, 5, 3);
    EXPECT_EQ(rows[0], "│  ⡠⠊");
    EXPECT_EQ(rows[1], "│⡠⠊  ");
    EXPECT_EQ(rows[2], "└────");
}

TEST(ChartWidget, SegmentsCrossingTheBoundsAreClippedNotDropped) {
    // From far left-below to far right-above: the visible part is the diagonal.
    const auto chart = Chart({Dataset({{-1.0, -1.0}, {2.0, 2.0}}, Style{})}).x_axis(Axis{}.bounds(0, 1)).y_axis(Axis{}.bounds(0, 1));
    const Rows rows = render_rows(chart, 3, 2);
    EXPECT_EQ(rows[0], "│⡠⠊");
}

TEST(ChartWidget, NaNBreaksTheLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto chart = Chart({Dataset({{0.0, 0.0}, {nan, 0.0}, {1.0, 0.0}}, Style{})})
                           .x_axis(Axis{}.bounds(0, 1))
                           .y_axis(Axis{}.bounds(0, 1));
    EXPECT_EQ(render_rows(chart, 5, 2)[0], "│⡀  ⢀");
}

TEST(ChartWidget, DeterministicAcrossDraws) {
    // A triangle wave of exact values (no libm), 500 points for 37 x 8 cells.
    std::vector<tui::DataPoint> pts;
    for (int i = 0; i < 500; ++i) pts.emplace_back(i, std::abs(i % 250 - 125) / 125.0 - 0.5);
    const auto chart = make_chart(pts, 0, 499, -1, 1);
    const Rows want = {
        "hi│                                     ",
        "  │                                     ",
        "  │⠙⢦⡀             ⣠⠔⠋⠲⣄             ⢀⡴⠋",
        "  │  ⠈⠳⣄         ⣠⠞⠁   ⠈⠳⢄⡀        ⣠⠖⠉  ",
        "  │    ⠈⠓⢤⡀   ⢀⡴⠋         ⠙⢦⡀   ⢀⡠⠞⠁    ",
        "  │       ⠙⢦⣠⠖⠋             ⠉⠲⣄⡴⠋       ",
        "  │                                     ",
        "lo│                                 step",
        "  └─────────────────────────────────────",
        "  0                                    9",
    };
    EXPECT_EQ(render_rows(chart, 40, 10), want);
    // The picture depends on the data and the area alone: draws at other sizes, and of other
    // charts, in between change nothing, and the same points in a chart of their own draw the same.
    for (std::uint16_t w : {7, 40, 120}) render_rows(chart, w, static_cast<std::uint16_t>(w / 4));
    render_rows(make_chart({{0, 1}, {499, -1}}, 0, 499, -1, 1), 40, 10);
    EXPECT_EQ(render_rows(chart, 40, 10), want);
    EXPECT_EQ(render_rows(make_chart(pts, 0, 499, -1, 1), 40, 10), want);
}

}  // namespace

namespace {

// A buffer holding some rows of the chart's area gets exactly those rows of the full
// drawing: what lets a tall chart inside a scrolling text draw only its visible rows.
TEST(ChartWidget, ABufferOfSomeRowsGetsThoseRowsOfTheFullDrawing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<tui::DataPoint> zigzag, other;
    for (int i = 0; i < 300; ++i) {
        zigzag.emplace_back(i, (i % 7) * ((i % 2) ? 1.0 : -1.0) + (i % 50 == 0 ? nan : 0.0));
        other.emplace_back(i, std::sin(i / 9.0) * 5);
    }
    other.emplace_back(310, nan);
    other.emplace_back(320, 2.0);  // a lone point after a gap
    const auto chart = Chart({Dataset(zigzag, Style{}.fg_(colors::Cyan)), Dataset(other, Style{}.fg_(colors::Red))})
                           .x_axis(Axis{}.bounds(0, 320).with_title(tui::Line("step")).with_labels({Span("0"), Span("320")}))
                           .y_axis(Axis{}.bounds(-7, 7).with_labels({Span("-7.000"), Span("7.000")}));
    const std::uint16_t w = 40, h = 120;
    tui::Buffer full(tui::Rect{0, 0, w, h});
    chart.render(full.area(), full);

    struct Window {
        std::uint16_t first, count;
    };
    for (const Window win : {Window{0, 1}, Window{0, 30}, Window{57, 3}, Window{60, 60}, Window{117, 3}, Window{119, 1}}) {
        SCOPED_TRACE(std::to_string(win.first) + "+" + std::to_string(win.count));
        tui::Buffer part(tui::Rect{0, win.first, w, win.count});
        chart.render(tui::Rect{0, 0, w, h}, part);
        for (std::uint16_t y = win.first; y < win.first + win.count; ++y) {
            ASSERT_EQ(part.row_text(y), full.row_text(y)) << "row " << y;
            for (std::uint16_t x = 0; x < w; ++x) ASSERT_EQ(*part.cell(x, y), *full.cell(x, y)) << x << "," << y;
        }
    }
    // An area that misses the buffer draws nothing.
    tui::Buffer elsewhere(tui::Rect{0, 200, w, 2});
    chart.render(tui::Rect{0, 0, w, h}, elsewhere);
    for (const auto& row : elsewhere.rows()) EXPECT_EQ(row, std::string(w, ' '));
}

}  // namespace
