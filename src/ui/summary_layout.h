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

// Distributes tag chips over the row line and continuation lines. chip_bytes[i] is the byte
// length of chip i's text; every chip but the last also reserves one blank. `room` is what
// the row line leaves. The first chip of each line is placed without a check.
std::vector<std::vector<std::size_t>> wrap_tag_chips(const std::vector<std::size_t>& chip_bytes,
                                                     std::size_t room);

// A run's tags text read as a JSON array of strings; absent, malformed, or any other JSON
// gives no tags.
std::vector<std::string> parse_tag_list(const std::optional<std::string>& tags);

}  // namespace quillet
