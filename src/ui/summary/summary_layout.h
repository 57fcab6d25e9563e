#pragma once
// Layout decisions of the summary that do not depend on drawing: which runs the runs window
// shows, how tag chips wrap, and reading a run's tag list.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The runs shown in the summary: the selected run (or run 0) first, then a window of at
// most four of the others around it.
struct RunsWindow {
    std::size_t selected = 0;          // s
    std::vector<std::size_t> others;   // every index but s, ascending
    std::size_t start = 0;             // window over `others`: [start, end)
    std::size_t end = 0;

    std::size_t hidden_above() const { return start; }
    std::size_t hidden_below() const { return others.size() > end ? others.size() - end : 0; }
    std::vector<std::size_t> rows() const;  // s, then others[start..end)
};

// `selected` outside [0, n) counts as no selection. n must be above 0.
RunsWindow summary_runs_window(std::size_t n, std::optional<std::size_t> selected);

// Where a row's tag chips go inside a pane `pane_width` columns wide, after a row line
// `row_width` columns wide. chip_widths[i] is the display width of chip i's text; every chip
// but the last also reserves one blank. Chips follow the row line (after one blank) while
// they fit there; the rest go on continuation lines, indented to the row line's chip column
// when the widest chip fits below it and by kChipFallbackIndent columns otherwise. A line
// takes chips while they fit its room; a chip that does not fit an empty continuation line
// has that line to itself and is cut to the room by the drawer.
struct TagChipLayout {
    std::size_t row_room = 0;      // columns after the row line and its blank
    std::size_t indent = 0;        // blanks that start a continuation line
    std::size_t continuation_room = 0;
    std::vector<std::vector<std::size_t>> lines;  // lines[0]: the chips on the row line (maybe none)
};
inline constexpr std::size_t kChipFallbackIndent = 4;
TagChipLayout layout_tag_chips(const std::vector<std::size_t>& chip_widths, std::size_t row_width,
                               std::size_t pane_width);

// A run's tags text read as a JSON array of strings; absent, malformed, or any other JSON
// gives no tags.
std::vector<std::string> parse_tag_list(const std::optional<std::string>& tags);

}  // namespace quillet
