#pragma once
// What the popups drawn over a view share: their width rule, their frame (cells cleared,
// all borders in the theme's accent, a title at the top left) and which keys their text
// inputs take as typed characters.
#include <cstdint>
#include <string>

#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/text.h"
#include "ui/theme.h"

namespace quillet {

// min(W - 4, most) columns: two columns of the area stay free on either side.
std::uint16_t popup_width(tui::Rect area, std::uint16_t most);

// Clears `box`, draws its accent border with `title`, and returns the area inside.
tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, const Theme& theme);
// The same with `footer` at the left of the bottom border.
tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, tui::Line footer, const Theme& theme);

// A character typed into an input: plain, or with Shift (capitals) only.
bool is_typed_char(const tui::KeyEvent& key);

}  // namespace quillet
