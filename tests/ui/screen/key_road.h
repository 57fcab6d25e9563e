#pragma once
// Keys through the whole dispatch as the main loop hands them over: a frame is drawn before
// every key, because the tree moves on the rows of the last frame and a frame settles what
// the next key sees (the tree's pending selection, whether the selection window is shown).
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "tui/buffer.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "ui/screen/layout.h"

namespace quillet::ui_test {

class KeyRoad {
public:
    // A new screen, as at start-up: nothing opened or selected in the tree.
    void restart() { layout_.emplace(Theme{}); }
    void frame(AppState& state) { (void)screen(state); }
    // The rows of a frame drawn now, as the terminal would show them.
    std::vector<std::string> screen(AppState& state) {
        tui::Buffer buffer(tui::Rect{0, 0, 100, 30});
        tui::Frame f(buffer);
        layout_->render(f, state);
        return buffer.rows();
    }
    AppAction press(AppState& state, const tui::KeyEvent& key) {
        frame(state);
        return layout_->handle_event(AppEvent::key_event(key), state);
    }
    void press_all(AppState& state, const std::vector<tui::KeyEvent>& keys) {
        for (const tui::KeyEvent& key : keys) (void)press(state, key);
    }

private:
    std::optional<AppLayout> layout_{std::in_place, Theme{}};
};

}  // namespace quillet::ui_test
