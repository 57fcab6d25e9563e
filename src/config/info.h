#pragma once
// Helpers of the [info] section: displayed times and the configuration-key filter.
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A stored timestamp (RFC 3339 with offset, or a naive "YYYY-MM-DDTHH:MM:SS[.f][Z]"
// taken as UTC) written in local time with a strftime-style format. A text that is no
// such timestamp, or a format with an item we cannot apply, gives the stored text.
std::string format_timestamp(std::string_view timestamp, std::string_view format);

// One dotted configuration key against one glob pattern: a leading '!' negates, and
// '.' separates segments in both (so 'a/b' matches 'a.b').
bool key_matches_glob(std::string_view key, std::string_view pattern);

// Whether a key passes a pattern list: an empty list passes everything; otherwise the
// key must match some include pattern (when there is one) and no '!' exclude pattern.
bool key_passes_filters(std::string_view key, const std::vector<std::string>& patterns);

}  // namespace quillet
