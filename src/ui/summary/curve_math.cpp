#include "ui/summary/curve_math.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace quillet {

namespace {

// The position of the last "/" when it splits the name into two non-empty parts.
std::optional<std::size_t> split_slash(std::string_view name) {
    const auto pos = name.rfind('/');
    if (pos == std::string_view::npos || pos == 0 || pos + 1 == name.size()) return std::nullopt;
    return pos;
}

}  // namespace

std::vector<CurveGroup> group_curve_names(const std::vector<std::string>& names) {
    std::vector<CurveGroup> groups;
    std::vector<std::string> keys;  // parallel to groups; a prefix and a plain name never share a key
    for (const auto& name : names) {
        std::string key;
        std::string title;
        if (auto pos = split_slash(name)) {
            title = name.substr(0, *pos);
            key = "p:" + title;
        } else {
            title = name;
            key = "m:" + name;
        }
        auto it = std::find(keys.begin(), keys.end(), key);
        if (it == keys.end()) {
            keys.push_back(std::move(key));
            groups.push_back(CurveGroup{std::move(title), {name}});
            continue;
        }
        auto& members = groups[static_cast<std::size_t>(it - keys.begin())].members;
        if (std::find(members.begin(), members.end(), name) == members.end()) members.push_back(name);
    }
    return groups;
}

std::string_view curve_short_name(std::string_view name) {
    if (auto pos = split_slash(name)) return name.substr(*pos + 1);
    return name;
}

std::uint16_t curve_chart_width(std::uint16_t area_width, std::uint8_t percent) {
    const float ratio = static_cast<float>(std::min<unsigned>(percent, 100)) / 100.0f;
    float w = ratio * static_cast<float>(area_width);
    w = std::clamp(w, 0.0f, 65535.0f);
    auto cols = static_cast<std::uint16_t>(w);
    return std::max<std::uint16_t>(cols, 20);
}

std::uint16_t curve_chart_height(std::optional<std::uint16_t> configured, std::size_t group_count) {
    if (configured) return *configured;
    switch (group_count) {
        case 0:
        case 1: return 12;
        case 2: return 10;
        case 3: return 8;
        default: return 6;
    }
}

namespace {

// The first segment c with x(Pc) ≤ x ≤ x(Pc+1); 0 when there is none, n − 2 past the end.
std::size_t find_segment(const std::vector<ChartPoint>& p, double x) {
    const std::size_t n = p.size();
    std::size_t c = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (p[k].first <= x && x <= p[k + 1].first) {
            c = k;
            break;
        }
    }
    if (x > p[n - 1].first) c = n - 2;
    return c;
}

// find_segment for every one of `xs`, which run evenly from the first step to the last, for
// steps in any order, without searching from the start for each. The segments are taken in
// order and each claims the xs of its range that no earlier segment claimed; a "next
// unclaimed" link skips the claimed ones, so each x is claimed once and the cost is a binary
// search per segment plus one pass over the xs. Non-finite xs (a non-finite first or last
// step) are searched for directly, once per run of equal ones.
std::vector<std::size_t> segments_of(const std::vector<ChartPoint>& p, const std::vector<double>& xs) {
    const std::size_t n = p.size(), m = xs.size();
    std::vector<std::size_t> seg(m, 0);
    const double d = xs.empty() ? 0.0 : xs.back() - xs.front();
    if (!std::isfinite(d)) {
        for (std::size_t i = 0; i < m; ++i) {
            const bool same = i > 0 && (xs[i] == xs[i - 1] || (std::isnan(xs[i]) && std::isnan(xs[i - 1])));
            seg[i] = same ? seg[i - 1] : find_segment(p, xs[i]);
        }
        return seg;
    }
    const bool rising = d >= 0;  // the xs are monotonic: rounding keeps x0 + (i / (m − 1))·D in order
    std::vector<std::size_t> next(m + 1);
    for (std::size_t i = 0; i <= m; ++i) next[i] = i;
    const auto unclaimed = [&](std::size_t i) {  // the first unclaimed index from i (m when none)
        std::size_t root = i;
        while (next[root] != root) root = next[root];
        while (next[i] != root) {
            const std::size_t up = next[i];
            next[i] = root;
            i = up;
        }
        return root;
    };
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double a = p[k].first, b = p[k + 1].first;
        if (!(a <= b)) continue;  // contains no x (NaN steps included)
        std::size_t lo, hi;       // the xs within [a, b]
        if (rising) {
            lo = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), a) - xs.begin());
            hi = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), b) - xs.begin());
        } else {
            lo = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), b, std::greater<>()) - xs.begin());
            hi = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), a, std::greater<>()) - xs.begin());
        }
        for (std::size_t i = unclaimed(lo); i < hi; i = unclaimed(i)) {
            seg[i] = k;
            next[i] = i + 1;
        }
    }
    const double last = p[n - 1].first;
    for (std::size_t i = 0; i < m; ++i) {
        if (xs[i] > last) seg[i] = n - 2;
    }
    return seg;
}

double catmull_rom(const std::vector<ChartPoint>& p, std::size_t c, double x) {
    const std::size_t n = p.size();
    const double y1 = p[c].second;
    const double y2 = p[c + 1].second;
    const double y0 = c > 0 ? p[c - 1].second : y1;
    const double y3 = c + 2 < n ? p[c + 2].second : y2;
    const double len = p[c + 1].first - p[c].first;
    double t = 0.0;
    if (len > 0) t = std::clamp((x - p[c].first) / len, 0.0, 1.0);
    const double t2 = t * t;
    const double t3 = t2 * t;
    double y = 0.5 * (2 * y1 + (y2 - y0) * t + (2 * y0 - 5 * y1 + 4 * y2 - y3) * t2 +
                      (-y0 + 3 * y1 - 3 * y2 + y3) * t3);
    if (std::isnan(y)) return y;
    double lo = y1, hi = y2;
    if (std::isnan(y1)) lo = y2;
    if (std::isnan(y2)) hi = y1;
    if (lo > hi) std::swap(lo, hi);
    // With both ends NaN there is no range to keep the value in; it stays unclamped.
    if (std::isnan(lo) || std::isnan(hi)) return y;
    return std::clamp(y, lo, hi);
}

}  // namespace

std::vector<ChartPoint> smooth_curve(const std::vector<ChartPoint>& points) {
    const std::size_t n = points.size();
    if (n <= 2) return points;
    const double x0 = points.front().first;
    const double xl = points.back().first;
    const double d = xl - x0;
    if (d == 0) return points;

    const std::size_t m = std::max<std::size_t>(4 * n, 100);
    std::vector<ChartPoint> out;
    out.reserve(m);

    // Steps are logged in order, so the segment of each produced x is found by walking
    // forward; an unordered curve has its segments assigned all at once (segments_of).
    const bool ascending = std::is_sorted(points.begin(), points.end(),
                                          [](const ChartPoint& a, const ChartPoint& b) { return a.first < b.first; });
    std::vector<double> xs(m);
    for (std::size_t i = 0; i < m; ++i) xs[i] = x0 + (static_cast<double>(i) / static_cast<double>(m - 1)) * d;
    std::vector<std::size_t> unordered;
    if (!ascending) unordered = segments_of(points, xs);
    std::size_t c = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double x = xs[i];
        std::size_t seg;
        if (ascending) {
            while (c + 2 < n && points[c + 1].first < x) ++c;
            if (points[c].first <= x && x <= points[c + 1].first) {
                seg = c;
            } else {
                seg = x > xl ? n - 2 : 0;
            }
        } else {
            seg = unordered[i];
        }
        out.emplace_back(x, catmull_rom(points, seg, x));
    }
    return out;
}

CurveExtent curve_extent(const std::vector<ChartPoint>& points) {
    CurveExtent e;
    for (const auto& [x, y] : points) {
        // A step counts whatever its value: a curve whose tail went NaN keeps its length.
        if (std::isfinite(x)) e.x_max = std::max(e.x_max, x);
        if (!std::isfinite(y)) continue;
        e.y_min = std::min(e.y_min, y);
        e.y_max = std::max(e.y_max, y);
        e.any = true;
    }
    return e;
}

AxisRanges curve_axis_ranges(const std::vector<const std::vector<ChartPoint>*>& curves,
                             std::optional<std::int64_t> reference_total_steps) {
    std::vector<CurveExtent> extents;
    extents.reserve(curves.size());
    for (const auto* curve : curves) extents.push_back(curve_extent(*curve));
    return curve_axis_ranges(extents, reference_total_steps);
}

AxisRanges curve_axis_ranges(std::span<const CurveExtent> extents, std::optional<std::int64_t> reference_total_steps) {
    double x_max = std::numeric_limits<double>::lowest();
    double y_min = std::numeric_limits<double>::max();
    double y_max = std::numeric_limits<double>::lowest();
    bool any_y = false;
    for (const CurveExtent& e : extents) {
        x_max = std::max(x_max, e.x_max);
        if (!e.any) continue;
        y_min = std::min(y_min, e.y_min);
        y_max = std::max(y_max, e.y_max);
        any_y = true;
    }
    if (!any_y) {
        // Nothing to place: a flat range around 0 keeps the axis labels short.
        y_min = 0;
        y_max = 0;
    }
    if (reference_total_steps && *reference_total_steps > 0) {
        x_max = std::max(x_max, static_cast<double>(*reference_total_steps - 1));
    }
    x_max = std::max(x_max, 1.0);
    const double span = y_max - y_min;
    double margin = span > 0 ? span * 0.1 : 0.1;
    // Values near the ends of the float range: padding by a tenth would make the range's
    // own span overflow, and a chart cannot place points in a range it cannot measure. The
    // padding shrinks to what still fits; a span that overflows already is left as it is.
    if (std::isfinite(span) && !std::isfinite((y_max + margin) - (y_min - margin))) {
        margin = (std::numeric_limits<double>::max() - span) / 2;
        while (margin > 0 && !std::isfinite((y_max + margin) - (y_min - margin))) margin /= 2;
    }
    return AxisRanges{0.0, x_max, y_min - margin, y_max + margin};
}

}  // namespace quillet
