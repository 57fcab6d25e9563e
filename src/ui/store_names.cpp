/*
 * Looks up names for display: a run's own name when set, else its experiment's name, with a failed
 * or empty lookup giving no name.
 */
#include "ui/store_names.h"

namespace quillet {

std::optional<std::string> experiment_name(const Db& db, std::string_view id) {
    auto experiment = db.get_experiment(id);
    if (!experiment.ok() || !experiment->has_value()) return std::nullopt;
    return (*experiment)->name;
}

std::optional<std::string> run_or_experiment_name(const Db& db, const Run& run) {
    if (run.name) return run.name;
    return experiment_name(db, run.experiment_id);
}

}  // namespace quillet
