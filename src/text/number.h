#pragma once
// Numbers and padding as the interface writes them.
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace text {

// "{}" of a float: the shortest digits that read back as the same value, written out
// in full without an exponent; whole values without a decimal point ("1", "-0",
// "100000000000000000000"); "NaN", "inf", "-inf".
std::string float_text(double value);

// "{:.N}" of a float: exactly `decimals` decimals, rounded to nearest with ties to even
// on the exact binary value; "NaN", "inf", "-inf" for the special values.
std::string fixed_text(double value, int decimals);

// Number of Unicode scalar values in UTF-8 text (the bytes that are not continuation bytes).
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

// Wrappers that make fmt apply the rules above:
//   fmt::format("{}", text::Float{x})        float_text
//   fmt::format("{:.4}", text::Float{x})     fixed_text with 4 decimals
//   fmt::format("{:<8.4}", text::Float{x})   and padded to 8 scalar values ('<', '>' or '^')
//   fmt::format("{:>12}", text::Text{s})     text padded by scalar values (fmt pads by
//                                             its own width estimate)
struct Float {
    double value;
};
struct Text {
    std::string_view value;
};

namespace detail {
// The format "[<|>|^][width][.precision]" of our wrappers.
struct PadSpec {
    char align = '<';
    std::size_t width = 0;
    int precision = -1;

    constexpr const char* parse(const char* it, const char* end, bool allow_precision) {
        if (it != end && (*it == '<' || *it == '>' || *it == '^')) align = *it++;
        while (it != end && *it >= '0' && *it <= '9') width = width * 10 + static_cast<std::size_t>(*it++ - '0');
        if (it != end && *it == '.') {
            if (!allow_precision) throw fmt::format_error("precision not allowed for text");
            ++it;
            precision = 0;
            while (it != end && *it >= '0' && *it <= '9') precision = precision * 10 + (*it++ - '0');
        }
        if (it != end && *it != '}') throw fmt::format_error("invalid format specification");
        return it;
    }
};
std::string pad(std::string_view text, const PadSpec& spec);
}  // namespace detail

}  // namespace text

template <>
struct fmt::formatter<text::Float> {
    text::detail::PadSpec spec;
    constexpr auto parse(format_parse_context& ctx) { return spec.parse(ctx.begin(), ctx.end(), true); }
    template <typename FormatContext>
    auto format(const text::Float& f, FormatContext& ctx) const {
        std::string s = spec.precision < 0 ? text::float_text(f.value) : text::fixed_text(f.value, spec.precision);
        std::string padded = text::detail::pad(s, spec);
        return std::copy(padded.begin(), padded.end(), ctx.out());
    }
};

template <>
struct fmt::formatter<text::Text> {
    text::detail::PadSpec spec;
    constexpr auto parse(format_parse_context& ctx) { return spec.parse(ctx.begin(), ctx.end(), false); }
    template <typename FormatContext>
    auto format(const text::Text& t, FormatContext& ctx) const {
        std::string padded = text::detail::pad(t.value, spec);
        return std::copy(padded.begin(), padded.end(), ctx.out());
    }
};
