#include "app/store_cache.h"

namespace quillet {

void StoreCache::sync(const Db& db) {
    const Result<std::int64_t> version = db.data_version();
    if (version.ok() && version_ && *version_ == *version) return;
    clear();
    if (version.ok()) version_ = *version;
}

void StoreCache::clear() {
    version_.reset();
    runs.clear();
    latest_metrics.clear();
    parents.clear();
    leaves.clear();
    overview.clear();
    previews.clear();
}

}  // namespace quillet
