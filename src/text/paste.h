#pragma once
// What a paste becomes in a one-line text input. A paste is text the user means to type,
// never keys: its line breaks must not submit the input, its control characters must not
// reach the store or the screen, and its bytes need not be UTF-8.
#include <string>
#include <string_view>

namespace text {

// The pasted text as one line: each line break (CR, LF or CR LF) and each tab becomes one
// blank, every other control character (C0, DEL, C1, and so ESC) is dropped, and each
// malformed byte becomes U+FFFD, as everywhere else text from outside is read
// (decode_utf8). Nothing else changes: no trimming, no folding of blanks.
std::string paste_as_line(std::string_view pasted);

}  // namespace text
