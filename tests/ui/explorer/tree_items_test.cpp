#include "ui/explorer/tree_items.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "text/width.h"

namespace quillet {
namespace {

// Sibling names as a sweep stores them: a shared start and end around a part of their own (a
// counter, a word, CJK), some repeated, each name in one of two or three rooms (a marked row
// has two columns less than its siblings). Generated from fixed seeds, at every least room
// from 1 to 40.
struct Siblings {
    std::vector<std::string> names;
    std::vector<std::size_t> rooms;
    std::size_t own_part = 0;  // the widest part of its own a name has
};

Siblings generated(std::mt19937& random, std::size_t least_room) {
    static const std::vector<std::string> starts = {"temperature_value_", "lr_0.1_warmup_", "\u5b66\u7fd2\u7387_", "a"};
    static const std::vector<std::string> ends = {"_cosine_warmup_linear", "-long-horizon-rollout", "_\u8a55\u4fa1", ""};
    static const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "\u4e2d", "\u6587\u5b57"};
    const std::string& start = starts[random() % starts.size()];
    const std::string& end = ends[random() % ends.size()];
    Siblings s;
    const std::size_t count = 2 + random() % 10;
    for (std::size_t i = 0; i < count; ++i) {
        std::string own = random() % 2 ? fmt::format("{:03}", random() % 1000) : words[random() % words.size()];
        if (i > 0 && random() % 8 == 0) own = "";  // a name repeated below: same text, maybe another room
        s.own_part = std::max(s.own_part, text::display_width(own));
        s.names.push_back(own.empty() && i > 0 ? s.names[i - 1] : start + own + end);
        s.rooms.push_back(least_room + 2 * (random() % 3));
    }
    return s;
}

// Short names of a few letters in rooms of 1 to 5 columns, where a name cut in one room can
// read as another cut in another ("…d1" in 3 columns and in 2): the cuts of different rooms
// then give way to the least room's, which fits every row. No part of its own is promised.
Siblings generated_short(std::mt19937& random) {
    static const std::vector<std::string> pieces = {"ab", "d1", "1", "b"};
    Siblings s;
    const std::size_t count = 2 + random() % 6;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        for (std::size_t k = 2 + random() % 3; k > 0; --k) name += pieces[random() % pieces.size()];
        s.names.push_back(std::move(name));
        s.rooms.push_back(1 + random() % 5);
    }
    s.own_part = std::numeric_limits<std::size_t>::max();
    return s;
}

TEST(SiblingNamesInRooms, WholeWhereTheyFitCutToTheirOwnRoomAndApart) {
    std::mt19937 random(20250307);
    // Short names whose cuts in one room read as others' in another: found by generated_short.
    const std::vector<Siblings> meeting = {
        {{"d1abab", "1b", "d11d1", "1bd1", "1abd11", "1b1ab"}, {2, 1, 3, 1, 4, 2}, std::numeric_limits<std::size_t>::max()},
        {{"bd1d1", "ab1d1", "ab11ab", "babab", "1abd1ab", "abd1", "abbd1"},
         {5, 4, 4, 3, 4, 3, 2},
         std::numeric_limits<std::size_t>::max()},
    };
    for (std::size_t least = 0; least <= 40; ++least) {
        // The sweeps at each least room, and short names alike whose readings meet.
        const std::size_t rounds = least == 0 ? meeting.size() + 4000 : 60;
        for (std::size_t round = 0; round < rounds; ++round) {
            const Siblings s = least > 0             ? generated(random, least)
                               : round < meeting.size() ? meeting[round]
                                                        : generated_short(random);
            SCOPED_TRACE(testing::PrintToString(s.names) + " in " + testing::PrintToString(s.rooms));
            const std::vector<std::string_view> names(s.names.begin(), s.names.end());
            const std::vector<std::string> shown = sibling_names_in_rooms(names, s.rooms);
            ASSERT_EQ(shown.size(), names.size());
            bool every_cut_has_room = true;
            for (std::size_t i = 0; i < names.size(); ++i) {
                const bool fits = text::display_width(names[i]) <= s.rooms[i];
                if (fits) {
                    EXPECT_EQ(shown[i], names[i]) << "a name that fits its room shows whole";
                    continue;
                }
                EXPECT_LE(text::display_width(shown[i]), s.rooms[i]);
                // A part of its own between two "…", and no less room than the marked rows get.
                every_cut_has_room = every_cut_has_room && s.own_part < s.rooms[i] && s.rooms[i] >= s.own_part + 2;
            }
            if (!every_cut_has_room) continue;
            for (std::size_t a = 0; a < names.size(); ++a) {
                for (std::size_t b = a + 1; b < names.size(); ++b) {
                    if (names[a] == names[b]) continue;
                    EXPECT_NE(shown[a], shown[b]) << names[a] << " and " << names[b];
                }
            }
        }
    }
}

}  // namespace
}  // namespace quillet
