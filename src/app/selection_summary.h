#pragma once
// What the dashboard and the Summary tab show for the tree selection: the whole
// store, a parent experiment with its children, or a leaf experiment with its runs; or,
// when the store could not be read for a new selection, only that it could not.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model.h"

namespace quillet {

// One metric's ranking of an experiment's child experiments.
struct MetricRanking {
    std::string metric;
    std::vector<std::pair<std::string, double>> entries;  // (child name, best final value), best first
    bool lower_is_better = true;
    bool operator==(const MetricRanking&) const = default;
};

// Nothing selected.
struct OverviewSummary {
    std::vector<Run> recent_runs;  // the five newest runs of the store
    std::int64_t leaf_experiment_count = 0;
    std::int64_t total_runs = 0;
    bool operator==(const OverviewSummary&) const = default;
};

// An experiment's own runs with their figures: the summary of a selected experiment that
// has no child among the loaded experiments, and a parent's own_runs.
struct LeafSummary {
    std::string name;
    std::vector<Run> runs;                               // copy of AppState::runs
    std::vector<std::vector<ScalarMetric>> run_metrics;  // per run, configured metric order
    std::vector<MetricAggregate> aggregates;             // configured metric order
    std::int64_t unique_configs = 0;
    bool operator==(const LeafSummary&) const = default;
};

// The selected experiment has child experiments among the loaded ones.
struct ParentSummary {
    std::string name;
    std::string path;
    std::optional<std::string> child_node_type;    // node type text of the first loaded child that has one
    std::int64_t descendant_experiment_count = 0;  // leaf experiments strictly below the path
    std::int64_t subtree_run_count = 0;
    std::vector<StatusCount> status_counts;
    std::vector<ChildRunCount> child_run_counts;
    std::vector<MetricRanking> rankings;  // configured metric order
    // The experiment's own runs, as a leaf's summary shows them: what the Summary tab draws
    // while one of them is selected. Absent when it has no run listed, or when their figures
    // could not be read: then own_runs_error holds why, which the Summary tab says, while the
    // dashboard still shows the parent (a run of its own it does not show cannot hide it).
    std::optional<LeafSummary> own_runs;
    std::optional<std::string> own_runs_error;
    bool operator==(const ParentSummary&) const = default;

    // Other names under which the views know these fields.
    const std::optional<std::string>& ranking_node_type() const { return child_node_type; }
    std::int64_t experiment_count() const { return descendant_experiment_count; }
    std::int64_t run_count() const { return subtree_run_count; }
};

// A read for a newly selected experiment (or for the overview, with nothing selected)
// failed: nothing of the previous selection is shown in its place, only what was selected
// and why its data cannot be shown.
struct UnreadableSummary {
    std::optional<std::string> experiment_name;  // absent: nothing is selected (the overview)
    std::string message;                         // the failed read's error message
    bool operator==(const UnreadableSummary&) const = default;
};

struct SelectionSummary {
    using Overview = OverviewSummary;
    using Parent = ParentSummary;
    using Leaf = LeafSummary;
    using Unreadable = UnreadableSummary;

    std::variant<Overview, Parent, Leaf, Unreadable> value;
    bool operator==(const SelectionSummary&) const = default;

    const Overview* overview() const { return std::get_if<Overview>(&value); }
    const Parent* parent() const { return std::get_if<Parent>(&value); }
    const Leaf* leaf() const { return std::get_if<Leaf>(&value); }
    const Unreadable* unreadable() const { return std::get_if<Unreadable>(&value); }
    // The summary of the selected experiment's own runs, a leaf's or a parent's (null when
    // the parent lists none, and for the overview and an unreadable selection).
    const Leaf* own_runs() const {
        if (const Leaf* l = leaf()) return l;
        if (const Parent* p = parent(); p && p->own_runs) return &*p->own_runs;
        return nullptr;
    }
};

}  // namespace quillet
