/*
 * Checks the pure helpers behind the summary tab's curve charts: grouping metric names by the text
 * before their last slash, cutting a name to its short form, sizing a chart from its area and
 * group count, resampling a curve with smooth_curve, and picking axis ranges from a set of curves.
 * Each test feeds fixed inputs straight to one helper and compares its result, mostly through case
 * tables whose first field labels the failure message. smooth_curve is checked from several sides:
 * output count and ends, values held within their segment's y range, NaN input, unordered steps
 * and a long unordered curve.
 */
#include "ui/summary/curve_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet {
namespace {

// One row of the grouping table: a label for the failure message, the names given, and the groups
// expected in order, each a title with its member names.
struct GroupCase {
    const char* what;
    std::vector<std::string> names;
    std::vector<CurveGroup> groups;
};

TEST(GroupCurveNames, GroupsByPrefixBeforeTheLastSlash) {
    // A name with no inner slash forms a group of its own titled by the whole name. Grouping uses
    // the last inner slash, so "a/b/c" and "a/b/d" share the title "a/b" while "a/x" goes to "a".
    const std::vector<GroupCase> cases = {
        {"prefix groups after a plain curve", {"lr", "train/acc", "train/loss"},
         {{"lr", {"lr"}}, {"train", {"train/acc", "train/loss"}}}},
        {"a single grouped curve keeps its group title", {"val/loss"}, {{"val", {"val/loss"}}}},
        {"plain name and prefix with the same text stay apart", {"a", "a/b"}, {{"a", {"a"}}, {"a", {"a/b"}}}},
        {"slash first or last is ungrouped", {"/loss", "loss/", "loss"},
         {{"/loss", {"/loss"}}, {"loss/", {"loss/"}}, {"loss", {"loss"}}}},
        {"last slash decides", {"a/b/c", "a/b/d", "a/x"}, {{"a/b", {"a/b/c", "a/b/d"}}, {"a", {"a/x"}}}},
        {"duplicates are added once", {"t/a", "t/a", "t/b"}, {{"t", {"t/a", "t/b"}}}},
        {"groups in first-seen order", {"b/1", "a/1", "b/2"}, {{"b", {"b/1", "b/2"}}, {"a", {"a/1"}}}},
        {"empty list", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(group_curve_names(c.names), c.groups) << c.what;
    }
}

TEST(CurveShortName, TakesThePartAfterTheLastInnerSlash) {
    // A slash as first or last character is not a separator, so "loss/" and "/loss" come back
    // whole, just as the grouping test leaves them ungrouped.
    EXPECT_EQ(curve_short_name("train/loss"), "loss");
    EXPECT_EQ(curve_short_name("a/b/c"), "c");
    EXPECT_EQ(curve_short_name("loss/"), "loss/");
    EXPECT_EQ(curve_short_name("/loss"), "/loss");
    EXPECT_EQ(curve_short_name("lr"), "lr");
}

TEST(CurveChartGeometry, WidthFollowsThePercentInSinglePrecision) {
    struct Case {
        std::uint16_t area;
        std::uint8_t percent;
        std::uint16_t width;
    };
    // The width is the percent of the area, capped at 100 % and raised to at least 20, even past
    // the area. For 100 at 53 % the expected 52 shows the percent taken as a single-precision
    // fraction: 0.53 as a float lies just below 0.53, so the product is a little under 53 and
    // truncates to 52. Likewise 300 at 21 % gives 62.
    const std::vector<Case> cases = {
        {100, 80, 80},
        {100, 250, 100},  // above 100 % behaves as 100 %
        {20, 50, 20},     // never below 20
        {10, 80, 20},     // even wider than the area
        {0, 80, 20},
        {100, 0, 20},
        // Single-precision products that truncate differently from double precision.
        {100, 29, 29},
        {100, 57, 57},
        {100, 53, 52},
        {300, 21, 62},
        {65535, 100, 65535},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(curve_chart_width(c.area, c.percent), c.width)
            << "area " << c.area << " percent " << int(c.percent);
    }
}

TEST(CurveChartGeometry, HeightByGroupCountUnlessConfigured) {
    // Without a configured height, the height drops by 2 per group from 12 for one group and stays
    // at 6 from four groups on. A configured height, even 0, is used as given.
    EXPECT_EQ(curve_chart_height(std::nullopt, 1), 12);
    EXPECT_EQ(curve_chart_height(std::nullopt, 2), 10);
    EXPECT_EQ(curve_chart_height(std::nullopt, 3), 8);
    EXPECT_EQ(curve_chart_height(std::nullopt, 4), 6);
    EXPECT_EQ(curve_chart_height(std::nullopt, 40), 6);
    EXPECT_EQ(curve_chart_height(std::uint16_t{20}, 4), 20);
    EXPECT_EQ(curve_chart_height(std::uint16_t{0}, 1), 0);
}

// Builds n points at steps i times step, with y from a sine plus i mod 3, so the values rise and
// fall unevenly between neighbours while x always increases.
std::vector<ChartPoint> line_of(std::size_t n, double step = 1.0) {
    std::vector<ChartPoint> pts;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * step;
        pts.emplace_back(x, std::sin(x) * 10 + static_cast<double>(i % 3));
    }
    return pts;
}

TEST(SmoothCurve, ProducesMaxOfFourNAndHundredPointsKeepingTheEnds) {
    for (std::size_t n : {3u, 25u, 30u, 100u}) {
        const auto pts = line_of(n);
        const auto out = smooth_curve(pts);
        // 3 and 25 points give the floor of 100; 30 points give 120 and 100 points give 400. The
        // ends equal the given ends exactly, and x never decreases for these ordered inputs.
        ASSERT_EQ(out.size(), std::max<std::size_t>(4 * n, 100)) << n;
        EXPECT_EQ(out.front(), pts.front()) << n;
        EXPECT_EQ(out.back(), pts.back()) << n;
        for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].first, out[i].first);
    }
}

TEST(SmoothCurve, ShortOrZeroSpanCurvesComeBackUnchanged) {
    const std::vector<ChartPoint> two = {{0, 1}, {5, 2}};
    EXPECT_EQ(smooth_curve(two), two);
    // Its first and last steps are both 3, so the span of x is zero and the curve comes back as
    // given even though its middle step differs.
    const std::vector<ChartPoint> flat_x = {{3, 1}, {4, 9}, {3, 2}};
    EXPECT_EQ(smooth_curve(flat_x), flat_x);
    EXPECT_TRUE(smooth_curve({}).empty());
}

TEST(SmoothCurve, ValuesStayWithinTheRangeOfTheirSegment) {
    // A sharp spike would overshoot without the clamp.
    const std::vector<ChartPoint> pts = {{0, 0}, {1, 0}, {2, 10}, {3, 0}, {4, 0}};
    for (const auto& [x, y] : smooth_curve(pts)) {
        // Segment k spans points k and k+1. Flooring x picks the segment, and the final x of 4 is
        // capped to segment 3 because there is no point past index 4.
        const auto seg = static_cast<std::size_t>(std::min(std::floor(x), 3.0));
        const double lo = std::min(pts[seg].second, pts[seg + 1].second);
        const double hi = std::max(pts[seg].second, pts[seg + 1].second);
        EXPECT_GE(y, lo) << x;
        EXPECT_LE(y, hi) << x;
    }
}

// The forward sweep must give exactly what searching every segment from the start gives;
// an unordered curve takes the search, an ordered one with repeated steps the sweep.
TEST(SmoothCurve, SweepMatchesTheSegmentSearch) {
    // The three points at step 2 put x = 2 inside several segments; the reference picks the first,
    // segment 0, whose y runs from 1 to 3. Six points give 24, under the floor, so 100 points are
    // produced.
    const std::vector<ChartPoint> repeated = {{0, 1}, {2, 3}, {2, 5}, {2, 4}, {7, 0}, {9, 2}};
    const std::vector<ChartPoint> unordered = {{0, 1}, {5, 3}, {2, 5}, {8, 4}, {3, 0}, {9, 2}};
    for (const auto* pts : {&repeated, &unordered}) {
        const auto out = smooth_curve(*pts);
        ASSERT_EQ(out.size(), 100u);
        for (const auto& [x, y] : out) {
            // Reference: first segment containing x.
            std::size_t c = 0;
            for (std::size_t k = 0; k + 1 < pts->size(); ++k) {
                if ((*pts)[k].first <= x && x <= (*pts)[k + 1].first) {
                    c = k;
                    break;
                }
            }
            const double y1 = (*pts)[c].second, y2 = (*pts)[c + 1].second;
            EXPECT_GE(y, std::min(y1, y2)) << x;
            EXPECT_LE(y, std::max(y1, y2)) << x;
        }
    }
}

TEST(SmoothCurve, NanNeighboursGiveNanWithoutCrashing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<ChartPoint> pts = {{0, nan}, {1, nan}, {2, nan}};
    // With every y NaN the count still follows the usual rule, and no produced value is a number.
    const auto out = smooth_curve(pts);
    ASSERT_EQ(out.size(), 100u);
    for (const auto& p : out) EXPECT_TRUE(std::isnan(p.second));
}

TEST(CurveAxisRanges, XStartsAtZeroAndYIsPadded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<ChartPoint> pts;
        std::optional<std::int64_t> ref;
        AxisRanges want;
    };
    // In the first case y spans 1 to 3, so a tenth of the span, 0.2, pads each side to 0.8 and
    // 3.2, while x starts at 0 whatever the first step is. A flat curve is padded by 0.1 on each
    // side, and a reference of 1000 stretches x to 999. When no value is finite, y falls back to
    // -0.1 to 0.1 while x still reaches the last step.
    const std::vector<Case> cases = {
        {"late steps still start at 0", {{100, 1}, {200, 3}}, std::nullopt, {0, 200, 0.8, 3.2}},
        {"flat values get 0.1", {{0, 5}, {1, 5}}, std::nullopt, {0, 1, 4.9, 5.1}},
        {"reference run widens x", {{0, 0}, {300, 1}}, 1000, {0, 999, -0.1, 1.1}},
        {"reference shorter than the curve", {{0, 0}, {300, 1}}, 10, {0, 300, -0.1, 1.1}},
        {"x at least 1", {{0, 2}}, std::nullopt, {0, 1, 1.9, 2.1}},
        {"non-finite values stay out of y", {{0, 1}, {2, 3}, {5, std::numeric_limits<double>::infinity()}},
         std::nullopt, {0, 5, 0.8, 3.2}},
        {"a tail gone NaN still counts toward x", {{0, 1}, {2, 3}, {50, nan}}, std::nullopt, {0, 50, 0.8, 3.2}},
        {"nothing finite", {{0, nan}}, std::nullopt, {0, 1, -0.1, 0.1}},
        {"nothing finite, late steps", {{0, nan}, {40, nan}}, std::nullopt, {0, 40, -0.1, 0.1}},
    };
    for (const auto& c : cases) {
        // The braces make a list that holds a pointer to this one curve.
        const auto r = curve_axis_ranges({&c.pts}, c.ref);
        EXPECT_DOUBLE_EQ(r.x_lo, c.want.x_lo) << c.what;
        EXPECT_DOUBLE_EQ(r.x_hi, c.want.x_hi) << c.what;
        EXPECT_DOUBLE_EQ(r.y_lo, c.want.y_lo) << c.what;
        EXPECT_DOUBLE_EQ(r.y_hi, c.want.y_hi) << c.what;
    }
}

// Values near the ends of the float range: a tenth of padding would make the span of the
// range overflow, so the padding is what still fits, and the range holds every value.
TEST(CurveAxisRanges, PaddingNeverMakesTheSpanOverflow) {
    const double max = std::numeric_limits<double>::max();
    struct Case {
        const char* what;
        std::vector<ChartPoint> pts;
        bool span_finite;
    };
    // For ±8.5e307 the span is 1.7e308. A tenth added on each side would make it 2.04e308, above
    // the largest double of about 1.8e308, so the padding must shrink. For ±1e308 the values alone
    // span 2e308, so even an unpadded range overflows.
    const std::vector<Case> cases = {
        {"alternating ±8.5e307", {{0, 8.5e307}, {1, -8.5e307}, {2, 8.5e307}}, true},
        {"the largest float and 0", {{0, max}, {1, 0}}, true},
        {"the largest float alone", {{0, max}}, true},
        {"±1e308: the values' own span overflows", {{0, 1e308}, {1, -1e308}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = curve_axis_ranges({&c.pts}, std::nullopt);
        for (const auto& [x, y] : c.pts) {
            EXPECT_LE(r.y_lo, y);
            EXPECT_GE(r.y_hi, y);
        }
        // The span is computed here and compared with the expectation, so in the last case an
        // infinite difference is the expected result.
        EXPECT_EQ(std::isfinite(r.y_hi - r.y_lo), c.span_finite) << r.y_lo << " " << r.y_hi;
    }
}

// Steps out of order: every produced point takes the first segment whose steps hold its x
// (or the last segment past the last step, the first otherwise), exactly as searching the
// segments from the start for each point does.
TEST(SmoothCurve, UnorderedStepsTakeTheFirstSegmentHoldingEachX) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Gives segment 0 when no segment holds x and x is not past the final step. Any comparison
    // with a NaN step is false, so segments touching one never match.
    const auto reference = [](const std::vector<ChartPoint>& p, double x) {
        std::size_t c = 0;
        for (std::size_t k = 0; k + 1 < p.size(); ++k) {
            if (p[k].first <= x && x <= p[k + 1].first) {
                c = k;
                break;
            }
        }
        if (x > p.back().first) c = p.size() - 2;
        return c;
    };
    std::vector<ChartPoint> zigzag;
    // Even i give step i and odd i give step 60 - i, so the steps alternate up and down and the
    // segments overlap heavily; y is i mod 7.
    for (int i = 0; i < 60; ++i) zigzag.emplace_back(i % 2 == 0 ? i : 60 - i, i % 7);
    const std::vector<std::pair<const char*, std::vector<ChartPoint>>> cases = {
        {"shuffled", {{0, 1}, {5, 3}, {2, 5}, {8, 4}, {3, 0}, {9, 2}}},
        {"descending", {{9, 0}, {7, 1}, {4, 5}, {1, 2}}},
        {"last step below the first", {{5, 0}, {9, 1}, {1, 5}, {6, 2}, {2, 7}}},
        {"overlapping segments", {{0, 0}, {10, 1}, {2, 2}, {8, 3}, {4, 4}, {6, 5}, {10, 6}}},
        {"a NaN step", {{0, 1}, {nan, 2}, {3, 3}, {1, 4}, {4, 5}}},
        {"an infinite last step", {{0, 1}, {3, 2}, {1, 3}, {inf, 4}}},
        {"zigzag", zigzag},
    };
    for (const auto& [what, pts] : cases) {
        SCOPED_TRACE(what);
        const auto out = smooth_curve(pts);
        ASSERT_EQ(out.size(), std::max<std::size_t>(4 * pts.size(), 100));
        for (const auto& [x, y] : out) {
            const std::size_t c = reference(pts, x);
            double lo = pts[c].second, hi = pts[c + 1].second;
            if (lo > hi) std::swap(lo, hi);
            // A NaN output is skipped rather than checked against the segment's range, as happens
            // around the NaN step.
            if (std::isnan(y)) continue;
            EXPECT_GE(y, lo) << x;
            EXPECT_LE(y, hi) << x;
        }
    }
}

// A long curve with its steps out of order is smoothed in one pass over its points and
// segments, not one search of the segments per produced point.
TEST(SmoothCurve, ALongUnorderedCurveIsSmoothedWithoutASearchPerPoint) {
    std::vector<ChartPoint> pts;
    const int n = 400'000;
    // Steps run from 399999 down to 0 and then to -1, so every step is below the one before it.
    for (int i = 0; i < n; ++i) pts.emplace_back(n - 1 - i, i % 2);  // descending steps
    pts.emplace_back(-1, 0.5);
    const auto out = smooth_curve(pts);
    // 400,001 points give 1,600,004 produced points, far above the floor of 100. The first
    // produced x is the first step and the last is -1, so the ends are kept as in the ordered
    // case.
    ASSERT_EQ(out.size(), 4 * pts.size());
    EXPECT_EQ(out.front().first, static_cast<double>(n - 1));
    EXPECT_EQ(out.back().first, -1.0);
}

}  // namespace
}  // namespace quillet
