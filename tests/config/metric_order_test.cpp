/*
 * Checks MetricOrder, read from config text, and the order it gives to metric names. Per the
 * cases, from_text trims Unicode white space and takes exactly "alpha" or "rev_alpha" as the
 * built-in orders. Any other text is split on ">" into a custom list, with each part trimmed and
 * empty parts dropped; when no part is left, it falls back to alpha. sort_metrics sorts a list of
 * names in place by that order, and metric_cmp returns the three-way comparison behind it.
 */
#include "config/metric_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using Names = std::vector<std::string>;

struct TextCase {
    const char* text;
    MetricOrder order;
};

TEST(MetricOrderText, Reading) {
    // Keywords are case-sensitive and only the whole text counts, so "Alpha" and "rev_alpha >
    // loss" become custom lists. Repeated names stay in the list, and inner spaces such as the one
    // in "val loss" are kept.
    const std::vector<TextCase> cases = {
        {"alpha", MetricOrder::alpha()},
        {" alpha ", MetricOrder::alpha()},
        {"\xE3\x80\x80" "rev_alpha\t", MetricOrder::rev_alpha()},  // ideographic space is white space
        {"Alpha", MetricOrder::custom({"Alpha"})},
        {"ALPHA", MetricOrder::custom({"ALPHA"})},
        {"rev_alpha > loss", MetricOrder::custom({"rev_alpha", "loss"})},
        {"", MetricOrder::alpha()},
        {"   ", MetricOrder::alpha()},
        {">", MetricOrder::alpha()},
        {" > > ", MetricOrder::alpha()},
        {"loss > acc > loss", MetricOrder::custom({"loss", "acc", "loss"})},
        {"val loss>acc", MetricOrder::custom({"val loss", "acc"})},
        {">loss>", MetricOrder::custom({"loss"})},
        {"a\xC2\xA0>\xE2\x80\x83" "b", MetricOrder::custom({"a", "b"})},  // no-break and em spaces trimmed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MetricOrder::from_text(c.text), c.order) << "'" << c.text << "'";
    }
}

struct SortCase {
    const char* name;
    MetricOrder order;
    Names input;
    Names sorted;
};

TEST(SortMetrics, Orders) {
    // Alpha compares bytes, so "Zeta" comes before "acc", and a UTF-8 name, whose bytes are above
    // 0x7F, comes after "z". In a custom order the listed names come first in list order and the
    // rest ascend byte-wise. A repeated entry keeps its first position, and equal names end up
    // side by side.
    const std::vector<SortCase> cases = {
        {"alpha is byte-wise", MetricOrder::alpha(), {"loss/val", "acc", "Zeta", "loss"},
         {"Zeta", "acc", "loss", "loss/val"}},
        {"rev_alpha", MetricOrder::rev_alpha(), {"acc", "Zeta", "loss", "loss/val"},
         {"loss/val", "loss", "acc", "Zeta"}},
        {"custom first, the rest ascending", MetricOrder::custom({"val_loss", "acc"}),
         {"b", "acc", "val_loss", "Z", "a"}, {"val_loss", "acc", "Z", "a", "b"}},
        {"duplicate entry has no effect", MetricOrder::custom({"loss", "acc", "loss"}), {"acc", "loss"},
         {"loss", "acc"}},
        {"duplicate names stay side by side", MetricOrder::custom({"x"}), {"b", "x", "a", "x"},
         {"x", "x", "a", "b"}},
        {"non-ASCII bytes sort after ASCII", MetricOrder::alpha(), {"\xC3\xA9", "z"}, {"z", "\xC3\xA9"}},
        {"empty list", MetricOrder::alpha(), {}, {}},
        {"one name", MetricOrder::rev_alpha(), {"x"}, {"x"}},
        {"empty custom list compares like alpha", MetricOrder::custom({}), {"b", "a"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        Names names = c.input;
        sort_metrics(names, c.order);
        EXPECT_EQ(names, c.sorted) << c.name;
    }
}

// Listed names are less than unlisted ones, so "zzz" against "acc" is greater. Names outside the
// list compare byte-wise, and a name equals itself.
TEST(MetricCmp, ThreeWay) {
    MetricOrder order = MetricOrder::custom({"loss", "acc"});
    auto cmp = metric_cmp(order);
    EXPECT_EQ(cmp("loss", "acc"), std::strong_ordering::less);
    EXPECT_EQ(cmp("acc", "loss"), std::strong_ordering::greater);
    EXPECT_EQ(cmp("acc", "acc"), std::strong_ordering::equal);
    EXPECT_EQ(cmp("zzz", "acc"), std::strong_ordering::greater);
    EXPECT_EQ(cmp("acc", "aaa"), std::strong_ordering::less);
    EXPECT_EQ(cmp("b", "a"), std::strong_ordering::greater);
}

}  // namespace
}  // namespace quillet
