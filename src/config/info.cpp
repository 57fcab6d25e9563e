/*
 * Implements the [info] helpers. A stored timestamp is parsed as RFC 3339 or naive UTC and then
 * rewritten in local time. Configuration keys are filtered by glob patterns with '!' excludes.
 */
#include "config/info.h"

#include <algorithm>

#include "text/glob.h"
#include "text/timestamp.h"

namespace quillet {

std::string format_timestamp(std::string_view timestamp, std::string_view format) {
    std::optional<text::Instant> instant = text::parse_rfc3339(timestamp);
    if (!instant) instant = text::parse_naive_utc(timestamp);
    if (!instant) return std::string(timestamp);
    // A format we cannot apply shows the timestamp as stored.
    return text::format_local(*instant, format).value_or(std::string(timestamp));
}

bool key_matches_glob(std::string_view key, std::string_view pattern) {
    bool negate = false;
    if (!pattern.empty() && pattern.front() == '!') {
        negate = true;
        pattern.remove_prefix(1);
    }
    std::string path(key);
    std::string glob(pattern);
    // Both sides get '/' in place of '.', so the glob's segment rules act on dotted keys.
    std::replace(path.begin(), path.end(), '.', '/');
    std::replace(glob.begin(), glob.end(), '.', '/');
    return text::glob_match(path, glob) != negate;
}

bool key_passes_filters(std::string_view key, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return true;
    bool has_include = false;
    bool included = false;
    for (const auto& p : patterns) {
        if (!p.empty() && p.front() == '!') {
            // An exclude match rejects the key at once, wherever it stands in the list. Example
            // with ["a", "!b"]: a key matching b fails, one matching only a passes, and one
            // matching neither fails.
            if (key_matches_glob(key, std::string_view(p).substr(1))) return false;
        } else {
            has_include = true;
            if (!included && key_matches_glob(key, p)) included = true;
        }
    }
    return !has_include || included;
}

}  // namespace quillet
