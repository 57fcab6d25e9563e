/*
 * Buffers metric rows and writes them to one table through two prepared inserts. open() prepares a
 * statement for exactly kRows rows and another for a single row. add() fills the buffer and runs
 * the full statement on every kRows-th row, and flush() writes the remainder one row at a time.
 */
#include "metric_batch.h"

namespace quillet::demo {

Result<MetricBatch> MetricBatch::open(Connection& db, const std::string& table) {
    std::string head = "INSERT INTO " + table + " (run_id, name, step, value, wall_time) VALUES ";
    std::string many = head;
    for (std::size_t i = 0; i < kRows; ++i) many += i ? ",(?,?,?,?,?)" : "(?,?,?,?,?)";
    QTRY(auto full, Statement::prepare(db, many));
    QTRY(auto single, Statement::prepare(db, head + "(?,?,?,?,?)"));
    return MetricBatch(std::move(full), std::move(single));
}

// Parameters are numbered from 1 and each row takes five of them, so pending row 3 at base 15
// binds slots 16 to 20.
void MetricBatch::bind(Statement& s, int base, const Row& row) {
    s.bind(base + 1, row.run_id);
    s.bind(base + 2, row.name);
    s.bind(base + 3, row.step);
    s.bind(base + 4, row.value);
    s.bind(base + 5, row.wall_time);
}

Status MetricBatch::add(std::string_view run_id, std::string_view name, std::int64_t step, double value,
                        double wall_time) {
    pending_[count_++] = Row{run_id, name, step, value, wall_time};
    if (count_ < kRows) return {};
    for (std::size_t i = 0; i < kRows; ++i) bind(full_, static_cast<int>(i * 5), pending_[i]);
    // count_ is cleared before run(), so the next add() starts a fresh batch whatever run()
    // returns.
    count_ = 0;
    return full_.run();
}

Status MetricBatch::flush() {
    for (std::size_t i = 0; i < count_; ++i) {
        bind(single_, 0, pending_[i]);
        QTRY_STATUS(single_.run());
    }
    count_ = 0;
    return {};
}

}  // namespace quillet::demo
