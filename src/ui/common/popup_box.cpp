/*
 * Draws popup boxes and edits the one-line text inputs shown in them. The popup helpers size a box
 * within an area, clear and frame it, and return the inner area to draw into. An input is a string
 * plus a cursor counted in characters rather than bytes; keys and pastes change both, and the
 * drawing helpers show the part of the text that fits around the cursor. A cursor past the text's
 * end is clamped to the character count wherever it is used.
 */
#include "ui/common/popup_box.h"

#include <algorithm>
#include <limits>

#include "text/edit.h"
#include "text/paste.h"
#include "text/cut.h"
#include "text/width.h"
#include "tui/block.h"
#include "tui/paragraph.h"
#include "ui/finders/run_list_text.h"

namespace quillet {

// The area less four columns, two on each side, saturating at 0 and capped at `most`: for an area
// of 80 and a most of 60 this gives 60, and for an area of 10 it gives 6.
std::uint16_t popup_width(tui::Rect area, std::uint16_t most) { return std::min(tui::sat_sub(area.width, 4), most); }

tui::Rect popup_near_top(tui::Rect area, std::uint16_t width, std::uint16_t height) {
    // Centered horizontally and two rows below the area's top: a box 60 wide in an area 80 wide
    // starts 10 columns in.
    return tui::Rect{tui::sat_add(area.x, static_cast<std::uint16_t>(tui::sat_sub(area.width, width) / 2)),
                     tui::sat_add(area.y, 2), width, height};
}

tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, tui::Line footer, tui::Color border) {
    // Clearing first keeps whatever was drawn under the box from showing through the block's blank
    // cells.
    tui::Clear{}.render(box, frame.buffer());
    const auto block = tui::Block::bordered()
                           .border_style(tui::Style{}.fg_(border))
                           .title(tui::Line{tui::Span(std::move(title))})
                           .title_bottom(std::move(footer));
    block.render(box, frame.buffer());
    return block.inner(box);
}

tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, tui::Line footer, const Theme& theme) {
    return popup_frame(frame, box, std::move(title), std::move(footer), theme.accent);
}

tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, const Theme& theme) {
    return popup_frame(frame, box, std::move(title), tui::Line{}, theme.accent);
}

tui::Line typed_input_line(std::string_view text, std::size_t width) {
    constexpr std::size_t kCursorWidth = 1;  // the "_"
    // One column is kept for the "_", and the text gets the rest: a width of 5 leaves 4 columns
    // for the text.
    const std::size_t room = width > kCursorWidth ? width - kCursorWidth : 0;
    return tui::Line{tui::Span(text::suffix_by_width(text, room)),
                     tui::Span("_", tui::Style{}.add(tui::Modifier::SlowBlink))};
}

tui::Line prompt_input_line(std::string_view prompt, std::string_view text, tui::Color color, std::size_t width) {
    const std::size_t prompt_width = text::display_width(prompt);
    // The prompt takes its own display width first, and the typed text gets the rest, or 0 when
    // the prompt fills the width.
    tui::Line line = typed_input_line(text, width > prompt_width ? width - prompt_width : 0);
    line.spans.insert(line.spans.begin(), tui::Span(prompt, tui::Style{}.fg_(color)));
    return line;
}

bool is_typed_char(const tui::KeyEvent& key) {
    // Only plain or shifted characters count as typing, so Ctrl and Alt chords are left for the
    // caller.
    return key.code == tui::KeyCode::Char &&
           (key.modifiers == tui::KeyModifiers::None || key.modifiers == tui::KeyModifiers::Shift);
}

std::uint64_t start_edit(std::string& input, const std::optional<std::string>& initial) {
    input = initial.value_or(std::string());
    // The cursor starts after the last character.
    return text::char_count(input);
}

bool edit_at_cursor(std::string& input, std::uint64_t& cursor, const tui::KeyEvent& key) {
    const std::size_t count = text::char_count(input);
    // A cursor past the end, such as the one paste_at_end passes in, is clamped to the character
    // count before inserting or erasing.
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(cursor, count));
    if (is_typed_char(key)) {
        text::insert_char(input, at, key.ch);
        cursor = at + 1;
    } else if (key.code == tui::KeyCode::Backspace) {
        if (at > 0) text::erase_char(input, at - 1);
        cursor = at > 0 ? at - 1 : 0;
    } else if (key.code == tui::KeyCode::Left) {
        if (cursor > 0) --cursor;
    } else if (key.code == tui::KeyCode::Right) {
        cursor = std::min<std::uint64_t>(cursor + 1, count);
    } else {
        // Returning false lets name_editor_key try Enter and Esc.
        return false;
    }
    return true;
}

bool paste_at_cursor(std::string& input, std::uint64_t& cursor, std::string_view pasted) {
    const std::string line = text::paste_as_line(pasted);
    // An empty paste leaves both the input and the cursor as they were and reports no change.
    if (line.empty()) return false;
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(cursor, text::char_count(input)));
    cursor = at + text::insert_text(input, at, line);
    return true;
}

bool paste_at_end(std::string& input, std::string_view pasted) {
    // This value is clamped to the character count in paste_at_cursor, so the paste lands at the
    // end.
    std::uint64_t end = std::numeric_limits<std::uint64_t>::max();  // taken as the end
    return paste_at_cursor(input, end, pasted);
}

NameEditorKey name_editor_key(std::string& input, std::uint64_t& cursor, const tui::KeyEvent& key) {
    if (edit_at_cursor(input, cursor, key)) return NameEditorKey::Edited;
    if (key.code == tui::KeyCode::Enter) return NameEditorKey::Submit;
    if (key.code == tui::KeyCode::Esc) return NameEditorKey::Cancel;
    return NameEditorKey::Ignored;
}

std::vector<tui::Span> cursor_spans(std::string_view input, std::uint64_t cursor, tui::Style text_style,
                                    tui::Style mark_style, std::size_t width) {
    const std::size_t count = text::char_count(input);
    const std::size_t p = static_cast<std::size_t>(std::min<std::uint64_t>(cursor, count));
    // The cursor counts characters, so the marked character is sliced out by byte offsets.
    const std::size_t at = char_to_byte_index(input, p);
    const std::size_t after = char_to_byte_index(input, p + 1);
    // The mark keeps at least one column, so a blank or a character of width 0 still shows.
    const std::size_t mark_width =
        p < count ? std::max<std::size_t>(1, text::display_width(input.substr(at, after - at))) : 1;
    // The room left for the text before the mark.
    const std::size_t room = width > mark_width ? width - mark_width : 0;
    const std::string_view before = text::suffix_by_width(input.substr(0, at), room);
    std::vector<tui::Span> spans{tui::Span(before, text_style)};
    if (p < count) {
        spans.emplace_back(input.substr(at, after - at), mark_style);
        // The rest is cut here, so that its "…" stands after the mark and never on it.
        const std::size_t left = room - std::min(room, text::display_width(before));
        if (after < input.size() && left > 0) spans.emplace_back(text::cut_end(input.substr(after), left), text_style);
    } else {
        // At the end of the text, a blank carries the mark.
        spans.emplace_back(" ", mark_style);
    }
    return spans;
}

}  // namespace quillet
