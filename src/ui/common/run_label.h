#pragma once
// Short labels for runs that have no name, cut by bytes without splitting a character.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

// The first n bytes of text; the whole text when it is n bytes or shorter, or when the cut
// would fall inside a multi-byte character.
std::string byte_prefix_or_whole(std::string_view text, std::size_t n);
// The same, as a view into `text`.
std::string_view byte_prefix_view(std::string_view text, std::size_t n);

// The last n bytes of text, with the same fall-back to the whole text.
std::string byte_suffix_or_whole(std::string_view text, std::size_t n);

// The first n Unicode scalar values of text (the whole text when shorter).
std::string first_chars(std::string_view text, std::size_t n);

}  // namespace quillet
