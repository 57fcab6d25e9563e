/*
 * Converts text to NFC through ICU. ASCII input is returned untouched. Any other input is first
 * rebuilt as well-formed UTF-8 by valid_utf8 and then given to ICU's NFC normaliser. Where ICU
 * fails, the rebuilt text is returned instead. is_nfc follows the same steps, so it is true only
 * when to_nfc would return its input unchanged.
 */
#include "text/normal_form.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "text/width.h"

namespace text {

namespace {

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `s` with each malformed byte replaced by U+FFFD, and whether it had any.
std::string valid_utf8(std::string_view s, bool& replaced) {
    std::string out;
    out.reserve(s.size());
    replaced = false;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t from = pos, had = out.size();
        append_utf8(out, decode_utf8(s, pos));
        // Where the bytes appended for this character differ from the bytes it consumed, the input
        // was rewritten there. Once replaced is set, it stays set.
        replaced = replaced || std::string_view(out).substr(had) != s.substr(from, pos - from);
    }
    return out;
}

const icu::Normalizer2* nfc_normalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_FAILURE(status) ? nullptr : normalizer;
}

}  // namespace

std::string to_nfc(std::string_view s) {
    // ASCII text is already valid UTF-8 and already NFC, so ICU is never reached for it.
    if (is_ascii(s)) return std::string(s);
    bool replaced = false;
    std::string valid = valid_utf8(s, replaced);
    const icu::Normalizer2* normalizer = nfc_normalizer();
    // Without a normaliser the rebuilt text is the best answer, and is_nfc returns true in the
    // same case to match.
    if (normalizer == nullptr) return valid;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    if (normalizer->isNormalized(u, status) && U_SUCCESS(status)) return valid;
    status = U_ZERO_ERROR;
    const icu::UnicodeString normal = normalizer->normalize(u, status);
    if (U_FAILURE(status)) return valid;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

bool is_nfc(std::string_view s) {
    if (is_ascii(s)) return true;
    bool replaced = false;
    const std::string valid = valid_utf8(s, replaced);
    // A replaced byte means to_nfc would change the text, so it cannot be NFC already.
    if (replaced) return false;
    const icu::Normalizer2* normalizer = nfc_normalizer();
    if (normalizer == nullptr) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
    return normalizer->isNormalized(u, status) && U_SUCCESS(status);
}

}  // namespace text
