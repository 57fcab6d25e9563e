#pragma once
// Loaded curves, stored compactly: one name per curve and a step and a value per point.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

struct SeriesPoint {
    std::int64_t step = 0;
    double value = 0.0;
    friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

// (curve name, its points in step order)
using CurveSeries = std::pair<std::string, std::vector<SeriesPoint>>;

}  // namespace quillet
