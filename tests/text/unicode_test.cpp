/*
 * Checks the Unicode helpers. to_lower applies full lowercase mapping, including final sigma and
 * context rules. contains_ignoring_case compares after that mapping. The trim family strips only
 * characters with the White_Space property and leaves invalid bytes alone. validate_utf8 returns
 * an optional error whose describe() message gives the rejected length and start index.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(ToLower, FullUnicodeMapping) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Val_Loss", "val_loss"},
        {"", ""},
        {"ÉTÉ", "été"},
        {"İstanbul", "i\u0307stanbul"},     // dotted capital I keeps its dot as a combining mark
        {"ΟΔΟΣ", "οδος"},                    // final sigma at the end of a word
        {"ΣΑ ΣΑΣ", "σα σας"},
        {"Straße", "straße"},               // ß is already lower case
        {"ǅ", "ǆ"},                          // title-case digraph
        {"АБВ", "абв"},
        {"日本", "日本"},
        {"MSE🙂", "mse🙂"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(text::to_lower(in), out);
    }
}

// An empty needle is contained in any text. '_' matches only itself, with no wildcard meaning.
TEST(ToLower, CaseInsensitiveContains) {
    EXPECT_TRUE(text::contains_ignoring_case("Validation ÉTÉ", "été"));
    EXPECT_TRUE(text::contains_ignoring_case("anything", ""));
    EXPECT_FALSE(text::contains_ignoring_case("a_b", "axb"));
}

// Zero-width space and the byte-order mark are kept, because only White_Space characters count. A
// truncated multibyte sequence stops the trim like any other non-space.
TEST(Trim, UnicodeWhiteSpaceOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  name  ", "name"},
        {"\t\n\v\f\r name \r\n", "name"},
        {"\u00a0name\u3000", "name"},          // no-break space, ideographic space
        {"\u2003\u2028name\u2029\u205f", "name"},
        {"\u0085name\u1680", "name"},
        {"\u200bname\u200b", "\u200bname\u200b"},  // zero-width space is not White_Space
        {"\ufeffname", "\ufeffname"},          // nor is the byte-order mark
        {"a b", "a b"},
        {"   ", ""},
        {"", ""},
        {"\xff name \xff", "\xff name \xff"},  // invalid bytes are kept
        {" \xe2\x80", "\xe2\x80"},             // a cut-off sequence is not white space
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(text::trim(in), out);
    }
    // Each one-sided variant leaves the other end's blanks intact.
    EXPECT_EQ(text::trim_start("  a  "), "a  ");
    EXPECT_EQ(text::trim_end("  a  "), "  a");
}

// Input that ends in the middle of a sequence is reported as "incomplete". A sequence cut off by a
// non-continuation byte reports the bytes before it, for example three for the four-byte case
// ending in '('. Overlong forms, surrogates and values above range are rejected after their first
// byte.
TEST(Utf8, ValidationDescribesTheInvalidSequence) {
    struct Case {
        std::string bytes;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases = {
        {"plain", std::nullopt},
        {"é日本🙂", std::nullopt},
        {"", std::nullopt},
        {"a\xff", "invalid utf-8 sequence of 1 bytes from index 1"},
        {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"ab\xc3", "incomplete utf-8 byte sequence from index 2"},
        {"\xc3(", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xc0\xaf", "invalid utf-8 sequence of 1 bytes from index 0"},        // overlong
        {"\xe0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},    // overlong
        {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},    // surrogate
        {"\xe6\x97(", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"x\xf0\x9f\x99", "incomplete utf-8 byte sequence from index 1"},
        {"\xf0\x9f\x99(", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"}, // above U+10FFFF
        {"\xf5\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto error = text::validate_utf8(c.bytes);
        // ASSERT stops this case on a mismatch, so *c.error below is only read when an error was
        // expected.
        ASSERT_EQ(error.has_value(), c.error.has_value());
        if (error) {
            EXPECT_EQ(error->describe(), *c.error);
        }
    }
}

}  // namespace
