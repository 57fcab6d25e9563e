#include "db/utc_time.h"

#include <cstdio>
#include <ctime>

namespace quillet {

std::string utc_millis_text(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor, not a cast: a time before the epoch still cuts towards the earlier millisecond.
    const auto ms = floor<milliseconds>(when);
    const auto secs = floor<seconds>(ms);
    const auto millis = static_cast<int>((ms - secs).count());
    const std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(secs));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return buf;
}

}  // namespace quillet
