#pragma once
// What the main loop does on every quiet tick.
#include <chrono>

#include "app/app_state.h"

namespace quillet {

// Reloads what is on screen when another connection committed since the last check. The
// version is remembered only once the reload succeeded, so a reload that failed (a busy
// database, a record another tool stored unreadable) is tried again on every tick; while it
// fails the state is stale, which the status bar shows (AppState::refresh_live).
void live_refresh(AppState& state);

// Removes the notification once the whole seconds since it was posted reach
// notifications.timeout.
void expire_notification(AppState& state, std::chrono::steady_clock::time_point now);

}  // namespace quillet
