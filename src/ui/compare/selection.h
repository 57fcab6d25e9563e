#pragma once
// The selection window: a small box titled " 3 Selected " at the bottom-right corner of
// the main area (over the explorer, compare and diff screens) listing the runs marked for
// compare, the baseline starred. With the focus it moves its cursor, unmarks a run, sets
// the baseline and asks to delete a run. It keeps nothing of its own: marks, baseline and
// cursor live in AppState, and the labels are looked up through the state's store cache on
// every frame (lookup failures fall back to short ids and never reach the user); their labels
// apart and cut are made again only when those records differ.
#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "ui/common/labels_apart_memo.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"

namespace quillet {

class SelectionWindow {
public:
    SelectionWindow() = default;
    explicit SelectionWindow(Theme theme) : theme_(std::move(theme)) {}

    // Draws the window 35 columns wide and (marks + 2) rows high with its right and bottom
    // edges on those of `area`; nothing with no marks, or when the area is narrower than 35
    // columns or lower than marks + 2 rows.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state) const;

    // The keys it gets while it has the focus (the dispatcher handles Tab, Esc, BackTab and
    // q before it): Up/k and Down/j move the cursor, Space unmarks the run under it, b makes
    // it the baseline, x asks to delete it. Plain keys only.
    void handle_event(const tui::KeyEvent& key, AppState& state) const;

    // The window's rectangle in `area` for `marks` marked runs; empty when it is not drawn.
    static tui::Rect window_area(tui::Rect area, std::size_t marks);

private:
    Theme theme_;
    mutable LabelsApartMemo labels_;
    mutable ListMemo<std::vector<std::string>> cuts_;
};

// A run's short label: its name, else its short id (of the given id when the run is not
// found or the lookup failed).
std::string run_label_short(const std::string& run_id, const AppState& state);

}  // namespace quillet
