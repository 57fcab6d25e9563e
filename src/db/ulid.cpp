/*
 * Turns a millisecond time and ten random bytes into ULID text and reads the time back out of such
 * text. new_ulid fills the bytes from getrandom, clamps a time before the epoch to zero and hands
 * both to format_ulid. ulid_time_ms undoes only the time half.
 */
#include "db/ulid.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace quillet {

std::string format_ulid(std::uint64_t unix_ms, const UlidRandom& random) {
    std::string out(kUlidLength, '0');
    // Ten characters of time: 50 bits, the top two always zero.
    std::uint64_t t = unix_ms & ((std::uint64_t{1} << 48) - 1);
    // Fills characters 9 down to 0 from the low end, so unix_ms 33 gives "0000000011".
    for (std::size_t i = 10; i-- > 0;) {
        out[i] = kCrockfordAlphabet[t & 31];
        t >>= 5;
    }
    // Sixteen characters of randomness: 80 bits taken five at a time, most significant first.
    std::size_t bit = 0;
    for (std::size_t i = 10; i < kUlidLength; ++i) {
        unsigned value = 0;
        // Bit n comes from byte n/8, high bit first: bit 9 is the second-highest bit of byte 1.
        for (int k = 0; k < 5; ++k, ++bit) {
            unsigned byte = random[bit / 8];
            unsigned b = (byte >> (7 - bit % 8)) & 1U;
            value = (value << 1) | b;
        }
        out[i] = kCrockfordAlphabet[value];
    }
    return out;
}

namespace {

Status fill_random(UlidRandom& random) {
    std::size_t filled = 0;
    while (filled < random.size()) {
        // getrandom may return fewer bytes than asked or be interrupted, so the loop goes on until
        // all ten are filled.
        ssize_t n = getrandom(random.data() + filled, random.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error(std::string("reading the random source failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

Result<std::string> new_ulid() {
    UlidRandom random{};
    QTRY_STATUS(fill_random(random));
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // A negative count would wrap as unsigned; it becomes zero instead.
    return format_ulid(ms < 0 ? 0 : static_cast<std::uint64_t>(ms), random);
}

std::optional<std::uint64_t> ulid_time_ms(std::string_view text) {
    if (text.size() != kUlidLength) return std::nullopt;
    std::uint64_t t = 0;
    for (std::size_t i = 0; i < kUlidLength; ++i) {
        auto pos = kCrockfordAlphabet.find(text[i]);
        if (pos == std::string_view::npos) return std::nullopt;
        // 26 characters of five bits make 130 bits, so the first one may carry only three.
        if (i == 0 && pos > 7) return std::nullopt;
        // Only the first ten characters build the time; the rest are only checked against the
        // alphabet.
        if (i < 10) t = (t << 5) | pos;
    }
    return t;
}

}  // namespace quillet
