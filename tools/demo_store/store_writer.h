#pragma once
// Turns a StorePlan into the rows of quillet.db and the .npy files under artifacts/.
#include <cstdint>
#include <filesystem>
#include <string>

#include "error.h"
#include "plan.h"
#include "sqlite_io.h"

namespace quillet::demo {

struct WrittenCounts {
    std::int64_t experiments = 0;
    std::int64_t runs = 0;
    std::int64_t run_params = 0;
    std::int64_t scalar_metrics = 0;
    std::int64_t curve_points = 0;
    std::int64_t artifacts = 0;
    std::int64_t lineage = 0;
    std::int64_t models = 0;
    std::int64_t todos = 0;
};

// Writes every table into `db` (which holds nothing yet) and the artifact files
// under `store_dir`/artifacts. The rows go in one transaction. `verbose` reports the
// time of each phase on standard error.
Result<WrittenCounts> write_store(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                                  const std::filesystem::path& store_dir, bool verbose = false);

}  // namespace quillet::demo
