#pragma once
// The chart points of the summary's curves, made once per change of a curve's data instead
// of on every frame: the (step, value) points converted, smoothed when asked, the extent
// that sets the chart's bounds, and the few points per dot column that a chart of given
// bounds and size draws. A curve is recognised by its points compared bit for bit, so a
// reloaded curve whose values differ is never taken for the one kept.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model.h"
#include "tui/chart.h"
#include "ui/summary/curve_math.h"

namespace quillet {

struct PreparedCurve {
    std::vector<ChartPoint> points;
    CurveExtent extent;
};

class CurveCache {
public:
    // The chart points of `source`, smoothed with smooth_curve when `smooth` is set and there
    // are more than 2 points. Shared, so that dropping them from the cache cannot pull them
    // from under a draw.
    std::shared_ptr<const PreparedCurve> get(std::span<const SeriesPoint> source, bool smooth);

    // What a chart with these axes draws of `curve` into `graph` (tui::reduce_to_columns),
    // reduced once for as long as the bounds and the graph stay the same.
    std::shared_ptr<const std::vector<ChartPoint>> drawn(const std::shared_ptr<const PreparedCurve>& curve,
                                                         const tui::Axis& x, const tui::Axis& y, tui::Rect graph);

private:
    struct Reduction {
        double x_min, x_max, y_min, y_max;
        std::uint16_t width, height;
        friend bool operator==(const Reduction&, const Reduction&) = default;
    };
    struct Entry {
        std::vector<SeriesPoint> source;
        bool smooth = false;
        std::shared_ptr<const PreparedCurve> prepared;
        Reduction reduction{};
        std::shared_ptr<const std::vector<ChartPoint>> reduced;  // null until drawn
        std::uint64_t last_use = 0;
    };
    // Least recently used entries go first once more than this many points (sources and
    // prepared points together) are kept; the entry just made always stays.
    static constexpr std::size_t kPointBudget = std::size_t{1} << 22;

    std::vector<Entry> entries_;
    std::uint64_t clock_ = 0;
};

}  // namespace quillet
