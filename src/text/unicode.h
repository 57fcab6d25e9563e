#pragma once
// Unicode helpers shared by the store layer and the views: full lower-case mapping,
// White_Space trimming and UTF-8 validation.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Full Unicode lower-case mapping (root locale), so that "İ" becomes "i̇" and a
// word-final "Σ" becomes "ς". Invalid UTF-8 sequences become U+FFFD.
std::string to_lower(std::string_view s);

// True when `needle` occurs in `haystack` after both are lower-cased as above.
bool contains_ignoring_case(std::string_view haystack, std::string_view needle);

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// Remove leading and/or trailing White_Space characters.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Where and how a byte string stops being valid UTF-8.
struct Utf8Error {
    std::size_t valid_up_to = 0;              // bytes before the bad sequence
    std::optional<std::size_t> error_len;     // length of the bad sequence; absent when cut off at the end
    // "invalid utf-8 sequence of N bytes from index I" or
    // "incomplete utf-8 byte sequence from index I".
    std::string describe() const;
};

// Absent when `s` is valid UTF-8 (no surrogates, no overlong forms, nothing above U+10FFFF).
std::optional<Utf8Error> validate_utf8(std::string_view s);

}  // namespace text
