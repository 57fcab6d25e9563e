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
//
// The records the views look up while drawing (the selection window's labels, the status
// bar's running flag, the TODO scopes, the registry's run names) are read through
// `sync_after_own_writes`, which asks for the data version only when none is known or the
// program has opened a write connection since the last sync: a frame over an unchanged store
// runs no statement at all. The tracker's commits reach them through the live refresh, which
// syncs whenever the data version moved.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/curves.h"
#include "app/selection_summary.h"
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

// The store reads of a run's preview.
struct RunPreviewReads {
    std::vector<CurveSeries> curves;
    std::vector<RunParam> params;
    std::vector<Artifact> artifacts;
};

// One kind of read, kept per argument; with a capacity, past it the oldest entry goes.
template <typename Key, typename Value>
class KeptReads {
public:
    KeptReads() = default;
    explicit KeptReads(std::size_t capacity) : capacity_(capacity) {}

    const Value* find(const Key& key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    // `key` is not kept yet: the cache keeps a read only after find missed.
    void keep(const Key& key, const Value& value) {
        if (capacity_) {
            while (!order_.empty() && values_.size() >= *capacity_) {
                values_.erase(order_.front());
                order_.pop_front();
            }
            order_.push_back(key);
        }
        values_.emplace(key, value);
    }
    void clear() {
        values_.clear();
        order_.clear();
    }

private:
    std::optional<std::size_t> capacity_;  // none: every entry stays
    std::map<Key, Value> values_;
    std::deque<Key> order_;  // oldest first; only kept with a capacity
};

// One read without an argument, kept once.
template <typename Value>
class KeptRead {
public:
    const Value* find() const { return value_ ? &*value_ : nullptr; }
    void keep(const Value& value) { value_ = value; }
    void clear() { value_.reset(); }

private:
    std::optional<Value> value_;
};

class StoreCache {
public:
    // Reads the data version; drops every entry when it differs from the one they were read
    // at. A version that cannot be read drops them too, and nothing is kept or served until
    // a sync reads one again.
    void sync(const Db& db);
    // sync, but only when no version is known or one of the program's own edits has opened
    // a write connection since the last sync (write_connections_opened moved).
    void sync_after_own_writes(const Db& db);
    // Drops every entry and the version: for a store opened anew, whose connection's data
    // version may well repeat the old one's.
    void forget() { clear(); }
    // How many times the entries were dropped: what a view that keeps something made of
    // looked-up records (names cut apart) compares, to make it again when the records may
    // have changed.
    std::uint64_t generation() const { return generation_; }

    // The kept value for `key`, else the result of `read` (kept when it succeeded).
    template <typename Key, typename Value, typename Read>
    Result<Value> get(KeptReads<Key, Value>& reads, const Key& key, Read&& read) {
        return kept_or_read(reads.find(key), [&](const Value& value) { reads.keep(key, value); }, read);
    }
    // The kept value, else the result of `read` (kept when it succeeded).
    template <typename Value, typename Read>
    Result<Value> get(KeptRead<Value>& reads, Read&& read) {
        return kept_or_read(reads.find(), [&](const Value& value) { reads.keep(value); }, read);
    }

    KeptReads<std::string, std::vector<Run>> runs;                          // by experiment id
    KeptReads<std::string, std::vector<ScalarMetric>> latest_metrics;        // by run id
    KeptReads<std::pair<std::string, std::string>, ParentReads> parents;    // by (id, path)
    KeptReads<std::string, LeafReads> leaves;                               // by experiment id
    KeptRead<OverviewSummary> overview;                                     // the whole store
    // Curves can hold 10^5 points each: only the previews of the last few runs stay.
    KeptReads<std::string, RunPreviewReads> previews{8};                    // by run id
    // Records looked up by id while drawing; a store holds many, so the oldest go first.
    KeptReads<std::string, std::optional<Run>> run_records{4096};           // by run id
    KeptReads<std::string, std::optional<Experiment>> experiment_records{4096};  // by experiment id
    KeptRead<bool> any_running;                                            // a run is "running"

private:
    // Nothing is served or kept while no version is known (see sync).
    template <typename Value, typename Keep, typename Read>
    Result<Value> kept_or_read(const Value* kept, Keep&& keep, Read& read) {
        if (version_ && kept) return *kept;
        QTRY(Value value, read());
        if (version_) keep(value);
        return value;
    }
    void clear();

    std::optional<std::int64_t> version_;
    std::uint64_t writes_seen_ = 0;  // write_connections_opened at the last sync
    std::uint64_t generation_ = 0;   // times clear() dropped the entries
};

}  // namespace quillet
