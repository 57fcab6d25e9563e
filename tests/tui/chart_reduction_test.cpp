// The chart draws only a few points per dot column; its cells must be exactly those of
// drawing every segment. The reference draws each segment (and each lone point) of a
// series as a dataset of its own, which no reduction can shorten.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tui/buffer.h"
#include "tui/chart.h"

namespace {

using tui::Axis;
using tui::Chart;
using tui::DataPoint;
using tui::Dataset;
using tui::Style;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool finite(const DataPoint& p) { return std::isfinite(p.first) && std::isfinite(p.second); }

// Every joined pair of consecutive finite points, and every finite point without a finite
// neighbour, as its own dataset in the series' style.
void append_unreduced(std::vector<Dataset>& out, const std::vector<DataPoint>& pts, Style style) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!finite(pts[i])) continue;
        const bool joined = i + 1 < pts.size() && finite(pts[i + 1]);
        if (joined) {
            out.emplace_back(std::vector<DataPoint>{pts[i], pts[i + 1]}, style);
        } else if (i == 0 || !finite(pts[i - 1])) {
            out.emplace_back(std::vector<DataPoint>{pts[i]}, style);
        }
    }
}

struct Bounds {
    double xmin, xmax, ymin, ymax;
};

tui::Buffer draw(std::vector<Dataset> datasets, Bounds b, std::uint16_t width, std::uint16_t height) {
    const Chart chart = Chart(std::move(datasets))
                            .x_axis(Axis{}.bounds(b.xmin, b.xmax).with_labels({tui::Span("0"), tui::Span("x")}))
                            .y_axis(Axis{}.bounds(b.ymin, b.ymax).with_labels({tui::Span("lo"), tui::Span("hi")}));
    tui::Buffer buf(tui::Rect{0, 0, width, height});
    chart.render(buf.area(), buf);
    return buf;
}

// Symbol and colour of every cell, with its position, for a readable failure.
std::vector<std::string> cells(const tui::Buffer& buf) {
    std::vector<std::string> out;
    const tui::Rect a = buf.area();
    for (std::uint16_t y = a.y; y < a.bottom(); ++y) {
        for (std::uint16_t x = a.x; x < a.right(); ++x) {
            const tui::Cell* c = buf.cell(x, y);
            out.push_back(std::to_string(x) + "," + std::to_string(y) + " " + c->symbol + " fg " +
                          std::to_string(static_cast<int>(c->fg.kind)));
        }
    }
    return out;
}

// A series built from stretches of the shapes that matter to the reduction: flat runs, steep
// spikes, random walks, NaN and infinite gaps, and repeated steps.
std::vector<DataPoint> random_series(std::mt19937& rng, std::size_t n, bool ascending_x) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<DataPoint> pts;
    double x = 0.0, y = 0.0;
    while (pts.size() < n) {
        const int shape = static_cast<int>(unit(rng) * 6);
        const std::size_t len = 1 + static_cast<std::size_t>(unit(rng) * 40);
        for (std::size_t k = 0; k < len && pts.size() < n; ++k) {
            if (ascending_x) {
                x += unit(rng) < 0.1 ? 0.0 : unit(rng) * 3.0;  // some repeated steps
            } else {
                x = unit(rng) * 1000.0;
            }
            switch (shape) {
                case 0: break;                                   // flat
                case 1: y = (k % 2 ? 1e3 : -1e3) * unit(rng); break;  // spikes
                case 2: pts.emplace_back(x, kNaN); continue;     // a gap
                case 3: pts.emplace_back(x, unit(rng) < 0.5 ? kInf : -kInf); continue;
                default: y += unit(rng) - 0.5;                   // a walk
            }
            pts.emplace_back(x, y);
        }
    }
    return pts;
}

Bounds bounds_of(const std::vector<std::vector<DataPoint>>& series, bool tight) {
    double xmax = 1.0, ymin = 0.0, ymax = 0.0;
    bool any = false;
    for (const auto& s : series) {
        for (const auto& p : s) {
            if (!finite(p)) continue;
            xmax = std::max(xmax, p.first);
            ymin = any ? std::min(ymin, p.second) : p.second;
            ymax = any ? std::max(ymax, p.second) : p.second;
            any = true;
        }
    }
    const double pad = ymax > ymin ? (ymax - ymin) * 0.1 : 0.1;
    if (tight) {  // cut off both ends of both axes, so that segments get clipped
        const double ymid = (ymin + ymax) / 2, yhalf = (ymax - ymin + pad) / 4;
        return {xmax * 0.2, xmax * 0.7, ymid - yhalf, ymid + yhalf};
    }
    return {0.0, xmax, ymin - pad, ymax + pad};
}

TEST(ChartReduction, CellsMatchDrawingEverySegment) {
    struct Case {
        const char* name;
        std::vector<std::size_t> lengths;  // one series per entry, each in its own colour
        bool ascending_x;
        bool tight_bounds;
        std::uint16_t width, height;
    };
    // A 40 x 10 chart has 37 graph columns (74 dot columns); 200 x 30 has 197 (394 dots).
    const std::vector<Case> cases = {
        {"a single point", {1}, true, false, 40, 10},
        {"fewer points than dot columns", {30}, true, false, 40, 10},
        {"about as many points as dot columns", {74}, true, false, 40, 10},
        {"many more points than dot columns", {20000}, true, false, 40, 10},
        {"a wide chart", {5000}, true, false, 200, 30},
        {"bounds that clip", {3000}, true, true, 40, 10},
        {"steps out of order", {2000}, false, false, 40, 10},
        {"three overlapping series", {4000, 1, 700}, true, false, 60, 12},
        {"overlapping series with clipping", {900, 4000}, true, true, 60, 12},
    };
    const tui::Color palette[] = {tui::colors::Cyan, tui::colors::Magenta, tui::colors::Green};
    for (const auto& c : cases) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            std::vector<std::vector<DataPoint>> series;
            for (std::size_t n : c.lengths) series.push_back(random_series(rng, n, c.ascending_x));
            const Bounds b = bounds_of(series, c.tight_bounds);

            std::vector<Dataset> whole, segments;
            for (std::size_t k = 0; k < series.size(); ++k) {
                const Style style = Style{}.fg_(palette[k % 3]);
                whole.emplace_back(series[k], style);
                append_unreduced(segments, series[k], style);
            }
            const auto reduced = cells(draw(std::move(whole), b, c.width, c.height));
            const auto reference = cells(draw(std::move(segments), b, c.width, c.height));
            ASSERT_EQ(reduced.size(), reference.size());
            for (std::size_t i = 0; i < reduced.size(); ++i) ASSERT_EQ(reduced[i], reference[i]);
        }
    }
}

TEST(ChartReduction, ACurveDenserThanTheDotsStillDrawsEveryExtreme) {
    // 10,000 points on a 10-cell graph (20 dot columns): a single spike to the top and one
    // to the bottom in the middle column must both show, as must the flat ends.
    std::vector<DataPoint> pts;
    for (int i = 0; i < 10000; ++i) pts.emplace_back(i, 0.5);
    pts[5000].second = 1.0;
    pts[5001].second = 0.0;
    std::vector<Dataset> whole;
    whole.emplace_back(pts, Style{});
    std::vector<Dataset> segments;
    append_unreduced(segments, pts, Style{});
    const Bounds b{0, 9999, 0, 1};
    EXPECT_EQ(cells(draw(std::move(whole), b, 13, 6)), cells(draw(std::move(segments), b, 13, 6)));
    std::vector<Dataset> again;
    again.emplace_back(pts, Style{});
    const tui::Buffer buf = draw(std::move(again), b, 13, 6);
    // Graph cells: columns 3..12, rows 0..3. Step 5000 lands on dot column 10 of 20, in
    // cell 8, whose dots span every row.
    for (std::uint16_t row = 0; row < 4; ++row) EXPECT_NE(buf.cell(8, row)->symbol, " ") << "row " << row;
}

}  // namespace
