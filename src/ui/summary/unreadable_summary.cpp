#include "ui/summary/unreadable_summary.h"

#include <utility>
#include <vector>

#include "tui/paragraph.h"
#include "ui/common/scroll_body.h"

namespace quillet {

void render_unreadable_summary(tui::Frame& frame, tui::Rect area, const AppState& state, const Theme& theme,
                               const SelectionSummary::Unreadable& unreadable, FrameMeasures& measured) {
    // Whether an experiment name is present chooses both the title and the message's wording.
    const bool experiment = unreadable.experiment_name.has_value();
    std::vector<tui::Line> lines;
    lines.emplace_back();
    lines.push_back(tui::Line{tui::Span(
        "  " + (experiment ? *unreadable.experiment_name : std::string("Quillet Experiment Tracker")),
        theme.title_style)});
    lines.emplace_back();
    lines.push_back(tui::Line{tui::Span(
        (experiment ? "  This experiment's data could not be read: " : "  The store could not be read: ") +
            unreadable.message,
        tui::Style{}.fg_(theme.error))});
    tui::Paragraph page(tui::Text(std::move(lines)));
    page.wrap();
    // The page's measurements replace the summary's, so scrolling limits follow this page.
    measured.summary = draw_scrolled(page, scroll_body(state, area), state.summary_scroll, frame.buffer());
}

}  // namespace quillet
