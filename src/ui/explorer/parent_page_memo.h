#pragma once
// The lines of a parent's page on the dashboard, kept from frame to frame: a page of thousands
// of children costs its rows and rankings once, when what it shows changes, and a frame then
// costs the rows on screen and one comparison of the page's fields.
//
// The key is everything the lines are made from: the parent's fields (compared by content,
// the rankings' values bit for bit, so that a value that is no number still compares the
// same), the pane's width and the theme. The lines are made from the memo's own copy of the
// parent, which leaves out the parent's own runs (the page does not draw them): nothing the
// key does not hold can reach them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/selection_summary.h"
#include "tui/text.h"
#include "ui/common/theme.h"

namespace quillet {

// Whether two parents' pages show the same fields: all but their own runs.
bool same_parent_page(const ParentSummary& a, const ParentSummary& b);

class ParentPageMemo {
public:
    // make(parent) for `parent` at `width` in `theme`, called with the memo's copy of
    // `parent`; the lines kept when the three are those of the last call. The reference stays
    // valid until the next get().
    template <class Make>
    const std::vector<tui::Line>& get(const ParentSummary& parent, std::uint16_t width, const Theme& theme,
                                      Make&& make) {
        if (!kept_ || width != width_ || !(theme == theme_) || !same_parent_page(parent, *kept_)) {
            kept_ = page_fields(parent);
            width_ = width;
            theme_ = theme;
            lines_ = make(std::as_const(*kept_));
            ++made_;
        }
        return lines_;
    }

    // How many times the lines were made: what a test of the memo itself looks at.
    std::size_t times_made() const { return made_; }

private:
    static ParentSummary page_fields(const ParentSummary& parent);

    std::optional<ParentSummary> kept_;
    std::uint16_t width_ = 0;
    Theme theme_;
    std::vector<tui::Line> lines_;
    std::size_t made_ = 0;
};

}  // namespace quillet
