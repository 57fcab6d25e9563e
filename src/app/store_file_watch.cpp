// The live refresh's look at the store file itself: removed, replaced, or rewritten in place.
#include <fmt/format.h>

#include "app/app_state.h"
#include "db/store_file.h"

namespace quillet {

void AppState::store_unusable(NotificationLevel level, std::string notice) {
    store_unusable_ = true;
    if (store_unusable_notice_ == notice) return;
    store_unusable_notice_ = notice;
    notify(level, std::move(notice));
}

StoreFileCheck AppState::check_store_file() {
    if (!db.opened_file()) return StoreFileCheck::Unchanged;
    const std::filesystem::path path = db_path();
    Result<std::optional<StoreFileStamp>> stat = stat_store_file(path);
    if (!stat.ok()) {
        store_unusable(NotificationLevel::Error, fmt::format("Store unreadable: {}", stat.error().message()));
        return StoreFileCheck::Unusable;
    }
    if (!stat->has_value()) {
        // Whatever is made at the path from now on is another store, even on the same inode.
        store_gone_since_open_ = true;
        store_file_seen_.reset();
        store_unusable(NotificationLevel::Error, fmt::format("Store removed: {}", path.string()));
        return StoreFileCheck::Unusable;
    }
    const StoreFileStamp now = **stat;
    const bool other_file = store_gone_since_open_ || !now.same_file(*db.opened_file());
    bool rewritten = false;
    if (!other_file && !store_unusable_ && store_file_seen_ && now != *store_file_seen_) {
        // SQLite's own writes to the main file (a checkpoint) come with a commit; contents
        // that changed while the data version stayed were written past SQLite, and the
        // connection's pages may be of the old contents.
        const Result<std::int64_t> version = db.data_version();
        rewritten = !version.ok() || *version == last_data_version;
    }
    if (!other_file && !store_unusable_ && !rewritten) {
        store_file_seen_ = now;
        return StoreFileCheck::Unchanged;
    }
    if (Status reopened = reopen_store(); !reopened.ok()) {
        store_file_seen_ = now;
        store_unusable(NotificationLevel::Error, fmt::format("Store unreadable: {}", reopened.error().message()));
        return StoreFileCheck::Unusable;
    }
    if (other_file) notify(NotificationLevel::Warn, fmt::format("Store replaced: {}", path.string()));
    return StoreFileCheck::Reopened;
}

Status AppState::reopen_store() {
    // The new connections are open before the old ones close: the old reader's last close
    // then finds the file shared and checkpoints nothing into it.
    QTRY(Db reopened, Db::open(db_path()));
    db = std::move(reopened);
    store_file_seen_ = db.opened_file();
    store_gone_since_open_ = false;
    store_unusable_ = false;
    store_unusable_notice_.reset();
    // Nothing read from the old file stays: a record of the new store may have the id of an
    // old one and other contents.
    store_cache_.forget();
    clear_preview();
    runs_of_.reset();
    runs_read_error_.reset();
    summary_of_.reset();
    stale_ = false;
    last_data_version = 0;
    const Result<std::int64_t> version = db.data_version();
    Status reloaded = refresh_live();
    if (reloaded.ok() && version.ok()) last_data_version = *version;
    // A full-screen list shows what a fresh start would on opening it.
    switch (view_) {
        case ViewMode::Registry: (void)load_registry_data(); break;
        case ViewMode::Todo: (void)load_todo_data(); break;
        case ViewMode::Lineage: (void)load_lineage_data(); break;
        default: break;
    }
    return {};
}

}  // namespace quillet
