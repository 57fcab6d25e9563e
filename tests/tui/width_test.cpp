/*
 * Checks the text measures side by side: display columns, Unicode scalar values and bytes for one
 * string, then control stripping, grapheme iteration, and cutting a string to a width, a scalar
 * count or a byte count. Each cut keeps whole graphemes and never splits a multi-byte letter.
 */
#include <gtest/gtest.h>

#include "text/width.h"

namespace {

// One string's expected measures; name goes to SCOPED_TRACE so a failing row can be told apart.
struct MeasureCase {
    const char* name;
    std::string text;
    std::size_t columns;
    std::size_t scalars;
    std::size_t bytes;
};

TEST(TextWidth, ThreeMeasuresStayApart) {
    const std::vector<MeasureCase> cases = {
        {"ascii", "hello", 5, 5, 5},
        {"empty", "", 0, 0, 0},
        {"cjk is two columns each", "日本", 4, 2, 6},
        {"fullwidth letter", "Ａ", 2, 1, 3},
        {"combining accent joins its base", "e\u0301", 1, 2, 3},
        {"zero-width space", "a\u200bb", 2, 3, 5},
        {"emoji", "👍", 2, 1, 4},
        {"box drawing", "╭─╮", 3, 3, 9},
        {"private-use icon", "\U000F0668 x", 3, 3, 6},
        {"controls take no column", "a\tb\x1b\x7f", 2, 5, 5},
        {"C1 control", "a\u0085b", 2, 3, 4},
        {"malformed byte reads as one replacement", "a\xff" "b", 3, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The three measures part on non-ASCII text. "日本" is two scalars of three bytes each, so 6
        // bytes, but 4 columns. "\xff" counts as one scalar, one byte and one column, as its
        // replacement character would.
        EXPECT_EQ(text::display_width(c.text), c.columns);
        EXPECT_EQ(text::scalar_count(c.text), c.scalars);
        EXPECT_EQ(text::byte_count(c.text), c.bytes);
    }
}

TEST(TextWidth, StripControlsRemovesEveryTerminalControl) {
    // ESC, BEL, CR, LF, DEL and the two-byte C1 "\xc2\x9b" are dropped, but the printable "[31m"
    // after ESC stays. A stray byte becomes the three-byte U+FFFD rather than being removed.
    EXPECT_EQ(text::strip_controls("a\x1b[31mb\x07\r\n\x7f\xc2\x9b" "c"), "a[31mbc");
    EXPECT_EQ(text::strip_controls("ok\xff"), "ok\xef\xbf\xbd");
    EXPECT_EQ(text::strip_controls("日本"), "日本");
}

TEST(TextWidth, GraphemesNeverCarryControls) {
    std::vector<std::string> seen;
    // The accent stays with its base e, ESC and the C1 control yield no grapheme, and "\xff"
    // arrives as U+FFFD.
    text::for_each_grapheme("e\u0301\x1b" "x\xc2\x9b" "日\xff", [&](const text::Grapheme& g) { seen.push_back(g.text); });
    EXPECT_EQ(seen, (std::vector<std::string>{"e\u0301", "x", "日", "\ufffd"}))
        << "C1 dropped, a stray byte shown as U+FFFD, never raw";
}

TEST(TextWidth, Prefixes) {
    EXPECT_EQ(text::prefix_by_width("abc", 2), "ab");
    EXPECT_EQ(text::prefix_by_width("a日b", 2), "a");  // the wide one would straddle the limit
    EXPECT_EQ(text::prefix_by_width("a日b", 3), "a日");
    EXPECT_EQ(text::prefix_by_width("e\u0301x", 1), "e\u0301");
    EXPECT_EQ(text::prefix_by_width("abc", 10), "abc");
    // Ends, for inputs that scroll to their cursor.
    EXPECT_EQ(text::suffix_by_width("abcdef", 3), "def");
    EXPECT_EQ(text::suffix_by_width("a日本", 4), "日本");
    EXPECT_EQ(text::suffix_by_width("a日本", 3), "本");  // the wide one would straddle the limit
    EXPECT_EQ(text::suffix_by_width("e\u0301e\u0301", 1), "e\u0301");
    EXPECT_EQ(text::suffix_by_width("abc", 10), "abc");
    EXPECT_EQ(text::suffix_by_width("abc", 0), "");
    EXPECT_EQ(text::prefix_by_scalars("日本語", 2), "日本");
    EXPECT_EQ(text::prefix_by_scalars("ab", 5), "ab");
    EXPECT_EQ(text::prefix_by_bytes("2024-01-02T03:04:05Z", 10), std::optional<std::string_view>("2024-01-02"));
    // "abcdefghi" is 9 bytes and 日 takes bytes 9 to 11, so a 10-byte cut would land inside it.
    EXPECT_EQ(text::prefix_by_bytes("abcdefghi日", 10), std::nullopt);  // would split 日
    EXPECT_EQ(text::prefix_by_bytes("short", 10), std::optional<std::string_view>("short"));
}

}  // namespace
