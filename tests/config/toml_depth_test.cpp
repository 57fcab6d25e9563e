/*
 * Checks toml_nesting_beyond, a scan that finds the first place where TOML text nests deeper than
 * TOML_NESTING_LIMIT, before the text reaches the parser. It returns an empty optional when the
 * text stays within the limit and a TextPlace of line and column otherwise; an optional second
 * argument sets another limit. The helpers build dotted keys, headers, nested arrays and inline
 * tables of a chosen depth. The tests cover what counts as a level, what does not, the reported
 * place and broken text.
 */
#include "config/toml_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::config_detail {
namespace {

// Joins times copies of part with separator between them, e.g. ("x", 3, ".") gives "x.x.x"; zero
// times gives "".
std::string repeat(std::string_view part, std::size_t times, std::string_view separator = "") {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        if (i > 0) out += separator;
        out += part;
    }
    return out;
}

// A dotted key of `parts` parts holds parts − 1 tables.
std::string dotted_key(std::size_t parts) { return repeat("x", parts, ".") + " = 1\n"; }
// A header of parts parts opens parts tables.
std::string header(std::size_t parts) { return "[" + repeat("x", parts, ".") + "]\n"; }
// levels nested empty arrays, e.g. 2 gives "a = [[]]".
std::string nested_arrays(std::size_t levels) { return "a = " + repeat("[", levels) + repeat("]", levels) + "\n"; }
// The UTF-8 byte-order mark an editor may put before the text.
const std::string kBom = "\xEF\xBB\xBF";
// levels nested inline tables: levels − 1 "{ b = " wrappers around an innermost {}, so 2 gives "a
// = { b = {} }"; levels must be at least 1.
std::string nested_inline(std::size_t levels) {
    return "a = " + repeat("{ b = ", levels - 1) + "{}" + repeat(" }", levels - 1) + "\n";
}

struct DepthCase {
    const char* what;
    std::string text;
    bool too_deep;
};

TEST(TomlDepth, EachKindOfLevelCountsUpToTheLimit) {
    const std::size_t L = TOML_NESTING_LIMIT;
    // A dotted key of L + 1 parts holds L tables and just reaches the limit, as does a header of L
    // parts. An array-of-tables header of L − 1 parts is L − 1 tables plus the array. The mixed
    // case adds up to 129, one over, and one array fewer gives 128. An inline table holding a key
    // of L + 1 parts is L + 1 levels, and 65 "[{" pairs make 130.
    const DepthCase cases[] = {
        {"dotted key at the limit", dotted_key(L + 1), false},
        {"dotted key past it", dotted_key(L + 2), true},
        {"table header at the limit", header(L), false},
        {"table header past it", header(L + 1), true},
        {"array-of-tables header: the array is a level", "[[" + repeat("x", L - 1, ".") + "]]\n", false},
        {"array-of-tables header past it", "[[" + repeat("x", L, ".") + "]]\n", true},
        {"nested arrays at the limit", nested_arrays(L), false},
        {"nested arrays past it", nested_arrays(L + 1), true},
        {"nested inline tables at the limit", nested_inline(L), false},
        {"nested inline tables past it", nested_inline(L + 1), true},
        // Levels add up across the kinds: 64 header tables, 32 key tables, 33 arrays.
        {"header, dotted key and arrays together past it",
         header(64) + repeat("k", 33, ".") + " = " + repeat("[", 33) + repeat("]", 33) + "\n", true},
        {"the same one array shallower", header(64) + repeat("k", 33, ".") + " = " + repeat("[", 32) + repeat("]", 32) + "\n",
         false},
        {"inline tables hold dotted keys", "a = { " + repeat("x", L + 1, ".") + " = 1 }\n", true},
        {"arrays of inline tables", "a = " + repeat("[{ b = ", 65) + "1" + repeat("}]", 65) + "\n", true},
        {"a new header starts afresh", header(L) + "[y]\n" + dotted_key(L) , false},
        {"closed arrays give their levels back", repeat(nested_arrays(100), 3) + "b = [[1], [2], [[3]]]\n", false},
        // A leading byte-order mark is no key: the header after it counts whole, and the keys
        // under it from the header's table.
        {"a header after a byte-order mark at the limit", kBom + header(L), false},
        {"a header after a byte-order mark past it", kBom + header(L + 1), true},
        {"a byte-order mark, then header, dotted key and arrays past it",
         kBom + header(64) + repeat("k", 33, ".") + " = " + repeat("[", 33) + repeat("]", 33) + "\n", true},
        {"a byte-order mark, then a header and a key just within it",
         kBom + header(64) + repeat("k", 33, ".") + " = " + repeat("[", 32) + repeat("]", 32) + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only whether a place is reported is checked here; the place itself is tested further
        // down.
        EXPECT_EQ(toml_nesting_beyond(c.text).has_value(), c.too_deep);
    }
}

TEST(TomlDepth, QuotesCommentsAndNumbersHoldNoLevels) {
    // 4000 dots or brackets would be far past the limit if any of them were counted.
    const std::string dots(4000, '.');
    const std::string brackets(4000, '[');
    // Quoted keys, strings and comments add no levels. A backslash escapes a quote only in basic
    // strings. A multi-line string may hold quotes and end with extra ones. Dots in floats and
    // date-times are not key separators. A quoted part with a dot inside counts as one part, so L
    // + 2 such parts make L + 1 tables.
    const DepthCase cases[] = {
        {"dots in a quoted key", "\"" + dots + "\" = 1\n'" + dots + "' = 2\n", false},
        {"dots in a quoted header part", "[a.\"" + dots + "\".b]\n", false},
        {"brackets in strings", "a = \"" + brackets + "\"\nb = '" + brackets + "'\n", false},
        {"an escaped quote does not end the string", "a = \"\\\"" + brackets + "\"\n", false},
        {"multi-line strings with quotes inside and at the end",
         "a = \"\"\"x\"\"" + brackets + "\n\"\"\"\"\"\nb = '''" + brackets + "''''\n", false},
        {"after a multi-line string the levels count again", "a = \"\"\"\"\"\"\n" + nested_arrays(200), true},
        {"a literal string has no escapes", "a = '\\'\n" + nested_arrays(200), true},
        {"brackets in comments", "# " + brackets + "\na = 1 # " + brackets + "\n", false},
        {"floats and date-times in an array", "a = [" + repeat("1.5", 2000, ", ") + ", 1979-05-27 07:32:00.999Z]\n", false},
        {"a multi-line array with comments", "a = [\n  1, # ]]]\n  [2],\n]\n" + dotted_key(3), false},
        {"a quoted key part among dotted ones counts once", repeat("\"a.b\"", TOML_NESTING_LIMIT + 2, ".") + " = 1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toml_nesting_beyond(c.text).has_value(), c.too_deep);
    }
}

TEST(TomlDepth, PlaceOfTheFirstLevelPastTheLimit) {
    // Line 2; the 129th dot, after "é = 1" on line 1 (characters, not bytes).
    const std::string text = "\u00e9 = 1\n" + dotted_key(TOML_NESTING_LIMIT + 5);
    // The k-th dot of "x.x.x…" sits at column 2k, so the 129th is at 2 × (L + 1) = 258.
    EXPECT_EQ(toml_nesting_beyond(text), (TextPlace{2, 2 * (TOML_NESTING_LIMIT + 1)}));
    // With a limit of 2, the third "[" is the first level past it; "a = " takes columns 1 to 4, so
    // that bracket is at column 7.
    EXPECT_EQ(toml_nesting_beyond("a = " + repeat("[", 3) + "]]]", 2), (TextPlace{1, 7}));
    // A leading byte-order mark is not shown by an editor, so it takes no column; the 128th
    // dot of the header is at column 257 with it or without it.
    EXPECT_EQ(toml_nesting_beyond(header(TOML_NESTING_LIMIT + 1)), (TextPlace{1, 257}));
    EXPECT_EQ(toml_nesting_beyond(kBom + header(TOML_NESTING_LIMIT + 1)), (TextPlace{1, 257}));
    // The mark also leaves the column found with a limit of 2 unchanged.
    EXPECT_EQ(toml_nesting_beyond(kBom + "a = " + repeat("[", 3) + "]]]", 2), (TextPlace{1, 7}));
}

TEST(TomlDepth, UnterminatedAndBrokenTextEnds) {
    // Unterminated strings, open brackets, unfinished keys and stray closers all end the scan with
    // no place reported.
    for (const std::string text : {"a = \"", "a = '''", "a = \"\"\"\\", "[a.", "[[", "a = [", "a = {", "a = {b", "= = =", "a.b.", "]]}}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(toml_nesting_beyond(text));
    }
}

}  // namespace
}  // namespace quillet::config_detail
