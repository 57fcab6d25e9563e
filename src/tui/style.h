/*
 * Defines terminal colours, a bit set of text modifiers, and Style, which holds optional colours
 * plus modifiers to add and to remove. Styles are built by chaining fg_, bg_, add and remove, each
 * of which returns a changed copy. They are combined with patch, which lays one style over
 * another.
 */
#pragma once
// Colours, text modifiers and styles. A Style is a patch: what it leaves unset keeps what
// the cell (or the style it is applied over) already had.
#include <cstdint>
#include <optional>

namespace tui {

struct Color {
    enum class Kind : std::uint8_t {
        Reset,
        Black, Red, Green, Yellow, Blue, Magenta, Cyan, Gray,
        DarkGray, LightRed, LightGreen, LightYellow, LightBlue, LightMagenta, LightCyan, White,
        Rgb,
    };
    // A default-made Color is Reset, and r, g and b stay 0 for every named kind.
    Kind kind = Kind::Reset;
    std::uint8_t r = 0, g = 0, b = 0;  // only for Rgb

    static constexpr Color reset() { return {}; }
    static constexpr Color named(Kind k) { return Color{k, 0, 0, 0}; }
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color{Kind::Rgb, r, g, b}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

namespace colors {
// There is one constant for every kind except Rgb, each with zero channels, so each compares equal
// to Color::named of the same kind.
inline constexpr Color Reset = Color::named(Color::Kind::Reset);
inline constexpr Color Black = Color::named(Color::Kind::Black);
inline constexpr Color Red = Color::named(Color::Kind::Red);
inline constexpr Color Green = Color::named(Color::Kind::Green);
inline constexpr Color Yellow = Color::named(Color::Kind::Yellow);
inline constexpr Color Blue = Color::named(Color::Kind::Blue);
inline constexpr Color Magenta = Color::named(Color::Kind::Magenta);
inline constexpr Color Cyan = Color::named(Color::Kind::Cyan);
inline constexpr Color Gray = Color::named(Color::Kind::Gray);
inline constexpr Color DarkGray = Color::named(Color::Kind::DarkGray);
inline constexpr Color LightRed = Color::named(Color::Kind::LightRed);
inline constexpr Color LightGreen = Color::named(Color::Kind::LightGreen);
inline constexpr Color LightYellow = Color::named(Color::Kind::LightYellow);
inline constexpr Color LightBlue = Color::named(Color::Kind::LightBlue);
inline constexpr Color LightMagenta = Color::named(Color::Kind::LightMagenta);
inline constexpr Color LightCyan = Color::named(Color::Kind::LightCyan);
inline constexpr Color White = Color::named(Color::Kind::White);
}  // namespace colors

// Bit set of text modifiers.
enum class Modifier : std::uint16_t {
    None = 0,
    Bold = 1 << 0,
    Dim = 1 << 1,
    Italic = 1 << 2,
    Underlined = 1 << 3,
    SlowBlink = 1 << 4,
    Reversed = 1 << 5,
};
constexpr Modifier operator|(Modifier a, Modifier b) {
    return static_cast<Modifier>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr Modifier operator&(Modifier a, Modifier b) {
    return static_cast<Modifier>(static_cast<std::uint16_t>(a) & static_cast<std::uint16_t>(b));
}
// Inverts all 16 bits, the unused ones included; combined with & it clears exactly the bits of the
// operand.
constexpr Modifier operator~(Modifier a) { return static_cast<Modifier>(~static_cast<std::uint16_t>(a)); }
// True when the two sets share any bit, so has(set, Bold | Dim) holds if either one is set.
constexpr bool has(Modifier set, Modifier m) { return (set & m) != Modifier::None; }

struct Style {
    std::optional<Color> fg;
    std::optional<Color> bg;
    Modifier add_modifier = Modifier::None;
    Modifier sub_modifier = Modifier::None;

    constexpr Style fg_(Color c) const { Style s = *this; s.fg = c; return s; }
    constexpr Style bg_(Color c) const { Style s = *this; s.bg = c; return s; }
    constexpr Style add(Modifier m) const {
        Style s = *this;
        // Adding a modifier also drops it from the removals, so the two sets never claim the same
        // bit: Style{}.remove(Bold).add(Bold) ends with Bold only added.
        s.add_modifier = s.add_modifier | m;
        s.sub_modifier = s.sub_modifier & ~m;
        return s;
    }
    constexpr Style remove(Modifier m) const {
        Style s = *this;
        // Mirrors add: a removal cancels an earlier addition of the same bit.
        s.sub_modifier = s.sub_modifier | m;
        s.add_modifier = s.add_modifier & ~m;
        return s;
    }
    // This style with `other` laid over it: other's set colours win, its modifiers are
    // added and removed on top of ours.
    constexpr Style patch(const Style& other) const {
        Style s = *this;
        if (other.fg) s.fg = other.fg;
        if (other.bg) s.bg = other.bg;
        // Other's removals first clear our additions, then its additions are set, so other wins on
        // every bit it names. If ours adds Bold|Italic and other removes Italic and adds Dim, the
        // result adds Bold|Dim and removes Italic.
        s.add_modifier = (s.add_modifier & ~other.sub_modifier) | other.add_modifier;
        s.sub_modifier = (s.sub_modifier & ~other.add_modifier) | other.sub_modifier;
        return s;
    }
    friend constexpr bool operator==(const Style&, const Style&) = default;
};

}  // namespace tui
