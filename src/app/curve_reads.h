#pragma once
// Reading a run's curves into the compact form shared by the preview and the
// compare data.
#include <string>
#include <vector>

#include "app/curves.h"
#include "db/db.h"
#include "error.h"

namespace quillet {

// Every curve of the run that has at least one point, in curve-name order.
Result<std::vector<CurveSeries>> read_curve_series(const Db& db, const std::string& run_id);

}  // namespace quillet
