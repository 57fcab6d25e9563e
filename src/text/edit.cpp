/*
 * Turns a character index into a byte offset with prefix_by_scalars and edits the string there,
 * counting characters by decode_utf8 steps.
 */
#include "text/edit.h"

#include "text/width.h"

namespace text {

std::size_t char_count(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); ++count) decode_utf8(s, pos);
    return count;
}

void insert_char(std::string& s, std::size_t index, char32_t c) {
    std::string encoded;
    append_utf8(encoded, c);
    s.insert(prefix_by_scalars(s, index).size(), encoded);
}

std::size_t insert_text(std::string& s, std::size_t index, std::string_view t) {
    s.insert(prefix_by_scalars(s, index).size(), t);
    return char_count(t);
}

void erase_char(std::string& s, std::size_t index) {
    const std::size_t from = prefix_by_scalars(s, index).size();
    // An index at or past the last character leaves nothing to erase.
    if (from >= s.size()) return;
    std::size_t to = from;
    decode_utf8(s, to);
    s.erase(from, to - from);
}

void pop_char(std::string& s) {
    // The count walks the whole string once before erase_char walks it again to find the last
    // character.
    const std::size_t n = char_count(s);
    if (n > 0) erase_char(s, n - 1);
}

}  // namespace text
