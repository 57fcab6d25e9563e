#include "app/app_state.h"

namespace quillet {

void AppState::apply_frame(FrameMeasures measured) {
    if (measured.summary) {
        summary_content_height = measured.summary->content_rows;
        summary_viewport_height = measured.summary->viewport_rows;
    }
    if (measured.info) {
        info_content_height = measured.info->content_rows;
        info_viewport_height = measured.info->viewport_rows;
    }
    if (measured.compare && compare) {
        compare->total_lines = measured.compare->content_rows;
        compare->viewport_height = measured.compare->viewport_rows;
    }
    if (measured.help) {
        help_content_height = static_cast<std::size_t>(measured.help->content_rows);
        help_viewport_height = static_cast<std::size_t>(measured.help->viewport_rows);
    }
    if (run_picker) run_picker->apply_measure(std::move(measured.run_picker));
    if (run_browser) run_browser->apply_measure(std::move(measured.run_browser));
}

}  // namespace quillet
