#include "text/number.h"

#include <charconv>
#include <optional>
#include <cmath>
#include <string>
#include <vector>

namespace text {
namespace {

// Spelling of the values that have no digits.
std::optional<std::string> special_text(double value) {
    if (std::isnan(value)) return std::string("NaN");
    if (std::isinf(value)) return std::string(value < 0 ? "-inf" : "inf");
    return std::nullopt;
}

// Large enough for DBL_MAX written out in full (309 digits) plus sign and point.
constexpr std::size_t kFullDigitsCapacity = 400;

}  // namespace

std::string float_text(double value) {
    if (auto special = special_text(value)) return *special;
    // Fixed notation without a precision is the shortest text that reads back.
    char buf[kFullDigitsCapacity];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::string fixed_text(double value, int decimals) {
    if (auto special = special_text(value)) return *special;
    if (decimals < 0) decimals = 0;
    // A double has at most 1074 binary-exact decimals; further ones are zeros, written
    // here rather than asked of the conversion (which would need a buffer that large).
    constexpr int kExactDecimals = 1074;
    int converted = decimals < kExactDecimals ? decimals : kExactDecimals;
    std::vector<char> buf(kFullDigitsCapacity + static_cast<std::size_t>(converted));
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                             converted);
    std::string out(buf.data(), res.ptr);
    out.append(static_cast<std::size_t>(decimals - converted), '0');
    return out;
}

std::size_t scalar_count(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;  // every byte but a continuation byte starts one
    }
    return count;
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::string out(text);
    std::size_t have = scalar_count(text);
    if (have < width) out.append(width - have, ' ');
    return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
    std::size_t have = scalar_count(text);
    std::string out;
    if (have < width) out.assign(width - have, ' ');
    out.append(text);
    return out;
}

namespace detail {
std::string pad(std::string_view text, const PadSpec& spec) {
    switch (spec.align) {
        case '>': return pad_left(text, spec.width);
        case '^': {
            std::size_t have = scalar_count(text);
            if (have >= spec.width) return std::string(text);
            std::size_t before = (spec.width - have) / 2;
            return std::string(before, ' ') + std::string(text) + std::string(spec.width - have - before, ' ');
        }
        default: return pad_right(text, spec.width);
    }
}
}  // namespace detail

std::string json_float_text(double value) {
    if (auto special = special_text(value)) return *special;
    char buf[kFullDigitsCapacity];
    double magnitude = std::fabs(value);
    if (magnitude == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16)) {
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        std::string out(buf, res.ptr);
        if (out.find('.') == std::string::npos) out += ".0";
        return out;
    }
    // Scientific shortest form is "1.5e-07" / "1e+16"; we write "1.5e-7" / "1e16".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    std::string exponent = sci.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    std::size_t digits_from = (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) ? 1 : 0;
    std::size_t first_nonzero = exponent.find_first_not_of('0', digits_from);
    std::string digits = first_nonzero == std::string::npos ? "0" : exponent.substr(first_nonzero);
    return mantissa + "e" + (negative ? "-" : "") + digits;
}

}  // namespace text
