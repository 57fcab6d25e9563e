#pragma once
// What the run picker and the run browser share: the popup box with its header lines, the
// window of rows that keeps the cursor visible and the end of each row, and the keys of
// the filter line and of the cursor.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_labels.h"
#include "app/popups.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/text.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"

namespace quillet {

// The popup's box in `area`: min(W - 4, 80) × min(H - 4, 24), each stopping at 0,
// centred with halves rounded down.
tui::Rect run_list_popup_area(tui::Rect area);

// The list's differing configuration keys over all of its runs: those the list keeps, or,
// when it has none yet, worked out into `measured` (which the list keeps once the frame
// is drawn, until its runs change).
const std::vector<std::string>& run_list_differing_keys(const RunListState& list, RunListMeasure& measured);

// The spans that start a run's row, before the date and the configuration summary: `label`
// is the run's label as the row shows it (run_list_labels), a blank after it.
using RunRowStart = std::function<std::vector<tui::Span>(const Run& run, std::string_view label, bool on_cursor)>;

// The labels of a list's runs, all of them (not only the filtered ones, so that a row reads the
// same whatever the filter keeps), kept from frame to frame in two steps: the labels apart,
// made again only when the runs' ids or names change, and their cut, made again when those
// labels or the room change. A resize costs the cut alone.
struct RunLabelMemo {
    ListMemo<std::vector<ListLabel>> apart;
    // Keyed on the room and on how many times `apart` was made, which names its value.
    ListMemo<std::vector<std::string>> cut;
};

// Each run's label in at most `room` columns: its name, or the short form of its id when it
// has none (run_label); runs named alike end in their short ids (labels_apart); then cut apart.
const std::vector<std::string>& run_list_labels(const RunListState& list, std::size_t room, RunLabelMemo& memo);

// Clears and draws the box (border in the accent, `title` at the top, `footer` at the
// bottom), then, unless the box has no inside: a blank line, the filter line while a
// filter is open, the rows of the filtered runs from the adjusted scroll on, and a closing
// blank line, cut at the right border. A row is row_start(run, label, on_cursor), the label
// cut to what the row leaves after `label_from` columns, one blank and the date with its
// blank (run_list_labels; the label keeps ui/common/name_column.h's least all the same),
// then the run's date and a blank, and what differs in its configuration over all of the list's runs
// (run_list_differing_keys), all in the highlight on the cursor row, else the date plain
// and the rest in accent_dim. The rows start at the list's scroll, held at most at the
// list's last page (a box that grew shows no blank rows under rows it hides) and moved so
// the cursor row shows, or at 0 when no row fits; that scroll goes into `measured`, which
// gets none when the box has no inside.
void render_run_list(tui::Frame& frame, tui::Rect area, const Theme& theme, std::string title,
                     std::vector<tui::Span> footer, const RunListState& list, std::size_t label_from,
                     RunLabelMemo& labels, const RunRowStart& row_start, RunListMeasure& measured);

// A key while the filter line is open (modifiers are not looked at): Backspace and
// characters edit the filter and re-apply it; Enter closes the line, restoring every row
// only when the filter was empty; Esc closes it and restores every row; Up and Down move.
void run_list_filter_key(RunListState& list, const tui::KeyEvent& key);

// A paste while the filter line is open goes into the filter as one edit and re-applies
// it; with the line closed it is dropped.
void run_list_filter_paste(RunListState& list, std::string_view pasted);

// The keys the picker and the browser share: every key while the filter line is open and,
// in list mode, Up or k, Down or j (one row, within the rows) and "/" (an empty filter line
// over the rows as they are). True when the key was one of these.
bool run_list_shared_key(RunListState& list, const tui::KeyEvent& key);

}  // namespace quillet
