/*
 * Lower-casing, case-insensitive search, White_Space trimming and UTF-8 validation over UTF-8 byte
 * strings. to_lower handles pure ASCII with a byte loop and sends everything else through an ICU
 * UnicodeString using the root locale. The trimming functions walk scalar values with a private
 * decoder that reads each malformed byte as a one-byte U+FFFD. U+FFFD is not White_Space, so
 * trimming always stops at bad bytes. validate_utf8 is a separate, stricter checker that reports
 * the offset and length of the first bad sequence.
 */
#include "text/unicode.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace text {
namespace {

// True for the empty string, so to_lower("") takes the byte loop and returns "".
bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Continuation bytes have the form 10xxxxxx.
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one scalar value at `i` of valid-or-not UTF-8; invalid bytes decode as
// themselves with length 1 so that trimming never skips past them.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
    // Precondition: i < s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    // cont(k) checks the bound before reading, so a lead byte near the end never reads past the
    // string. Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && is_continuation(static_cast<unsigned char>(s[i + k]));
    };
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        len = 2;
        return (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        len = 3;
        return (char32_t(b0 & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
               (static_cast<unsigned char>(s[i + 2]) & 0x3F);
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        len = 4;
        return (char32_t(b0 & 0x07) << 18) | (char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12) |
               (char32_t(static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6) |
               (static_cast<unsigned char>(s[i + 3]) & 0x3F);
    }
    // An unknown lead byte, or a lead byte without enough continuation bytes, yields U+FFFD with
    // len 1.
    len = 1;
    return 0xFFFD;
}

}  // namespace

std::string to_lower(std::string_view s) {
    if (is_ascii(s)) {
        std::string out(s);
        // Only A–Z change; every other byte is copied as it is.
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool contains_ignoring_case(std::string_view haystack, std::string_view needle) {
    // Both sides are lower-cased independently. An empty needle is always found, because find("")
    // returns 0.
    return to_lower(haystack).find(to_lower(needle)) != std::string::npos;
}

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // U+2000–U+200A is a contiguous run of spaces, so it is tested as a range instead of
            // with cases.
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes forward one scalar at a time and stops at the first non-White_Space one.
std::string_view trim_start(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len = 1;
        const char32_t c = decode_at(s, i, len);
        if (!is_white_space(c)) break;
        i += len;
    }
    return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(s[start]))) --start;
        // The backward step covers at most three continuation bytes. Example: "a" C2 A0 has end=3;
        // start moves to 2, then to 1, because C2 is not a continuation byte.
        std::size_t len = 1;
        const char32_t c = decode_at(s, start, len);
        // If decoding from `start` does not land exactly on `end`, the tail is not one whole
        // character (for example a stray continuation byte), so trimming stops there. In the
        // example above, C2 A0 decodes to U+00A0 with len 2, which is White_Space, so end becomes
        // 1.
        if (start + len != end || !is_white_space(c)) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::string Utf8Error::describe() const {
    // A present error_len means a bad sequence; an absent one means the input ended inside a
    // sequence.
    if (error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
    return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

std::optional<Utf8Error> validate_utf8(std::string_view s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        const unsigned char b0 = byte(i);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t width = 0;
        // C0, C1 and F5–FF are not accepted as lead bytes, and neither is a stray continuation
        // byte (80–BF). All of these give width 0 and an error of length 1.
        if (b0 >= 0xC2 && b0 <= 0xDF) width = 2;
        else if (b0 >= 0xE0 && b0 <= 0xEF) width = 3;
        else if (b0 >= 0xF0 && b0 <= 0xF4) width = 4;
        if (width == 0) return Utf8Error{i, 1};
        // Allowed range of the second byte excludes overlong forms, surrogates and
        // values above U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        // Example: after E0 the second byte must be A0–BF, which rules out overlong forms below
        // U+0800. ED is capped at 9F to exclude U+D800–U+DFFF. F0 starts at 90, and F4 is capped
        // at 8F so the value stays at or below U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        else if (b0 == 0xED) hi = 0x9F;
        else if (b0 == 0xF0) lo = 0x90;
        else if (b0 == 0xF4) hi = 0x8F;
        // A lead byte at the very end is reported as incomplete, not invalid.
        if (i + 1 >= n) return Utf8Error{i, std::nullopt};
        // Example: ED A0 80 fails here and reports error_len 1, counting only the lead byte.
        if (byte(i + 1) < lo || byte(i + 1) > hi) return Utf8Error{i, 1};
        for (std::size_t k = 2; k < width; ++k) {
            if (i + k >= n) return Utf8Error{i, std::nullopt};
            // `k` bytes were accepted before the bad one. Example: E2 82 41 fails at k=2 and
            // reports error_len 2.
            if (!is_continuation(byte(i + k))) return Utf8Error{i, k};
        }
        i += width;
    }
    // Also reached for empty input.
    return std::nullopt;
}

}  // namespace text
