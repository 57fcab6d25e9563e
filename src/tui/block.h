#pragma once
// A bordered box: chosen borders with rounded corners (╭ ╮ ╰ ╯, │ and ─), a border style, a
// base style for the whole area, and optional titles at the left of the top and bottom
// borders. A title is cut between the corners and its spans are patched over the border
// style, so an unstyled title shows in the border's colour.
#include <cstdint>
#include <optional>

#include "tui/buffer.h"
#include "tui/geometry.h"
#include "tui/style.h"
#include "tui/text.h"

namespace tui {

enum class Borders : std::uint8_t {
    None = 0,
    Top = 1 << 0,
    Right = 1 << 1,
    Bottom = 1 << 2,
    Left = 1 << 3,
    All = 0x0F,
};
constexpr Borders operator|(Borders a, Borders b) {
    return static_cast<Borders>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Borders set, Borders b) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(b)) != 0;
}

class Block {
public:
    Block() = default;
    // The usual box: all four borders.
    static Block bordered() { return Block().borders(Borders::All); }

    Block& borders(Borders b) { borders_ = b; return *this; }
    Block& border_style(Style s) { border_style_ = s; return *this; }
    Block& style(Style s) { style_ = s; return *this; }
    Block& title(Line l) { title_top_ = std::move(l); return *this; }
    Block& title_bottom(Line l) { title_bottom_ = std::move(l); return *this; }

    // The area inside the borders.
    Rect inner(Rect area) const;
    void render(Rect area, Buffer& buf) const;

private:
    Borders borders_ = Borders::None;
    Style border_style_;
    Style style_;
    std::optional<Line> title_top_;
    std::optional<Line> title_bottom_;
};

// Draws a widget's optional block and returns the area left inside it for the content.
Rect render_block(const std::optional<Block>& block, Rect area, Buffer& buf);

}  // namespace tui
