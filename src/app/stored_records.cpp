// The records the views look up while drawing, read through the store cache.
#include "app/app_state.h"

namespace quillet {

// Each lookup syncs first, so a record kept before one of the program's own edits is not served
// after it. A missing record (nullopt) is a successful read and is kept like any other.
Result<std::optional<Run>> AppState::stored_run(const std::string& id) const {
    store_cache_.sync_after_own_writes(db);
    return store_cache_.get(store_cache_.run_records, id, [&] { return db.get_run(id); });
}

Result<std::optional<Experiment>> AppState::stored_experiment(const std::string& id) const {
    store_cache_.sync_after_own_writes(db);
    return store_cache_.get(store_cache_.experiment_records, id, [&] { return db.get_experiment(id); });
}

// The sync comes first so that a drop caused by the program's own writes has already bumped the
// generation the caller compares.
std::uint64_t AppState::stored_records_generation() const {
    store_cache_.sync_after_own_writes(db);
    return store_cache_.generation();
}

Result<bool> AppState::any_run_running() const {
    store_cache_.sync_after_own_writes(db);
    return store_cache_.get(store_cache_.any_running, [&] { return db.has_running_runs(); });
}

// A lookup that fails counts as stored: only a successful read that finds nothing returns false.
bool AppState::record_is_stored(EditTable table, const std::string& id) const {
    if (table == EditTable::Runs) {
        const auto run = stored_run(id);
        return !run.ok() || run->has_value();
    }
    const auto experiment = stored_experiment(id);
    return !experiment.ok() || experiment->has_value();
}

}  // namespace quillet
