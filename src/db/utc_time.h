#pragma once
// The UTC time text the edits store (todos.completed_at): "2024-05-01T09:30:00.250Z",
// milliseconds cut, not rounded.
#include <chrono>
#include <string>

namespace quillet {

std::string utc_millis_text(std::chrono::system_clock::time_point when);

}  // namespace quillet
