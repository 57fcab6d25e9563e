#pragma once
// The per-child reads as single statements that test the subtree on every pair of child and
// experiment: experiment e2 is at or below child e when its path equals e's or lies in
// [e.path || '/', e.path || '0'), the range that holds exactly the paths beginning with e's
// and "/" ("0" is the byte after "/"). Their cost is children x runs. The program runs them
// only for a store its sorted reads cannot stand for (child_subtrees.h); the tests hold the
// sorted reads against them. Parameter ?1: the parent experiment's id, as text.
#include <string>
#include <string_view>

namespace quillet::child_statements {

inline constexpr std::string_view kAtOrBelow =
    "(e2.path = e.path OR (e2.path >= e.path || '/' AND e2.path < e.path || '0'))";

// Each direct child's name and its subtree's run count, by name.
inline const std::string kRunCountsByChild =
    "SELECT e.name, (SELECT COUNT(*) FROM runs r INNER JOIN experiments e2 ON r.experiment_id = e2.id WHERE " +
    std::string(kAtOrBelow) + ") AS run_count FROM experiments e WHERE e.parent_id = ?1 ORDER BY e.name";

// Every run of each direct child's subtree, with the child's name (a run below two children,
// or below two children of one name, comes once per child).
inline const std::string kSubtreeRuns = "SELECT e.name, r.id FROM experiments e INNER JOIN experiments e2 ON " +
                                        std::string(kAtOrBelow) +
                                        " INNER JOIN runs r ON r.experiment_id = e2.id WHERE e.parent_id = ?1";

// Per child name and metric name, the smallest and largest final value of the child's
// subtree runs, by metric name, then child name; SQLite's own comparisons decide, for every
// storage class. A run's metric names are walked one seek at a time, and a name's final step
// is one seek at the end of its index range.
inline const std::string kChildBestMetrics =
    "WITH RECURSIVE subtree_runs(child_name, run_id) AS (" + kSubtreeRuns +
    "), names(child_name, run_id, name) AS ("
    "  SELECT s.child_name, s.run_id,"
    "         (SELECT MIN(m.name) FROM scalar_metrics m WHERE m.run_id = s.run_id)"
    "  FROM subtree_runs s"
    "  UNION ALL"
    "  SELECT n.child_name, n.run_id, (SELECT MIN(m.name) FROM scalar_metrics m"
    "                                  WHERE m.run_id = n.run_id AND m.name > n.name)"
    "  FROM names n WHERE n.name IS NOT NULL"
    ") "
    "SELECT n.child_name, n.name, MIN(sm.value), MAX(sm.value) "
    "FROM names n CROSS JOIN scalar_metrics sm "
    "WHERE n.name IS NOT NULL AND sm.run_id = n.run_id AND sm.name = n.name"
    "  AND sm.step = (SELECT MAX(m.step) FROM scalar_metrics m"
    "                 WHERE m.run_id = n.run_id AND m.name = n.name) "
    "GROUP BY n.child_name, n.name ORDER BY n.name, n.child_name";

}  // namespace quillet::child_statements
