#pragma once
// Numbers and padding as the interface writes them.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// "{}" of a float: the shortest digits that read back as the same value, written out
// in full without an exponent; whole values without a decimal point ("1", "-0",
// "100000000000000000000"); "NaN", "inf", "-inf".
std::string float_text(double value);

// "{:.N}" of a float: exactly `decimals` decimals, rounded to nearest with ties to even
// on the exact binary value; "NaN", "inf", "-inf" for the special values.
std::string fixed_text(double value, int decimals);

// Number of Unicode scalar values in UTF-8 text (a stray byte counts as one).
std::size_t scalar_count(std::string_view text);

// "{:<N}" and "{:>N}": blanks on the right or left up to `width` scalar values; a
// longer text is returned whole, never cut.
std::string pad_right(std::string_view text, std::size_t width);
std::string pad_left(std::string_view text, std::size_t width);

// A JSON float as shown for configuration values: shortest round-trip digits, always
// with a fractional part or an exponent ("1.0", "0.25", "-0.0"); plain decimal for
// magnitudes from 1e-5 up to below 1e16, otherwise exponent form ("1e16", "1.5e-7").
// NaN and the infinities, which JSON cannot hold, are written as float_text does.
std::string json_float_text(double value);

}  // namespace text
