#pragma once
// A small store and the AppState built from it, for the view tests. Each test adds the
// rows it needs, then calls start().
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app_state.h"
#include "support/temp_store.h"
#include "tui/buffer.h"
#include "tui/frame.h"
#include "tui/keys.h"

namespace quillet::ui_test {

class UiFixture {
public:
    test_support::TempStore store;
    std::optional<AppState> app;

    AppState& start() {
        auto created = AppState::create(store.open_db(), store.dir());
        if (!created) ADD_FAILURE() << created.error().report();
        app.emplace(std::move(created.value()));
        return *app;
    }
    AppState& state() { return *app; }

    // A trigger that makes every update of `table` fail, to see how a view reports it.
    void make_updates_fail(const std::string& table) const {
        store.exec("CREATE TRIGGER refuse_" + table + " BEFORE UPDATE ON " + table +
                   " BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    }
};

inline tui::KeyEvent key(tui::KeyCode code, tui::KeyModifiers m = tui::KeyModifiers::None) { return tui::KeyEvent::key(code, m); }
inline tui::KeyEvent ch(char32_t c, tui::KeyModifiers m = tui::KeyModifiers::None) { return tui::KeyEvent::character(c, m); }
inline tui::KeyEvent shift(char32_t c) { return tui::KeyEvent::character(c, tui::KeyModifiers::Shift); }

struct Screen {
    explicit Screen(std::uint16_t w, std::uint16_t h) : buf(tui::Rect{0, 0, w, h}), frame(buf) {}
    tui::Buffer buf;
    tui::Frame frame;
};

}  // namespace quillet::ui_test
