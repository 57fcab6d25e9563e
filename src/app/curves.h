#pragma once
// Loaded curves, stored compactly: one name per curve and a step and a value per point.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model.h"

namespace quillet {

// (curve name, its points in step order)
using CurveSeries = std::pair<std::string, std::vector<SeriesPoint>>;

}  // namespace quillet
