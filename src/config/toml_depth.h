#pragma once
// The nesting depth of a TOML text, measured before the text reaches the TOML library,
// whose parser and tables recurse once per level: a dotted key or a table header
// thousands of parts long would overflow the stack.
//
// Contract:
//   - a level is a table or an array that holds the place: every part of a dotted key but
//     the last, every part of a table header, the array of an array-of-tables header, and
//     every array and inline table of a value; the document's own table is level 0, so
//     `a.b = {}` reaches level 2 and `[a.b]` with `c = [1]` under it level 3;
//   - dots and brackets inside quoted keys, strings (all four kinds) and comments do not
//     count, nor do the dots of numbers and date-times;
//   - a UTF-8 byte-order mark at the very start is skipped, as the parser skips it, and
//     places on line 1 are counted from the character after it;
//   - one pass, no recursion, memory bounded by the limit whatever the text;
//   - the text need not be valid TOML: the measure is exact on valid text, and on invalid
//     text exact up to the first fault, past which the parser stops anyway.
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillet::config_detail {

// As deep as the JSON readers accept.
inline constexpr std::size_t TOML_NESTING_LIMIT = 128;

struct TextPlace {
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in characters (a leading byte-order mark not counted)
    friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// Where the text first nests deeper than `limit` levels, or nothing when it never does.
std::optional<TextPlace> toml_nesting_beyond(std::string_view text, std::size_t limit = TOML_NESTING_LIMIT);

}  // namespace quillet::config_detail
