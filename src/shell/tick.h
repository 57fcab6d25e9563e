#pragma once
// What the main loop does on every quiet tick.
#include <chrono>

#include "app/app_state.h"

namespace quillet {

// Looks at the store file first (AppState::check_store_file): a store removed or not
// readable is not read, one replaced or rewritten in place is opened anew. Then reloads
// what is on screen when another connection committed since the last check. The
// version is remembered only once the reload succeeded, so a reload that failed (a busy
// database, a record another tool stored unreadable) is tried again on every tick; while it
// fails the state is stale, which the status bar shows (AppState::refresh_live), as it is
// when the data version itself cannot be read.
void live_refresh(AppState& state);

// Removes the notification once the whole seconds since it was posted reach
// notifications.timeout.
void expire_notification(AppState& state, std::chrono::steady_clock::time_point now);

}  // namespace quillet
