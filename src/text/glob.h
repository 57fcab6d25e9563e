#pragma once
// Glob matching over '/'-separated paths, in time linear in the key for a given pattern
// (no backtracking). Syntax: '*' (within a segment), '**' as a whole segment (any number
// of whole segments, possibly none), '?', '[abc]', '[a-z]', '[!abc]', '[^abc]',
// '{a,b}' (nesting at most 10 deep), '\' escapes, and each leading '!' negates.
// A malformed pattern (unclosed '[' or '{', braces nested too deep) matches nothing.
#include <string_view>

namespace text {

bool glob_match(std::string_view path, std::string_view pattern);

}  // namespace text
