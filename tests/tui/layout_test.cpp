/*
 * Checks the layout arithmetic. split_lengths shares a total out among a list of constraints, and
 * split lays those sizes side by side inside a Rect along one direction. The Rect helpers clamp at
 * zero and at 65535 rather than wrapping. Table cases are traced by name, so a failing expectation
 * names its case.
 */
#include <gtest/gtest.h>

#include "tui/layout.h"

namespace {

using tui::Constraint;

// One table row: the total to share, the constraints in order, and the sizes expected back, one
// per constraint.
struct SplitCase {
    const char* name;
    std::uint16_t total;
    std::vector<Constraint> constraints;
    std::vector<std::uint16_t> sizes;
};

TEST(Layout, SplitLengths) {
    // Percentages round down and the leftover columns go to the last piece. For 73 columns the
    // floors 13, 7, 8, 13, 21 and 8 add up to 70, so the last piece gets 8 + 3 = 11. For 65535 in
    // halves the floor is 32767 and the last piece takes 32768. Lengths that ask too much are cut
    // from the end, and a min piece takes what the others leave.
    const std::vector<SplitCase> cases = {
        {"30/70 of 80", 80, {Constraint::percentage(30), Constraint::percentage(70)}, {24, 56}},
        {"30/70 of 81: the spare column goes last", 81, {Constraint::percentage(30), Constraint::percentage(70)}, {24, 57}},
        {"30/70 of 7", 7, {Constraint::percentage(30), Constraint::percentage(70)}, {2, 5}},
        {"main area and status row", 24, {Constraint::min(0), Constraint::length(1)}, {23, 1}},
        {"one row high", 1, {Constraint::min(0), Constraint::length(1)}, {0, 1}},
        {"nothing at all", 0, {Constraint::min(0), Constraint::length(1)}, {0, 0}},
        {"too much asked: taken from the end", 10, {Constraint::length(6), Constraint::length(6)}, {6, 4}},
        {"min takes what is left", 10, {Constraint::length(2), Constraint::min(3), Constraint::length(2)}, {2, 6, 2}},
        {"percentages above 100 count as 100", 10, {Constraint::percentage(250)}, {10}},
        {"registry columns", 73,
         {Constraint::percentage(18), Constraint::percentage(10), Constraint::percentage(12), Constraint::percentage(18),
          Constraint::percentage(30), Constraint::percentage(12)},
         {13, 7, 8, 13, 21, 11}},
        {"huge total", 65535, {Constraint::percentage(50), Constraint::percentage(50)}, {32767, 32768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sizes = tui::split_lengths(c.total, c.constraints);
        EXPECT_EQ(sizes, c.sizes);
        // The uint16 pieces are summed in an unsigned, so totals near 65535 add up without
        // wrapping.
        unsigned sum = 0;
        for (auto s : sizes) sum += s;
        EXPECT_EQ(sum, c.total) << "pieces must cover the area exactly";
    }
}

TEST(Layout, SplitPlacesPiecesSideBySide) {
    const tui::Rect area{5, 2, 80, 10};
    // The second piece starts where the first ends, at x 5 + 24 = 29, and both keep the area's y
    // and height.
    const auto h = tui::split(area, tui::Direction::Horizontal, {Constraint::percentage(30), Constraint::percentage(70)});
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0], (tui::Rect{5, 2, 24, 10}));
    EXPECT_EQ(h[1], (tui::Rect{29, 2, 56, 10}));
    // Vertically, min(0) takes 10 - 1 = 9 rows, so the one-row piece sits at y 2 + 9 = 11.
    const auto v = tui::split(area, tui::Direction::Vertical, {Constraint::min(0), Constraint::length(1)});
    EXPECT_EQ(v[0], (tui::Rect{5, 2, 80, 9}));
    EXPECT_EQ(v[1], (tui::Rect{5, 11, 80, 1}));
}

TEST(Geometry, SaturatesInsteadOfWrapping) {
    const tui::Rect r{3, 4, 1, 1};
    // A 1 x 1 rect has no room for a one-cell margin, so its inner size saturates to zero and the
    // position is kept. A 10 x 5 rect loses one cell on every side.
    EXPECT_EQ(r.inner(), (tui::Rect{3, 4, 0, 0}));
    EXPECT_TRUE(r.inner(5).empty());
    EXPECT_EQ((tui::Rect{0, 0, 10, 5}).inner(), (tui::Rect{1, 1, 8, 3}));
    const tui::Rect edge{65530, 65530, 100, 100};
    // 65530 + 100 would pass 65535, so right() stops at 65535.
    EXPECT_EQ(edge.right(), 65535);
    EXPECT_EQ((tui::Rect{0, 0, 10, 10}).intersection(tui::Rect{20, 20, 5, 5}).area(), 0u);
    EXPECT_EQ((tui::Rect{0, 0, 10, 10}).intersection(tui::Rect{5, 5, 10, 10}), (tui::Rect{5, 5, 5, 5}));
    // Centering splits the spare space evenly: (80 - 50) / 2 = 15 and (24 - 22) / 2 = 1. An area
    // smaller than the requested size comes back unchanged.
    EXPECT_EQ((tui::Rect{0, 0, 80, 24}).centered(50, 22), (tui::Rect{15, 1, 50, 22}));
    EXPECT_EQ((tui::Rect{0, 0, 3, 3}).centered(50, 22), (tui::Rect{0, 0, 3, 3}));
    EXPECT_EQ(tui::sat_sub(2, 5), 0);
    EXPECT_EQ(tui::sat_add(65000, 1000), 65535);
}

}  // namespace
