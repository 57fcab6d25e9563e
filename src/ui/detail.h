#pragma once
// The right-hand pane of the explorer while a run is shown: a bordered panel with the run
// counter, the Summary/Info tab bar, the active tab's body, and the panel keys (tabs,
// scrolling, stepping through runs, status edits, delete, compare, editor).
#include "app/app_state.h"
#include "event.h"
#include "tui/keys.h"
#include "tui/frame.h"
#include "ui/app_action.h"
#include "ui/summary.h"
#include "ui/theme.h"

namespace quillet {

class DetailPanel {
public:
    DetailPanel() = default;
    explicit DetailPanel(const Theme& theme) : renderer(theme), theme(theme) {}

    void render(tui::Frame& frame, tui::Rect area, AppState& state);
    void render_summary(tui::Frame& frame, tui::Rect body, AppState& state);

    // Anything but a key gives AppAction::None.
    AppAction handle_event(const AppEvent& event, AppState& state) {
        const tui::KeyEvent* key = event.as_key();
        return key ? handle_key(*key, state) : AppAction::none();
    }
    AppAction handle_key(const tui::KeyEvent& key, AppState& state);

    SummaryRenderer renderer;
    Theme theme;
    DetailTab tab = DetailTab::Summary;

private:
    void step_run(AppState& state, std::size_t index);
    void scroll_down(AppState& state) const;
    void scroll_up(AppState& state) const;
};

// The label of a run in questions and counters: its name when set, else its short id.
std::string run_display_label(const Run& run);

}  // namespace quillet
