// Building the selection summary. Each variant is built whole in local values
// and replaces the summary only after every read succeeded.
#include "app/selection_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/app_state.h"
#include "app/read_snapshot.h"
#include "app/store_cache.h"

namespace quillet {
namespace {

Result<OverviewSummary> read_overview(const Db& db) {
    OverviewSummary o;
    QTRY(o.leaf_experiment_count, db.count_leaf_experiments());
    QTRY(o.total_runs, db.count_all_runs());
    QTRY(o.recent_runs, db.recent_runs(5));
    return o;
}

Result<ParentReads> read_parent(const Db& db, const Experiment& e) {
    ParentReads p;
    QTRY(p.child_bests, db.child_best_metrics(e.id));
    QTRY(p.descendant_experiment_count, db.count_descendant_experiments(e.path));
    QTRY(p.subtree_run_count, db.count_runs_for_subtree(e.path));
    QTRY(p.status_counts, db.runs_by_status_for_subtree(e.path));
    QTRY(p.child_run_counts, db.run_counts_by_child(e.id));
    return p;
}

Result<LeafReads> read_leaf(const Db& db, const Experiment& e) {
    LeafReads l;
    QTRY(l.aggregates, db.aggregate_final_metrics(e.id));
    QTRY(l.unique_configs, db.count_unique_configs(e.id));
    return l;
}

// Better values first. NaN (a child whose runs all diverged) comes after every number
// whichever the direction, and NaNs tie, so the order stays a strict weak ordering.
bool ranks_before(double a, double b, bool lower_is_better) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return lower_is_better ? a < b : a > b;
}

std::vector<MetricRanking> build_rankings(const std::vector<ChildBest>& bests,
                                          const MetricsConfig& metrics) {
    // Group by metric name, keeping the query's order within each metric.
    std::vector<MetricRanking> rankings;
    std::map<std::string, std::size_t> slot;
    for (const ChildBest& best : bests) {
        auto [it, inserted] = slot.try_emplace(best.metric_name, rankings.size());
        if (inserted) {
            MetricRanking r;
            r.metric = best.metric_name;
            r.lower_is_better = is_lower_better(best.metric_name, metrics.minimize, metrics.maximize);
            rankings.push_back(std::move(r));
        }
        MetricRanking& r = rankings[it->second];
        r.entries.emplace_back(best.child_name, r.lower_is_better ? best.min : best.max);
    }
    for (MetricRanking& r : rankings) {
        std::stable_sort(r.entries.begin(), r.entries.end(), [&r](const auto& a, const auto& b) {
            return ranks_before(a.second, b.second, r.lower_is_better);
        });
    }
    // Metric names are distinct, so ordering the rankings by their names' places
    // in the sorted name list is the configured metric order.
    std::vector<std::string> names;
    names.reserve(rankings.size());
    for (const MetricRanking& r : rankings) names.push_back(r.metric);
    sort_metrics(names, metrics.order);
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < names.size(); ++i) position.emplace(names[i], i);
    std::stable_sort(rankings.begin(), rankings.end(), [&](const auto& a, const auto& b) {
        return position[a.metric] < position[b.metric];
    });
    return rankings;
}

}  // namespace

// The store reads come from the cache while the store is unchanged since they were made;
// what is built from them (the copies of loaded records, the rankings, the orders of the
// configuration) is made anew on every call, exactly as from fresh reads.
Status AppState::refresh_selection_summary() {
    ReadSnapshot snapshot(db);
    store_cache_.sync(db);
    if (!selected_experiment_) {
        auto overview = store_cache_.get(store_cache_.overview, [&] { return read_overview(db); });
        if (!overview.ok()) return summary_read_failed(std::nullopt, std::nullopt, std::move(overview).error());
        selection_summary.value = std::move(overview).value();
        summary_of_.reset();
        return {};
    }
    const Experiment* selected = current_experiment();
    if (!selected) return {};
    const Experiment e = *selected;
    // Built only from what was read for this experiment: a failed read of its runs is its
    // summary's failure too, whichever variant it would have been.
    if (runs_read_error_ && runs_of_ == e.id) return summary_read_failed(e.id, e.name, *runs_read_error_);
    Status built = build_selection_summary(e);
    if (!built.ok()) return summary_read_failed(e.id, e.name, std::move(built).error());
    summary_of_ = e.id;
    return {};
}

Status AppState::summary_read_failed(const std::optional<std::string>& target,
                                     const std::optional<std::string>& experiment_name, Error error) {
    // A rebuild of what is shown keeps it, but for the page saying it could not be read,
    // which follows the experiment's name and the error as they are now (notified once, when
    // the selection came); a new selection shows nothing of the one before.
    if (summary_of_ == target) {
        if (selection_summary.unreadable()) {
            selection_summary.value = SelectionSummary::Unreadable{experiment_name, error.message()};
        }
        return error;
    }
    selection_summary.value = SelectionSummary::Unreadable{experiment_name, error.message()};
    summary_of_ = target;
    // A parent keeps the preview of the leaf before it; an unreadable one keeps none that is
    // not of its own runs.
    if (preview_run && !index_of_id(runs, *preview_run)) clear_preview();
    notify_failure("Read", error);
    return error;
}

Status AppState::build_selection_summary(const Experiment& e) {
    if (!has_loaded_children(e.id)) {
        QTRY(SelectionSummary::Leaf leaf, build_own_runs_summary(e));
        selection_summary.value = std::move(leaf);
        return {};
    }
    SelectionSummary::Parent p;
    for (const std::size_t child : experiments.children_of(e.id)) {
        if (const auto& type = experiments[child].node_type) {
            p.child_node_type = type->text();
            break;
        }
    }
    QTRY(ParentReads reads, store_cache_.get(store_cache_.parents, std::pair(e.id, e.path),
                                             [&] { return read_parent(db, e); }));
    // A parent without runs of its own reads no more than the dashboard shows of it.
    if (!runs.empty()) {
        auto own = build_own_runs_summary(e);
        if (own.ok()) {
            p.own_runs = std::move(own).value();
        } else {
            p.own_runs_error = own.error().message();
        }
    }
    p.rankings = build_rankings(reads.child_bests, config.metrics);
    p.name = e.name;
    p.path = e.path;
    p.descendant_experiment_count = reads.descendant_experiment_count;
    p.subtree_run_count = reads.subtree_run_count;
    p.status_counts = std::move(reads.status_counts);
    p.child_run_counts = std::move(reads.child_run_counts);
    selection_summary.value = std::move(p);
    return {};
}

Result<LeafSummary> AppState::build_own_runs_summary(const Experiment& e) {
    SelectionSummary::Leaf leaf;
    const auto cmp = metric_cmp(config.metrics.order);
    auto by_name = [&](const auto& a, const auto& b) { return cmp(a.name, b.name) < 0; };
    leaf.run_metrics.reserve(runs.size());
    for (const Run& run : runs) {
        QTRY(std::vector<ScalarMetric> latest, latest_metrics_of(run.id));
        std::stable_sort(latest.begin(), latest.end(), by_name);
        leaf.run_metrics.push_back(std::move(latest));
    }
    QTRY(LeafReads reads, store_cache_.get(store_cache_.leaves, e.id, [&] { return read_leaf(db, e); }));
    leaf.aggregates = std::move(reads.aggregates);
    std::stable_sort(leaf.aggregates.begin(), leaf.aggregates.end(), by_name);
    leaf.name = e.name;
    leaf.runs = runs;
    leaf.unique_configs = reads.unique_configs;
    return leaf;
}

Result<std::vector<ScalarMetric>> AppState::latest_metrics_of(const std::string& run_id) {
    return store_cache_.get(store_cache_.latest_metrics, run_id, [&] { return db.get_latest_metrics(run_id); });
}

}  // namespace quillet
