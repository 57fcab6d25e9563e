// The detail panel's three popups: rename the selected run, append a note to the selected
// run or experiment, and pick the tags of either.
#include <algorithm>

#include <fmt/format.h>

#include "app/json_text.h"
#include "config/color.h"
#include "text/edit.h"
#include "text/unicode.h"
#include "text/width.h"
#include "ui/explorer/detail.h"
#include "ui/common/list_window.h"
#include "ui/common/popup_box.h"
#include "ui/common/run_rename.h"
#include "ui/summary/summary.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::Line;
using tui::Span;
using tui::Style;

constexpr std::size_t kTagRows = 8;  // the picker shows at most this many rows and scrolls past them

const Style kCursor = Style{}.add(tui::Modifier::Reversed | tui::Modifier::SlowBlink);

// Lines from the top of `inner`, each cut at its right edge.
void draw_lines(tui::Buffer& buf, tui::Rect inner, const std::vector<Line>& lines) {
    if (inner.empty()) return;
    for (std::size_t i = 0; i < lines.size() && i < inner.height; ++i) {
        buf.set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), lines[i], inner.width);
    }
}

// The tags text read as a JSON array of strings; anything else assigns nothing.
std::vector<std::string> assigned_tags(const std::optional<std::string>& tags) {
    if (!tags) return {};
    const auto parsed = parse_json_limited(*tags);
    if (!parsed || !parsed->is_array()) return {};
    std::vector<std::string> names;
    for (const auto& element : *parsed) {
        if (!element.is_string()) return {};
        names.push_back(element.get<std::string>());
    }
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every candidate of that name follows the assigned list, so duplicates never disagree.
void sync_checked(TagPickerState& picker, const std::string& name) {
    const bool assigned = holds(picker.assigned, name);
    for (TagCandidate& candidate : picker.candidates) {
        if (candidate.name == name) candidate.checked = assigned;
    }
}

// Enter in the picker: toggle the highlighted candidate, or create the typed tag when no
// candidate is highlighted.
void toggle_or_create(TagPickerState& picker) {
    if (picker.cursor < picker.filtered.size()) {
        const std::string name = picker.candidates[picker.filtered[picker.cursor]].name;
        if (holds(picker.assigned, name)) {
            std::erase(picker.assigned, name);
        } else {
            picker.assigned.push_back(name);
        }
        sync_checked(picker, name);
    } else if (picker.query_is_new_tag()) {
        std::string name(text::trim(picker.query));
        picker.assigned.push_back(name);
        picker.candidates.push_back(TagCandidate{std::move(name), std::nullopt, true});
        picker.query.clear();
        picker.apply_filter();
    }
}

// The record the tag picker and the note popup edit, chosen when they open.
struct EditTarget {
    EditTable table = EditTable::Runs;
    std::string id;
    std::optional<std::string> record_tags;
};

// The selected run or, with no run selected, the selected experiment. Nothing for a stale
// run index (no fall-back to the experiment: the user chose a run) or no selection.
std::optional<EditTarget> edit_target(const AppState& state) {
    if (state.selected_run()) {
        const Run* run = state.current_run();
        if (run == nullptr) return std::nullopt;
        return EditTarget{EditTable::Runs, run->id, run->tags};
    }
    if (const Experiment* experiment = state.current_experiment()) {
        return EditTarget{EditTable::Experiments, experiment->id, experiment->tags};
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Opening

void DetailPanel::open_run_rename(AppState& state) {
    const Run* run = state.current_run();
    if (run == nullptr) return;
    RunRenameState rename{run->id, std::string(), 0};
    rename.cursor = start_edit(rename.input, run->name);
    state.run_rename = std::move(rename);
}

void DetailPanel::open_note_input(AppState& state) {
    std::optional<EditTarget> target = edit_target(state);
    if (!target) return;
    state.note_input = NoteInputState{target->table, std::move(target->id), std::string()};
}

void DetailPanel::open_tag_picker(AppState& state) {
    std::optional<EditTarget> target = edit_target(state);
    if (!target) return;
    const EditTable table = target->table;
    std::string id = std::move(target->id);
    const std::optional<std::string>& tags = target->record_tags;
    TagPickerState picker;
    picker.assigned = assigned_tags(tags);
    for (const TagDef& def : state.config.tags.definitions) {
        picker.candidates.push_back(TagCandidate{def.name, parse_color(def.color), holds(picker.assigned, def.name)});
    }
    for (const std::string& name : picker.assigned) {
        const bool listed = std::any_of(picker.candidates.begin(), picker.candidates.end(),
                                        [&](const TagCandidate& c) { return c.name == name; });
        if (!listed) picker.candidates.push_back(TagCandidate{name, std::nullopt, true});
    }
    picker.target_table = table;
    picker.target_id = std::move(id);
    picker.apply_filter();
    state.tag_picker = std::move(picker);
}

// ---------------------------------------------------------------------------------------
// Drawing

void DetailPanel::render_note_popup(tui::Frame& frame, tui::Rect area, const std::string& note) const {
    const tui::Rect box = area.centered(popup_width(area, 50), 3);
    const tui::Rect inner = popup_frame(frame, box, " Append Note ", theme);
    draw_lines(frame.buffer(), inner, {typed_input_line(note, inner.width)});
}

void DetailPanel::render_run_rename_popup(tui::Frame& frame, tui::Rect area, const RunRenameState& rename) const {
    const tui::Rect box = area.centered(popup_width(area, 50), 3);
    const tui::Rect inner = popup_frame(frame, box, " Rename Run ", theme);
    draw_lines(frame.buffer(), inner, {Line(cursor_spans(rename.input, rename.cursor, Style{}, kCursor, inner.width))});
}

void DetailPanel::render_tag_picker(tui::Frame& frame, tui::Rect area, const TagPickerState& picker) const {
    const bool is_new = picker.query_is_new_tag();
    const std::size_t shown = std::min(picker.filtered.size(), kTagRows);
    const std::size_t rows = shown + (is_new ? 1 : 0);
    const auto wanted = static_cast<std::uint16_t>(rows + 3);  // borders and the query line
    const std::uint16_t height = std::max<std::uint16_t>(3, std::min(tui::sat_sub(area.height, 4), wanted));
    const tui::Rect box = popup_near_top(area, popup_width(area, 50), height).intersection(area);
    std::string title = " Tags ";
    if (!picker.assigned.empty()) title = fmt::format(" Tags: {} ", fmt::join(picker.assigned, ", "));
    const tui::Rect inner = popup_frame(frame, box, std::move(title), theme);

    std::vector<Line> lines;
    lines.push_back(prompt_input_line(" > ", picker.query, theme.accent, inner.width));
    // The candidate rows that fit under the query line, above the create row, in the window
    // that holds the cursor.
    const std::size_t fit = std::min<std::size_t>(shown, tui::sat_sub(tui::sat_sub(inner.height, 1), is_new ? 1 : 0));
    const std::size_t first = list_window_start(picker.cursor, fit);
    for (std::size_t pos = first; pos < first + fit && pos < picker.filtered.size(); ++pos) {
        const std::size_t index = picker.filtered[pos];
        const TagCandidate& candidate = picker.candidates[index];
        const Style row = pos == picker.cursor ? theme.highlight_style : Style{};
        const tui::Color chip = candidate.color.value_or(tag_palette_color(index));
        lines.push_back(Line{
            Span(" "),
            Span(candidate.checked ? "[x] " : "[ ] ", row),
            Span(" " + candidate.name + " ", Style{}.fg_(tui::colors::Black).bg_(chip).add(tui::Modifier::Bold)),
            Span(" " + candidate.name, row),
        });
    }
    if (is_new) {
        const Style style = picker.cursor >= picker.filtered.size() ? theme.highlight_style : Style{}.fg_(theme.accent);
        lines.push_back(Line{Span(" "), Span(fmt::format("+ create \"{}\"", text::trim(picker.query)), style)});
    }
    draw_lines(frame.buffer(), inner, lines);
}

// ---------------------------------------------------------------------------------------
// Keys

void DetailPanel::handle_paste(std::string_view pasted, AppState& state) {
    if (state.tag_picker) {
        if (paste_at_end(state.tag_picker->query, pasted)) state.tag_picker->apply_filter();
    } else if (state.run_rename) {
        (void)paste_at_cursor(state.run_rename->input, state.run_rename->cursor, pasted);
    } else if (state.note_input) {
        (void)paste_at_end(state.note_input->text, pasted);
    }
}

void DetailPanel::handle_rename_key(const tui::KeyEvent& key, AppState& state) {
    RunRenameState& rename = *state.run_rename;
    switch (name_editor_key(rename.input, rename.cursor, key)) {
        case NameEditorKey::Cancel: state.run_rename.reset(); return;
        case NameEditorKey::Submit: {
            // Taken out first: the popup closes whatever the write gives.
            const RunRenameState done = std::move(rename);
            state.run_rename.reset();
            (void)rename_run_and_report(state, done.run_id, done.input);
            return;
        }
        case NameEditorKey::Edited:
        case NameEditorKey::Ignored: return;
    }
}

void DetailPanel::handle_note_key(const tui::KeyEvent& key, AppState& state) {
    std::string& note = state.note_input->text;
    if (is_typed_char(key)) {
        text::append_utf8(note, key.ch);
    } else if (key.code == KeyCode::Backspace) {
        text::pop_char(note);
    } else if (key.code == KeyCode::Esc) {
        state.note_input.reset();
    } else if (key.code == KeyCode::Enter) {
        const NoteInputState done = std::move(*state.note_input);
        state.note_input.reset();
        const std::string_view trimmed = text::trim(done.text);
        if (trimmed.empty()) return;
        // To the record the popup was opened for, whatever is selected now; a record gone
        // meanwhile fails the write rather than sending the note elsewhere.
        const Status appended = Db::append_note(state.db_path(), done.target_table, done.target_id, trimmed);
        // The popup is gone, so the user must hear that the typed text was not kept.
        if (!appended) state.notify_failure("Note", appended.error());
        state.refresh_after_edit();
    }
}

void DetailPanel::handle_tag_picker_key(const tui::KeyEvent& key, AppState& state) {
    TagPickerState& picker = *state.tag_picker;
    if (is_typed_char(key)) {
        text::append_utf8(picker.query, key.ch);
        picker.apply_filter();
    } else if (key.code == KeyCode::Backspace) {
        text::pop_char(picker.query);
        picker.apply_filter();
    } else if (key.code == KeyCode::Up) {
        cursor_up(picker.cursor);
    } else if (key.code == KeyCode::Down || key.code == KeyCode::Tab) {
        cursor_down(picker.cursor, picker.filtered.size());
    } else if (key.code == KeyCode::Esc) {
        state.tag_picker.reset();
    } else if (key.code == KeyCode::Enter) {
        toggle_or_create(picker);
        // The whole list is written on every Enter, changed or not.
        const std::string tags = compact_json_text(nlohmann::json(picker.assigned)).value_or("[]");
        const Status written = Db::update_tags(state.db_path(), picker.target_table, picker.target_id, tags);
        if (!written) {
            state.notify_failure("Tags", written.error());
            // The picker stays for another try, unless its record is gone.
            if (!state.record_is_stored(picker.target_table, picker.target_id)) state.tag_picker.reset();
        }
        state.refresh_after_edit();
    }
}

}  // namespace quillet
