/*
 * Checks parse_config on TOML text. Accepted documents are parsed and handed to a per-case lambda
 * that checks only the fields it cares about. Rejected documents must fail with a one-line report
 * containing a given phrase. Further tests pin that the report names the dotted key and its line,
 * and that it follows file order when several keys are wrong. Others check that the report stays
 * on one line for syntax errors and for values holding a newline. A section may be written as a
 * header, an inline table, dotted keys or a positional array.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/config.h"

namespace quillet {
namespace {

// A named document and the checks its parsed Config must pass.
struct Accepted {
    const char* name;
    const char* toml;
    std::function<void(const Config&)> check;
};

// Turns a parse error into a non-fatal test failure and returns a default Config. The case's check
// still runs, and the loop goes on to the next case.
Config parsed_or_fail(const char* toml) {
    Result<Config> r = parse_config(toml);
    if (!r) {
        ADD_FAILURE() << "unexpected error: " << r.error().message();
        return Config{};
    }
    return std::move(r).value();
}

TEST(ConfigReading, AcceptedDocuments) {
    using S = SummarySection;
    using C = CompareSection;
    // A header table, an inline table and dotted keys are read alike, as the first three width
    // cases show.
    const std::vector<Accepted> cases = {
        {"empty", "", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"only comments", "# nothing\n\n# here\n", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"summary header", "[summary]\ncurve_width = 60\ncurve_height = 12\ncurve_smooth = true\n",
         [](const Config& c) {
             EXPECT_EQ(c.summary.curve_width, 60);
             EXPECT_EQ(c.summary.curve_height, std::optional<std::uint16_t>(12));
             EXPECT_TRUE(c.summary.curve_smooth);
             // Sections not written keep default_sections(), even when other keys of the same
             // section are set.
             EXPECT_EQ(c.summary.sections, default_sections());
         }},
        {"inline table", "summary = { curve_width = 60 }\n",
         [](const Config& c) { EXPECT_EQ(c.summary.curve_width, 60); }},
        {"dotted keys", "summary.curve_width = 60\n",
         [](const Config& c) { EXPECT_EQ(c.summary.curve_width, 60); }},
        {"width above 100 and height 0 kept", "[summary]\ncurve_width = 255\ncurve_height = 0\n",
         [](const Config& c) {
             // Width is read as an 8-bit unsigned integer, so 255 is kept with no cap at 100. A
             // height of 0 is kept rather than treated as unset.
             EXPECT_EQ(c.summary.curve_width, 255);
             EXPECT_EQ(c.summary.curve_height, std::optional<std::uint16_t>(0));
         }},
        {"height at its limit", "[compare]\ncurve_height = 65535\n",
         [](const Config& c) { EXPECT_EQ(c.compare.curve_height, std::optional<std::uint16_t>(65535)); }},
        {"empty sections kept", "[summary]\nsections = []\n",
         [](const Config& c) { EXPECT_TRUE(c.summary.sections.empty()); }},
        {"repeated section kept", "[summary]\nsections = [\"runs\", \"runs\"]\n",
         [](const Config& c) { EXPECT_EQ(c.summary.sections, (std::vector<S>{S::Runs, S::Runs})); }},
        {"section as one-key table", "[summary]\nsections = [{ curves = {} }, { runs = [] }, \"tables\"]\n",
         [](const Config& c) {
             // A section may be a table with one key naming it. The key's value, here {} or [], is
             // not used, and plain strings may be mixed in.
             EXPECT_EQ(c.summary.sections, (std::vector<S>{S::Curves, S::Runs, S::Tables}));
         }},
        {"compare sections and smoothing skipped",
         "[compare]\nsections = [\"curves\", \"pivot\", \"curves\"]\ncurve_smooth = true\n",
         [](const Config& c) {
             // curve_smooth under compare is accepted without error, and repeated sections are
             // kept in order.
             EXPECT_EQ(c.compare.sections, (std::vector<C>{C::Curves, C::Pivot, C::Curves}));
         }},
        {"timeout zero", "[notifications]\ntimeout = 0\n",
         [](const Config& c) { EXPECT_EQ(c.notifications.timeout, 0u); }},
        {"timeout largest integer", "[notifications]\ntimeout = 9223372036854775807\n",
         [](const Config& c) { EXPECT_EQ(c.notifications.timeout, 9223372036854775807u); }},
        {"positional empty notifications", "notifications = []\n",
         [](const Config& c) { EXPECT_EQ(c.notifications.timeout, 3u); }},
        {"positional notifications", "notifications = [10]\n",
         [](const Config& c) { EXPECT_EQ(c.notifications.timeout, 10u); }},
        {"positional extra elements ignored", "notifications = [10, 20]\n",
         [](const Config& c) { EXPECT_EQ(c.notifications.timeout, 10u); }},
        {"positional summary", "summary = [[\"curves\"], 60, 8]\n",
         [](const Config& c) {
             // A positional array fills fields in order: sections, width, height. The missing
             // fourth, curve_smooth, stays false, whereas a two-element array is rejected among
             // the cases below.
             EXPECT_EQ(c.summary.sections, (std::vector<S>{S::Curves}));
             EXPECT_EQ(c.summary.curve_width, 60);
             EXPECT_EQ(c.summary.curve_height, std::optional<std::uint16_t>(8));
             EXPECT_FALSE(c.summary.curve_smooth);
         }},
        {"date-time section reads as empty", "summary = 1979-05-27T07:32:00Z\n",
         [](const Config& c) { EXPECT_EQ(c.summary, SummaryConfig{}); }},
        {"unknown section and key ignored",
         "[colors]\nx = 1\n[summary]\ncurve_hight = 5\nsections = [\"metrics\"]\n",
         [](const Config& c) {
             // The misspelled curve_hight and the unknown colors section are both ignored, so
             // height stays unset while sections is still read.
             EXPECT_FALSE(c.summary.curve_height.has_value());
             EXPECT_EQ(c.summary.sections, (std::vector<S>{S::Metrics}));
         }},
        {"highlight rules",
         "[[tables.highlight]]\neq = 1\ncolor = \"red\"\n"
         "[[tables.highlight]]\nmin = 0.5\nmax = 2\npattern = \"9\"\ncolor = \"transparent\"\n",
         [](const Config& c) {
             // Each [[tables.highlight]] header adds one rule in file order, and bounds not
             // written stay empty.
             ASSERT_EQ(c.tables.highlight.size(), 2u);
             EXPECT_EQ(c.tables.highlight[0].eq, std::optional<double>(1.0));
             // The color is kept as written text. Even "transparent", which parse_color reads as
             // the reset color, is accepted here.
             EXPECT_EQ(c.tables.highlight[0].color, "red");
             EXPECT_FALSE(c.tables.highlight[0].min.has_value());
             EXPECT_EQ(c.tables.highlight[1].min, std::optional<double>(0.5));
             EXPECT_EQ(c.tables.highlight[1].max, std::optional<double>(2.0));
             EXPECT_EQ(c.tables.highlight[1].pattern, std::optional<std::string>("9"));
         }},
        {"positional highlight rule", "[tables]\nhighlight = [[0.9, 0, 1, \"\", \"green\"]]\n",
         [](const Config& c) {
             // Positional rule elements map to eq, min, max, pattern and color in that order. The
             // empty pattern stays a present empty string, not an absent one.
             ASSERT_EQ(c.tables.highlight.size(), 1u);
             const HighlightRule& r = c.tables.highlight[0];
             EXPECT_EQ(r.eq, std::optional<double>(0.9));
             EXPECT_EQ(r.min, std::optional<double>(0.0));
             EXPECT_EQ(r.max, std::optional<double>(1.0));
             EXPECT_EQ(r.pattern, std::optional<std::string>(""));
             EXPECT_EQ(r.color, "green");
         }},
        {"tag definitions", "[[tags.definitions]]\nname = \"best\"\n[[tags.definitions]]\nname = \"bad\"\ncolor = \"red\"\n",
         [](const Config& c) {
             // A definition without a color gets "magenta".
             EXPECT_EQ(c.tags.definitions, (std::vector<TagDef>{{"best", "magenta"}, {"bad", "red"}}));
         }},
        {"positional tag definition", "[tags]\ndefinitions = [[\"solo\"]]\n",
         [](const Config& c) { EXPECT_EQ(c.tags.definitions, (std::vector<TagDef>{{"solo", "magenta"}})); }},
        {"metrics", "[metrics]\nminimize = [\"loss\"]\nmaximize = [\"acc\", \"loss\"]\norder = \"loss > acc\"\n",
         [](const Config& c) {
             // A name may appear in both minimize and maximize. "loss > acc" becomes a custom
             // order with loss first.
             EXPECT_EQ(c.metrics.minimize, (std::vector<std::string>{"loss"}));
             EXPECT_EQ(c.metrics.maximize, (std::vector<std::string>{"acc", "loss"}));
             EXPECT_EQ(c.metrics.order, MetricOrder::custom({"loss", "acc"}));
         }},
        {"metrics without order", "[metrics]\nminimize = []\n",
         [](const Config& c) { EXPECT_EQ(c.metrics.order, MetricOrder::alpha()); }},
        {"theme texts as written", "[theme]\naccent = \"#FF8800\"\nborder = \"red\"\nunknown = 5\n",
         [](const Config& c) {
             // Theme values stay unparsed strings, and an unknown key holding an integer is
             // ignored. Keys not written stay empty.
             EXPECT_EQ(c.theme.accent, std::optional<std::string>("#FF8800"));
             EXPECT_EQ(c.theme.border, std::optional<std::string>("red"));
             EXPECT_FALSE(c.theme.fg.has_value());
         }},
        {"info", "[info]\nfields = [\"optimizer.*\", \"!seed\"]\ntime_format = \"%H:%M\"\n",
         [](const Config& c) {
             // Field patterns are kept verbatim, including the '*' and the leading '!'.
             EXPECT_EQ(c.info.fields, (std::vector<std::string>{"optimizer.*", "!seed"}));
             EXPECT_EQ(c.info.time_format, "%H:%M");
         }},
        {"info present without keys keeps default format", "[info]\nother = 1\n",
         [](const Config& c) { EXPECT_EQ(c.info.time_format, "%Y-%m-%d %H:%M:%S"); }},
        {"empty time format stays empty", "[info]\ntime_format = \"\"\n",
         [](const Config& c) { EXPECT_EQ(c.info.time_format, ""); }},
    };
    // SCOPED_TRACE puts the case name on every failure its check raises.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(parsed_or_fail(c.toml));
    }
}

// A failing document and a phrase its report must contain.
struct Rejected {
    const char* toml;
    const char* reason;  // must appear in the report
};

// The phrase is matched as a substring, so a case may give only the start of a longer report.
// Among the cases, 300 and -1 fall outside 0 to 255, and 80.0 is not converted to an integer.
// "Runs" shows that section names are case-sensitive, unlike color names. "runs" is a summary
// section but not a compare one.
TEST(ConfigReading, RejectedDocumentsNameTheReason) {
    const std::vector<Rejected> cases = {
        {"[summary]\ncurve_width = 300\n", "invalid value: integer `300`, expected u8"},
        {"[summary]\ncurve_width = -1\n", "invalid value: integer `-1`, expected u8"},
        {"[summary]\ncurve_width = 80.0\n", "invalid type: floating point `80.0`, expected u8"},
        {"[summary]\ncurve_height = 65536\n", "invalid value: integer `65536`, expected u16"},
        {"[summary]\ncurve_height = \"8\"\n", "invalid type: string \"8\", expected u16"},
        {"[summary]\ncurve_smooth = 1\n", "invalid type: integer `1`, expected a boolean"},
        {"[summary]\nsections = [\"Runs\"]\n",
         "unknown variant `Runs`, expected one of `runs`, `metrics`, `curves`, `tables`"},
        {"[summary]\nsections = [\"runs \"]\n", "unknown variant `runs `"},
        {"[compare]\nsections = [\"runs\"]\n",
         "unknown variant `runs`, expected one of `pivot`, `config`, `tables`, `curves`"},
        {"[summary]\nsections = [{ curves = 1 }]\n", "invalid type: integer `1`"},
        {"[summary]\nsections = [{ curves = {}, runs = {} }]\n", "map with 2 keys"},
        {"[summary]\nsections = [3]\n", "invalid type: integer `3`, expected enum SummarySection"},
        {"[summary]\nsections = \"runs\"\n", "invalid type: string \"runs\", expected a sequence"},
        {"summary = \"runs\"\n", "invalid type: string \"runs\", expected struct SummaryConfig"},
        {"summary = [[\"curves\"], 60]\n", "invalid length 2, expected struct SummaryConfig with 4 elements"},
        {"compare = []\n", "invalid length 2, expected struct CompareConfig with 3 elements"},  // first field without default
        {"[[summary]]\ncurve_width = 1\n", "invalid type: map, expected a sequence"},
        {"[notifications]\ntimeout = -1\n", "invalid value: integer `-1`, expected u64"},
        {"notifications = true\n", "invalid type: boolean `true`, expected struct NotificationsConfig"},
        {"[[tables.highlight]]\neq = 1\n", "missing field `color`"},
        {"[[tables.highlight]]\ncolour = \"red\"\n", "missing field `color`"},
        {"[tables.highlight]\ncolor = \"red\"\n", "invalid type: map, expected a sequence"},
        {"[[tables.highlight]]\neq = \"1\"\ncolor = \"red\"\n", "invalid type: string \"1\", expected f64"},
        {"[tables]\nhighlight = [[0.9]]\n", "invalid length 1, expected struct HighlightRule with 5 elements"},
        {"[[tags.definitions]]\ncolor = \"red\"\n", "missing field `name`"},
        {"[tags]\ndefinitions = [[]]\n", "invalid length 0, expected struct TagDef with 2 elements"},
        {"[metrics]\norder = 5\n", "invalid type: integer `5`, expected a string"},
        {"[metrics]\norder = [\"loss\"]\n", "invalid type: sequence, expected a string"},
        {"[metrics]\nminimize = [\"loss\", 2]\n", "invalid type: integer `2`, expected a string"},
        {"[theme]\naccent = 5\n", "invalid type: integer `5`, expected a string"},
        {"theme = [\"#000000\"]\n", "invalid length 1, expected struct ThemeConfig with 9 elements"},
        {"[info]\nfields = \"a\"\n", "invalid type: string \"a\", expected a sequence"},
        {"[info]\ntime_format = 3\n", "invalid type: integer `3`, expected a string"},
    };
    // ASSERT_FALSE ends the whole test at the first document that parses, so no later case runs
    // after that.
    for (const auto& c : cases) {
        Result<Config> r = parse_config(c.toml);
        ASSERT_FALSE(r.ok()) << c.toml;
        EXPECT_NE(r.error().message().find(c.reason), std::string::npos)
            << c.toml << "\nreport: " << r.error().message();
        // The report must be a single line.
        EXPECT_EQ(r.error().message().find('\n'), std::string::npos) << r.error().message();
    }
}

TEST(ConfigReading, ReportNamesTheKeyAndLine) {
    Result<Config> r = parse_config("[summary]\n\ncurve_width = 300\n");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message().find("summary.curve_width"), std::string::npos) << r.error().message();
    EXPECT_NE(r.error().message().find("line 3"), std::string::npos) << r.error().message();
}

// "compare" sorts before "theme", and "curve_height" before "curve_width". Each case would
// therefore report the other key if errors followed name order.
TEST(ConfigReading, FirstErrorInFileOrderIsReported) {
    // The parsed table orders keys by name; the report follows the file.
    struct Case {
        const char* toml;
        const char* first_key;
    };
    const Case cases[] = {
        {"[theme]\naccent = 1\n[compare]\ncurve_width = -1\n", "theme.accent"},
        {"summary = { curve_width = \"a\", curve_height = \"b\" }\n", "summary.curve_width"},
        {"summary.curve_width = \"a\"\nsummary.curve_height = \"b\"\n", "summary.curve_width"},
    };
    for (const auto& c : cases) {
        Result<Config> r = parse_config(c.toml);
        ASSERT_FALSE(r.ok()) << c.toml;
        EXPECT_NE(r.error().message().find(c.first_key), std::string::npos) << r.error().message();
    }
}

TEST(ConfigReading, SyntaxErrorIsAnError) {
    // An unclosed header, a key with no value, a repeated key and a repeated table are all errors.
    for (const char* toml : {"[summary\n", "a = \n", "a = 1\na = 2\n", "[x]\n[x]\n"}) {
        Result<Config> r = parse_config(toml);
        ASSERT_FALSE(r.ok()) << toml;
        EXPECT_EQ(r.error().message().find('\n'), std::string::npos) << r.error().message();
    }
}

TEST(ConfigReading, ControlCharactersInValuesStayOnOneLine) {
    // The C++ text "a\\nb" is a TOML escape, so the parsed section name holds a real newline. The
    // unknown-variant report quoting it must still have no line break.
    Result<Config> r = parse_config("[summary]\nsections = [\"a\\nb\"]\n");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message().find('\n'), std::string::npos) << r.error().message();
}

}  // namespace
}  // namespace quillet
