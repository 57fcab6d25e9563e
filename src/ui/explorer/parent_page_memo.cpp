/*
 * Gives ParentPageMemo its key comparison and its copy of a parent: same_parent_page decides
 * whether the kept lines still stand, and page_fields builds the copy the lines are made from.
 * Both must name the same fields. A field copied but not compared could leave stale lines
 * standing, and one compared but not copied would never match, so the page would rebuild every
 * frame.
 */
#include "ui/explorer/parent_page_memo.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace quillet {

namespace {

bool same_entries(const MetricRanking& a, const MetricRanking& b) {
    return std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(),
                      [](const auto& x, const auto& y) {
                          // Values compare by bits, not ==: a NaN equals itself this way, so a
                          // page showing one is not rebuilt every frame; 0.0 and -0.0 count as
                          // different.
                          return x.first == y.first &&
                                 std::bit_cast<std::uint64_t>(x.second) == std::bit_cast<std::uint64_t>(y.second);
                      });
}

bool same_rankings(const std::vector<MetricRanking>& a, const std::vector<MetricRanking>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MetricRanking& x, const MetricRanking& y) {
        return x.metric == y.metric && x.lower_is_better == y.lower_is_better && same_entries(x, y);
    });
}

}  // namespace

bool same_parent_page(const ParentSummary& a, const ParentSummary& b) {
    return a.name == b.name && a.path == b.path && a.child_node_type == b.child_node_type &&
           a.descendant_experiment_count == b.descendant_experiment_count &&
           a.subtree_run_count == b.subtree_run_count && a.status_counts == b.status_counts &&
           a.child_run_counts == b.child_run_counts && same_rankings(a.rankings, b.rankings);
}

ParentSummary ParentPageMemo::page_fields(const ParentSummary& parent) {
    ParentSummary fields;
    fields.name = parent.name;
    fields.path = parent.path;
    fields.child_node_type = parent.child_node_type;
    fields.descendant_experiment_count = parent.descendant_experiment_count;
    fields.subtree_run_count = parent.subtree_run_count;
    fields.status_counts = parent.status_counts;
    fields.child_run_counts = parent.child_run_counts;
    fields.rankings = parent.rankings;
    return fields;
}

}  // namespace quillet
