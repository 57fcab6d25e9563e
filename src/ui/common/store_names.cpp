/*
 * Looks up an experiment's stored name and gives no value when the read fails or no record exists.
 */
#include "ui/common/store_names.h"

namespace quillet {

std::optional<std::string> experiment_name(const AppState& state, const std::string& id) {
    auto experiment = state.stored_experiment(id);
    if (!experiment.ok() || !experiment->has_value()) return std::nullopt;
    return (*experiment)->name;
}

}  // namespace quillet
