#pragma once
// The top-level screen: which view fills the main area, the overlays drawn over it in a
// fixed order, the notification toast, the status bar, and the routing of every input
// event to the part of the interface that should receive it.
#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "ui/screen/app_action.h"
#include "ui/compare/compare.h"
#include "ui/explorer/dashboard.h"
#include "ui/explorer/detail.h"
#include "ui/compare/diff.h"
#include "ui/lineage/lineage.h"
#include "ui/finders/popup.h"
#include "ui/registry/registry.h"
#include "ui/finders/search.h"
#include "ui/compare/selection.h"
#include "ui/screen/statusbar.h"
#include "ui/common/theme.h"
#include "ui/todo/todo.h"
#include "ui/explorer/tree.h"

namespace quillet {

class AppLayout {
public:
    explicit AppLayout(const Theme& theme);

    // One whole frame: the steps that are not drawing (settle_frame), the drawing from a
    // const state, which fills what it measured, then AppState::apply_frame of that.
    void render(tui::Frame& frame, AppState& state);

    // Routes one event (key, paste, tick or resize) and says what the main loop should do.
    // A paste is text for the input that would take typed keys just now, inserted there as
    // one edit; with no text input open it is dropped. It is never read as keys: it never
    // answers a question, closes the help or reaches a key binding.
    AppAction handle_event(const AppEvent& event, AppState& state);

    // The detail panel's current tab, recorded in the session at quit.
    DetailTab detail_tab() const { return detail_.tab; }
    void set_detail_tab(DetailTab tab) { detail_.tab = tab; }

private:
    // Before drawing: the tree takes a pending selection, and where the selection window
    // stands, which decides the focus and how far the bodies under it scroll, is settled.
    void settle_frame(tui::Rect area, AppState& state);
    void draw(tui::Frame& frame, const AppState& state, FrameMeasures& measured);
    void render_explorer(tui::Frame& frame, tui::Rect main, const AppState& state, FrameMeasures& measured);
    void render_overview_frame(tui::Frame& frame, tui::Rect area, const AppState& state,
                               FrameMeasures& measured) const;
    void render_toast(tui::Frame& frame, tui::Rect area, const Notification& note) const;

    // The steps of handle_event, for a paste.
    void dispatch_paste(const AppEvent& event, AppState& state);
    // One explorer shortcut, taken: true; false for a key that binds none.
    bool explorer_shortcut(const tui::KeyEvent& key, AppState& state);
    void go_top(AppState& state);
    void go_bottom(AppState& state);
    void answer_delete(AppState& state);
    void answer_archive(AppState& state);
    void open_run_browser(AppState& state);

    // One value per panel and view, each with its own copy of the theme.
    TreePanel tree_;
    Dashboard dashboard_;
    CompareView compare_;
    DiffView diff_;
    SelectionWindow selection_;
    PopupRenderer popups_;
    RegistryView registry_;
    TodoView todo_;
    LineageView lineage_;
    SearchPopup search_;
    Theme help_theme_;
    StatusBar status_bar_;
    Theme theme_;
    DetailPanel detail_;  // holds the current DetailTab
};

// The toast's box for a message of `message_bytes` bytes in a terminal area: min(W - 2,
// n + 4) columns by 3 rows, one row below the top and one column in from the right.
tui::Rect toast_area(tui::Rect area, std::size_t message_bytes);

}  // namespace quillet
