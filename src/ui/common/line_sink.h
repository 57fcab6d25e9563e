#pragma once
// Collects the lines of a scrolling text, keeping only those that fall in the visible
// window and counting the rest, so a long summary costs what its visible part costs.
// Builders ask `any_visible(k)` before building a block of k lines they can count
// without building, and `skip(k)` it when it is out of sight. build_window draws such a
// text from an offset kept within it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "app/frame_measures.h"
#include "tui/text.h"
#include "ui/common/scroll_body.h"

namespace quillet {

class LineSink {
public:
    // Keeps lines first .. first + count − 1; by default every line.
    explicit LineSink(std::size_t first = 0, std::size_t count = std::numeric_limits<std::size_t>::max())
        : first_(first), last_(count > std::numeric_limits<std::size_t>::max() - first ? std::numeric_limits<std::size_t>::max() : first + count) {}

    bool visible_next() const { return total_ >= first_ && total_ < last_; }
    bool any_visible(std::size_t k) const { return k > 0 && total_ < last_ && total_ + k > first_; }

    // Of the next k lines: how many come before the visible window, and how many fall in
    // it (0 when none does). Lets a block build only its visible rows: skip(before), push
    // `count` lines, skip the rest.
    struct Part {
        std::size_t before = 0;
        std::size_t count = 0;
    };
    Part visible_part(std::size_t k) const {
        if (!any_visible(k)) return {};
        const std::size_t from = total_ < first_ ? first_ - total_ : 0;
        const std::size_t room = last_ - total_;  // total_ < last_ here
        return {from, (k < room ? k : room) - from};
    }

    void push(tui::Line line) {
        if (visible_next()) kept_.push_back(std::move(line));
        ++total_;
    }
    void push_empty() { push(tui::Line{}); }
    void skip(std::size_t k) {
        // Only blocks entirely out of sight are skipped; any kept line would be lost.
        total_ += k;
    }

    std::size_t total() const { return total_; }
    const std::vector<tui::Line>& lines() const { return kept_; }
    std::vector<tui::Line>& lines() { return kept_; }

private:
    std::size_t first_;
    std::size_t last_;
    std::size_t total_ = 0;
    std::vector<tui::Line> kept_;
};

// The window of a text that `build(sink)` appends to a LineSink, shown in `body`: its rows
// from the row `wanted`, or from the text's last page when the text ends above that (it
// shrank, or the body grew), so no blank page is drawn; the last page puts the text's last
// line above the selection window (ScrollBody). Built once, and once more only in that case.
struct TextWindow {
    LineSink lines;         // the window's lines, counted over the whole text
    ScrollMeasure measure;  // all the rows, the window's rows and the row it starts at
};
template <class Build>
TextWindow build_window(std::uint64_t wanted, const ScrollBody& body, Build&& build) {
    const std::uint16_t height = body.area.height;
    TextWindow window{LineSink(static_cast<std::size_t>(wanted), height), {}};
    build(window.lines);
    window.measure = body.measure(wanted, window.lines.total());
    if (window.measure.offset != wanted) {
        window.lines = LineSink(static_cast<std::size_t>(window.measure.offset), height);
        build(window.lines);
    }
    return window;
}

}  // namespace quillet
