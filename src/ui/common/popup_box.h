#pragma once
// What the popups drawn over a view share: their width rule, their frame (cells cleared,
// all borders in one colour, a title at the top left), where the popups that hang from the
// top sit, their input lines, which keys their text inputs take as typed characters, the
// line editor with a text cursor that the rename inputs use, and how a paste goes into any
// of their inputs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/style.h"
#include "tui/text.h"
#include "ui/common/theme.h"

namespace quillet {

// min(W - 4, most) columns: two columns of the area stay free on either side.
std::uint16_t popup_width(tui::Rect area, std::uint16_t most);

// A box of `width` × `height` centred across `area` (half the spare columns, rounded down,
// on the left) with its top two rows below the area's top. Neither size is cut to the area.
tui::Rect popup_near_top(tui::Rect area, std::uint16_t width, std::uint16_t height);

// Clears `box`, draws its border in `border` with `title` at the top left and `footer` at
// the left of the bottom border, and returns the area inside.
tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, tui::Line footer, tui::Color border);
// The same with the border in the theme's accent.
tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, tui::Line footer, const Theme& theme);
// The same with no footer.
tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, const Theme& theme);

// Inputs scroll sideways so their cursor is always drawn: a line `width` columns wide shows
// as much of the text before the cursor as fits beside it (whole characters, by display
// width), so the last typed characters stay in sight.

// The line of a text being typed, `width` columns wide: `prompt` in `color`, the end of the
// text that fits, and a blinking "_" with no colour.
tui::Line prompt_input_line(std::string_view prompt, std::string_view text, tui::Color color, std::size_t width);
// The same without a prompt.
tui::Line typed_input_line(std::string_view text, std::size_t width);

// A character typed into an input: plain, or with Shift (capitals) only.
bool is_typed_char(const tui::KeyEvent& key);

// Puts `initial` (empty when absent) into `input` and gives the cursor after its last
// character, where an edit of an existing text starts.
std::uint64_t start_edit(std::string& input, const std::optional<std::string>& initial);

// The editing keys of a one-line input with a text cursor (a character index, as
// text/edit.h counts characters; one past the text is taken as its end): a typed character
// (is_typed_char) goes in before the cursor, Backspace removes the character before it,
// Left and Right move it by one within the text, these three whatever their modifiers.
// True when the key was one of these; every other key is left to the caller.
bool edit_at_cursor(std::string& input, std::uint64_t& cursor, const tui::KeyEvent& key);

// A paste into a one-line input: the pasted text made one line (text::paste_as_line) goes
// in before the cursor as one edit, and the cursor follows it. False when nothing was
// left to insert, so the caller need not redo what follows an edit.
bool paste_at_cursor(std::string& input, std::uint64_t& cursor, std::string_view pasted);
// The same for an input that is only ever typed at its end.
bool paste_at_end(std::string& input, std::string_view pasted);

// What a key did to a name editor (the detail panel's rename popup, the run browser's rename
// line): both follow one rule, so a key acts alike in either.
enum class NameEditorKey : std::uint8_t {
    Edited,   // one of edit_at_cursor's keys
    Submit,   // Enter, whatever its modifiers
    Cancel,   // Esc, whatever its modifiers
    Ignored,  // anything else
};
NameEditorKey name_editor_key(std::string& input, std::uint64_t& cursor, const tui::KeyEvent& key);

// The input as spans for `width` columns: the text before the cursor in `text_style` (its
// end that fits beside the cursor), the character at the cursor (a blank when the cursor is
// at the end) in `mark_style`, and the rest, when there is some, in `text_style`, cut to the
// columns left after the mark (ending in "…" when it does not fit; left out when the mark
// takes the last column).
std::vector<tui::Span> cursor_spans(std::string_view input, std::uint64_t cursor, tui::Style text_style,
                                    tui::Style mark_style, std::size_t width);

}  // namespace quillet
