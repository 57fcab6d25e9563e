/*
 * Checks that ListMemo computes its value again only when a label's text, its keep_from, the label
 * count or the MemoKey changes. Each case primes a fresh memo with the two-name list, then asks
 * again with the case's list. times_computed tells a hit from a recompute, and the returned value
 * must still be the join of the labels asked for.
 */
#include "ui/common/list_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// Joins the labels it was given, so that a wrong list kept shows in the value.
std::string joined(std::span<const text::CutLabel> labels) {
    std::string out;
    for (const text::CutLabel& label : labels) {
        out.append(label.text).append("@").append(std::to_string(label.keep_from)).append(";");
    }
    return out;
}

// next_from becomes every label's keep_from in the second call; computed_again says whether that
// call must run joined again.
struct Case {
    const char* what;
    std::vector<std::string> next;
    std::size_t next_from;
    MemoKey next_key;
    bool computed_again;
};

TEST(ListMemo, ComputesAgainOnlyWhenTheNamesTheirPartsOrTheKeyChange) {
    const std::vector<std::string> first{"train/loss", "val/loss"};
    const std::vector<Case> cases{
        {"the same names, rebuilt", {"train/loss", "val/loss"}, 0, {20}, false},
        {"one byte differs", {"train/loss", "val/lost"}, 0, {20}, true},
        {"a name more", {"train/loss", "val/loss", "val/acc"}, 0, {20}, true},
        {"a name fewer", {"train/loss"}, 0, {20}, true},
        {"the part kept longest moves", {"train/loss", "val/loss"}, 4, {20}, true},
        {"another width", {"train/loss", "val/loss"}, 0, {21}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListMemo<std::string> memo;
        // The memo sees the list as a count plus a function that builds label i on demand, so the
        // labels are compared one by one rather than as a stored vector.
        const auto get = [&](const std::vector<std::string>& names, std::size_t from, const MemoKey& key) {
            return memo.get(
                names.size(), [&](std::size_t i) { return text::CutLabel{names[i], from}; }, key, joined);
        };
        EXPECT_EQ(get(first, 0, {20}), "train/loss@0;val/loss@0;");
        const std::string value = get(c.next, c.next_from, c.next_key);
        // A hit leaves the count at the 1 from priming; any change in the labels or the key raises
        // it to 2.
        EXPECT_EQ(memo.times_computed(), c.computed_again ? 2u : 1u);
        std::vector<text::CutLabel> expected;
        for (const std::string& name : c.next) expected.push_back(text::CutLabel{name, c.next_from});
        EXPECT_EQ(value, joined(expected));
    }
}

}  // namespace
}  // namespace quillet
