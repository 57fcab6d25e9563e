#pragma once
// Renaming a run from a popup (the detail panel's rename popup, the run browser's name
// editor): the store keeps the edited text trimmed of Unicode white space, or no name when
// nothing is left, and the explorer's copy of the run follows.
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace quillet {

// The name Db::rename_run stores for an edited text.
std::optional<std::string> stored_run_name(std::string_view input);

// Db::rename_run; on success the first run of `runs` with that id takes the stored name, the
// selection summary is rebuilt (error dropped) and "Run renamed" is posted; a failure posts
// "Rename failed: {}" and changes nothing else. True on success.
bool rename_run_and_report(AppState& state, const std::string& run_id, std::string_view input);

}  // namespace quillet
