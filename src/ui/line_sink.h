#pragma once
// Collects the lines of a scrolling text, keeping only those that fall in the visible
// window and counting the rest, so a long summary costs what its visible part costs.
// Builders ask `any_visible(k)` before building a block of k lines they can count
// without building, and `skip(k)` it when it is out of sight.
#include <cstddef>
#include <limits>
#include <vector>

#include "tui/text.h"

namespace quillet {

class LineSink {
public:
    // Keeps lines first .. first + count − 1; by default every line.
    explicit LineSink(std::size_t first = 0, std::size_t count = std::numeric_limits<std::size_t>::max())
        : first_(first), last_(count > std::numeric_limits<std::size_t>::max() - first ? std::numeric_limits<std::size_t>::max() : first + count) {}

    bool visible_next() const { return total_ >= first_ && total_ < last_; }
    bool any_visible(std::size_t k) const { return k > 0 && total_ < last_ && total_ + k > first_; }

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

}  // namespace quillet
