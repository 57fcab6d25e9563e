/*
 * Checks text::glob_match against a table of pattern, path and expected-result rows covering
 * literals, '*', '**', '?', character classes, braces, escapes and leading '!' negation. It then
 * feeds patterns that a backtracking matcher would take exponential time on, and checks that they
 * still give the right answer. Every row must match the whole path. A path is split into segments
 * at '/'.
 */
#include "text/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the dialect table. Fields are listed pattern first, but glob_match takes the path
// first.
struct Case {
    const char* pattern;
    const char* path;
    bool matches;
};

TEST(GlobMatch, Dialect) {
    // Rows holding nine or ten nested braces match, but eleven make the pattern match nothing at
    // all. The depth limit therefore fails closed instead of falling back to literal text.
    const Case cases[] = {
        // literals and whole-key matching
        {"a/b", "a/b", true},
        {"a/b", "a/bc", false},
        {"a/b", "A/b", false},
        {"", "", true},
        {"", "a", false},
        // '*' stays within a segment
        {"a/*", "a/b", true},
        {"a/*", "a/", true},
        {"a/*", "a/b/c", false},
        {"*", "", true},
        {"*.txt", "notes.txt", true},
        {"a*b", "ab", true},
        {"a*b", "axxb", true},
        {"a*b", "ax/b", false},
        {"a**b", "axb", true},     // not a whole segment: like '*'
        {"a**b", "ax/b", false},
        // '**' as a whole segment spans segments, possibly none
        {"**", "", true},
        {"**", "a/b/c", true},
        {"a/**", "a/b/c", true},
        {"a/**", "a", true},
        {"a/**", "ab", false},
        {"**/c", "c", true},
        {"**/c", "a/b/c", true},
        {"**/c", "a/bc", false},
        {"a/**/c", "a/c", true},
        {"a/**/c", "a/x/y/c", true},
        {"a/**/c", "a/xc", false},
        // '?'
        {"a?c", "abc", true},
        {"a?c", "a/c", false},
        {"a?c", "ac", false},
        {"?", "\xC3\xA9", true},  // one character, two bytes
        // classes
        {"[abc]", "b", true},
        {"[abc]", "d", false},
        {"[a-c]x", "bx", true},
        {"[!abc]", "d", true},
        {"[!abc]", "a", false},
        {"[^abc]", "d", true},
        {"[^a]", "/", false},
        {"[]]", "]", true},
        {"[a-]", "-", true},
        {"[abc", "a", false},  // unclosed: matches nothing
        {"[abc", "[abc", false},
        // braces
        {"{a,b}", "a", true},
        {"{a,b}", "b", true},
        {"{a,b}", "c", false},
        {"x{,y}", "x", true},
        {"{a*,b?}/z", "bq/z", true},
        {"{a*,b?}/z", "aaa/z", true},
        {"{a,{b,{c,d}}}", "d", true},
        {"{a,b", "a", false},  // unclosed brace
        {"{{{{{{{{{{a}}}}}}}}}}", "a", true},   // ten levels
        {"{{{{{{{{{{{a}}}}}}}}}}}", "a", false},  // eleven: nothing
        // escapes
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"a\\?", "a?", true},
        {"\\[a]", "[a]", true},
        // leading '!' negates, each once
        {"!a", "a", false},
        {"!a", "b", true},
        {"!!a", "a", true},
        {"!", "", false},
        {"!", "x", true},
    };
    for (const auto& c : cases) {
        // The path is passed first and the pattern second. The streamed message names both, so a
        // failing row can be found in the table.
        EXPECT_EQ(text::glob_match(c.path, c.pattern), c.matches) << "pattern '" << c.pattern << "' path '" << c.path << "'";
    }
}

// Each input here is large enough that an exponential matcher would not finish. Passing therefore
// depends on the matcher taking time that grows roughly with input size.
TEST(GlobMatch, PathologicalPatternsDoNotBacktrack) {
    // With backtracking these take exponential time in the number of stars.
    std::string key(4000, 'a');
    // The key is 4000 'a's and has no 'b', so the trailing 'b' can never be matched and the result
    // must be false.
    EXPECT_FALSE(text::glob_match(key, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    // The same key with a 'b' appended must match. This guards against a matcher that only runs
    // fast because it gives up early with false.
    EXPECT_TRUE(text::glob_match(key + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    std::string segments;
    // This builds 500 segments of "a" followed by a last segment "x". No segment equals "b", so
    // the pattern's final "/b" fails.
    for (int i = 0; i < 500; ++i) segments += "a/";
    segments += "x";
    EXPECT_FALSE(text::glob_match(segments, "**/a/**/a/**/a/**/a/**/a/**/a/**/b"));
    // Ten brace groups each choose one or two 'a's, giving many ways to split the key. The key has
    // no 'b', so every split fails.
    EXPECT_FALSE(text::glob_match(key, "{a,aa}{a,aa}{a,aa}{a,aa}{a,aa}{a,aa}{a,aa}{a,aa}{a,aa}{a,aa}*b"));
}

}  // namespace
