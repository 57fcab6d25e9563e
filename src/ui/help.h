#pragma once
// The help overlay: a centred box listing the key bindings by section.
#include <string_view>

#include "tui/frame.h"
#include "tui/text.h"
#include "ui/theme.h"

namespace quillet::help {

// "   ", the key padded to 14 characters (Unicode scalar values; a longer key stays whole)
// in `key_style`, then the description in `desc_style`.
tui::Line binding_line(std::string_view key, std::string_view desc, tui::Style key_style,
                       tui::Style desc_style);

// The whole text of the overlay: per section an empty line, the heading, its bindings.
tui::Text help_text(const Theme& theme);

// The box for a terminal area: min(H - 2, 50) rows by min(W - 4, 50) columns, centred.
tui::Rect help_area(tui::Rect area);

// Clears the box and draws the bordered overlay into it.
void render(tui::Frame& frame, tui::Rect area, const Theme& theme);

}  // namespace quillet::help
