#include "shell/tick.h"

namespace quillet {

void live_refresh(AppState& state) {
    Result<std::int64_t> version = state.db.data_version();
    if (!version.ok() || *version == state.last_data_version) return;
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
