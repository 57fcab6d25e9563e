#pragma once
// Which rows of a cursor list fit in a window of a given height, and the one-row moves of
// the cursor that stop at the list's ends.
#include <cstddef>

namespace quillet {

// The first row shown by a window of `height` rows over a list with `cursor` selected: 0
// while the cursor is within the first `height` rows, otherwise the row that puts the
// cursor on the window's bottom row (cursor - height + 1).
constexpr std::size_t list_window_start(std::size_t cursor, std::size_t height) {
    return cursor >= height ? cursor - height + 1 : 0;
}

// One row up; the first row stays.
constexpr void cursor_up(std::size_t& cursor) {
    if (cursor > 0) --cursor;
}

// One row down within `count` rows; the last row stays, and so does a cursor past it.
constexpr void cursor_down(std::size_t& cursor, std::size_t count) {
    if (count > 0 && cursor < count - 1) ++cursor;
}

// The first or the last of `count` rows (gg and G); an empty list keeps the cursor at 0.
constexpr void cursor_to_end(std::size_t& cursor, std::size_t count, bool last) {
    cursor = last && count > 0 ? count - 1 : 0;
}

}  // namespace quillet
