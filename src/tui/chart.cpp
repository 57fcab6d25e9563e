#include "tui/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text/width.h"

namespace tui {

namespace {

// Bounds a graph can map points into: finite, increasing, and with a finite span, since the
// span divides every coordinate (±8.5e307 are finite, their difference is not).
// The span of one dot must be positive too, or points a dot apart would not be told apart.
bool usable_bounds(double lo, double hi, long dots) {
    if (!(std::isfinite(lo) && std::isfinite(hi) && hi > lo)) return false;
    const double span = hi - lo;
    return std::isfinite(span) && span / static_cast<double>(std::max(dots, 1L)) > 0.0;
}

bool usable_axes(const Axis& x, const Axis& y, Rect graph) {
    return usable_bounds(x.min, x.max, long{graph.width} * 2) && usable_bounds(y.min, y.max, long{graph.height} * 4);
}

// The dot nearest to a fraction t of the way along `dots` dots. The fraction is checked
// rather than trusted: a NaN or out-of-range one lands on an end, so the conversion to an
// integer is always in range.
long nearest_dot(double t, long dots) {
    if (!(t > 0.0)) return 0;  // NaN too
    if (t >= 1.0) return dots - 1;
    return static_cast<long>(t * static_cast<double>(dots - 1) + 0.5);
}

// Dot bits of a Braille cell: column 0 rows 0-3, then column 1 rows 0-3.
constexpr std::uint8_t kDotBits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

// The graph's dots, of which only the cell rows [first_row, first_row + rows) are kept:
// the rows a buffer showing part of the chart can hold. Dots elsewhere are dropped.
struct Canvas {
    std::uint16_t cols = 0;        // graph width in cells
    std::uint16_t graph_rows = 0;  // graph height in cells
    std::uint16_t first_row = 0, rows = 0;
    std::vector<std::uint8_t> bits;
    std::vector<int> owner;  // dataset index that last drew in the cell, -1 for none

    Canvas(std::uint16_t c, std::uint16_t graph_height, std::uint16_t first, std::uint16_t kept)
        : cols(c), graph_rows(graph_height), first_row(first), rows(kept),
          bits(std::size_t{c} * kept, 0), owner(std::size_t{c} * kept, -1) {}
    long dot_w() const { return long{cols} * 2; }
    long dot_h() const { return long{graph_rows} * 4; }
    bool row_kept(long py) const {
        const long row = py / 4;
        return row >= first_row && row < long{first_row} + rows;
    }
    void dot(long px, long py, int who) {
        if (px < 0 || py < 0 || px >= dot_w() || py >= dot_h() || !row_kept(py)) return;
        const std::size_t i = static_cast<std::size_t>(py / 4 - first_row) * cols + static_cast<std::size_t>(px / 2);
        bits[i] |= kDotBits[px % 2][py % 4];
        owner[i] = who;
    }
    // Ends are dots of this canvas (the DotMap puts every point on one), so a line takes at
    // most dot_w() + dot_h() steps; ends outside it are clamped to its edge all the same.
    void line(long x0, long y0, long x1, long y1, int who) {
        x0 = std::clamp(x0, 0L, dot_w() - 1), x1 = std::clamp(x1, 0L, dot_w() - 1);
        y0 = std::clamp(y0, 0L, dot_h() - 1), y1 = std::clamp(y1, 0L, dot_h() - 1);
        if (x0 == x1 && y0 == y1) {  // the common case with dense data
            dot(x0, y0, who);
            return;
        }
        // The line's dots stay between its end rows: one wholly above or below the kept
        // rows leaves nothing there, and walking it would only cost time on a tall chart.
        const long top_dot = long{first_row} * 4, end_dot = (long{first_row} + rows) * 4;
        if ((y0 < top_dot && y1 < top_dot) || (y0 >= end_dot && y1 >= end_dot)) return;
        const long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
        const long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        long err = dx + dy;
        for (;;) {
            dot(x0, y0, who);
            if (x0 == x1 && y0 == y1) break;
            const long e2 = 2 * err;
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
    }
};

// Clips the segment to [xmin, xmax] x [ymin, ymax] (Liang-Barsky). False when nothing of it
// lies inside.
bool clip(double& x0, double& y0, double& x1, double& y1, double xmin, double xmax, double ymin, double ymax) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    const double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    return true;
}

// Where points land among the dots: each coordinate maps to the nearest dot, within the
// bounds (a point outside them is clamped to the edge; segments are clipped first).
struct DotMap {
    double xmin, xmax, ymin, ymax;
    long dot_w, dot_h;

    bool inside(double x, double y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
    // The bounds are usable_bounds, so both spans are finite and positive; a coordinate's
    // distance from an edge may still overflow to infinity, which nearest_dot clamps.
    long column(double x) const { return nearest_dot((x - xmin) / (xmax - xmin), dot_w); }
    long row(double y) const { return nearest_dot((ymax - y) / (ymax - ymin), dot_h); }
};

// The map of points within the axes' bounds onto the dots of a graph area.
DotMap dot_map(const Axis& x, const Axis& y, Rect graph) {
    return DotMap{x.min, x.max, y.min, y.max, long{graph.width} * 2, long{graph.height} * 4};
}

bool finite(const DataPoint& p) { return std::isfinite(p.first) && std::isfinite(p.second); }

// Keeps, of every stretch of consecutive points that are finite, inside the bounds and in
// one dot column, the first, the lowest, the highest and the last (in their order): the
// M4 reduction. The segments between the points of such a stretch are vertical runs of
// dots in that column, whose union is the column's dots from the lowest point to the
// highest, and the four kept points give the same union; the segments that leave the
// stretch start at its last point as before. So the dots drawn are exactly those of every
// point, and a series costs one pass over its points plus a drawing that grows with the
// width. Every other point (non-finite, outside the bounds) is kept as it is.
void reduce(std::span<const DataPoint> pts, const DotMap& map, std::vector<DataPoint>& out) {
    out.clear();
    const std::size_t none = pts.size();
    // The open stretch: its column and the indices of its four points (none when closed).
    long column = -1;
    std::size_t first = none, low = none, high = none, last = none;
    double low_y = 0.0, high_y = 0.0;
    // Emits the open stretch's kept points, once each, in their order.
    const auto close = [&] {
        if (first == none) return;
        const std::size_t earlier = std::min(low, high), later = std::max(low, high);
        out.push_back(pts[first]);
        if (earlier != first) out.push_back(pts[earlier]);
        if (later != earlier) out.push_back(pts[later]);
        if (last != later) out.push_back(pts[last]);
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double x = pts[i].first, y = pts[i].second;
        if (!finite(pts[i]) || !map.inside(x, y)) {
            close();
            first = none;
            column = -1;
            out.push_back(pts[i]);
            continue;
        }
        const long c = map.column(x);
        if (c != column) {
            close();
            column = c;
            first = low = high = last = i;
            low_y = high_y = y;
            continue;
        }
        last = i;
        if (y < low_y) low = i, low_y = y;
        if (y > high_y) high = i, high_y = y;
    }
    close();
}

// Draws the points as a line: consecutive finite points are joined, a finite point with
// no finite neighbour is a lone dot, and non-finite points join nothing.
void draw_points(std::span<const DataPoint> pts, const DotMap& map, Canvas& canvas, int who) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!finite(pts[i])) continue;
        const bool joined = i + 1 < pts.size() && finite(pts[i + 1]);
        const bool lone = !joined && (i == 0 || !finite(pts[i - 1]));
        if (lone) {
            const auto [x, y] = pts[i];
            if (map.inside(x, y)) canvas.dot(map.column(x), map.row(y), who);
            continue;
        }
        if (!joined) continue;
        double x0 = pts[i].first, y0 = pts[i].second, x1 = pts[i + 1].first, y1 = pts[i + 1].second;
        if (!(map.inside(x0, y0) && map.inside(x1, y1)) &&
            !clip(x0, y0, x1, y1, map.xmin, map.xmax, map.ymin, map.ymax))
            continue;
        canvas.line(map.column(x0), map.row(y0), map.column(x1), map.row(y1), who);
    }
}

std::uint16_t label_width(const std::vector<Span>& labels) {
    std::size_t w = 0;
    if (!labels.empty()) w = std::max(labels.front().width(), labels.back().width());
    return clamp_u16(w);
}

}  // namespace

Chart::Layout Chart::layout(Rect area) const {
    Layout l;
    if (area.empty()) return l;
    std::uint16_t top = area.y;
    std::uint16_t bottom = area.bottom();  // one past the last row free for the graph
    if (!x_.labels.empty() && bottom > top) {
        --bottom;
        l.label_row = bottom;
    }
    if (bottom > top) {
        --bottom;
        l.axis_row = bottom;
    }
    if (y_.title && bottom > top) {
        l.y_title_row = top;
        ++top;
    }
    l.label_width = std::min<std::uint16_t>(label_width(y_.labels), sat_sub(area.width, 1));
    std::uint16_t left = sat_add(area.x, l.label_width);
    if (left < area.right()) {
        l.axis_col = left;
        ++left;
    }
    l.graph = Rect{left, top, sat_sub(area.right(), left), sat_sub(bottom, top)};
    return l;
}

std::vector<DataPoint> reduce_to_columns(std::span<const DataPoint> points, const Axis& x, const Axis& y, Rect graph) {
    std::vector<DataPoint> out;
    if (graph.empty() || !usable_axes(x, y, graph)) {
        out.assign(points.begin(), points.end());
        return out;
    }
    reduce(points, dot_map(x, y, graph), out);
    return out;
}

Rect Chart::graph_area(Rect area) const {
    if (block_) area = block_->inner(area);
    return layout(area).graph;
}

void Chart::render(Rect area, Buffer& buf) const {
    if (!area.intersects(buf.area())) return;
    area = render_block(block_, area, buf);
    if (area.empty() || !area.intersects(buf.area())) return;
    buf.set_style(area, style_);
    const Layout l = layout(area);
    const Rect g = l.graph;
    // The graph rows the buffer holds; every write below is clipped to the buffer anyway.
    const Rect shown = g.intersection(buf.area());

    // Dots first, so axes, labels and titles stay readable over them.
    if (!shown.empty() && usable_axes(x_, y_, g)) {
        Canvas canvas(g.width, g.height, static_cast<std::uint16_t>(shown.y - g.y), shown.height);
        const DotMap map = dot_map(x_, y_, g);
        // Points already reduced for this graph (reduce_to_columns) pass through unchanged.
        std::vector<DataPoint> reduced;
        for (std::size_t d = 0; d < datasets_.size(); ++d) {
            reduce(datasets_[d].points(), map, reduced);
            draw_points(reduced, map, canvas, static_cast<int>(d));
        }
        for (std::uint16_t r = 0; r < canvas.rows; ++r) {
            for (std::uint16_t c = 0; c < g.width; ++c) {
                const std::size_t i = std::size_t{r} * g.width + c;
                if (canvas.bits[i] == 0) continue;
                std::string sym;
                text::append_utf8(sym, 0x2800 + canvas.bits[i]);
                buf.set_symbol(static_cast<std::uint16_t>(g.x + c), static_cast<std::uint16_t>(shown.y + r), sym, 1,
                               datasets_[static_cast<std::size_t>(canvas.owner[i])].style);
            }
        }
    }

    // Axes.
    if (l.axis_col) {
        const std::uint16_t last_row = std::min(l.axis_row ? *l.axis_row : area.bottom(), buf.area().bottom());
        for (std::uint16_t y = std::max(g.y, buf.area().y); y < last_row; ++y) buf.set_symbol(*l.axis_col, y, "│", 1, y_.style);
    }
    if (l.axis_row) {
        const std::uint16_t from = l.axis_col ? static_cast<std::uint16_t>(*l.axis_col + 1) : area.x;
        for (std::uint16_t x = from; x < area.right(); ++x) buf.set_symbol(x, *l.axis_row, "─", 1, x_.style);
        if (l.axis_col) buf.set_symbol(*l.axis_col, *l.axis_row, "└", 1, x_.style);
    }

    const auto label = [](const Span& s, const Style& axis_style) {
        return Span(s.content, axis_style.patch(s.style));
    };
    // y labels: the first at the bottom graph row, the last at the top one.
    if (!y_.labels.empty() && !g.empty() && l.label_width > 0) {
        buf.set_span(area.x, static_cast<std::uint16_t>(g.bottom() - 1), label(y_.labels.front(), y_.style), l.label_width);
        if (y_.labels.size() > 1 && g.height > 1) buf.set_span(area.x, g.y, label(y_.labels.back(), y_.style), l.label_width);
    }
    // x labels: the first from the axis corner, the last ending at the right edge.
    if (l.label_row && !x_.labels.empty()) {
        const std::uint16_t from = l.axis_col ? *l.axis_col : area.x;
        if (x_.labels.size() > 1) {
            const Span last = label(x_.labels.back(), x_.style);
            const std::uint16_t w = std::min<std::uint16_t>(clamp_u16(last.width()), sat_sub(area.right(), from));
            buf.set_span(sat_sub(area.right(), w), *l.label_row, last, w);
        }
        const Span first = label(x_.labels.front(), x_.style);
        const std::uint16_t fw = clamp_u16(first.width());
        // The first label wins where the two meet.
        buf.set_span(from, *l.label_row, first, std::min<std::uint16_t>(fw, sat_sub(area.right(), from)));
    }
    // Titles.
    if (x_.title && !g.empty()) {
        Line t = *x_.title;
        t.style = x_.style.patch(t.style);
        const std::uint16_t w = std::min<std::uint16_t>(clamp_u16(t.width()), g.width);
        buf.set_line(sat_sub(g.right(), w), static_cast<std::uint16_t>(g.bottom() - 1), t, w);
    }
    if (y_.title && l.y_title_row) {
        Line t = *y_.title;
        t.style = y_.style.patch(t.style);
        buf.set_line(area.x, *l.y_title_row, t, area.width);
    }
}

}  // namespace tui
