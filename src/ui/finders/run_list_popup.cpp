/*
 * Shared drawing and keys of the run picker and the run browser. render_run_list first gets the
 * differing keys and the labels from their memos, then frames the box, lays out the rows from an
 * adjusted scroll and writes that scroll into `measured`. The key functions act on RunListState
 * alone and re-apply the filter after each edit of it.
 */
#include "ui/finders/run_list_popup.h"

#include <algorithm>

#include "app/frame_measures.h"
#include "text/cut.h"
#include "text/edit.h"
#include "text/width.h"
#include "tui/paragraph.h"
#include "ui/common/list_window.h"
#include "ui/common/name_column.h"
#include "ui/common/popup_box.h"
#include "ui/finders/run_list_text.h"

namespace quillet {

tui::Rect run_list_popup_area(tui::Rect area) {
    // The height is the area's less 4, stopping at 0, and at most 24. A 30-row area gives 24 rows,
    // a 20-row one gives 16, and a 3-row one gives 0.
    return area.centered(popup_width(area, 80), std::min<std::uint16_t>(tui::sat_sub(area.height, 4), 24));
}

const std::vector<std::string>& run_list_differing_keys(const RunListState& list, RunListMeasure& measured) {
    if (list.differing_keys) return *list.differing_keys;
    // Once worked out into `measured`, the keys are reused from there and not computed again.
    if (!measured.differing_keys) measured.differing_keys = differing_config_keys(list.runs);
    return *measured.differing_keys;
}

const std::vector<std::string>& run_list_labels(const RunListState& list, std::size_t room, RunLabelMemo& memo) {
    const std::vector<Run>& runs = list.runs;
    // Two labels a run: its id and its name.
    const auto label_at = [&](std::size_t k) -> text::CutLabel {
        const Run& run = runs[k / 2];
        return k % 2 == 0 ? text::CutLabel{run.id} : optional_label(run.name);
    };
    // Ignores the span it is given and builds the records from the runs themselves: id, run_label
    // and an empty third field.
    const auto make_apart = [&](std::span<const text::CutLabel>) {
        std::vector<ListRecord> records;
        records.reserve(runs.size());
        for (const Run& run : runs) records.push_back({run.id, run_label(run), {}});
        return labels_apart(records);
    };
    const std::vector<ListLabel>& apart = memo.apart.get(runs.size() * 2, label_at, {}, make_apart);
    // Because the key carries apart's count of makings, a new apart value forces a new cut even at
    // the same room.
    return memo.cut.get_keyed({room, memo.apart.times_computed()}, [&] {
        std::vector<text::CutLabel> cuts;
        cuts.reserve(apart.size());
        for (const ListLabel& label : apart) cuts.push_back({label.text, label.own_from});
        return text::cut_apart(cuts, room);
    });
}

void render_run_list(tui::Frame& frame, tui::Rect area, const Theme& theme, std::string title,
                     std::vector<tui::Span> footer, const RunListState& list, std::size_t label_from,
                     RunLabelMemo& labels, const RunRowStart& row_start, RunListMeasure& measured) {
    // Taken before the box is framed, so `measured` holds the keys even when the box has no
    // inside.
    const std::vector<std::string>& keys = run_list_differing_keys(list, measured);
    const tui::Rect inner =
        popup_frame(frame, run_list_popup_area(area), std::move(title), tui::Line(std::move(footer)), theme);
    if (inner.empty()) return;
    // The label and the blank after it take what the row leaves after its start and the date
    // with its blank: the name gives way to the date, down to the least a cut name keeps.
    const std::size_t row_room = tui::sat_sub_size(inner.width, label_from + 1);
    // The label takes what the date leaves. When that is less than kLeastNameColumn - 1, it keeps
    // kLeastNameColumn - 1 instead, but never more than the row itself.
    const std::size_t label_room =
        std::max(tui::sat_sub_size(row_room, kRunListDate + 1), std::min(row_room, kLeastNameColumn - 1));
    // Indexed by run, not by filtered position: a row reads shown[index].
    const std::vector<std::string>& shown = run_list_labels(list, label_room, labels);

    std::vector<tui::Line> lines;
    lines.emplace_back();
    if (list.filter) lines.push_back(search_input_line(*list.filter, theme.accent, inner.width));
    // The header lines and the blank line that closes the list.
    const std::size_t reserved = lines.size() + 1;
    std::size_t scroll = list.scroll;
    if (inner.height <= reserved) {
        scroll = 0;
    } else {
        const std::size_t visible = inner.height - reserved;
        // A popup that grew (or a list that shrank) fills its rows from the list's last
        // page rather than leave blank rows under rows it hides.
        scroll = std::min(scroll, static_cast<std::size_t>(last_scroll_offset(list.filtered.size(), visible)));
        // For example, with 5 visible rows and scroll 0, cursor 7 sets scroll 3, so the cursor
        // ends the window. Cursor 2 under scroll 4 sets scroll 2.
        if (list.cursor >= scroll + visible) {
            scroll = list.cursor - (visible - 1);
        } else if (list.cursor < scroll) {
            scroll = list.cursor;
        }
        // p walks filtered positions; index picks the run.
        for (std::size_t p = scroll; p < list.filtered.size() && p < scroll + visible; ++p) {
            const std::size_t index = list.filtered[p];
            const Run& run = list.runs[index];
            const bool on_cursor = p == list.cursor;
            const tui::Style plain = on_cursor ? theme.highlight_style : tui::Style{};
            const tui::Style dim = on_cursor ? theme.highlight_style : tui::Style{}.fg_(theme.accent_dim);
            tui::Line row(row_start(run, shown[index], on_cursor));
            row.push(tui::Span(format_date(run) + " ", plain));
            row.push(tui::Span(differing_config_summary(run, keys), dim));
            lines.push_back(std::move(row));
        }
    }
    // Written only after the box proved to have an inside.
    measured.scroll = scroll;
    lines.emplace_back();
    frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))), inner);
}

void run_list_filter_key(RunListState& list, const tui::KeyEvent& key) {
    // Read without a check: the filter line must be open, as run_list_shared_key ensures.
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
            // Read before the reset, which drops the string. A non-empty filter leaves the rows it
            // kept.
            const bool was_empty = filter.empty();
            list.filter.reset();
            if (was_empty) list.apply_filter();
            return;
        }
        case tui::KeyCode::Esc:
            list.filter.reset();
            list.apply_filter();
            return;
        case tui::KeyCode::Up: cursor_up(list.cursor); return;
        case tui::KeyCode::Down: cursor_down(list.cursor, list.filtered.size()); return;
        default: return;
    }
}

void run_list_filter_paste(RunListState& list, std::string_view pasted) {
    // Re-applies only when paste_at_end reports true.
    if (list.filter && paste_at_end(*list.filter, pasted)) list.apply_filter();
}

bool run_list_shared_key(RunListState& list, const tui::KeyEvent& key) {
    if (list.filter) {
        run_list_filter_key(list, key);
        // Every key counts as taken while filtering, so a typed "x" or "R" edits the filter and
        // never reaches the caller's own keys.
        return true;
    }
    if (key.is(tui::KeyCode::Up) || key.is_char(U'k')) {
        cursor_up(list.cursor);
    } else if (key.is(tui::KeyCode::Down) || key.is_char(U'j')) {
        cursor_down(list.cursor, list.filtered.size());
    } else if (key.is_char(U'/')) {
        // Opens an empty line without applying it, so the rows stay as they are.
        list.filter = std::string();
    } else {
        return false;
    }
    return true;
}

}  // namespace quillet
