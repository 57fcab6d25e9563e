#pragma once
// What the main loop does on every quiet tick.
#include <chrono>

#include "app/app_state.h"

namespace quillet {

// Reloads what is on screen when another connection committed since the last check. The
// version is remembered only once the reload succeeded, so a reload that failed (a busy
// database) is tried again on the next tick. Errors are dropped.
void live_refresh(AppState& state);

// Removes the notification once the whole seconds since it was posted reach
// notifications.timeout.
void expire_notification(AppState& state, std::chrono::steady_clock::time_point now);

}  // namespace quillet
