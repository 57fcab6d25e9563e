#pragma once
// Numeric constants shared by the layers that compare metric values.
#include <limits>

namespace quillet {

// Two metric values closer than this are one value: equal in the compare pivot, no change
// in the diff, a match of a highlight rule's `eq`. The float64 machine epsilon, 2^-52.
inline constexpr double EPSILON = std::numeric_limits<double>::epsilon();

}  // namespace quillet
