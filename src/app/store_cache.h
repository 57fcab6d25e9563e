#pragma once
// Store reads kept while the store stays as they found it, so that going back to an
// experiment or a run reads nothing again. Every entry was read at the data version the
// cache holds; `sync` asks Db::data_version and drops them all when any connection has
// committed since: the tracker's commits, and the program's own edits, which run on
// connections of their own. An entry is therefore exactly what reading again would return.
//
// Callers sync at the moment of use, before the reads the cache may save, and inside their
// read transaction when there is one: the version is then that of the state the reads see.
// Without a transaction a commit can land between the version and a read; the entry then
// holds a newer state than its version says, and the next sync drops it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/curves.h"
#include "db/db.h"
#include "error.h"
#include "model.h"

namespace quillet {

// The store reads of a parent experiment's summary.
struct ParentReads {
    std::vector<ChildBest> child_bests;
    std::int64_t descendant_experiment_count = 0;
    std::int64_t subtree_run_count = 0;
    std::vector<StatusCount> status_counts;
    std::vector<ChildRunCount> child_run_counts;
};

// The store reads of a leaf experiment's summary besides its runs' latest metrics.
struct LeafReads {
    std::vector<MetricAggregate> aggregates;
    std::int64_t unique_configs = 0;
};

// The store reads of the summary of the whole store.
struct OverviewReads {
    std::int64_t leaf_experiment_count = 0;
    std::int64_t total_runs = 0;
    std::vector<Run> recent_runs;
};

// The store reads of a run's preview.
struct RunPreviewReads {
    std::vector<CurveSeries> curves;
    std::vector<RunParam> params;
    std::vector<Artifact> artifacts;
};

// One kind of read, kept per argument; past `capacity` entries the oldest goes.
template <typename Key, typename Value>
class KeptReads {
public:
    explicit KeptReads(std::size_t capacity = std::numeric_limits<std::size_t>::max()) : capacity_(capacity) {}

    const Value* find(const Key& key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    void keep(const Key& key, const Value& value) {
        if (values_.count(key)) return;
        while (!order_.empty() && values_.size() >= capacity_) {
            values_.erase(order_.front());
            order_.pop_front();
        }
        values_.emplace(key, value);
        order_.push_back(key);
    }
    void clear() {
        values_.clear();
        order_.clear();
    }

private:
    std::size_t capacity_;
    std::map<Key, Value> values_;
    std::deque<Key> order_;  // oldest first
};

class StoreCache {
public:
    // Reads the data version; drops every entry when it differs from the one they were read
    // at. A version that cannot be read drops them too, and nothing is kept or served until
    // a sync reads one again.
    void sync(const Db& db);

    // The kept value for `key`, else the result of `read` (kept when it succeeded).
    template <typename Key, typename Value, typename Read>
    Result<Value> get(KeptReads<Key, Value>& reads, const Key& key, Read&& read) {
        if (version_) {
            if (const Value* kept = reads.find(key)) return *kept;
        }
        QTRY(Value value, read());
        if (version_) reads.keep(key, value);
        return value;
    }

    KeptReads<std::string, std::vector<Run>> runs;                          // by experiment id
    KeptReads<std::string, std::vector<ScalarMetric>> latest_metrics;        // by run id
    KeptReads<std::pair<std::string, std::string>, ParentReads> parents;    // by (id, path)
    KeptReads<std::string, LeafReads> leaves;                               // by experiment id
    KeptReads<bool, OverviewReads> overview;                                // one entry
    // Curves can hold 10^5 points each: only the previews of the last few runs stay.
    KeptReads<std::string, RunPreviewReads> previews{8};                    // by run id

private:
    void clear();

    std::optional<std::int64_t> version_;
};

}  // namespace quillet
