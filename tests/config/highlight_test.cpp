/*
 * Checks how highlight rules pick a colour for a numeric table cell, and the text that rule
 * patterns are matched against. rules_from turns a TOML snippet into the tables.highlight list
 * through parse_config. Each table case sends its cell, a double or an int64, through std::visit
 * into match_highlight_rule and compares the colour name it returns, with "reset" standing for no
 * match. The second test pins the cell text directly through highlight_cell_text.
 */
#include "config/highlight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "config/config.h"

namespace quillet {
namespace {

using Cell = std::variant<double, std::int64_t>;

// On a parse error this records a non-fatal failure and returns no rules, so the case still runs
// against an empty list and the loop goes on to the next one.
std::vector<HighlightRule> rules_from(const char* toml) {
    Result<Config> r = parse_config(toml);
    if (!r) {
        ADD_FAILURE() << r.error().message();
        return {};
    }
    return r->tables.highlight;
}

struct Case {
    const char* name;
    const char* toml;
    // A variant, so one table can feed both the double and the int64 form of a cell to the
    // matcher.
    Cell cell;
    const char* color;
};

TEST(MatchHighlightRule, FirstMatchingRuleGivesTheColour) {
    const double nan = std::nan("");
    // Together the cases fix the matching rules. Rules are tried in list order and the first match
    // wins. A rule with only a colour matches any number but NaN. For a number, eq alone decides
    // and a pattern beside it is ignored. A pattern ignores min. NaN is matched only through a
    // pattern against its text. min is inclusive and max is exclusive. The colour string is
    // returned unchecked.
    const std::vector<Case> cases = {
        {"no rules", "", 1.0, "reset"},
        {"colour only matches any number", "[[tables.highlight]]\ncolor = \"red\"\n"
                                           "[[tables.highlight]]\ncolor = \"blue\"\n", -5.0, "red"},
        {"colour only skips NaN", "[[tables.highlight]]\ncolor = \"red\"\n", nan, "reset"},
        {"integer eq matches integer cell", "[[tables.highlight]]\neq = 1\ncolor = \"red\"\n", std::int64_t{1}, "red"},
        {"integer eq matches float cell", "[[tables.highlight]]\neq = 1\ncolor = \"red\"\n", 1.0, "red"},
        {"eq within epsilon", "[[tables.highlight]]\neq = 0.3\ncolor = \"red\"\n", 0.1 + 0.2, "red"},
        {"eq outside epsilon", "[[tables.highlight]]\neq = 1\ncolor = \"red\"\n", 1.0 + 4e-16, "reset"},
        {"eq alone decides for a number",
         "[[tables.highlight]]\neq = 0.5\npattern = \"9\"\ncolor = \"red\"\n", 9.0, "reset"},
        {"pattern bypasses min", "[[tables.highlight]]\npattern = \"5\"\nmin = 100\ncolor = \"red\"\n", 0.5, "red"},
        {"empty pattern matches NaN", "[[tables.highlight]]\npattern = \"\"\ncolor = \"red\"\n", nan, "red"},
        {"empty pattern with eq matches NaN",
         "[[tables.highlight]]\neq = 3\npattern = \"\"\ncolor = \"red\"\n", nan, "red"},
        {"NaN skips rule without pattern, next has Na",
         "[[tables.highlight]]\ncolor = \"red\"\n[[tables.highlight]]\npattern = \"Na\"\ncolor = \"blue\"\n", nan, "blue"},
        {"min inclusive", "[[tables.highlight]]\nmin = 1\ncolor = \"red\"\n", 1.0, "red"},
        {"max exclusive", "[[tables.highlight]]\nmax = 1\ncolor = \"red\"\n", 1.0, "reset"},
        {"max exclusive below", "[[tables.highlight]]\nmax = 1\ncolor = \"red\"\n", 0.999, "red"},
        {"min equals max matches nothing",
         "[[tables.highlight]]\nmin = 1\nmax = 1\ncolor = \"red\"\n", 1.0, "reset"},
        {"range rule never matches NaN", "[[tables.highlight]]\nmax = 10\ncolor = \"red\"\n", nan, "reset"},
        {"million has no exponent in its text",
         "[[tables.highlight]]\npattern = \"000000\"\ncolor = \"red\"\n", 1000000.0, "red"},
        {"whole float has no decimal point in its text",
         "[[tables.highlight]]\npattern = \".\"\ncolor = \"red\"\n", 2.0, "reset"},
        {"integer cell text", "[[tables.highlight]]\npattern = \"-12\"\ncolor = \"red\"\n", std::int64_t{-123}, "red"},
        {"infinity text", "[[tables.highlight]]\npattern = \"-inf\"\ncolor = \"red\"\n", -INFINITY, "red"},
        {"infinity against a range", "[[tables.highlight]]\nmin = 0\ncolor = \"red\"\n", INFINITY, "red"},
        {"transparent passed through",
         "[[tables.highlight]]\ncolor = \"transparent\"\n", 1.0, "transparent"},
        {"unknown colour name still counts as the match",
         "[[tables.highlight]]\ncolor = \"Transparent\"\n[[tables.highlight]]\ncolor = \"red\"\n", 1.0,
         "Transparent"},
    };
    // Every case parses its own TOML, and the generic lambda calls match_highlight_rule with
    // whichever alternative the cell holds, so integer cells are passed as std::int64_t rather
    // than as double.
    for (const auto& c : cases) {
        std::vector<HighlightRule> rules = rules_from(c.toml);
        std::string got = std::visit([&](auto v) { return match_highlight_rule(v, rules); }, c.cell);
        EXPECT_EQ(got, c.color) << c.name;
    }
}

// The expected texts use the shortest digits that give the value back, with no exponent even for
// 1e6 and no ".0" on whole values. The sign of negative zero is kept and NaN reads "NaN". The
// int64 minimum is written in full; it is built as -9223372036854775807 - 1 because the literal
// 9223372036854775808 does not fit in a signed 64-bit integer.
TEST(HighlightCellText, ShortestDigitsWithoutExponent) {
    EXPECT_EQ(highlight_cell_text(1.0), "1");
    EXPECT_EQ(highlight_cell_text(0.25), "0.25");
    EXPECT_EQ(highlight_cell_text(1e6), "1000000");
    EXPECT_EQ(highlight_cell_text(-0.0), "-0");
    EXPECT_EQ(highlight_cell_text(std::nan("")), "NaN");
    EXPECT_EQ(highlight_cell_text(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
}

}  // namespace
}  // namespace quillet
