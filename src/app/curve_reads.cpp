#include "app/curve_reads.h"

namespace quillet {

Result<std::vector<CurveSeries>> read_curve_series(const Db& db, const std::string& run_id) {
    QTRY(std::vector<std::string> names, db.list_curve_names(run_id));
    std::vector<CurveSeries> series;
    series.reserve(names.size());
    for (std::string& name : names) {
        QTRY(auto points, db.list_curve_points(run_id, name));
        if (points.empty()) continue;
        std::vector<SeriesPoint> compact;
        compact.reserve(points.size());
        for (const auto& p : points) compact.push_back(SeriesPoint{p.step, p.value});
        series.emplace_back(std::move(name), std::move(compact));
    }
    return series;
}

}  // namespace quillet
