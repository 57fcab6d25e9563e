/*
 * Keeps the cache in step with Db::data_version: sync drops every entry on a changed or unreadable
 * version, and sync_after_own_writes skips even that query unless a write connection opened since.
 */
#include "app/store_cache.h"

namespace quillet {

void StoreCache::sync(const Db& db) {
    // Recorded before the version is read, so this sync counts as having seen every write
    // connection opened so far.
    writes_seen_ = write_connections_opened();
    const Result<std::int64_t> version = db.data_version();
    if (version.ok() && version_ && *version_ == *version) return;
    // After a failed read version_ stays reset, so kept_or_read neither serves nor keeps anything.
    clear();
    if (version.ok()) version_ = *version;
}

void StoreCache::sync_after_own_writes(const Db& db) {
    if (version_ && writes_seen_ == write_connections_opened()) return;
    sync(db);
}

void StoreCache::clear() {
    ++generation_;
    version_.reset();
    runs.clear();
    latest_metrics.clear();
    parents.clear();
    leaves.clear();
    overview.clear();
    previews.clear();
    run_records.clear();
    experiment_records.clear();
    any_running.clear();
}

}  // namespace quillet
