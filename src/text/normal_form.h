#pragma once
// Unicode normalisation. Canonically equivalent texts ("é" precomposed, and "e" followed by a
// combining acute) draw the same, so where the program compares texts as they read, it
// compares them in one form: NFC.
#include <string>
#include <string_view>

namespace text {

// `s` in NFC; each malformed byte is read as U+FFFD first, as text/width.h reads it.
std::string to_nfc(std::string_view s);

// Whether to_nfc(s) is `s` itself: valid UTF-8, already in NFC.
bool is_nfc(std::string_view s);

}  // namespace text
