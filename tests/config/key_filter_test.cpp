/*
 * Checks the key filter built on glob patterns over dotted config keys. key_passes_filters is
 * expected to pass a key that matches any include pattern, or any key when there are no include
 * patterns, and that matches no exclude pattern, one beginning with "!". key_matches_glob applies
 * that leading "!" itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/info.h"

namespace quillet {
namespace {

struct Case {
    std::vector<std::string> patterns;
    const char* key;
    bool passes;
};

TEST(KeyPassesFilters, IncludeAndExcludePatterns) {
    // In these cases "*" stays inside one dot-separated part while "**" spans several, and "." and
    // "/" count as the same separator. "!!" negates twice and so includes, while a bare "!"
    // excludes only the empty key. An unclosed "[" class gives a pattern that matches nothing.
    const std::vector<Case> cases = {
        {{}, "anything", true},
        {{}, "", true},
        {{"optimizer.*"}, "optimizer.lr", true},
        {{"optimizer.*"}, "optimizer.adam.beta1", false},
        {{"optimizer.*"}, "seed", false},
        {{"optimizer.**"}, "optimizer.adam.beta1", true},
        {{"!seed"}, "seed", false},
        {{"!seed"}, "lr", true},
        {{"!!seed"}, "seed", true},
        {{"!!seed"}, "lr", false},
        {{"model.**", "!model.debug.*"}, "model.depth", true},
        {{"model.**", "!model.debug.*"}, "model.enc.layers", true},
        {{"model.**", "!model.debug.*"}, "model.debug.level", false},
        {{"model.**", "!model.debug.*"}, "seed", false},
        {{""}, "", true},
        {{""}, "a", false},
        {{"!"}, "", false},
        {{"!"}, "a", true},
        {{"a.b"}, "a/b", true},
        {{"a/b"}, "a.b", true},
        {{"lr", "seed"}, "seed", true},  // any include pattern suffices
        {{"[oops"}, "oops", false},       // unclosed class matches nothing
        {{"{lr,momentum}"}, "momentum", true},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Quotes each pattern so an empty one still shows up in the failure message.
        for (const auto& p : c.patterns) shown += "'" + p + "' ";
        EXPECT_EQ(key_passes_filters(c.key, c.patterns), c.passes) << shown << "key '" << c.key << "'";
    }
}

// Negation happens inside key_matches_glob, so a "!" pattern returns true for keys outside its
// glob.
TEST(KeyMatchesGlob, LeadingBangNegates) {
    EXPECT_TRUE(key_matches_glob("a.b", "a.*"));
    EXPECT_FALSE(key_matches_glob("a.b", "!a.*"));
    EXPECT_TRUE(key_matches_glob("a.b", "!!a.*"));
    EXPECT_TRUE(key_matches_glob("c", "!a.*"));
}

}  // namespace
}  // namespace quillet
