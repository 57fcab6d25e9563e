#pragma once
// Which rows of a cursor list fit in a window of a given height.
#include <cstddef>

namespace quillet {

// The first row shown by a window of `height` rows over a list with `cursor` selected: 0
// while the cursor is within the first `height` rows, otherwise the row that puts the
// cursor on the window's bottom row (cursor - height + 1).
constexpr std::size_t list_window_start(std::size_t cursor, std::size_t height) {
    return cursor >= height ? cursor - height + 1 : 0;
}

}  // namespace quillet
