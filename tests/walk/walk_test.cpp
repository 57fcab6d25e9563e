// Every screen of the program walked over stores generated from seeds, at the sizes
// terminals open at and two narrow ones, with marks and without: each label reads as its
// record's full label in its list and no other's where a cut that does fits its room, holds
// nothing its record does not, reads the same on every row of its list and whole where it
// fits; values show whole, nameless runs show their short ids, and each body's end reads
// clear of the selection window (walk/screen_walk.h, walk/screen_checks.h).
//
// A fixed set of seeds runs here, few enough to keep the suite fast.
// QUILLET_WALK_SEEDS runs others when the program is started
// by hand: "7", "1,5,9" or "100-199" (ranges and lists mixed), e.g.
//   QUILLET_WALK_SEEDS=1-50 build/test/tests/walk_tests
// To look into a failure: QUILLET_WALK_SCREENS=1 prints the screen of each check's first one,
// QUILLET_WALK_DEBUG=1 the full labels of each list that failed and a tree it could not read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "support/generated_store.h"
#include "support/temp_store.h"
#include "walk/screen_walk.h"

namespace quillet::walk {
namespace {

struct Size {
    std::uint16_t width, height;
};
// The sizes terminals open at, and two narrow ones: a run browser and a selection window
// over a tree of few columns.
constexpr Size kSizes[] = {{30, 12}, {45, 20}, {60, 20}, {80, 24}, {120, 40}, {200, 50}};

std::vector<std::uint64_t> seeds() {
    const char* given = std::getenv("QUILLET_WALK_SEEDS");
    if (given == nullptr || *given == '\0') return {4, 5, 29};
    std::vector<std::uint64_t> out;
    const std::string text = given;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        const std::uint64_t first = std::stoull(item.substr(0, dash));
        const std::uint64_t last = dash == std::string::npos ? first : std::stoull(item.substr(dash + 1));
        for (std::uint64_t s = first; s <= last; ++s) out.push_back(s);
        at = comma + 1;
    }
    return out;
}

class EveryScreen : public ::testing::TestWithParam<std::tuple<std::uint64_t, Size>> {};

TEST_P(EveryScreen, ReadsApartWholeAndClear) {
    const auto [seed, size] = GetParam();
    test_support::TempStore store;
    const test_support::GeneratedStore generated = test_support::add_generated_store(store, seed);
    for (const bool marks : {false, true}) {
        ScreenWalk walk(store, generated, size.width, size.height, marks);
        walk.run();
        EXPECT_GT(walk.frames(), 50u) << "the walk saw too few screens";
        for (const ScreenWalk::Failure& failure : walk.failures()) {
            ADD_FAILURE() << failure.text << " [" << failure.frames << " time" << (failure.frames == 1 ? "" : "s")
                          << "]";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EveryScreen, ::testing::Combine(::testing::ValuesIn(seeds()), ::testing::ValuesIn(kSizes)),
                         [](const auto& info) {
                             const Size size = std::get<1>(info.param);
                             return fmt::format("seed_{}_{}x{}", std::get<0>(info.param), size.width, size.height);
                         });

}  // namespace
}  // namespace quillet::walk
