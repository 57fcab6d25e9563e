/*
 * Unicode text helpers built on ICU: lower-casing with root-locale rules, UTF-8 validation, and
 * trimming of White_Space characters from both ends. Validation and trimming decode with ICU's U8
 * macros, so an ill-formed sequence makes the text invalid or stops the trimming at that point.
 */
#include "config/unicode_helpers.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quillet::config_detail {

std::string lower_case(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale applies no language-specific mappings, such as the Turkish dotted i.
    s.toLower(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

namespace {
// Decodes the scalar value starting at `i` (advancing it); -1 for an ill-formed one.
UChar32 next_scalar(std::string_view text, int32_t& i) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c;
}
}  // namespace

// Empty text is valid. The check stops at the first ill-formed sequence.
bool is_valid_utf8(std::string_view text) {
    int32_t i = 0;
    while (i < static_cast<int32_t>(text.size())) {
        if (next_scalar(text, i) < 0) return false;
    }
    return true;
}

std::string_view trim_white_space(std::string_view text) {
    // Leading.
    int32_t i = 0;
    const int32_t n = static_cast<int32_t>(text.size());
    while (i < n) {
        int32_t at = i;
        UChar32 c = next_scalar(text, i);
        // At a non-white-space or ill-formed scalar, i is set back to that scalar's first byte, so
        // the scalar stays in the result.
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            i = at;
            break;
        }
    }
    text.remove_prefix(static_cast<std::size_t>(i));
    // Trailing: step back one scalar value at a time.
    int32_t end = static_cast<int32_t>(text.size());
    while (end > 0) {
        int32_t start = end;
        UChar32 c;
        // U8_PREV moves start back to the first byte of the scalar that ends at end. Text made
        // only of white space trims to empty.
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, start, c);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
        end = start;
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

}  // namespace quillet::config_detail
