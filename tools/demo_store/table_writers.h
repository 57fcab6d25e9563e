#pragma once
// The writers of the store's tables, one group per file; store_writer.cpp calls them
// in order inside its transaction.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "plan.h"
#include "rng.h"
#include "sqlite_io.h"
#include "store_writer.h"

namespace quillet::demo {

// experiments, runs, run_params
Status write_tree_and_runs(Connection& db, const StorePlan& plan, WrittenCounts& counts);
// scalar_metrics, curve_points
Status write_metrics(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                     WrittenCounts& counts);
// The runs that registered a model, by index into plan.runs, in the order of the
// models written; write_artifacts gives them a checkpoint file.
std::vector<std::size_t> model_runs(const StorePlan& plan, std::uint64_t seed);
// artifacts and their files
Status write_artifacts(Connection& db, const StorePlan& plan, std::uint64_t seed,
                       const std::filesystem::path& store_dir, WrittenCounts& counts);
// models, lineage, todos
Status write_registry(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                      WrittenCounts& counts);

// The last step a run logs and its scalar metric names, shared by the writers
// that refer to them.
std::int64_t last_step(const RunPlan& run);
std::vector<std::string_view> metric_names(const StorePlan& plan, const RunPlan& run);
// Final validation accuracy-like figure of a run, used for model metadata.
double final_accuracy(const RunPlan& run);

}  // namespace quillet::demo
