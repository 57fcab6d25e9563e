#pragma once
// The bottom row: key hints for what has the focus, the run position, the LIVE mark (or
// STALE while the live refresh fails) and the SHOW ALL mark.
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "tui/frame.h"
#include "tui/text.h"
#include "ui/common/theme.h"

namespace quillet {

// A key hint of the status bar: the key as shown ("S-A", "C-e", "Space", "0/1/2") and its
// label.
struct KeyHint {
    std::string_view key;
    std::string_view label;
};

// The hints for what has the keys now, in order: each is a key that acts there. Nothing
// while a popup, a dialog or an input takes the keys.
std::vector<KeyHint> status_hints(const AppState& state, DetailTab tab);

class StatusBar {
public:
    explicit StatusBar(Theme theme) : theme_(std::move(theme)) {}

    // The row's spans, the base style not applied. "● STALE" in the error colour while the
    // live refresh fails; otherwise asks the store, through the state's store cache, whether
    // a run is running for "● LIVE" (falling back on the loaded runs when that query fails).
    tui::Line build_line(const AppState& state, DetailTab tab) const;

    // Draws the row over `area` (one row) with the base style accent_dim. When the row is
    // too narrow for all of it, the hints give way: they are cut (ending in "…") so that the
    // run position and the marks show whole at the row's end.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state, DetailTab tab) const;

private:
    // The row's two parts: the key hints, which give way first, and the run position with
    // the marks, which must always show.
    struct Parts {
        tui::Line hints;
        tui::Line marks;
    };
    Parts build_parts(const AppState& state, DetailTab tab) const;

    Theme theme_;
};

}  // namespace quillet
