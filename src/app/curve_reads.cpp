/*
 * Lists the run's curve names, then reads each curve's points in that order; a curve with no
 * points is left out, and the first failing read returns its error.
 */
#include "app/curve_reads.h"

namespace quillet {

Result<std::vector<CurveSeries>> read_curve_series(const Db& db, const std::string& run_id) {
    QTRY(std::vector<std::string> names, db.list_curve_names(run_id));
    std::vector<CurveSeries> series;
    series.reserve(names.size());
    for (std::string& name : names) {
        QTRY(std::vector<SeriesPoint> points, db.list_curve_series(run_id, name));
        if (points.empty()) continue;
        series.emplace_back(std::move(name), std::move(points));
    }
    return series;
}

}  // namespace quillet
