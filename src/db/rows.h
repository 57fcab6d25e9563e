#pragma once
// Turning result rows into records, shared by the reads. Columns are read in the
// record's field order; the first failing column fails the row.
#include <optional>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "model.h"

namespace quillet::rows {

Result<Experiment> experiment(const sqlite::Statement& st);
Result<Run> run(const sqlite::Statement& st);
Result<RunParam> run_param(const sqlite::Statement& st);
Result<ScalarMetric> scalar_metric(const sqlite::Statement& st);
Result<Artifact> artifact(const sqlite::Statement& st);
Result<LineageEdge> lineage_edge(const sqlite::Statement& st);
Result<Model> model(const sqlite::Statement& st);
Result<Todo> todo(const sqlite::Statement& st);
Result<MetricAggregate> metric_aggregate(const sqlite::Statement& st);
Result<CurvePoint> curve_point(const sqlite::Statement& st);
Result<StatusCount> status_count(const sqlite::Statement& st);
Result<ChildRunCount> child_run_count(const sqlite::Statement& st);
Result<ChildBest> child_best(const sqlite::Statement& st);

// Steps to the end, converting every row; the first failure discards everything.
template <typename T, typename ReadRow>
Result<std::vector<T>> collect(sqlite::Statement& st, ReadRow read_row) {
    std::vector<T> out;
    for (;;) {
        QTRY(bool has_row, st.step());
        if (!has_row) return out;
        QTRY(T value, read_row(st));
        out.push_back(std::move(value));
    }
}

// Steps once: no row is absent, the first row is the record.
template <typename T, typename ReadRow>
Result<std::optional<T>> first(sqlite::Statement& st, ReadRow read_row) {
    QTRY(bool has_row, st.step());
    if (!has_row) return std::optional<T>();
    QTRY(T value, read_row(st));
    return std::optional<T>(std::move(value));
}

// Column 0 of the single row of a COUNT.
Result<std::int64_t> count(sqlite::Statement& st);

}  // namespace quillet::rows
