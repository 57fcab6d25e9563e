#pragma once
// Editing a line of UTF-8 input by character (Unicode scalar value) index, as the text
// inputs of the popups do. Malformed bytes count as one character each, as decode_utf8
// reads them, so an input taken from the store edits without splitting anything.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Characters of the text, counted as decode_utf8 steps through it.
std::size_t char_count(std::string_view s);

// Inserts `c` before character `index` (at the end when the text has fewer characters).
void insert_char(std::string& s, std::size_t index, char32_t c);

// Inserts `t` before character `index` (at the end when the text has fewer characters) and
// gives the number of characters inserted.
std::size_t insert_text(std::string& s, std::size_t index, std::string_view t);

// Removes character `index`; nothing when there is none.
void erase_char(std::string& s, std::size_t index);

// Removes the last character; nothing when the text is empty.
void pop_char(std::string& s);

}  // namespace text
