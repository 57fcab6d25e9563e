/*
 * Checks that parse_color reads a color name, ignoring letter case and underscores, or a hex code,
 * and falls back to the reset color for any other text, so it never fails. It also checks that
 * parse_hex_color returns no color unless the text is exactly six hex digits after at most one
 * '#'.
 */
#include "config/color.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillet {
namespace {

namespace c = tui::colors;
using tui::Color;

// One input text and the color parse_color must return for it.
struct ColorCase {
    const char* text;
    Color color;
};

TEST(ParseColor, NamesHexAndFallback) {
    const std::vector<ColorCase> cases = {
        {"none", c::Reset},
        {"reset", c::Reset},
        {"Default", c::Reset},
        {"black", c::Black},
        {"RED", c::Red},
        {"green", c::Green},
        {"yellow", c::Yellow},
        {"blue", c::Blue},
        {"magenta", c::Magenta},
        {"cyan", c::Cyan},
        {"white", c::White},
        {"DarkGray", c::DarkGray},
        {"dark_gray", c::DarkGray},
        {"Light_Blue", c::LightBlue},
        {"lightred", c::LightRed},
        {"light_green", c::LightGreen},
        {"LIGHTYELLOW", c::LightYellow},
        {"light_magenta", c::LightMagenta},
        {"lightcyan", c::LightCyan},
        {"ORANGE", Color::rgb(255, 165, 0)},
        {"#FF0000", Color::rgb(255, 0, 0)},
        {"ff0000", Color::rgb(255, 0, 0)},
        {"blac\xE2\x84\xAA", c::Black},  // KELVIN SIGN lower-cases to ASCII 'k'
        // not names
        {"gray", c::Reset},
        {"grey", c::Reset},
        {"darkgrey", c::Reset},
        {"dark_grey", c::Reset},
        {"lightgray", c::Reset},
        {" red", c::Reset},
        {"red ", c::Reset},
        {"", c::Reset},
        {"#abc", c::Reset},
        {"transparent", c::Reset},
    };
    // Each case is checked on its own. The quotes in the message show leading or trailing spaces,
    // which are not trimmed and so make a name unreadable.
    for (const auto& k : cases) {
        EXPECT_EQ(parse_color(k.text), k.color) << "'" << k.text << "'";
    }
}

struct HexCase {
    const char* text;
    // Empty means the text must be rejected.
    std::optional<Color> color;
};

// "#0A0b0C" traces to 10, 11 and 12, so letter case may be mixed even within a pair. Signs, a
// doubled '#', three digits and seven digits are all rejected.
TEST(ParseHexColor, SixHexDigitsWithOptionalHash) {
    const std::vector<HexCase> cases = {
        {"#0A0b0C", Color::rgb(10, 11, 12)},
        {"ffffff", Color::rgb(255, 255, 255)},
        {"#000000", Color::rgb(0, 0, 0)},
        {"#abc", std::nullopt},
        {"##ff0000", std::nullopt},
        {"ff00001", std::nullopt},
        {"#-f0000", std::nullopt},
        {"#+f0000", std::nullopt},
        {"#gg0000", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"\xC3\xA9" "0000", std::nullopt},      // six bytes, one of them a two-byte character
        {"#\xC3\xA9" "0000", std::nullopt},
        {"red", std::nullopt},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(parse_hex_color(k.text), k.color) << "'" << k.text << "'";
    }
}

}  // namespace
}  // namespace quillet
