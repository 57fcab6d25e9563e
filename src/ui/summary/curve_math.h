#pragma once
// The arithmetic behind the curve charts of the summary and the compare view: grouping
// curve names into charts, the chart geometry, smoothing and bounds. Nothing here draws.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

using ChartPoint = std::pair<double, double>;  // (step, value)

// One chart: curves sharing the prefix before their last "/" (train/loss, train/acc),
// or a single curve on its own.
struct CurveGroup {
    std::string title;
    std::vector<std::string> members;  // first-seen order, no duplicates
    friend bool operator==(const CurveGroup&, const CurveGroup&) = default;
};

// Groups curve names in the order their first member is met. A name whose last "/" is its
// first or last character stays on its own; "train" alone and "train/…" are two groups.
std::vector<CurveGroup> group_curve_names(const std::vector<std::string>& names);

// The part after the last "/" when that "/" is neither first nor last, else the whole name.
std::string_view curve_short_name(std::string_view name);

// Chart width in columns: area width × min(percent, 100) / 100, in single precision
// (the ratio first), truncated, at least 20.
std::uint16_t curve_chart_width(std::uint16_t area_width, std::uint8_t percent);

// Chart height in rows: the configured height, else by the number of charts
// (1: 12, 2: 10, 3: 8, more: 6).
std::uint16_t curve_chart_height(std::optional<std::uint16_t> configured, std::size_t group_count);

// Catmull-Rom resampling of a curve of more than 2 points onto max(4n, 100) evenly spaced
// steps, each value kept within the range of the segment it lies in (the first segment
// whose steps hold it). Curves of 2 points or fewer, and curves whose first and last steps
// are equal, come back unchanged. Costs O(n log n) whatever the order of the steps.
std::vector<ChartPoint> smooth_curve(const std::vector<ChartPoint>& points);

// What of one curve's points sets a chart's bounds: the largest finite x, whatever its
// value, and the smallest and largest finite y (`any` false when it has none).
struct CurveExtent {
    double x_max = std::numeric_limits<double>::lowest();
    double y_min = std::numeric_limits<double>::max();
    double y_max = std::numeric_limits<double>::lowest();
    bool any = false;
};
CurveExtent curve_extent(const std::vector<ChartPoint>& points);

// Bounds of every curve: x from 0 to the largest step, whatever its value (at least 1, and
// at least reference_total_steps − 1 when that is above 0); y over the finite values,
// padded by a tenth of its span (0.1 when flat), or by less where that padding would make
// the range's own span overflow (values near ±1.8e308). With no finite value the y range is
// [−0.1, 0.1].
struct AxisRanges {
    double x_lo, x_hi;
    double y_lo, y_hi;
};
AxisRanges curve_axis_ranges(const std::vector<const std::vector<ChartPoint>*>& curves,
                             std::optional<std::int64_t> reference_total_steps);
// The same from the curves' extents.
AxisRanges curve_axis_ranges(std::span<const CurveExtent> extents, std::optional<std::int64_t> reference_total_steps);

}  // namespace quillet
