/*
 * Works out parts of the summary's layout without drawing anything. summary_runs_window picks the
 * selected run and up to four others around it, and RunsWindow::rows lists them in display order.
 * layout_tag_chips assigns chip indices to the row line and to continuation lines by display
 * width. parse_tag_list reads a stored tags text into strings. None of these share state, so they
 * can be called in any order.
 */
#include "ui/summary/summary_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quillet {

std::vector<std::size_t> RunsWindow::rows() const {
    std::vector<std::size_t> out{selected};
    // Also bounded by others.size(), so a window past the list's end yields only the selected run.
    for (std::size_t i = start; i < end && i < others.size(); ++i) out.push_back(others[i]);
    return out;
}

RunsWindow summary_runs_window(std::size_t n, std::optional<std::size_t> selected) {
    RunsWindow w;
    // A missing or out-of-range selection falls back to run 0, leaving others as 1..n-1.
    w.selected = selected && *selected < n ? *selected : 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != w.selected) w.others.push_back(i);
    }
    const std::size_t m = w.others.size();
    if (m < 5) {
        w.start = 0;
        w.end = m;
        return w;
    }
    // Indices below the selection keep their place in others, so p is the position there of the
    // run just before the selected one. For example, n = 10 and s = 6 give p = 5 and start = 3, so
    // the rows are 6, 3, 4, 5, 7.
    const std::size_t before = w.selected == 0 ? 0 : w.selected - 1;
    const std::size_t p = std::min(before, m - 1);
    if (p < 2) {
        w.start = 0;
    } else if (p + 2 <= m) {
        w.start = p - 2;
    } else {
        // Pinned to the last four: n = 10 and s = 9 give p = 8 and start = 5.
        w.start = m - 4;
    }
    w.end = w.start + 4;
    return w;
}

TagChipLayout layout_tag_chips(const std::vector<std::size_t>& chip_widths, std::size_t row_width,
                               std::size_t pane_width) {
    TagChipLayout layout;
    const std::size_t chip_column = row_width + 1;
    layout.row_room = pane_width > chip_column ? pane_width - chip_column : 0;
    const std::size_t widest = chip_widths.empty() ? 0 : *std::max_element(chip_widths.begin(), chip_widths.end());
    // Continuation lines align under the row line only if the widest chip could fit beside it.
    // Otherwise they use the fallback indent, or no indent in a pane four columns wide or less.
    if (widest <= layout.row_room) {
        layout.indent = chip_column;
    } else {
        layout.indent = pane_width > kChipFallbackIndent ? kChipFallbackIndent : 0;
    }
    layout.continuation_room = pane_width > layout.indent ? pane_width - layout.indent : 0;

    layout.lines.emplace_back();
    std::size_t used = 0;
    std::size_t room = layout.row_room;
    for (std::size_t i = 0; i < chip_widths.size(); ++i) {
        const std::size_t w = chip_widths[i] + (i + 1 < chip_widths.size() ? 1 : 0);
        if (used + w <= room) {
            layout.lines.back().push_back(i);
            used += w;
            continue;
        }
        // A continuation line; a chip too wide even for an empty one is cut there.
        layout.lines.push_back({i});
        room = layout.continuation_room;
        used = w;
    }
    return layout;
}

std::vector<std::string> parse_tag_list(const std::optional<std::string>& tags) {
    if (!tags) return {};
    // Stored by another process: bound the nesting so a hostile text cannot exhaust the stack.
    bool too_deep = false;
    auto guard = [&](int d, nlohmann::json::parse_event_t ev, nlohmann::json&) {
        if (ev == nlohmann::json::parse_event_t::object_start || ev == nlohmann::json::parse_event_t::array_start) {
            if (d > 64) too_deep = true;
        }
        return !too_deep;
    };
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    nlohmann::json doc = nlohmann::json::parse(*tags, guard, /*allow_exceptions=*/false);
    if (too_deep || doc.is_discarded() || !doc.is_array()) return {};
    std::vector<std::string> out;
    for (const auto& v : doc) {
        // A single non-string element rejects the whole list rather than being skipped.
        if (!v.is_string()) return {};
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace quillet
