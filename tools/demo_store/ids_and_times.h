#pragma once
// Identifiers and time texts as the tracker writes them.
#include <cstdint>
#include <string>

#include "rng.h"

namespace quillet::demo {

// A ULID: 48 bits of milliseconds and 80 random bits in Crockford base 32.
std::string make_ulid(std::int64_t unix_ms, Rng& rng);
// Forty hex digits, like a git commit id.
std::string make_git_sha(Rng& rng);

// "2025-01-06T09:30:00.250000+00:00", the form Python's isoformat() writes.
std::string iso_time(std::int64_t unix_ms);
// "2025-01-06T09:30:00.250Z", the form of the schema's default for todos.
std::string iso_time_z(std::int64_t unix_ms);

}  // namespace quillet::demo
