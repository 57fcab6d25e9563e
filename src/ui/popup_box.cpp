/*
 * Shared popup helpers. Both popup_frame overloads build a bordered block, with or without a
 * bottom title, and hand it to draw_frame. draw_frame clears the box before drawing, so nothing of
 * the view below shows through, and returns the block's inner area for the caller's text.
 */
#include "ui/popup_box.h"

#include <algorithm>

#include "tui/block.h"
#include "tui/paragraph.h"

namespace quillet {

// sat_sub keeps a narrow area from wrapping around: an area 3 wide gives 0, not a huge width. An
// area 50 wide with most 40 gives 40, and one 30 wide gives 26.
std::uint16_t popup_width(tui::Rect area, std::uint16_t most) { return std::min(tui::sat_sub(area.width, 4), most); }

namespace {

tui::Rect draw_frame(tui::Frame& frame, tui::Rect box, tui::Block block, const Theme& theme) {
    tui::Clear{}.render(box, frame.buffer());
    block.border_style(tui::Style{}.fg_(theme.accent));
    block.render(box, frame.buffer());
    return block.inner(box);
}

}  // namespace

tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, const Theme& theme) {
    return draw_frame(frame, box, tui::Block::bordered().title(tui::Line{tui::Span(std::move(title))}), theme);
}

tui::Rect popup_frame(tui::Frame& frame, tui::Rect box, std::string title, tui::Line footer, const Theme& theme) {
    return draw_frame(
        frame, box, tui::Block::bordered().title(tui::Line{tui::Span(std::move(title))}).title_bottom(std::move(footer)),
        theme);
}

// Chords with Ctrl or Alt are not typed characters, which leaves them to the popup's own keys.
bool is_typed_char(const tui::KeyEvent& key) {
    return key.code == tui::KeyCode::Char &&
           (key.modifiers == tui::KeyModifiers::None || key.modifiers == tui::KeyModifiers::Shift);
}

}  // namespace quillet
