#include "db/ulid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace quillet {
namespace {

std::uint64_t now_ms() {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

bool all_crockford(const std::string& s) {
    for (char c : s)
        if (kCrockfordAlphabet.find(c) == std::string_view::npos) return false;
    return true;
}

TEST(Ulid, FormatsKnownValues) {
    struct Case {
        std::uint64_t ms;
        UlidRandom random;
        std::string want;
    };
    const Case cases[] = {
        {0, {}, "00000000000000000000000000"},
        {1469922850259, {}, "01ARZ3NDEK0000000000000000"},
        {(std::uint64_t{1} << 48) - 1, {}, "7ZZZZZZZZZ0000000000000000"},
        // Only the low 48 bits of the time fit.
        {std::uint64_t{1} << 48, {}, "00000000000000000000000000"},
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "0000000000041061050R3GG28A"},
        {0, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "0000000000ZZZZZZZZZZZZZZZZ"},
        // The last random bit is the last bit of the last character.
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "00000000000000000000000001"},
        // The first random bit is the top bit of the eleventh character.
        {0, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "0000000000G000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_ulid(c.ms, c.random), c.want) << c.ms;
    }
}

TEST(Ulid, DecodesTimeOfCanonicalTextOnly) {
    struct Case {
        std::string text;
        std::optional<std::uint64_t> want;
    };
    const Case cases[] = {
        {"01ARZ3NDEKTSV4RRFFQ69G5FAV", 1469922850259},
        {"7ZZZZZZZZZZZZZZZZZZZZZZZZZ", (std::uint64_t{1} << 48) - 1},
        {"80000000000000000000000000", std::nullopt},  // overflows 128 bits
        {"01ARZ3NDEKTSV4RRFFQ69G5FA", std::nullopt},   // 25 characters
        {"01ARZ3NDEKTSV4RRFFQ69G5FAVX", std::nullopt},  // 27 characters
        {"01arz3ndektsv4rrffq69g5fav", std::nullopt},  // lower case is not canonical
        {"01ARZ3NDEKTSV4RRFFQ69G5FAU", std::nullopt},  // U is not in the alphabet
        {"01ARZ3NDEKTSV4RRFFQ69G5FAI", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ulid_time_ms(c.text), c.want) << c.text;
    }
}

TEST(Ulid, NewIdsAreCanonicalCarryTheTimeAndDiffer) {
    std::uint64_t before = now_ms();
    auto a = new_ulid();
    auto b = new_ulid();
    std::uint64_t after = now_ms();
    ASSERT_TRUE(a.ok()) << a.error().message();
    ASSERT_TRUE(b.ok()) << b.error().message();
    for (const std::string* id : {&*a, &*b}) {
        ASSERT_EQ(id->size(), kUlidLength);
        EXPECT_TRUE(all_crockford(*id)) << *id;
        auto t = ulid_time_ms(*id);
        ASSERT_TRUE(t.has_value()) << *id;
        EXPECT_GE(*t, before);
        EXPECT_LE(*t, after);
    }
    EXPECT_NE(*a, *b);
    // The time prefix comes first, so a later id never sorts before an earlier one's prefix.
    EXPECT_LE(a->substr(0, 10), b->substr(0, 10));
}

TEST(Ulid, TimePrefixOrdersByTime) {
    UlidRandom high{};
    high.fill(0xff);
    UlidRandom low{};
    const std::uint64_t times[] = {0, 1, 31, 32, 1469922850259, 1700000000000, 1700000000001,
                                   (std::uint64_t{1} << 48) - 1};
    for (std::size_t i = 1; i < std::size(times); ++i) {
        // Even the largest random part of the earlier time sorts before the smallest of the later.
        EXPECT_LT(format_ulid(times[i - 1], high), format_ulid(times[i], low)) << times[i];
    }
}

TEST(Ulid, ManyNewIdsAreDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        auto id = new_ulid();
        ASSERT_TRUE(id.ok());
        EXPECT_TRUE(seen.insert(*id).second) << *id;
    }
}

}  // namespace
}  // namespace quillet
