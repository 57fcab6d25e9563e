#pragma once
// Draws the run picker or the run browser over a whole screen as a frame does: from the
// const list, then the list keeps what the draw measured (its scroll, its differing keys).
#include <utility>

#include "ui/finders/popup.h"
#include "ui/ui_fixture.h"

namespace quillet::ui_test {

inline void draw_run_picker(const PopupRenderer& popups, Screen& screen, RunPickerState& picker) {
    RunListMeasure measured;
    popups.render_run_picker(screen.frame, screen.buf.area(), std::as_const(picker), measured);
    picker.apply_measure(std::move(measured));
}

inline void draw_run_browser(const PopupRenderer& popups, Screen& screen, RunBrowserState& browser) {
    RunListMeasure measured;
    popups.render_run_browser(screen.frame, screen.buf.area(), std::as_const(browser), measured);
    browser.apply_measure(std::move(measured));
}

}  // namespace quillet::ui_test
