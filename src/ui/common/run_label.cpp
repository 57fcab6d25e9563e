/*
 * Cuts run labels by bytes or by characters without splitting a UTF-8 character. A byte cut that
 * would land inside a character gives back the whole text, not a shorter one, and the owning byte
 * prefix is built from the view variant.
 */
#include "ui/common/run_label.h"

namespace quillet {

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx; cutting just before one would split a
// character.
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

std::string byte_prefix_or_whole(std::string_view text, std::size_t n) {
    return std::string(byte_prefix_view(text, n));
}

std::string_view byte_prefix_view(std::string_view text, std::size_t n) {
    if (text.size() <= n) return text;
    if (is_continuation(static_cast<unsigned char>(text[n]))) return text;
    return text.substr(0, n);
}

std::string byte_suffix_or_whole(std::string_view text, std::size_t n) {
    if (text.size() <= n) return std::string(text);
    const std::size_t start = text.size() - n;
    if (is_continuation(static_cast<unsigned char>(text[start]))) return std::string(text);
    return std::string(text.substr(start));
}

std::string first_chars(std::string_view text, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
        // Only lead bytes are counted, so i stops at the start of the (n+1)th character: "aéb"
        // with n = 2 returns "aé", which is 3 bytes.
        if (count == n) return std::string(text.substr(0, i));
        ++count;
    }
    return std::string(text);
}

}  // namespace quillet
