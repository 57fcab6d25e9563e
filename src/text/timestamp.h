#pragma once
// Stored timestamps: reading RFC 3339 and naive date-times, and writing an instant in
// local time with a strftime-style format of our own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// A point in time: seconds since the Unix epoch (UTC) and nanoseconds within it.
struct Instant {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    friend bool operator==(const Instant&, const Instant&) = default;
};

// "YYYY-MM-DD" ('T', 't' or ' ') "hh:mm:ss[.fraction]" then 'Z', 'z' or "+hh:mm"/"-hh:mm";
// the whole text must match.
std::optional<Instant> parse_rfc3339(std::string_view text);

// "YYYY-MM-DDThh:mm:ss[.fraction][Z]" (capital 'T' and 'Z'), taken as UTC.
std::optional<Instant> parse_naive_utc(std::string_view text);

// The instant in the local time zone (TZ is honoured) written with a strftime-style
// format. %Z writes the numeric offset ("+02:00"). None when the format holds an item we
// cannot apply (unknown or incomplete) or the local time cannot be computed.
std::optional<std::string> format_local(Instant instant, std::string_view format);

}  // namespace text
