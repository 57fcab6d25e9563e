#pragma once
// The popups owned by the screen layout: the run picker (tick runs of a leaf for compare),
// the run browser (look through a leaf's runs, filter, rename, delete, pick one), and the
// delete and archive questions. It keeps only its own copy of the theme; every popup's
// state lives in AppState.
#include <string_view>

#include "app/app_state.h"
#include "app/popups.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"
#include "ui/finders/run_list_popup.h"

namespace quillet {

class PopupRenderer {
public:
    PopupRenderer() = default;
    explicit PopupRenderer(Theme theme) : theme_(std::move(theme)) {}

    // A box of at most 80 × 24 centred in `area`: a tick box, the label (the name, or the
    // short id of a nameless run, cut apart from the others'), the date and what differs in
    // the configuration for each run. Measures the scroll that keeps the cursor
    // row visible (render_run_list), for the picker to keep.
    void render_run_picker(tui::Frame& frame, tui::Rect area, const RunPickerState& picker,
                           RunListMeasure& measured) const;
    // The picker's keys: moving, filtering, ticking under the compare limit; Enter or Esc
    // writes the ticks into the marks and closes. True when this key closed the picker
    // (false when none is open).
    bool handle_run_picker_key(const tui::KeyEvent& key, AppState& state) const;
    // A paste goes into the open filter line; without one it is dropped.
    void handle_run_picker_paste(std::string_view pasted, AppState& state) const;

    // The same box for the run browser, with the name editor in place of the cursor row's
    // name while renaming. Measures the scroll likewise.
    void render_run_browser(tui::Frame& frame, tui::Rect area, const RunBrowserState& browser,
                            RunListMeasure& measured) const;
    // The browser's keys: moving, filtering, renaming in place, asking to delete; Enter
    // shows the run in the detail panel and closes, Esc closes. True when this key closed
    // the browser (false when none is open).
    bool handle_run_browser_key(const tui::KeyEvent& key, AppState& state) const;
    // A paste goes into the name being edited, at its cursor, or else into the open filter
    // line; with neither open it is dropped.
    void handle_run_browser_paste(std::string_view pasted, AppState& state) const;

    // A box centred in `area`: " Delete run {label}?", " Delete experiment {label}?" or, for
    // one with descendants, " Delete experiment '{label}' and all descendants?", with its
    // y/esc hints. 5 rows, and 44 columns or as many as the question needs (its display
    // width + 3), at most the area's; a longer question is cut at the box.
    void render_delete_confirm(tui::Frame& frame, tui::Rect area, const DeleteConfirmState& confirm) const;
    // A box as wide as the question (by bytes) centred in `area`.
    void render_archive_confirm(tui::Frame& frame, tui::Rect area, const ArchiveConfirmState& confirm) const;

    const Theme& theme() const { return theme_; }

private:
    Theme theme_;
    // The run labels of the open picker and browser (render_run_list).
    mutable RunLabelMemo picker_labels_, browser_labels_;
};

}  // namespace quillet
