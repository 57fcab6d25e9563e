/*
 * Turns a millisecond Unix time into the texts the store keeps: a ULID made from the time and two
 * random draws, a 40-digit hex commit id made from three draws, and UTC timestamps in two ISO 8601
 * styles. Both timestamp functions share civil(), which splits the time into calendar fields.
 * Every random value comes from the caller's Rng, so the same Rng state gives the same text.
 */
#include "ids_and_times.h"

#include <fmt/format.h>

namespace quillet::demo {
namespace {

constexpr char kCrockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

struct CivilTime {
    std::int64_t year;
    unsigned month, day, hour, minute, second, millis;
};

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's algorithm).
CivilTime civil(std::int64_t unix_ms) {
    // Floor division, so times before the epoch round down. For example, unix_ms -1 gives secs -1,
    // millis 999, days -1 and sod 86399, which is 23:59:59.999 of the day before.
    std::int64_t secs = unix_ms >= 0 ? unix_ms / 1000 : (unix_ms - 999) / 1000;
    auto millis = static_cast<unsigned>(unix_ms - secs * 1000);
    std::int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    auto sod = static_cast<unsigned>(secs - days * 86400);
    std::int64_t z = days + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so January and February (mp 10 and 11) belong to the next civil
    // year. Tracing days 0 gives y 1970, m 1, d 1.
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return {y, m, d, sod / 3600, sod / 60 % 60, sod % 60, millis};
}

}  // namespace

std::string make_ulid(std::int64_t unix_ms, Rng& rng) {
    std::string out(26, '0');
    // Only the low 48 bits are kept, and ten 5-bit digits hold 50 bits, so the first character is
    // always one of the first eight symbols.
    auto time = static_cast<std::uint64_t>(unix_ms) & ((1ULL << 48) - 1);
    for (int i = 9; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kCrockford[time & 31];
        time >>= 5;
    }
    // Each half keeps 40 bits, which is exactly eight characters. hi fills positions 10 to 17 and
    // lo fills positions 18 to 25.
    std::uint64_t hi = rng.next() & ((1ULL << 40) - 1);
    std::uint64_t lo = rng.next() & ((1ULL << 40) - 1);
    for (int i = 25; i >= 18; --i) {
        out[static_cast<std::size_t>(i)] = kCrockford[lo & 31];
        lo >>= 5;
    }
    for (int i = 17; i >= 10; --i) {
        out[static_cast<std::size_t>(i)] = kCrockford[hi & 31];
        hi >>= 5;
    }
    return out;
}

std::string make_git_sha(Rng& rng) {
    return fmt::format("{:016x}{:016x}{:08x}", rng.next(), rng.next(), static_cast<std::uint32_t>(rng.next()));
}

std::string iso_time(std::int64_t unix_ms) {
    CivilTime t = civil(unix_ms);
    // The milliseconds are followed by a literal 000, giving microsecond width: unix_ms 250 prints
    // as .250000.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}000+00:00", t.year, t.month, t.day, t.hour,
                       t.minute, t.second, t.millis);
}

std::string iso_time_z(std::int64_t unix_ms) {
    CivilTime t = civil(unix_ms);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", t.year, t.month, t.day, t.hour, t.minute,
                       t.second, t.millis);
}

}  // namespace quillet::demo
