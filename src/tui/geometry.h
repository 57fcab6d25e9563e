#pragma once
// Screen geometry: Rect (x, y, width, height) in cells, with saturating arithmetic so no
// size or position ever wraps around. A Rect of zero width or height is empty: drawing into
// it does nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tui {

constexpr std::uint16_t sat_add(std::uint16_t a, std::uint16_t b) {
    const std::uint32_t s = std::uint32_t{a} + b;
    return s > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(s);
}
constexpr std::uint16_t sat_sub(std::uint16_t a, std::uint16_t b) {
    return a > b ? static_cast<std::uint16_t>(a - b) : std::uint16_t{0};
}
// a − b for counts of any size, 0 when b is larger.
constexpr std::size_t sat_sub_size(std::size_t a, std::size_t b) { return a > b ? a - b : 0; }
// Clamps any integer into 0..65535.
template <class T>
constexpr std::uint16_t clamp_u16(T v) {
    if (v <= T{0}) return 0;
    if (static_cast<unsigned long long>(v) > 0xFFFFull) return 0xFFFF;
    return static_cast<std::uint16_t>(v);
}

struct Rect {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    constexpr std::uint16_t left() const { return x; }
    constexpr std::uint16_t top() const { return y; }
    // One past the last column / row, saturating at 65535.
    constexpr std::uint16_t right() const { return sat_add(x, width); }
    constexpr std::uint16_t bottom() const { return sat_add(y, height); }
    constexpr std::uint32_t area() const { return std::uint32_t{width} * height; }
    constexpr bool empty() const { return width == 0 || height == 0; }

    // Shrinks every side by `margin` cells (both margins stop at a zero size).
    constexpr Rect inner(std::uint16_t margin = 1) const { return inner(margin, margin); }
    constexpr Rect inner(std::uint16_t horizontal, std::uint16_t vertical) const {
        const std::uint16_t dw = sat_add(horizontal, horizontal);
        const std::uint16_t dh = sat_add(vertical, vertical);
        if (width < dw || height < dh) {
            return Rect{sat_add(x, std::min(horizontal, static_cast<std::uint16_t>(width / 2))),
                        sat_add(y, std::min(vertical, static_cast<std::uint16_t>(height / 2))),
                        sat_sub(width, dw), sat_sub(height, dh)};
        }
        return Rect{sat_add(x, horizontal), sat_add(y, vertical), sat_sub(width, dw), sat_sub(height, dh)};
    }

    // The overlap of two rectangles. When they share no cell it has zero width and zero
    // height, so that a loop over its rows or its columns touches nothing (its corner may
    // lie outside both).
    constexpr Rect intersection(const Rect& o) const {
        const std::uint16_t x1 = std::max(x, o.x);
        const std::uint16_t y1 = std::max(y, o.y);
        const std::uint16_t x2 = std::min(right(), o.right());
        const std::uint16_t y2 = std::min(bottom(), o.bottom());
        if (x2 <= x1 || y2 <= y1) return Rect{x1, y1, 0, 0};
        return Rect{x1, y1, static_cast<std::uint16_t>(x2 - x1), static_cast<std::uint16_t>(y2 - y1)};
    }
    constexpr bool intersects(const Rect& o) const { return !intersection(o).empty(); }
    constexpr bool contains(std::uint16_t px, std::uint16_t py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }

    // A rectangle of at most w x h centred in this one (halves rounded down).
    constexpr Rect centered(std::uint16_t w, std::uint16_t h) const {
        w = std::min(w, width);
        h = std::min(h, height);
        return Rect{sat_add(x, static_cast<std::uint16_t>((width - w) / 2)),
                    sat_add(y, static_cast<std::uint16_t>((height - h) / 2)), w, h};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tui
