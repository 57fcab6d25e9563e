#pragma once
// ULIDs: the identifiers this program gives new TODO items. 48 bits of Unix time in
// milliseconds followed by 80 random bits, written as 26 characters of Crockford's
// base 32 (upper case), so that the text sorts by creation time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"

namespace quillet {

inline constexpr std::size_t kUlidLength = 26;
inline constexpr std::string_view kCrockfordAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

using UlidRandom = std::array<std::uint8_t, 10>;

// The canonical text of the ULID with this time (only its low 48 bits count) and
// these random bytes.
std::string format_ulid(std::uint64_t unix_ms, const UlidRandom& random);

// A new ULID from the current time and the operating system's random source. Fails
// only when the random source cannot be read.
Result<std::string> new_ulid();

// The time in milliseconds that a canonical ULID text carries, or nothing when the text
// is not a canonical ULID (wrong length, a character outside the upper-case alphabet, or
// a first character above 7, which would overflow the 128 bits).
std::optional<std::uint64_t> ulid_time_ms(std::string_view text);

}  // namespace quillet
