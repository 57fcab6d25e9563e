#pragma once
// A line chart: datasets of (x, y) points drawn as connected lines in Braille dots (each
// cell holds 2 x 4 dots), each dataset in its own style; an x and a y axis with bounds,
// labels (the first is drawn at the low end, the last at the high end) and an optional
// title.
//
// Placement inside the area: the y labels take a column on the left as wide as the wider
// of them, the y axis line runs right of it; the x axis line is the last row but one with
// the x labels on the last row (the first from the axis corner, the last ending at the
// right edge); the x title sits right-aligned on the row above the x axis, the y title on
// the top row. The dots fill what remains.
//
// Deterministic and safe on any input: a point maps to the dot nearest to it, segments are
// clipped to the bounds, non-finite points break the line, and a graph area without room,
// or bounds that are not finite or not increasing, or whose span (hi − lo) or span per dot
// is not finite and positive (±8.5e307 are finite, their difference is not), draws the
// axes and no dots at all. Every conversion of a coordinate to a dot is range-checked, and
// a segment takes at most as many steps as the graph has dot columns and rows.
//
// The chart is laid out in the whole area it is given, and only the cells that lie inside
// the buffer are written: a buffer covering some rows of the area receives exactly those
// rows of the full drawing, at the cost of those rows (a very tall chart shown through a
// short window costs what the window shows, plus one pass over the points).
//
// The points cost one pass, then a drawing that grows with the graph's width, not with
// their number: of the points that fall in one dot column one after another, only the
// first, the lowest, the highest and the last are drawn, which gives exactly the dots that
// drawing every point would.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/text.h"

namespace tui {

using DataPoint = std::pair<double, double>;

// The points of one line.
struct Dataset {
    std::vector<DataPoint> data;
    Style style;

    Dataset() = default;
    Dataset(std::vector<DataPoint> d, Style s) : data(std::move(d)), style(s) {}
    std::span<const DataPoint> points() const { return data; }
};

struct Axis {
    std::optional<Line> title;
    double min = 0.0;
    double max = 0.0;
    std::vector<Span> labels;
    Style style;

    Axis& with_title(Line t) { title = std::move(t); return *this; }
    Axis& bounds(double lo, double hi) { min = lo; max = hi; return *this; }
    Axis& with_labels(std::vector<Span> l) { labels = std::move(l); return *this; }
    Axis& with_style(Style s) { style = s; return *this; }
};

class Chart {
public:
    explicit Chart(std::vector<Dataset> datasets) : datasets_(std::move(datasets)) {}

    Chart& x_axis(Axis a) { x_ = std::move(a); return *this; }
    Chart& y_axis(Axis a) { y_ = std::move(a); return *this; }
    Chart& block(Block b) { block_ = std::move(b); return *this; }
    Chart& style(Style s) { style_ = s; return *this; }

    // Where the dots go for `area` (after the block): empty when there is no room.
    Rect graph_area(Rect area) const;
    void render(Rect area, Buffer& buf) const;

private:
    struct Layout {
        Rect graph;
        std::optional<std::uint16_t> axis_row;     // x axis line
        std::optional<std::uint16_t> label_row;    // x labels
        std::optional<std::uint16_t> axis_col;     // y axis line
        std::optional<std::uint16_t> y_title_row;
        std::uint16_t label_width = 0;             // y label column
    };
    Layout layout(Rect area) const;

    std::vector<Dataset> datasets_;
    Axis x_;
    Axis y_;
    std::optional<Block> block_;
    Style style_;
};

// The points of a line that a chart with these axes' bounds draws into `graph` (its
// graph_area): per stretch of points in one dot column the first, lowest, highest and last,
// and every point that is non-finite or outside the bounds. Drawing them gives exactly the
// dots of drawing `points`, so a caller that draws one series many times can reduce it once.
// Bounds the chart cannot use, or an empty graph, give the points back unchanged.
std::vector<DataPoint> reduce_to_columns(std::span<const DataPoint> points, const Axis& x, const Axis& y, Rect graph);

}  // namespace tui
