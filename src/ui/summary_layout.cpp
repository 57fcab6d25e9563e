/*
 * Works out the summary's layout without drawing. It chooses the runs window around the selected
 * run, packs tag chips into lines by byte length against a single room, and reads a tags text as a
 * JSON array of strings. The functions are independent, sharing no state.
 */
#include "ui/summary_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quillet {

std::vector<std::size_t> RunsWindow::rows() const {
    std::vector<std::size_t> out{selected};
    for (std::size_t i = start; i < end && i < others.size(); ++i) out.push_back(others[i]);
    return out;
}

RunsWindow summary_runs_window(std::size_t n, std::optional<std::size_t> selected) {
    RunsWindow w;
    // An absent or out-of-range selection falls back to run 0.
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
    // p is the position in others of the run just before the selection. The window of four is
    // centred on it, clamped to the list's start or end.
    const std::size_t before = w.selected == 0 ? 0 : w.selected - 1;
    const std::size_t p = std::min(before, m - 1);
    if (p < 2) {
        w.start = 0;
    } else if (p + 2 <= m) {
        w.start = p - 2;
    } else {
        w.start = m - 4;
    }
    w.end = w.start + 4;
    return w;
}

std::vector<std::vector<std::size_t>> wrap_tag_chips(const std::vector<std::size_t>& chip_bytes,
                                                     std::size_t room) {
    std::vector<std::vector<std::size_t>> lines;
    std::size_t used = 0;
    for (std::size_t i = 0; i < chip_bytes.size(); ++i) {
        const std::size_t w = chip_bytes[i] + (i + 1 < chip_bytes.size() ? 1 : 0);
        if (lines.empty() || used + w > room) {
            lines.push_back({i});
            used = w;
        } else {
            lines.back().push_back(i);
            used += w;
        }
    }
    return lines;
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
    nlohmann::json doc = nlohmann::json::parse(*tags, guard, /*allow_exceptions=*/false);
    // Any non-array JSON, such as an object or a bare string, gives no tags.
    if (too_deep || doc.is_discarded() || !doc.is_array()) return {};
    std::vector<std::string> out;
    for (const auto& v : doc) {
        if (!v.is_string()) return {};
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace quillet
