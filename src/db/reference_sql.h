#pragma once
// The straightforward forms of the metric and subtree queries: final steps by GROUP
// BY over every logged row, subtrees by LIKE. The program runs faster forms with the
// same results (metrics.cpp); these texts stay so that benchmarks and tests can run
// both on the same data. Parameters are bound as text, in order.
#include <string_view>

namespace quillet::reference_sql {

// ?1 run id
inline constexpr std::string_view kLatestMetrics =
    "SELECT sm.id, sm.run_id, sm.step, sm.name, sm.value, sm.wall_time FROM scalar_metrics sm INNER JOIN ( "
    "SELECT run_id, name, MAX(step) as max_step FROM scalar_metrics WHERE run_id = ? GROUP BY run_id, name ) "
    "latest ON sm.run_id = latest.run_id AND sm.name = latest.name AND sm.step = latest.max_step";

// ?1 experiment id
inline constexpr std::string_view kAggregateFinalMetrics =
    "SELECT sm.name, AVG(sm.value), CASE WHEN COUNT(*) > 1 THEN AVG(sm.value * sm.value) - AVG(sm.value) * "
    "AVG(sm.value) ELSE 0.0 END, MIN(sm.value), MAX(sm.value), COUNT(*) FROM scalar_metrics sm INNER JOIN ( "
    "SELECT sm2.run_id, sm2.name, MAX(sm2.step) as max_step FROM scalar_metrics sm2 INNER JOIN runs r ON "
    "sm2.run_id = r.id WHERE r.experiment_id = ? GROUP BY sm2.run_id, sm2.name ) latest ON sm.run_id = "
    "latest.run_id AND sm.name = latest.name AND sm.step = latest.max_step GROUP BY sm.name ORDER BY sm.name";

// ?1 parent experiment id
inline constexpr std::string_view kChildBestMetrics =
    "SELECT sub.child_name, sub.metric_name, MIN(sub.final_value), MAX(sub.final_value) FROM ( SELECT e.name "
    "AS child_name, sm.name AS metric_name, sm.value AS final_value FROM experiments e INNER JOIN experiments "
    "e2 ON (e2.path = e.path OR e2.path LIKE e.path || '/%') INNER JOIN runs r ON r.experiment_id = e2.id "
    "INNER JOIN ( SELECT run_id, name, MAX(step) AS max_step FROM scalar_metrics GROUP BY run_id, name ) "
    "latest ON latest.run_id = r.id INNER JOIN scalar_metrics sm ON sm.run_id = latest.run_id AND sm.name = "
    "latest.name AND sm.step = latest.max_step WHERE e.parent_id = ? ) sub GROUP BY sub.child_name, "
    "sub.metric_name ORDER BY sub.metric_name, sub.child_name";

// ?1 experiment id
inline constexpr std::string_view kCountUniqueConfigs =
    "SELECT COUNT(DISTINCT config) FROM runs WHERE experiment_id = ? AND config IS NOT NULL";

// ?1 run id, ?2 curve name
inline constexpr std::string_view kListCurvePoints =
    "SELECT step, value, wall_time FROM curve_points WHERE run_id = ? AND name = ? ORDER BY step";

inline constexpr std::string_view kHasRunningRuns = "SELECT COUNT(*) FROM runs WHERE status = 'running' LIMIT 1";

// Both take ?1 the pattern "%{query}%".
inline constexpr std::string_view kSearchExperiments =
    "SELECT id, path, name FROM experiments WHERE path LIKE ?1 OR name LIKE ?1 LIMIT 20";
inline constexpr std::string_view kSearchRuns =
    "SELECT r.id, r.experiment_id, r.name, r.tags, r.notes, e.path FROM runs r JOIN experiments e ON "
    "r.experiment_id = e.id WHERE r.name LIKE ?1 OR r.tags LIKE ?1 OR r.notes LIKE ?1 LIMIT 20";

// ?1 parent experiment id (subtree by LIKE)
inline constexpr std::string_view kRunCountsByChild =
    "SELECT e.name, ( SELECT COUNT(*) FROM runs r INNER JOIN experiments e2 ON r.experiment_id = e2.id WHERE "
    "e2.path = e.path OR e2.path LIKE e.path || '/%' ) as run_count FROM experiments e WHERE e.parent_id = ? "
    "ORDER BY e.name";

// ?1 the path, ?2 the pattern "{path}/%"
inline constexpr std::string_view kCountRunsForSubtree =
    "SELECT COUNT(*) FROM runs r INNER JOIN experiments e ON r.experiment_id = e.id WHERE e.path = ? OR e.path "
    "LIKE ?";
inline constexpr std::string_view kRunsByStatusForSubtree =
    "SELECT r.status, COUNT(*) FROM runs r INNER JOIN experiments e ON r.experiment_id = e.id WHERE e.path = ? "
    "OR e.path LIKE ? GROUP BY r.status";
// ?1 the pattern "{path}/%"
inline constexpr std::string_view kCountDescendantExperiments =
    "SELECT COUNT(*) FROM experiments e WHERE e.path LIKE ? AND NOT EXISTS (SELECT 1 FROM experiments c WHERE "
    "c.parent_id = e.id)";

}  // namespace quillet::reference_sql
