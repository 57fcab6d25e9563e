#pragma once
// Splitting a rectangle into pieces along one direction by constraints.
//
// Rounding rule (documented because views rely on it):
//   1. Length(n) asks for n cells, Min(n) for n cells, Percentage(p) for floor(total * p / 100)
//      cells (p above 100 counts as 100). So 30% / 70% of 80 gives 24 / 56.
//   2. When the requests exceed the total, pieces are shrunk from the last to the first,
//      each down to 0, until they fit.
//   3. Cells left over go to the last Min piece; with no Min piece, to the last piece.
// The pieces therefore always cover the area exactly, in order, without gaps or overlap.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "tui/geometry.h"

namespace tui {

enum class Direction : std::uint8_t { Horizontal, Vertical };

struct Constraint {
    enum class Kind : std::uint8_t { Length, Min, Percentage };
    Kind kind = Kind::Length;
    std::uint16_t value = 0;

    static constexpr Constraint length(std::uint16_t n) { return {Kind::Length, n}; }
    static constexpr Constraint min(std::uint16_t n) { return {Kind::Min, n}; }
    static constexpr Constraint percentage(std::uint16_t p) { return {Kind::Percentage, p}; }
    friend constexpr bool operator==(const Constraint&, const Constraint&) = default;
};

// The sizes of the pieces along one axis of `total` cells (see the rounding rule above).
std::vector<std::uint16_t> split_lengths(std::uint16_t total, std::span<const Constraint> constraints);

std::vector<Rect> split(Rect area, Direction direction, std::span<const Constraint> constraints);
inline std::vector<Rect> split(Rect area, Direction direction, std::initializer_list<Constraint> constraints) {
    return split(area, direction, std::span<const Constraint>(constraints.begin(), constraints.size()));
}

}  // namespace tui
