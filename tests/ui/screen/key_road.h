#pragma once
// Keys through the whole dispatch as the main loop hands them over: a frame is drawn before
// every key, because the tree moves on the rows of the last frame and a frame settles what
// the next key sees (the tree's pending selection, whether the selection window is shown).
// Frames are drawn on a screen of 100 x 30 until resize() changes it, as the terminal does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "shell/tick.h"
#include "tui/buffer.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "ui/screen/layout.h"

namespace quillet::ui_test {

class KeyRoad {
public:
    // A new screen, as at start-up: nothing opened or selected in the tree.
    void restart() { layout_.emplace(Theme{}); }
    void frame(AppState& state) {
        tui::Buffer buffer(tui::Rect{0, 0, width_, height_});
        tui::Frame f(buffer);
        layout_->render(f, state);
        last_frame_ = std::move(buffer);
    }
    // The rows of a frame drawn now, as the terminal would show them.
    std::vector<std::string> screen(AppState& state) {
        frame(state);
        return last_frame_.rows();
    }
    // The screen size of the frames from now on; the next frame is drawn at it.
    void resize(std::uint16_t width, std::uint16_t height) {
        width_ = width;
        height_ = height;
    }
    // What the last frame drew.
    const tui::Buffer& last_frame() const { return last_frame_; }
    // The detail panel's tab, as a restored session sets it.
    void set_detail_tab(DetailTab tab) { layout_->set_detail_tab(tab); }
    // The screen's layout, for a test that reads what the views keep (the detail tab).
    const AppLayout& layout() const { return *layout_; }
    // A key as the main loop hands it over right after the frame it just drew (frame()).
    AppAction press_after_frame(AppState& state, const tui::KeyEvent& key) {
        return layout_->handle_event(AppEvent::key_event(key), state);
    }
    AppAction press(AppState& state, const tui::KeyEvent& key) {
        frame(state);
        return layout_->handle_event(AppEvent::key_event(key), state);
    }
    void press_all(AppState& state, const std::vector<tui::KeyEvent>& keys) {
        for (const tui::KeyEvent& key : keys) (void)press(state, key);
    }
    // A quiet tick as the main loop takes it, after a frame: the live refresh, which reloads
    // when another connection committed, then the tick through the dispatch. Notifications
    // are not expired, so that a test reads them at its own pace.
    void tick(AppState& state) {
        frame(state);
        live_refresh(state);
        (void)layout_->handle_event(AppEvent::tick(), state);
    }

private:
    std::optional<AppLayout> layout_{std::in_place, Theme{}};
    std::uint16_t width_ = 100;
    std::uint16_t height_ = 30;
    tui::Buffer last_frame_;
};

}  // namespace quillet::ui_test
