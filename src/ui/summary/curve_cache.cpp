/*
 * Keeps curves converted to chart points, keyed by their source points and smooth flag, together
 * with the column reduction last drawn for each. get either returns a matching entry, refreshing
 * its use stamp, or builds one and evicts least recently used entries until the point budget
 * holds. drawn finds the entry by its shared pointer and reuses its reduction while the axes and
 * graph size match.
 */
#include "ui/summary/curve_cache.h"

#include <algorithm>
#include <cstring>

namespace quillet {
namespace {

bool same_bits(std::span<const SeriesPoint> a, std::span<const SeriesPoint> b) {
    static_assert(sizeof(SeriesPoint) == sizeof(std::int64_t) + sizeof(double), "no padding to compare");
    // The byte comparison is why padding must be absent; sizes are checked first so memcmp never
    // reads past the shorter span, and two empty spans match.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

std::size_t points_held(const std::vector<SeriesPoint>& source, const PreparedCurve& prepared) {
    return source.size() + prepared.points.size();
}

}  // namespace

std::shared_ptr<const PreparedCurve> CurveCache::get(std::span<const SeriesPoint> source, bool smooth) {
    // The clock ticks on every call, hit or miss, so last_use orders entries by their latest
    // request.
    ++clock_;
    for (Entry& e : entries_) {
        if (e.smooth == smooth && same_bits(e.source, source)) {
            e.last_use = clock_;
            return e.prepared;
        }
    }

    auto prepared = std::make_shared<PreparedCurve>();
    auto& pts = prepared->points;
    pts.reserve(source.size());
    for (const SeriesPoint& p : source) pts.emplace_back(static_cast<double>(p.step), p.value);
    if (smooth && pts.size() > 2) pts = smooth_curve(pts);
    prepared->extent = curve_extent(pts);

    Entry made;
    made.source.assign(source.begin(), source.end());
    made.smooth = smooth;
    made.prepared = prepared;
    made.last_use = clock_;

    // The new entry counts toward the budget but is pushed only after eviction, so it is never
    // evicted itself. With 1 << 22 = 4194304 points allowed, the oldest entries go until the total
    // fits.
    std::size_t held = points_held(made.source, *made.prepared);
    for (const Entry& e : entries_) held += points_held(e.source, *e.prepared);
    while (held > kPointBudget && !entries_.empty()) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
        held -= points_held(oldest->source, *oldest->prepared);
        entries_.erase(oldest);
    }
    entries_.push_back(std::move(made));
    return prepared;
}

std::shared_ptr<const std::vector<ChartPoint>> CurveCache::drawn(const std::shared_ptr<const PreparedCurve>& curve,
                                                              const tui::Axis& x, const tui::Axis& y, tui::Rect graph) {
    const Reduction wanted{x.min, x.max, y.min, y.max, graph.width, graph.height};
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.prepared == curve; });
    // A reduction is reused only when all four bounds and both graph sizes compare equal; a curve
    // whose entry is gone is reduced anew on each call.
    if (entry != entries_.end() && entry->reduced && entry->reduction == wanted) return entry->reduced;
    auto reduced = std::make_shared<const std::vector<ChartPoint>>(tui::reduce_to_columns(curve->points, x, y, graph));
    if (entry != entries_.end()) {
        entry->reduction = wanted;
        entry->reduced = reduced;
    }
    return reduced;
}

}  // namespace quillet
