// The one-line texts of the run picker and the run browser.
#include "ui/finders/run_list_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/time_zone.h"

namespace quillet {
namespace {

// Builds a run with only the id "r" and the given config set, so the differing-key functions see
// nothing but config text. A nullopt gives a run with no config.
Run with_config(std::optional<std::string> config) {
    Run r;
    r.id = "r";
    r.config = std::move(config);
    return r;
}

// Makes depth opening brackets followed by depth closing ones, so depth 3 gives "[[[]]]". As the
// value of "k", the enclosing object adds one more level, so depth 127 makes 128 levels.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each case gives one config per run, the keys expected from the whole list, and each run's
// summary over those keys, in run order.
TEST(DifferingConfig, KeysAndSummaries) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> configs;
        std::vector<std::string> keys;
        std::vector<std::string> summaries;
    };
    const std::vector<Case> cases = {
        {"only lr differs", {R"({"lr":0.1,"seed":1})", R"({"lr":0.2,"seed":1})"}, {"lr"}, {"lr=0.1", "lr=0.2"}},
        {"strings without quotes, arrays compact",
         {R"({"opt":"adam","dims":[1, 2]})", R"({"opt":"sgd","dims":[3]})"},
         {"dims", "opt"},
         {"dims=[1,2] opt=adam", "dims=[3] opt=sgd"}},
        {"a run without config makes a shared key differ", {R"({"k":1})", R"({"k":1})", std::nullopt},
         {"k"}, {"k=1", "k=1", ""}},
        {"an array config counts as absent", {R"([1,2])", R"({"k":1})"}, {"k"}, {"", "k=1"}},
        {"each run's keys sorted, then new keys in order", {R"({"b":1,"a":1})", R"({"c":2})"},
         {"a", "b", "c"}, {"a=1 b=1", "c=2"}},
        {"identical configs: no keys, no summary", {R"({"k":1})", R"({"k":1})"}, {}, {"", ""}},
        {"value texts compare as text: the string 1 equals the number 1", {R"({"k":"1"})", R"({"k":1})"}, {}, {"", ""}},
        {"1.0 and 1 are different texts", {R"({"k":1.0})", R"({"k":1})"}, {"k"}, {"k=1.0", "k=1"}},
        {"nested values compact, floats as the program writes them",
         {R"({"o":{"b":[true,null],"a":1e-7}})", R"({"o":{}})"}, {"o"}, {R"(o={"a":1e-7,"b":[true,null]})", "o={}"}},
        {"malformed or trailing text does not parse", {R"({"k":1} x)", R"({"k":)", R"({"k":1})"}, {"k"},
         {"", "", "k=1"}},
        {"nesting of 128 parses", {"{\"k\":" + nested_arrays(127) + "}", R"({"k":0})"}, {"k"},
         {"k=" + nested_arrays(127), "k=0"}},
        {"nesting deeper than 128 counts as not parsed", {"{\"k\":" + nested_arrays(128) + "}", R"({"k":0})"}, {"k"},
         {"", "k=0"}},
        {"one run: no keys", {R"({"k":1})"}, {}, {""}},
        {"escaped string content", {R"({"s":"a\"b\u00e9"})", R"({"s":"x"})"}, {"s"}, {"s=a\"b\u00e9", "s=x"}},
    };
    // All cases share one test, so SCOPED_TRACE labels any failure with the case's description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<quillet::Run> runs;
        for (const auto& config : c.configs) runs.push_back(with_config(config));
        const auto keys = differing_config_keys(runs);
        EXPECT_EQ(keys, c.keys);
        // Each summary is computed against the keys of the whole list, not of the run alone.
        // summaries needs one entry per config.
        for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(differing_config_summary(runs[i], keys), c.summaries[i]);
    }
    // An empty run list yields no keys, and an empty key list yields an empty summary even for a
    // run that has a config.
    EXPECT_TRUE(differing_config_keys({}).empty());
    EXPECT_EQ(differing_config_summary(with_config(R"({"k":1})"), {}), "");
}

// Values with Z or an offset are shifted into this zone: 10:00Z becomes 12:00, and 23:30+01:00
// becomes 00:30 of the next day. Values without either are cut to their first 19 characters, and
// shorter ones are kept whole.
TEST(FormatDate, LocalTimeForOffsetsElseFirst19Characters) {
    test_support::WithTimeZone zone("XXX-2");  // two hours ahead of UTC
    struct Case {
        std::string started_at;
        std::optional<std::string> ended_at;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"2024-01-01T00:00:00Z", "2024-03-04T10:00:00Z", "2024-03-04 12:00:00"},  // ended_at first
        {"2024-03-04T23:30:00+01:00", std::nullopt, "2024-03-05 00:30:00"},
        {"2024-03-04 10:00:00.123456", std::nullopt, "2024-03-04 10:00:00"},  // no offset: as stored
        {"2024-03-04T10:00:00.5", std::nullopt, "2024-03-04T10:00:00"},
        {"short", std::nullopt, "short"},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         std::nullopt, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
    };
    // The first case shows ended_at, when present, is the value formatted, and started_at is
    // ignored.
    for (const Case& c : cases) {
        quillet::Run r;
        r.started_at = c.started_at;
        r.ended_at = c.ended_at;
        // The last case checks that the cut counts characters, not bytes: twenty two-byte é
        // characters become nineteen.
        EXPECT_EQ(format_date(r), c.expected) << c.started_at;
    }
}

// The result is the byte offset where the n-th character starts. An n past the end clamps to the
// string's length, so 3 over two characters gives 4.
TEST(CharToByteIndex, CountsCharacters) {
    const std::string two = "\u00e9\u00fc";  // two 2-byte characters
    EXPECT_EQ(char_to_byte_index(two, 0), 0u);
    EXPECT_EQ(char_to_byte_index(two, 1), 2u);
    EXPECT_EQ(char_to_byte_index(two, 2), 4u);
    EXPECT_EQ(char_to_byte_index(two, 3), 4u);
    // The emoji takes four bytes, so the third character "b" starts at 1 + 4 = 5.
    EXPECT_EQ(char_to_byte_index("a\U0001F600b", 2), 5u);
    EXPECT_EQ(char_to_byte_index("", 0), 0u);

    // A malformed byte is one character, as the text inputs count them.
    EXPECT_EQ(char_to_byte_index("\xff\xfe" "a", 1), 1u);
    // 0xe9 is a lead byte with no continuation bytes after it, so it counts as one character of
    // one byte.
    EXPECT_EQ(char_to_byte_index("\xe9" "a", 1), 1u);
}

// The line is three spans: the coloured " / " prompt, the query with no style, and a "_" mark that
// only blinks.
TEST(FilterLine, PromptTextAndBlinkingMark) {
    const auto line = search_input_line("lr", tui::colors::Cyan, 40);
    ASSERT_EQ(line.spans.size(), 3u);
    EXPECT_EQ(line.plain(), " / lr_");
    EXPECT_EQ(line.spans[0].style.fg, tui::colors::Cyan);
    EXPECT_EQ(line.spans[1].style, tui::Style{});
    EXPECT_EQ(line.spans[2].style, tui::Style{}.add(tui::Modifier::SlowBlink));

    // The footer alternates key names in the first colour with their meanings in the second: three
    // pairs, six spans.
    const auto footer = search_footer_spans(tui::colors::Cyan, tui::colors::DarkGray);
    std::string text;
    for (const auto& s : footer) text += s.content;
    EXPECT_EQ(text, "Type filter  Enter confirm  Esc cancel");
    ASSERT_EQ(footer.size(), 6u);
    for (std::size_t i = 0; i < footer.size(); ++i) {
        EXPECT_EQ(footer[i].style.fg, i % 2 == 0 ? tui::colors::Cyan : tui::colors::DarkGray) << i;
    }
}

}  // namespace
}  // namespace quillet
