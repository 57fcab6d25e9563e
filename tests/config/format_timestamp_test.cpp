/*
 * Checks that format_timestamp reads an RFC 3339 timestamp, or one without an offset taken as UTC.
 * It converts that instant to the local zone set by WithTimeZone and formats it with a
 * strftime-style pattern. Text it cannot read, and any format item it cannot apply, give back the
 * stored text unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "config/info.h"
#include "support/time_zone.h"

namespace quillet {
namespace {

using test_support::WithTimeZone;

// The zone to set, the stored text, the format and the expected output.
struct Case {
    const char* tz;
    const char* timestamp;
    const char* format;
    const char* expected;
};

TEST(FormatTimestamp, ConvertsToLocalTime) {
    // The same format the info section uses when no time_format is written.
    const char* def = "%Y-%m-%d %H:%M:%S";
    const std::vector<Case> cases = {
        // POSIX "UTC-1" is one hour ahead of UTC.
        {"UTC-1", "2024-03-01T12:00:00Z", def, "2024-03-01 13:00:00"},
        {"UTC-1", "2024-03-01T12:00:00.123456", def, "2024-03-01 13:00:00"},  // naive: taken as UTC
        {"UTC-1", "2024-03-01T12:00:00", def, "2024-03-01 13:00:00"},
        {"UTC-1", "2024-03-01T12:00:00.5Z", def, "2024-03-01 13:00:00"},
        {"UTC", "2024-03-01T12:00:00+05:30", def, "2024-03-01 06:30:00"},
        {"UTC-2", "2024-03-01T12:00:00+05:30", def, "2024-03-01 08:30:00"},
        {"UTC+8", "2024-03-01t02:00:00-08:00", def, "2024-03-01 02:00:00"},
        {"UTC", "2024-03-01 12:00:00z", def, "2024-03-01 12:00:00"},        // RFC 3339 allows a space with an offset
        {"UTC-2", "2023-12-31T23:30:00Z", def, "2024-01-01 01:30:00"},     // crosses the year
        {"UTC", "2024-02-29T00:00:00Z", def, "2024-02-29 00:00:00"},
        {"UTC-2", "2024-03-01T12:00:00Z", "%H:%M", "14:00"},
        {"UTC-2", "2024-03-01T12:00:00Z", "", ""},
        {"UTC-2", "2024-03-01T12:00:00Z", "%Z", "+02:00"},
        {"UTC+3:30", "2024-03-01T12:00:00Z", "%Z %z", "-03:30 -0330"},
        {"UTC-2", "2024-03-01T12:00:00Z", "at %H%%", "at 14%"},
        {"UTC", "2024-03-05T07:08:09.250Z", "%a %A %b %B %e %j %I %p %-d %_m|%3f|%.f", "Tue Tuesday Mar March  5 065 07 AM 5  3|250|.250"},
        {"UTC", "2021-01-03T00:00:00Z", "%G-W%V-%u %U %W", "2020-W53-7 01 00"},
        {"UTC", "2024-03-01T12:00:00Z", "%F %T %s", "2024-03-01 12:00:00 1709294400"},
        // Unreadable timestamps are shown as stored.
        {"UTC-1", "2024-03-01 12:00:00", def, "2024-03-01 12:00:00"},  // no 'T' and no offset
        {"UTC-1", "yesterday", def, "yesterday"},
        {"UTC-1", "", def, ""},
        {"UTC-1", "2024-02-30T12:00:00Z", def, "2024-02-30T12:00:00Z"},
        {"UTC-1", "2024-03-01T24:00:00Z", def, "2024-03-01T24:00:00Z"},
        {"UTC-1", "2024-03-01T12:00:00+5:30", def, "2024-03-01T12:00:00+5:30"},
        {"UTC-1", "2024-03-01T12:00:00.Z", def, "2024-03-01T12:00:00.Z"},
        {"UTC-1", "2024-03-01T12:00:00Zjunk", def, "2024-03-01T12:00:00Zjunk"},
        {"UTC-1", "2024-03-01t12:00:00", def, "2024-03-01t12:00:00"},  // naive needs a capital T
        // A format item we cannot apply gives the stored text, never a crash.
        {"UTC-1", "2024-03-01T12:00:00Z", "%Q", "2024-03-01T12:00:00Z"},
        {"UTC-1", "2024-03-01T12:00:00Z", "%Y-%", "2024-03-01T12:00:00Z"},
        {"UTC-1", "2024-03-01T12:00:00Z", "%-", "2024-03-01T12:00:00Z"},
        {"UTC-1", "2024-03-01T12:00:00Z", "%.2f", "2024-03-01T12:00:00Z"},
    };
    // WithTimeZone lives for one iteration, so each case sets its own zone. Traced: "+05:30" under
    // UTC gives 12:00 minus 5:30, which is 06:30, and under UTC-2 it is two hours later, 08:30.
    // "%Z" prints a numeric offset rather than a zone name.
    for (const auto& c : cases) {
        WithTimeZone tz(c.tz);
        EXPECT_EQ(format_timestamp(c.timestamp, c.format), c.expected)
            << c.timestamp << " with '" << c.format << "' in " << c.tz;
    }
}

// The offset comes from the instant being formatted, within one run. Noon UTC in January gives
// 13:00 at +01:00, while noon UTC in July gives 14:00 at +02:00.
TEST(FormatTimestamp, FollowsDaylightSavingOfTheInstant) {
    // Central European rules: +01:00 in winter, +02:00 in summer.
    WithTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(format_timestamp("2024-01-15T12:00:00Z", "%H:%M %Z"), "13:00 +01:00");
    EXPECT_EQ(format_timestamp("2024-07-15T12:00:00Z", "%H:%M %Z"), "14:00 +02:00");
}

}  // namespace
}  // namespace quillet
