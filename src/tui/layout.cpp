/*
 * Sizes pieces along one axis and turns them into rectangles. split() runs split_lengths on the
 * width or height and places the pieces end to end from the area's x or y.
 */
#include "tui/layout.h"

#include <algorithm>

namespace tui {

// The product total * p is computed in 32 bits, because 65535 * 100 would overflow 16 bits. The
// running sum is 32-bit too, so many pieces cannot wrap it.
std::vector<std::uint16_t> split_lengths(std::uint16_t total, std::span<const Constraint> constraints) {
    std::vector<std::uint16_t> sizes;
    sizes.reserve(constraints.size());
    std::uint32_t sum = 0;
    for (const Constraint& c : constraints) {
        std::uint16_t n = c.value;
        if (c.kind == Constraint::Kind::Percentage) {
            const std::uint32_t p = std::min<std::uint32_t>(c.value, 100);
            n = static_cast<std::uint16_t>(std::uint32_t{total} * p / 100);
        }
        sizes.push_back(n);
        sum += n;
    }
    if (sizes.empty()) return sizes;
    // Too much asked: take it back from the end.
    for (std::size_t i = sizes.size(); i-- > 0 && sum > total;) {
        const std::uint32_t take = std::min<std::uint32_t>(sizes[i], sum - total);
        sizes[i] = static_cast<std::uint16_t>(sizes[i] - take);
        sum -= take;
    }
    // Example: total 40 with Length(10), Min(5), Length(10) leaves 15, which goes to the Min
    // piece, giving 10, 20, 10.
    if (sum < total) {
        std::size_t target = sizes.size() - 1;
        for (std::size_t i = constraints.size(); i-- > 0;) {
            if (constraints[i].kind == Constraint::Kind::Min) {
                target = i;
                break;
            }
        }
        sizes[target] = static_cast<std::uint16_t>(sizes[target] + (total - sum));
    }
    return sizes;
}

std::vector<Rect> split(Rect area, Direction direction, std::span<const Constraint> constraints) {
    const bool horizontal = direction == Direction::Horizontal;
    const auto sizes = split_lengths(horizontal ? area.width : area.height, constraints);
    std::vector<Rect> out;
    out.reserve(sizes.size());
    std::uint16_t offset = horizontal ? area.x : area.y;
    for (std::uint16_t n : sizes) {
        if (horizontal) {
            out.push_back(Rect{offset, area.y, n, area.height});
        } else {
            out.push_back(Rect{area.x, offset, area.width, n});
        }
        offset = sat_add(offset, n);
    }
    return out;
}

}  // namespace tui
