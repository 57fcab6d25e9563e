#pragma once
// What the run picker and the run browser share: the popup box with its header lines and
// the window of rows that keeps the cursor visible, and the keys of the filter line and of
// the cursor. Both lists keep `filtered` (positions into their runs), `cursor` (a position
// in `filtered`), `scroll` and the optional `filter` text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/edit.h"
#include "text/width.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/text.h"
#include "ui/run_list_text.h"
#include "ui/theme.h"

namespace quillet {

// The popup's box in `area`: min(W - 4, 80) × min(H - 4, 24), each stopping at 0,
// centred with halves rounded down.
tui::Rect run_list_popup_area(tui::Rect area);

struct RunListPopup {
    std::string title;               // top title, as drawn
    std::vector<tui::Span> footer;   // bottom title
    const std::optional<std::string>* filter = nullptr;  // the filter line while present
    std::size_t row_count = 0;       // positions in `filtered`
    std::size_t cursor = 0;
};

// Clears and draws the box (border in `accent`), then, unless the box has no inside: a blank
// line, the filter line while a filter is open, the rows row(p) of the positions from the
// adjusted scroll on, and a closing blank line, cut at the right border. `scroll` is moved
// so the cursor row shows, or put to 0 when no row fits; it is left alone when the box has
// no inside.
void render_run_list_popup(tui::Frame& frame, tui::Rect area, const Theme& theme, const RunListPopup& popup,
                           std::size_t& scroll, const std::function<tui::Line(std::size_t position)>& row);

// The list's differing configuration keys over all of its runs, worked out on the first
// call and kept in the list until its runs change.
template <class List>
const std::vector<std::string>& run_list_differing_keys(List& list) {
    if (!list.differing_keys) list.differing_keys = differing_config_keys(list.runs);
    return *list.differing_keys;
}

// Draws a picker or browser: row(run, on_cursor, keys) builds the line of each shown run,
// `keys` being the configuration keys that differ over all of the list's runs.
template <class List, class Row>
void render_run_list(tui::Frame& frame, tui::Rect area, const Theme& theme, std::string title,
                     std::vector<tui::Span> footer, List& list, Row&& row) {
    RunListPopup popup{std::move(title), std::move(footer), &list.filter, list.filtered.size(), list.cursor};
    const std::vector<std::string>& keys = run_list_differing_keys(list);
    render_run_list_popup(frame, area, theme, popup, list.scroll, [&](std::size_t p) {
        return row(list.runs[list.filtered[p]], p == list.cursor, keys);
    });
}

// A key while the filter line is open (modifiers are not looked at): Backspace and
// characters edit the filter and re-apply it; Enter closes the line, restoring every row
// only when the filter was empty; Esc closes it and restores every row; Up and Down move.
template <class List>
void run_list_filter_key(List& list, const tui::KeyEvent& key) {
    std::string& filter = *list.filter;
    switch (key.code) {
        case tui::KeyCode::Backspace:
            text::pop_char(filter);
            list.apply_filter();
            return;
        case tui::KeyCode::Char:
            text::append_utf8(filter, key.ch);
            list.apply_filter();
            return;
        case tui::KeyCode::Enter: {
            const bool was_empty = filter.empty();
            list.filter.reset();
            if (was_empty) list.apply_filter();
            return;
        }
        case tui::KeyCode::Esc:
            list.filter.reset();
            list.apply_filter();
            return;
        case tui::KeyCode::Up:
            if (list.cursor > 0) --list.cursor;
            return;
        case tui::KeyCode::Down:
            if (list.cursor + 1 < list.filtered.size()) ++list.cursor;
            return;
        default: return;
    }
}

// The keys the picker and the browser share: every key while the filter line is open and,
// in list mode, Up or k, Down or j (one row, within the rows) and "/" (an empty filter line
// over the rows as they are). True when the key was one of these.
template <class List>
bool run_list_shared_key(List& list, const tui::KeyEvent& key) {
    if (list.filter) {
        run_list_filter_key(list, key);
        return true;
    }
    if (key.is(tui::KeyCode::Up) || key.is_char(U'k')) {
        if (list.cursor > 0) --list.cursor;
    } else if (key.is(tui::KeyCode::Down) || key.is_char(U'j')) {
        if (list.cursor + 1 < list.filtered.size()) ++list.cursor;
    } else if (key.is_char(U'/')) {
        list.filter = std::string();
    } else {
        return false;
    }
    return true;
}

}  // namespace quillet
