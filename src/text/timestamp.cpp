/*
 * Reads RFC 3339 and naive UTC timestamps into Instant values, and writes instants as local time
 * through a strftime-like format. Reading goes through Cursor, which consumes the text left to
 * right. read_date_time checks the fields, and to_instant turns them into seconds since the Unix
 * epoch with the offset taken away. Writing converts the instant with localtime_r and passes the
 * broken-down time, nanoseconds and offset to Writer. Writer expands each '%' item and calls
 * itself again for the composite items.
 */
#include "text/timestamp.h"

#include <fmt/format.h>

#include <array>
#include <ctime>

namespace text {
namespace {

// ---- reading ----

class Cursor {
public:
    // Holds a view and a read position that only moves forward. eat, eat_any and digits move the
    // position only when they succeed, so a failed read leaves the cursor where it was.
    explicit Cursor(std::string_view s) : s_(s) {}
    bool done() const { return i_ == s_.size(); }
    bool eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool eat_any(std::string_view chars) {
        if (i_ < s_.size() && chars.find(s_[i_]) != std::string_view::npos) {
            ++i_;
            return true;
        }
        return false;
    }
    std::optional<int> digits(std::size_t n) {
        // The length check comes first, so a short remainder fails without reading past the end.
        // i_ never exceeds the size, so the subtraction cannot wrap.
        if (s_.size() - i_ < n) return std::nullopt;
        int v = 0;
        for (std::size_t k = 0; k < n; ++k) {
            char c = s_[i_ + k];
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        i_ += n;
        return v;
    }
    // '.' followed by one or more digits, as nanoseconds (digits past the ninth dropped).
    // Absent: 0. A '.' without digits: none.
    std::optional<std::uint32_t> fraction() {
        if (!eat('.')) return 0u;
        std::uint32_t nanos = 0;
        std::size_t count = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            // Digits past the ninth are still consumed but ignored, so the fraction is cut short,
            // not rounded: ".1234567899" gives 123456789.
            if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(s_[i_] - '0');
            ++count;
            ++i_;
        }
        if (count == 0) return std::nullopt;
        // Scales the digits read up to nanoseconds: ".5" has count 1, and eight multiplications by
        // ten give 500000000.
        for (std::size_t k = count; k < 9; ++k) nanos *= 10;
        return nanos;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(std::int64_t y, int m) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, because kDays is indexed by m - 1. read_date_time checks the month before
    // it calls this function.
    return m == 2 && is_leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Counts years from March, so February and its leap day end the year, and January and February
    // belong to the year before. Example: (1970, 1, 1) gives y 1969, era 4, yoe 369, doy 306, doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Floors the division for negative years, so each era of 400 years (146097 days) starts at a
    // multiple of 400.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // Shifts months so that March is 0. Then (153 * month + 2) / 5 gives the days that come before
    // that month in the March-based year.
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Calendar fields as read, before any offset is applied. second may be 60.
struct DateTime {
    int year, month, day, hour, minute, second;
    std::uint32_t nanos;
};

// "YYYY-MM-DD", one separator out of `separators`, "hh:mm:ss[.fraction]".
std::optional<DateTime> read_date_time(Cursor& in, std::string_view separators) {
    // Every field has a fixed width, so the year is exactly four digits and the other fields are
    // two digits with zero padding. The cursor is left just after the fraction, where the caller
    // reads what follows.
    DateTime dt{};
    auto y = in.digits(4);
    if (!y || !in.eat('-')) return std::nullopt;
    auto mo = in.digits(2);
    if (!mo || !in.eat('-')) return std::nullopt;
    auto d = in.digits(2);
    if (!d || !in.eat_any(separators)) return std::nullopt;
    auto h = in.digits(2);
    if (!h || !in.eat(':')) return std::nullopt;
    auto mi = in.digits(2);
    if (!mi || !in.eat(':')) return std::nullopt;
    auto s = in.digits(2);
    if (!s) return std::nullopt;
    auto nanos = in.fraction();
    if (!nanos) return std::nullopt;
    // Ranges are checked only after every field has been read. The month test comes first, so
    // days_in_month only ever sees a valid month. Example: day 29 of month 2 fails in a year that
    // is not a leap year.
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > days_in_month(*y, *mo)) return std::nullopt;
    // A leap second (60) is accepted and counts into the next minute.
    if (*h > 23 || *mi > 59 || *s > 60) return std::nullopt;
    dt = {*y, *mo, *d, *h, *mi, *s, *nanos};
    return dt;
}

Instant to_instant(const DateTime& dt, int offset_seconds) {
    std::int64_t days = days_from_civil(dt.year, dt.month, dt.day);
    // A second of 60 just adds one more second, which lands on 00 of the next minute. Taking the
    // offset away turns wall time into UTC: 12:00:00 at +02:00 (7200) becomes 10:00:00.
    std::int64_t secs = days * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second - offset_seconds;
    return {secs, dt.nanos};
}

// ---- writing ----

constexpr std::array<const char*, 7> kWeekdays{"Sunday", "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

// Weekday (0 = Sunday) of January 1st's ISO-year helper: weeks in an ISO year.
int iso_weeks_in_year(std::int64_t y) {
    // p(x) is the weekday (0 = Sunday) of 31 December of year x, kept non-negative for negative
    // years. A year has 53 ISO weeks when it ends on a Thursday, or when the year before ended on
    // a Wednesday. Example: for 2020, p = 2510 % 7 = 4, so the year has 53 weeks.
    auto p = [](std::int64_t x) { return ((x + x / 4 - x / 100 + x / 400) % 7 + 7) % 7; };
    return (p(y) == 4 || p(y - 1) == 3) ? 53 : 52;
}

// The broken-down local time, plus what tm does not hold: the exact seconds for %s, the
// nanoseconds for the fraction items, and the offset for %z, %:z and %Z.
struct Local {
    std::tm tm;
    std::int64_t unix_seconds;
    std::uint32_t nanos;
    long offset;  // seconds east of UTC
};

// Writes hours and minutes only, and any leftover seconds are dropped. Example: -19800 gives
// "-05:30", or "-0530" without the colon.
std::string offset_text(long offset, bool colon) {
    char sign = offset < 0 ? '-' : '+';
    long a = offset < 0 ? -offset : offset;
    long h = a / 3600;
    long m = (a % 3600) / 60;
    return colon ? fmt::format("{}{:02}:{:02}", sign, h, m) : fmt::format("{}{:02}{:02}", sign, h, m);
}

class Writer {
public:
    // Holds references only, so the Local and the output string must outlive the Writer. Text is
    // appended as items are written, so a failed write leaves partial output behind.
    Writer(const Local& t, std::string& out) : t_(t), out_(out) {}

    // Writes `format`; false at the first item it cannot apply.
    bool write(std::string_view format) {
        std::size_t i = 0;
        while (i < format.size()) {
            char c = format[i++];
            if (c != '%') {
                out_ += c;
                continue;
            }
            if (i >= format.size()) return false;  // a lone '%' at the end
            char pad = 0;  // 0: the item's own padding
            if (format[i] == '-' || format[i] == '_' || format[i] == '0') {
                // '-' turns padding off (marked 'n'), '_' pads with blanks and '0' pads with
                // zeros. These flags only affect number(), so on items such as %b or %f they are
                // accepted and ignored.
                pad = format[i] == '-' ? 'n' : format[i] == '_' ? ' ' : '0';
                ++i;
                if (i >= format.size()) return false;
            }
            // Fractional seconds: %f, %.f, %.3f/%.6f/%.9f, %3f/%6f/%9f; offsets %:z.
            if (format[i] == '.' || format[i] == '3' || format[i] == '6' || format[i] == '9') {
                bool dot = format[i] == '.';
                std::size_t j = dot ? i + 1 : i;
                int width = 0;
                if (j < format.size() && (format[j] == '3' || format[j] == '6' || format[j] == '9')) {
                    width = format[j] - '0';
                    ++j;
                }
                // Rejects a bare 3, 6 or 9 that is not followed by 'f', and "%." that has no 'f'.
                // Plain %f is handled by item. Example: "%6f" writes six digits with no point, and
                // "%.6f" writes a point first.
                if (j >= format.size() || format[j] != 'f' || (!dot && width == 0)) return false;
                write_fraction(dot, width);
                i = j + 1;
                continue;
            }
            if (format[i] == ':') {
                if (i + 1 >= format.size() || format[i + 1] != 'z') return false;
                out_ += offset_text(t_.offset, true);
                i += 2;
                continue;
            }
            if (!item(format[i++], pad)) return false;
        }
        return true;
    }

private:
    // With zero padding the sign takes one place of the width: -5 at width 4 gives "-005", while
    // blank padding gives "  -5".
    void number(long long v, int width, char default_pad, char pad) {
        char p = pad ? pad : default_pad;
        if (p == 'n') {
            out_ += fmt::format("{}", v);
        } else if (p == ' ') {
            out_ += fmt::format("{:>{}}", v, width);
        } else {
            out_ += v < 0 ? fmt::format("-{:0{}}", -v, width - 1) : fmt::format("{:0{}}", v, width);
        }
    }

    void write_fraction(bool dot, int width) {
        std::uint32_t n = t_.nanos;
        // %.f keeps the fewest of 3, 6 or 9 digits that still hold every nonzero digit: 250000000
        // ns gives ".250", and 1500 ns gives ".000001500".
        if (dot && width == 0) {
            // As many digits as needed: none, 3, 6 or 9.
            if (n == 0) return;
            if (n % 1000000 == 0) {
                out_ += fmt::format(".{:03}", n / 1000000);
            } else if (n % 1000 == 0) {
                out_ += fmt::format(".{:06}", n / 1000);
            } else {
                out_ += fmt::format(".{:09}", n);
            }
            return;
        }
        if (dot) out_ += '.';
        // Fixed widths cut digits off rather than round: 999999999 ns at width 3 gives "999".
        if (width == 3) out_ += fmt::format("{:03}", n / 1000000);
        else if (width == 6) out_ += fmt::format("{:06}", n / 1000);
        else out_ += fmt::format("{:09}", n);
    }

    bool item(char c, char pad) {
        const std::tm& tm = t_.tm;
        // tm_year counts from 1900. It is widened to long long before the addition, so it cannot
        // overflow int.
        long long year = tm.tm_year + 1900LL;
        int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
        switch (c) {
            case 'Y': number(year, 4, '0', pad); return true;
            case 'C': number(year / 100, 2, '0', pad); return true;
            // The double modulo keeps the two-digit year non-negative for years before 0: -1 gives
            // 99.
            case 'y': number(((year % 100) + 100) % 100, 2, '0', pad); return true;
            case 'm': number(tm.tm_mon + 1, 2, '0', pad); return true;
            case 'b':
            case 'h': out_ += std::string_view(kMonths[static_cast<std::size_t>(tm.tm_mon)]).substr(0, 3); return true;
            case 'B': out_ += kMonths[static_cast<std::size_t>(tm.tm_mon)]; return true;
            case 'd': number(tm.tm_mday, 2, '0', pad); return true;
            case 'e': number(tm.tm_mday, 2, ' ', pad); return true;
            case 'a': out_ += std::string_view(kWeekdays[static_cast<std::size_t>(tm.tm_wday)]).substr(0, 3); return true;
            case 'A': out_ += kWeekdays[static_cast<std::size_t>(tm.tm_wday)]; return true;
            case 'w': number(tm.tm_wday, 1, '0', pad); return true;
            case 'u': number(tm.tm_wday == 0 ? 7 : tm.tm_wday, 1, '0', pad); return true;
            // %U counts weeks that start on Sunday, and days before the first Sunday are week 0.
            // %W does the same from Monday by renumbering Monday as 0. Example: a year whose first
            // day is a Sunday has tm_yday 0 and tm_wday 0 there, so %U gives 1.
            case 'U': number((tm.tm_yday + 7 - tm.tm_wday) / 7, 2, '0', pad); return true;
            case 'W': number((tm.tm_yday + 7 - (tm.tm_wday + 6) % 7) / 7, 2, '0', pad); return true;
            case 'G':
            case 'g':
            case 'V': {
                auto [iso_year, week] = iso_week();
                if (c == 'G') number(iso_year, 4, '0', pad);
                else if (c == 'g') number(((iso_year % 100) + 100) % 100, 2, '0', pad);
                else number(week, 2, '0', pad);
                return true;
            }
            case 'j': number(tm.tm_yday + 1, 3, '0', pad); return true;
            case 'D':
            // Composite items call write again on the same output. A malformed item is impossible
            // inside them, and %x is always month/day/year whatever the locale.
            case 'x': return write("%m/%d/%y");
            case 'F': return write("%Y-%m-%d");
            case 'v': return write("%e-%b-%Y");
            case 'H': number(tm.tm_hour, 2, '0', pad); return true;
            case 'k': number(tm.tm_hour, 2, ' ', pad); return true;
            case 'I': number(hour12, 2, '0', pad); return true;
            case 'l': number(hour12, 2, ' ', pad); return true;
            case 'P': out_ += tm.tm_hour < 12 ? "am" : "pm"; return true;
            case 'p': out_ += tm.tm_hour < 12 ? "AM" : "PM"; return true;
            case 'M': number(tm.tm_min, 2, '0', pad); return true;
            case 'S': number(tm.tm_sec, 2, '0', pad); return true;
            case 'f': out_ += fmt::format("{:09}", t_.nanos); return true;
            case 'R': return write("%H:%M");
            case 'T':
            case 'X': return write("%H:%M:%S");
            case 'r': return write("%I:%M:%S %p");
            case 'c': return write("%a %b %e %H:%M:%S %Y");
            case '+': return write("%Y-%m-%dT%H:%M:%S%.f%:z");
            // Only the offset is known, so the zone "name" is the numeric offset.
            case 'Z': out_ += offset_text(t_.offset, true); return true;
            case 'z': out_ += offset_text(t_.offset, false); return true;
            // Prints the instant's own seconds, not a value worked out again from tm.
            case 's': out_ += fmt::format("{}", t_.unix_seconds); return true;
            case 't': out_ += '\t'; return true;
            case 'n': out_ += '\n'; return true;
            case '%': out_ += '%'; return true;
            default: return false;
        }
    }

    std::pair<long long, int> iso_week() const {
        const std::tm& tm = t_.tm;
        long long year = tm.tm_year + 1900LL;
        int iso_wday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
        // Week 1 is the week that holds the year's first Thursday, and adding 10 to the day less
        // the ISO weekday counts the weeks from there. A result of 0, or one past the year's last
        // week, moves the date into the ISO year next to it. Example: a Friday that is the first
        // day of the year gives (1 - 5 + 10) / 7 = 0, so it falls in the last week of the year
        // before.
        int week = (tm.tm_yday + 1 - iso_wday + 10) / 7;
        if (week < 1) return {year - 1, iso_weeks_in_year(year - 1)};
        if (week > iso_weeks_in_year(year)) return {year + 1, 1};
        return {year, week};
    }

    const Local& t_;
    std::string& out_;
};

}  // namespace

// Accepts 'T', 't' or a blank between date and time, then 'Z', 'z' or a signed hh:mm offset. Any
// text left over fails the parse.
std::optional<Instant> parse_rfc3339(std::string_view text) {
    Cursor in(text);
    auto dt = read_date_time(in, "Tt ");
    if (!dt) return std::nullopt;
    int offset = 0;
    if (in.eat_any("Zz")) {
        offset = 0;
    } else {
        int sign = in.eat('+') ? 1 : in.eat('-') ? -1 : 0;
        // With no offset at all the parse fails, so a bare local time is rejected.
        if (sign == 0) return std::nullopt;
        auto oh = in.digits(2);
        if (!oh || !in.eat(':')) return std::nullopt;
        auto om = in.digits(2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        offset = sign * (*oh * 3600 + *om * 60);
    }
    if (!in.done()) return std::nullopt;
    return to_instant(*dt, offset);
}

// Only an uppercase 'T' may separate date and time. One trailing 'Z' is optional, and the time is
// always taken as UTC.
std::optional<Instant> parse_naive_utc(std::string_view text) {
    Cursor in(text);
    auto dt = read_date_time(in, "T");
    if (!dt) return std::nullopt;
    in.eat('Z');
    if (!in.done()) return std::nullopt;
    return to_instant(*dt, 0);
}

std::optional<std::string> format_local(Instant instant, std::string_view format) {
    auto seconds = static_cast<std::time_t>(instant.seconds);
    Local local{};
    // tzset makes localtime_r use the current TZ setting, which localtime_r by itself is not
    // required to read.
    tzset();
    if (localtime_r(&seconds, &local.tm) == nullptr) return std::nullopt;
    local.unix_seconds = instant.seconds;
    local.nanos = instant.nanos;
    // tm_gmtoff is the offset in effect at this instant, so zones with daylight saving show the
    // offset for that date.
    local.offset = local.tm.tm_gmtoff;
    std::string out;
    // A failed write drops the partial output and returns nothing.
    if (!Writer(local, out).write(format)) return std::nullopt;
    return out;
}

}  // namespace text
