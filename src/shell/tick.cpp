#include "shell/tick.h"

namespace quillet {

void live_refresh(AppState& state) {
    // A store opened anew has been reloaded; one that is gone or unreadable is not read.
    if (state.check_store_file() != StoreFileCheck::Unchanged) return;
    Result<std::int64_t> version = state.db.data_version();
    if (!version.ok()) {
        state.refresh_failed(version.error());
        return;
    }
    // A stale screen is reloaded on every tick until a reload succeeds, also when the
    // version it could not read comes back unchanged.
    if (*version == state.last_data_version && !state.is_stale()) return;
    if (state.refresh_live().ok()) state.last_data_version = *version;
}

void expire_notification(AppState& state, std::chrono::steady_clock::time_point now) {
    if (!state.notification) return;
    const auto elapsed = now - state.notification->created;
    const auto whole_seconds =
        elapsed.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    if (static_cast<std::uint64_t>(whole_seconds) >= state.config.notifications.timeout) {
        state.notification.reset();
    }
}

}  // namespace quillet
