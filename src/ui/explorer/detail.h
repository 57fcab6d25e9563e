#pragma once
// The right-hand pane of the explorer while a run is shown: a bordered panel with the run
// counter, the Summary/Info tab bar, the active tab's body, and the panel keys (tabs,
// scrolling, stepping through runs, status edits, delete, compare, editor), plus the three
// popups it opens: rename (Shift+R), append note (n) and tag picker (t).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "event.h"
#include "tui/keys.h"
#include "tui/frame.h"
#include "ui/screen/app_action.h"
#include "ui/summary/summary.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"

namespace quillet {

class DetailPanel {
public:
    DetailPanel() = default;
    explicit DetailPanel(const Theme& theme) : renderer(theme), theme(theme) {}

    // The panel for the selected run; the tab drawn measures its heights.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const;
    // The Summary tab: the summary of the selected experiment's own runs (a leaf's, or a
    // parent's own runs, drawn alike), or the page saying its data could not be read.
    void render_summary(tui::Frame& frame, tui::Rect body, const AppState& state, FrameMeasures& measured) const;
    // The Info tab of `run`: wrapped at the body's width, scrolled by info_scroll (at most to
    // its last page); measures info_content_height (the rows after wrapping),
    // info_viewport_height and the offset drawn from.
    void render_info(tui::Buffer& buf, tui::Rect body, const Run& run, const AppState& state,
                     FrameMeasures& measured) const;

    // The popups, each over the whole screen area, drawn by the layout in this order.
    void render_note_popup(tui::Frame& frame, tui::Rect area, const std::string& note) const;
    void render_run_rename_popup(tui::Frame& frame, tui::Rect area, const RunRenameState& rename) const;
    void render_tag_picker(tui::Frame& frame, tui::Rect area, const TagPickerState& picker) const;

    // Anything but a key gives AppAction::None; a paste goes to the open popup
    // (handle_paste).
    AppAction handle_event(const AppEvent& event, AppState& state) {
        if (const std::string* pasted = event.as_paste()) {
            handle_paste(*pasted, state);
            return AppAction::none();
        }
        const tui::KeyEvent* key = event.as_key();
        return key ? handle_key(*key, state) : AppAction::none();
    }
    // While a popup is open it takes every key (the tag picker first, then the rename, then
    // the note popup) and the result is AppAction::None. A failed rename, note or tag write
    // posts an Error notification, so typed text is never dropped without a word.
    AppAction handle_key(const tui::KeyEvent& key, AppState& state);
    // A paste goes, as one edit, into the popup that would take typed keys: the tag
    // picker's query (then filtered once), the rename input at its cursor, or the note.
    // With no popup open it is dropped.
    static void handle_paste(std::string_view pasted, AppState& state);

    // Opens the rename popup on the selected run; nothing without a valid selected run.
    static void open_run_rename(AppState& state);
    // Opens the tag picker on the selected run, or, with no run selected, on the selected
    // experiment; nothing when the selection it needs is out of range or absent.
    static void open_tag_picker(AppState& state);
    // Opens the note popup with an empty line, its target fixed now: the selected run, or,
    // with no run selected, the selected experiment; nothing when the selection it needs is
    // out of range or absent (as for the tag picker).
    static void open_note_input(AppState& state);

    // The tab whose offset the scroll keys move: the Info tab only while it shows a run;
    // otherwise the pane shows a summary (the Summary tab, or the dashboard's page, which
    // scrolls with it).
    DetailTab scrolled_tab(const AppState& state) const {
        return tab == DetailTab::Info && state.selected_run() ? DetailTab::Info : DetailTab::Summary;
    }

    SummaryRenderer renderer;
    Theme theme;
    DetailTab tab = DetailTab::Summary;

    // The labels of the experiment's runs (names, or short ids) cut apart to the room the
    // title's counter leaves, by run, one memo for each width of the counter " i/n " (a
    // few, as i passes 9, 99, ...), so that stepping across such a run cuts nothing again.
    using TitleCuts = std::map<std::size_t, ListMemo<std::vector<std::string>>>;

private:
    // Keys while a popup is open: every key goes to it (handled in detail_popups.cpp).
    static void handle_tag_picker_key(const tui::KeyEvent& key, AppState& state);
    static void handle_rename_key(const tui::KeyEvent& key, AppState& state);
    static void handle_note_key(const tui::KeyEvent& key, AppState& state);

    void step_run(AppState& state, std::size_t index);
    void scroll_down(AppState& state) const;
    void scroll_up(AppState& state) const;

    // Made again only when the names or the room change, not on every frame.
    mutable TitleCuts title_cuts_;
};

}  // namespace quillet
