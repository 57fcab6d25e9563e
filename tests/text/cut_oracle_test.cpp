// The measure the cut's tests hold it to (tests/support/cut_oracle.h): a measure that errs lets
// a wrong cut pass, so it has its own cases.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "support/cut_oracle.h"

namespace {

using test_support::narrowest_identifying_width;
using test_support::reads_as;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

TEST(CutOracle, AReadingStandsForEveryTextItsMarksCanHide) {
    struct Case {
        const char* shown;
        const char* full;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"misty-river-…", "misty-river-17", true},
        {"misty-river-…", "misty-river-7", true},
        {"dazzling-d…11", "dazzling-dawn-1", false},
        {"ab…cd", "abcd", true},   // a mark stands for the empty text too
        {"ab…bc", "abc", false},   // but its pieces do not overlap
        {"…", "", true},
        {"", "", true},
        {"", "a", false},
        {"…a…b…", "xaybz", true},
        {"…b…a…", "ab", false},    // pieces in order
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"a…c", "a…c", true},
        {"abc", "a…c", false},     // a mark in the full text is text
        {"a…c", "abc", true},
        {"e\u0301l…", "\u00e9l\u00e8ve", true},  // after NFC
        {"\u00e9…", "e\u0301x", true},
        {"e…", "e\u0301x", false},  // the mark belongs to the letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " / " + c.full);
        EXPECT_EQ(reads_as(c.shown, c.full), c.reads);
    }
}

TEST(CutOracle, TheNarrowestIdentifyingCutOfEachForm) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::size_t i;
        std::size_t narrowest;
    };
    const std::vector<Case> cases = {
        {"its own end", {"misty-river-7", "misty-river-17"}, 0, 3},  // "…-7"
        {"a part of its own", {"misty-river-17", "misty-river-7"}, 0, 3},  // "…1…" or "…17"
        {"its own start", {"alpha_seed_1", "beta_seed_1", "beta_seed_2"}, 0, 2},  // "a…"
        {"a start and an end", {"ab-x", "ab-y", "cd-x"}, 0, 3},  // "a…x"
        {"wide clusters", {"实验名称甲组", "实验名称乙组"}, 0, 4},  // "…甲…"
        {"a list of one", {"abc"}, 0, 1},
        {"whole where no cut is narrower", {"ab", "abc"}, 0, 2},
        {"a text of its own", {"ab…", "abcdef"}, 1, 2},  // "…f"
        {"every form keeps a mark of the text's own", {"ab…", "abcdef"}, 0, kNone},
        {"repeated", {"abc", "abc"}, 0, kNone},
        {"equal after NFC", {"\u00e9l\u00e8ve", "e\u0301le\u0300ve"}, 1, kNone},
        {"different after NFC", {"e\u0301le\u0300ves", "\u00e9l\u00e8ve"}, 0, 2},  // "…s"
        {"a cut of a decomposed letter reads as the composed one", {"e\u0301x", "\u00e9y"}, 0, 2},  // "…x"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(narrowest_identifying_width(c.texts, c.i), c.narrowest);
    }
}

}  // namespace
