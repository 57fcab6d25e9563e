/*
 * Turns configuration colour texts into terminal colours. parse_color lower-cases the text, looks
 * it up in a fixed name table and otherwise tries the hex form, giving the reset colour when both
 * fail. parse_hex_color reads three hex pairs as red, green and blue.
 */
#include "config/color.h"

#include <array>
#include <string>
#include <utility>

#include "text/unicode.h"

namespace quillet {
namespace {

using tui::Color;
namespace c = tui::colors;

// Lookups use text that is already lower-cased, so each two-word name is listed both with and
// without the underscore. "none", "reset" and "default" all mean the reset colour.
constexpr std::array<std::pair<std::string_view, Color>, 26> kColorNames{{
    {"none", c::Reset},
    {"reset", c::Reset},
    {"default", c::Reset},
    {"black", c::Black},
    {"red", c::Red},
    {"green", c::Green},
    {"yellow", c::Yellow},
    {"blue", c::Blue},
    {"magenta", c::Magenta},
    {"cyan", c::Cyan},
    {"white", c::White},
    {"darkgray", c::DarkGray},
    {"dark_gray", c::DarkGray},
    {"lightred", c::LightRed},
    {"light_red", c::LightRed},
    {"lightgreen", c::LightGreen},
    {"light_green", c::LightGreen},
    {"lightyellow", c::LightYellow},
    {"light_yellow", c::LightYellow},
    {"lightblue", c::LightBlue},
    {"light_blue", c::LightBlue},
    {"lightmagenta", c::LightMagenta},
    {"light_magenta", c::LightMagenta},
    {"lightcyan", c::LightCyan},
    {"light_cyan", c::LightCyan},
    {"orange", Color::rgb(255, 165, 0)},
}};

int hex_digit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

// Example: "#FF8000" loses its '#', then the pairs FF, 80 and 00 give 15*16+15=255, 8*16+0=128 and
// 0.
std::optional<tui::Color> parse_hex_color(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::uint8_t parts[3];
    for (int i = 0; i < 3; ++i) {
        int hi = hex_digit(text[2 * i]);
        int lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;  // also every non-ASCII byte
        parts[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Color::rgb(parts[0], parts[1], parts[2]);
}

tui::Color parse_color(std::string_view text) {
    std::string lowered = text::to_lower(text);
    for (const auto& [name, color] : kColorNames) {
        if (lowered == name) return color;
    }
    // Names are tried first. Text that is neither a name nor six hex digits, such as "#abc", ends
    // as the reset colour.
    return parse_hex_color(lowered).value_or(c::Reset);
}

}  // namespace quillet
