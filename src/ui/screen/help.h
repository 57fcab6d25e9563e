#pragma once
// The help overlay: a centred box listing the key bindings by section.
#include <cstddef>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/text.h"
#include "ui/common/theme.h"

namespace quillet::help {

// "   ", the key padded to 14 characters (Unicode scalar values; a longer key stays whole)
// in `key_style`, then the description in `desc_style`.
tui::Line binding_line(std::string_view key, std::string_view desc, tui::Style key_style,
                       tui::Style desc_style);

// The whole text of the overlay: per section an empty line, the heading, its bindings.
tui::Text help_text(const Theme& theme);

// The box for a terminal area: min(H - 2, 50) rows by min(W - 4, 50) columns, centred.
tui::Rect help_area(tui::Rect area);

// The text as drawn in `width` columns: the lines of help_text in order, except that a
// binding whose description does not fit continues on rows of its own under the
// description column (so no text is cut while that column leaves room for a word).
std::vector<tui::Line> help_rows(const Theme& theme, std::uint16_t width);

// Clears the box and draws the bordered overlay into it, its text scrolled down by `scroll`
// rows (at most to its last page), with " ▲ more above " at the right of the top border and
// " ▼ more below " at the right of the bottom border while rows are hidden there. Returns
// what it measured: the rows of the text, the rows the box shows and the offset drawn from.
ScrollMeasure render(tui::Frame& frame, tui::Rect area, const Theme& theme, std::size_t scroll);

// A key while the help is open: j and Down, k and Up, PgDn and PgUp, g and G scroll it
// (against the rows the last draw measured); any other key closes it and does nothing else.
void handle_key(const tui::KeyEvent& key, AppState& state);

}  // namespace quillet::help
