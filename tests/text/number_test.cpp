/*
 * Pins down the library's number and padding text. float_text writes the shortest digits that read
 * back to the same double and never uses an exponent. fixed_text rounds to a given count of
 * decimals, breaking ties to even on the exact binary value. pad_left and pad_right count Unicode
 * scalar values. json_float_text always shows a fraction or an exponent. The text::Float and
 * text::Text fmt wrappers apply these same rules to placeholders.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct FloatCase {
    double value;
    const char* expected;
};

// The sign is dropped from NaN, but negative zero keeps its minus sign.
TEST(FloatText, ShortestRoundTripWithoutExponent) {
    const FloatCase cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1e20, "100000000000000000000"},
        {1e-7, "0.0000001"},
        {-0.0, "-0"},
        {0.0, "0"},
        {1.0, "1"},
        {0.25, "0.25"},
        {1000000.0, "1000000"},
        {-2.5, "-2.5"},
        {std::nan(""), "NaN"},
        {-std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::float_text(c.value), c.expected) << c.expected;
    }
}

TEST(FloatText, SmallestSubnormalWrittenOutInFull) {
    // The shortest digits of the smallest subnormal are just "5", placed at decimal 324. That
    // gives "0." plus 323 zeros plus "5", 326 characters in all.
    EXPECT_EQ(text::float_text(5e-324), "0." + std::string(323, '0') + "5");
}

TEST(FloatText, ReadsBackAsTheSameValue) {
    // The values include the smallest normal double and DBL_MAX. These are the extremes where
    // dropping the exponent gives the longest strings.
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 1e300, 2.2250738585072014e-308, DBL_MAX}) {
        std::string s = text::float_text(v);
        EXPECT_EQ(s.find('e'), std::string::npos) << s;
        EXPECT_EQ(std::stod(s), v) << s;
    }
}

struct FixedCase {
    double value;
    int decimals;
    const char* expected;
};

// Ties are judged on the stored binary value. 0.125 is exact, so it is a true tie and goes to the
// even digit, giving "0.12". 0.145 is stored just below the tie, so it rounds down.
TEST(FixedText, ExactDecimalsTiesToEvenOnExactValue) {
    const FixedCase cases[] = {
        {0.125, 2, "0.12"},   // exact tie: to even
        {0.375, 2, "0.38"},   // exact tie: to even (up)
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.145, 2, "0.14"},   // 0.145 is stored slightly below the tie
        {1.005, 2, "1.00"},   // likewise below
        {0.1 + 0.2, 4, "0.3000"},
        {-0.0, 2, "-0.00"},
        {1e20, 1, "100000000000000000000.0"},
        {-1.23456, 4, "-1.2346"},
        {std::nan(""), 3, "NaN"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::fixed_text(c.value, c.decimals), c.expected) << c.expected;
    }
}

TEST(FixedText, SmallestSubnormalBeyondItsExactDecimals) {
    // The smallest subnormal is 2^-1074, whose exact decimal expansion ends at decimal 1074.
    // Asking for 1100 decimals therefore leaves 1100 - 1074 = 26 trailing zeros, which the last
    // check counts.
    std::string s = text::fixed_text(5e-324, 1100);
    EXPECT_EQ(s.size(), 2u + 1100u);
    EXPECT_EQ(s.substr(0, 10), "0.00000000");
    // The first nonzero digit sits at decimal 324. That is index 2 + 323 once the "0." prefix is
    // counted.
    EXPECT_EQ(s.substr(2 + 323, 5), "49406");  // 4.9406564584124654e-324
    EXPECT_EQ(s.substr(s.size() - 26), std::string(26, '0'));
}

TEST(FixedText, LargestFloatWithThreeDecimals) {
    std::string s = text::fixed_text(DBL_MAX, 3);
    // DBL_MAX has 309 integer digits, and ".000" adds 4 characters.
    EXPECT_EQ(s.size(), 309u + 4u);
    EXPECT_EQ(s.substr(0, 10), "1797693134");
    EXPECT_EQ(s.substr(s.size() - 4), ".000");
}

struct PadCase {
    const char* text;
    std::size_t width;
    const char* right;
    const char* left;
};

// Width is measured in scalar values, not bytes or display columns. Text already at or beyond the
// width is returned whole and never truncated.
TEST(Padding, CountsScalarValuesAndNeverCuts) {
    const PadCase cases[] = {
        {"ab", 4, "ab  ", "  ab"},
        {"", 2, "  ", "  "},
        {"abcdef", 3, "abcdef", "abcdef"},          // longer: whole
        {"\xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t\xC3\xA9 ", " \xC3\xA9t\xC3\xA9"},  // "été": 3 scalars
        {"\xE4\xB8\xAD", 2, "\xE4\xB8\xAD ", " \xE4\xB8\xAD"},  // wide CJK: one scalar, not two columns
        {"e\xCC\x81", 2, "e\xCC\x81", "e\xCC\x81"},  // e + combining accent: two scalars
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::pad_right(c.text, c.width), c.right) << c.text;
        EXPECT_EQ(text::pad_left(c.text, c.width), c.left) << c.text;
    }
}

// The cases show the switch points for exponent form. 1e16 uses an exponent while
// 9999999999999998.0 stays fixed. 1e-5 stays fixed while 9.99e-6 uses an exponent. Exponents carry
// no '+' and no leading zeros.
TEST(JsonFloatText, FractionOrExponentAlways) {
    const FloatCase cases[] = {
        {1.0, "1.0"},
        {0.25, "0.25"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1e16, "1e16"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.5e-7, "1.5e-7"},
        {1e-5, "0.00001"},
        {9.99e-6, "9.99e-6"},
        {1.5e300, "1.5e300"},
        {-2.5e-10, "-2.5e-10"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456.0, "123456.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::json_float_text(c.value), c.expected) << c.expected;
    }
}

}  // namespace

namespace {

// A precision selects fixed_text decimals, and no precision selects float_text. Width pads by
// scalar values and never cuts. NaN ignores the precision. Centring "ab" in 5 puts the odd blank
// on the right: 1 left, 2 right.
TEST(FormatWrappers, PlaceholdersFollowOurRules) {
    EXPECT_EQ(fmt::format("{}", text::Float{1e20}), "100000000000000000000");
    EXPECT_EQ(fmt::format("{}", text::Float{2.0}), "2");
    EXPECT_EQ(fmt::format("{:.2}", text::Float{0.125}), "0.12");
    EXPECT_EQ(fmt::format("[{:<8.3}]", text::Float{1.5}), "[1.500   ]");
    EXPECT_EQ(fmt::format("[{:>8}]", text::Float{-0.5}), "[    -0.5]");
    EXPECT_EQ(fmt::format("[{:>6.1}]", text::Float{std::nan("")}), "[   NaN]");
    EXPECT_EQ(fmt::format("[{:<4}]", text::Text{"\xE4\xB8\xAD"}), "[\xE4\xB8\xAD   ]");  // by scalar values
    EXPECT_EQ(fmt::format("[{:>3}]", text::Text{"long"}), "[long]");
    EXPECT_EQ(fmt::format("[{:^5}]", text::Text{"ab"}), "[ ab  ]");
}

}  // namespace
