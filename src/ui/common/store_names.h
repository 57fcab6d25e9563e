#pragma once
// The names the views show for an experiment or a run looked up by id, through the state's
// store cache (views draw them on every frame). Each lookup gives nothing when the record
// cannot be read or is gone; the caller picks its own fall-back.
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "model.h"

namespace quillet {

// The name of the experiment with this id.
std::optional<std::string> experiment_name(const AppState& state, const std::string& id);

}  // namespace quillet
