#include "ui/explorer/tree_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/temp_store.h"
#include "text/width.h"
#include "ui/common/theme.h"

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

// Every item of two trees, in depth-first order: its path of identifiers and its text.
std::vector<std::pair<std::string, tui::Line>> all_rows(const tui::Tree& tree) {
    std::vector<std::pair<std::string, tui::Line>> out;
    std::vector<std::pair<std::string, const tui::TreeItem*>> pending;
    for (auto it = tree.items().rbegin(); it != tree.items().rend(); ++it) pending.emplace_back("", &*it);
    while (!pending.empty()) {
        auto [above, item] = pending.back();
        pending.pop_back();
        const std::string path = above + "/" + item->identifier();
        out.emplace_back(path, item->text());
        for (auto it = item->children().rbegin(); it != item->children().rend(); ++it) pending.emplace_back(path, &*it);
    }
    return out;
}

// A change of marks makes again only the rows it touches in the tree kept: after every change
// each row must read as in a tree built afresh with the same marks. Sibling names alike in a
// narrow panel are cut apart, so that a mark's two columns change how siblings are cut.
TEST(TreeItemsMemo, AfterMarkChangesEveryRowReadsAsABuildAfresh) {
    test_support::TempStore store;
    std::mt19937 random(20260101);
    int made = 0;
    const auto add = [&](const std::string& path, std::optional<std::string> parent) {
        const std::string id = "e" + std::to_string(made++);
        store.add_experiment(id, path, parent);
        return id;
    };
    const std::string root = add("sweep", std::nullopt);
    std::vector<std::string> ids = {root};
    static const std::vector<std::string> middles = {"alpha", "beta", "gamma", "001", "002", "0010",
                                                     "\u4e2d", "\u6587\u5b57", "x"};
    for (int i = 0; i < 40; ++i) {
        // Names alike but for a part in their middle, some twice, some with children.
        const std::string& parent = ids[random() % std::min<std::size_t>(ids.size(), 6)];
        const std::string name = "temperature_" + middles[random() % middles.size()] + "_cosine_warmup";
        ids.push_back(add("sweep/" + std::to_string(i) + "/" + name, parent));
    }
    store.exec("UPDATE experiments SET status = 'archived' WHERE id IN ('e3', 'e9')");
    auto created = AppState::create(store.open_db(), store.dir());
    ASSERT_TRUE(created.ok()) << created.error().message();
    AppState& state = *created;
    state.show_archived = true;
    state.refresh_after_edit();
    const Theme theme;
    for (std::uint16_t width = 14; width <= 48; width += 2) {
        const TreeRoom room{width, width % 4 == 0};
        SCOPED_TRACE(room.width);
        state.marked_experiments.clear();
        TreeItemsMemo kept;
        ASSERT_NE(kept.get(state, theme, room), nullptr);
        for (int change = 0; change < 40; ++change) {
            // One experiment more or less marked, now and then several at once.
            for (int k = 0; k < (change % 5 == 4 ? 4 : 1); ++k) {
                const std::string& id = ids[random() % ids.size()];
                if (!state.marked_experiments.erase(id)) state.marked_experiments.insert(id);
            }
            SCOPED_TRACE(testing::PrintToString(state.marked_experiments));
            TreeItemsMemo fresh;
            const tui::Tree* fresh_tree = fresh.get(state, theme, room);
            const tui::Tree* kept_tree = kept.get(state, theme, room);
            ASSERT_TRUE(fresh_tree && kept_tree);
            ASSERT_EQ(all_rows(*kept_tree), all_rows(*fresh_tree));
        }
        EXPECT_EQ(kept.times_built(), 1u) << "a change of marks builds no tree afresh";
    }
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
