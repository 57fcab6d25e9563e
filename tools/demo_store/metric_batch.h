#pragma once
// Inserts rows of (run_id, name, step, value, wall_time) many per statement: one
// sqlite3_step for a batch costs far less than one per row.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "error.h"
#include "sqlite_io.h"

namespace quillet::demo {

class MetricBatch {
public:
    static constexpr std::size_t kRows = 100;

    // `table` is "scalar_metrics" or "curve_points".
    static Result<MetricBatch> open(Connection& db, const std::string& table);

    // The texts are bound without a copy: they must outlive the next flush().
    Status add(std::string_view run_id, std::string_view name, std::int64_t step, double value, double wall_time);
    // Writes the rows still pending.
    Status flush();

private:
    struct Row {
        std::string_view run_id, name;
        std::int64_t step;
        double value, wall_time;
    };
    MetricBatch(Statement full, Statement single) : full_(std::move(full)), single_(std::move(single)) {}
    static void bind(Statement& s, int base, const Row& row);

    Statement full_;
    Statement single_;
    std::array<Row, kRows> pending_{};
    std::size_t count_ = 0;
};

}  // namespace quillet::demo
