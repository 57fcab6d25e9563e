// Metric, curve, count and aggregate queries.
//
// Final step of a (run, metric name): its largest non-NULL step; every row at that
// step is a final row. These queries find final rows with index seeks on
// scalar_metrics(run_id, name, step) instead of grouping every logged row: a run's
// distinct names are walked one seek at a time (the recursive "names" CTE), and the
// largest step of one (run, name) is one seek at the end of its index range. Their
// cost grows with runs x names, not with the number of steps logged.
//
// Subtrees go by exact path prefix: the experiment at P and every path beginning
// with P followed by "/". The range [P + "/", P + "0") holds exactly those paths
// ("0" is the byte after "/") and lets the path index serve it. The per-child reads find
// every child's subtree at once, by sorting the experiments (child_subtrees.h).
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "db/child_statements.h"
#include "db/child_subtrees.h"
#include "db/db.h"
#include "db/rows.h"
#include "text/unicode.h"

namespace quillet {
namespace {

struct SubtreeBounds {
    std::string lower;  // P + "/"
    std::string upper;  // P + "0"
};

SubtreeBounds subtree_bounds(std::string_view path) {
    return {std::string(path) + "/", std::string(path) + "0"};
}

}  // namespace

Result<std::vector<ScalarMetric>> Db::get_latest_metrics(std::string_view run_id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "WITH RECURSIVE names(name) AS ("
                      "  SELECT (SELECT MIN(name) FROM scalar_metrics WHERE run_id = ?1)"
                      "  UNION ALL"
                      "  SELECT (SELECT MIN(sm.name) FROM scalar_metrics sm"
                      "          WHERE sm.run_id = ?1 AND sm.name > names.name)"
                      "  FROM names WHERE names.name IS NOT NULL"
                      ") "
                      "SELECT sm.id, sm.run_id, sm.step, sm.name, sm.value, sm.wall_time "
                      "FROM names CROSS JOIN scalar_metrics sm "
                      "WHERE names.name IS NOT NULL AND sm.run_id = ?1 AND sm.name = names.name"
                      "  AND sm.step = (SELECT MAX(m.step) FROM scalar_metrics m"
                      "                 WHERE m.run_id = ?1 AND m.name = names.name)"));
    QTRY_STATUS(st.bind(1, run_id));
    return rows::collect<ScalarMetric>(st, rows::scalar_metric);
}

Result<std::vector<std::string>> Db::list_curve_names(std::string_view run_id) const {
    // The distinct names by successive seeks on (run_id, name, step), so a run with a
    // long curve costs a seek per name rather than a walk over every point. A NULL
    // name (possible only in a store without the NOT NULL constraint) sorts first and
    // fails the read, as the DISTINCT form would.
    QTRY(auto st, connection_->prepare_cached(
                      "WITH RECURSIVE names(name) AS ("
                      "  SELECT (SELECT MIN(name) FROM curve_points WHERE run_id = ?1)"
                      "  UNION ALL"
                      "  SELECT (SELECT MIN(c.name) FROM curve_points c"
                      "          WHERE c.run_id = ?1 AND c.name > names.name)"
                      "  FROM names WHERE names.name IS NOT NULL"
                      ") "
                      "SELECT NULL AS name WHERE EXISTS"
                      " (SELECT 1 FROM curve_points WHERE run_id = ?1 AND name IS NULL) "
                      "UNION ALL "
                      "SELECT name FROM names WHERE name IS NOT NULL"));
    QTRY_STATUS(st.bind(1, run_id));
    return rows::collect<std::string>(st, [](const sqlite::Statement& s) { return s.text(0); });
}

Result<std::vector<CurvePoint>> Db::list_curve_points(std::string_view run_id, std::string_view curve_name) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT step, value, wall_time FROM curve_points WHERE run_id = ? AND name = ? ORDER BY step"));
    QTRY_STATUS(st.bind_all(run_id, curve_name));
    return rows::collect<CurvePoint>(st, rows::curve_point);
}

Result<std::vector<SeriesPoint>> Db::list_curve_series(std::string_view run_id, std::string_view curve_name) const {
    // The same statement as list_curve_points. A curve can hold 10^5 points and is
    // reread on every refresh, so the usual storage classes are read straight from
    // SQLite; anything else goes to the checked readers for their exact error.
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT step, value, wall_time FROM curve_points WHERE run_id = ? AND name = ? ORDER BY step"));
    QTRY_STATUS(st.bind_all(run_id, curve_name));
    sqlite3_stmt* const raw = st.handle();
    std::vector<SeriesPoint> out;
    out.reserve(1024);
    for (;;) {
        QTRY(bool has_row, st.step());
        if (!has_row) return out;
        SeriesPoint p;
        if (sqlite3_column_type(raw, 0) != SQLITE_INTEGER) {
            QTRY_STATUS(st.int64(0));
        }
        p.step = sqlite3_column_int64(raw, 0);
        switch (sqlite3_column_type(raw, 1)) {
            case SQLITE_FLOAT: p.value = sqlite3_column_double(raw, 1); break;
            case SQLITE_NULL: p.value = std::numeric_limits<double>::quiet_NaN(); break;
            default: {
                QTRY(double value, st.real_or_nan(1));
                p.value = value;
            }
        }
        switch (sqlite3_column_type(raw, 2)) {
            case SQLITE_FLOAT:
            case SQLITE_NULL:
            case SQLITE_INTEGER: break;
            default: QTRY_STATUS(st.optional_real(2));
        }
        out.push_back(p);
    }
}

Result<std::int64_t> Db::count_leaf_experiments() const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT COUNT(*) FROM experiments e "
                      "WHERE NOT EXISTS (SELECT 1 FROM experiments c WHERE c.parent_id = e.id)"));
    return rows::count(st);
}

Result<std::int64_t> Db::count_descendant_experiments(std::string_view path) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT COUNT(*) FROM experiments e WHERE e.path >= ?1 AND e.path < ?2"
                      " AND NOT EXISTS (SELECT 1 FROM experiments c WHERE c.parent_id = e.id)"));
    const auto bounds = subtree_bounds(path);
    QTRY_STATUS(st.bind_all(bounds.lower, bounds.upper));
    return rows::count(st);
}

Result<std::int64_t> Db::count_runs_for_subtree(std::string_view path) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT COUNT(*) FROM runs r INNER JOIN experiments e ON r.experiment_id = e.id "
                      "WHERE e.path = ?1 OR (e.path >= ?2 AND e.path < ?3)"));
    const auto bounds = subtree_bounds(path);
    QTRY_STATUS(st.bind_all(path, bounds.lower, bounds.upper));
    return rows::count(st);
}

Result<std::vector<StatusCount>> Db::runs_by_status_for_subtree(std::string_view path) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT r.status, COUNT(*) FROM runs r INNER JOIN experiments e ON r.experiment_id = e.id "
                      "WHERE e.path = ?1 OR (e.path >= ?2 AND e.path < ?3) GROUP BY r.status"));
    const auto bounds = subtree_bounds(path);
    QTRY_STATUS(st.bind_all(path, bounds.lower, bounds.upper));
    return rows::collect<StatusCount>(st, rows::status_count);
}

Result<std::vector<ChildRunCount>> Db::run_counts_by_child(std::string_view parent_id) const {
    sqlite::ReadScope one_state(*connection_);
    QTRY(std::optional<child_subtrees::Subtrees> subtrees, child_subtrees::read(*connection_, parent_id));
    if (!subtrees) {
        QTRY(auto st, connection_->prepare_cached(child_statements::kRunCountsByChild));
        QTRY_STATUS(st.bind(1, parent_id));
        return rows::collect<ChildRunCount>(st, rows::child_run_count);
    }
    // The runs of each experiment id, from the experiment index alone; a run whose
    // experiment id is not text belongs to no experiment of a text id.
    std::unordered_map<std::string, std::int64_t> runs_of;
    {
        QTRY(auto st, connection_->prepare_cached("SELECT experiment_id, COUNT(*) FROM runs GROUP BY experiment_id"));
        for (;;) {
            QTRY(bool has_row, st.step());
            if (!has_row) break;
            const auto id = st.raw_text(0);
            if (!id) continue;
            QTRY(std::int64_t count, st.int64(1));
            runs_of.emplace(std::string(*id), count);
        }
    }
    // Runs up to each place of the experiments in path order: a range's runs are a difference.
    std::vector<std::int64_t> runs_before(subtrees->experiments.size() + 1, 0);
    for (std::size_t k = 0; k < subtrees->experiments.size(); ++k) {
        const auto found = runs_of.find(subtrees->experiments[k]);
        runs_before[k + 1] = runs_before[k] + (found == runs_of.end() ? 0 : found->second);
    }
    std::vector<ChildRunCount> out;
    out.reserve(subtrees->children.size());
    for (child_subtrees::Child& child : subtrees->children) {
        if (child.name_error) return std::move(*child.name_error);
        std::int64_t count = 0;
        for (const auto& [first, last] : child.subtree) count += runs_before[last] - runs_before[first];
        out.push_back(ChildRunCount{std::move(*child.raw_name), count});
    }
    return out;
}

Result<std::vector<MetricAggregate>> Db::aggregate_final_metrics(std::string_view experiment_id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "WITH RECURSIVE names(run_id, name) AS ("
                      "  SELECT r.id, (SELECT MIN(m.name) FROM scalar_metrics m WHERE m.run_id = r.id)"
                      "  FROM runs r WHERE r.experiment_id = ?1"
                      "  UNION ALL"
                      "  SELECT n.run_id, (SELECT MIN(m.name) FROM scalar_metrics m"
                      "                    WHERE m.run_id = n.run_id AND m.name > n.name)"
                      "  FROM names n WHERE n.name IS NOT NULL"
                      "), finals(name, value) AS ("
                      "  SELECT sm.name, sm.value FROM names n CROSS JOIN scalar_metrics sm"
                      "  WHERE n.name IS NOT NULL AND sm.run_id = n.run_id AND sm.name = n.name"
                      "    AND sm.step = (SELECT MAX(m.step) FROM scalar_metrics m"
                      "                   WHERE m.run_id = n.run_id AND m.name = n.name)"
                      ") "
                      "SELECT name, AVG(value),"
                      " CASE WHEN COUNT(*) > 1 THEN AVG(value * value) - AVG(value) * AVG(value) ELSE 0.0 END,"
                      " MIN(value), MAX(value), COUNT(*) "
                      "FROM finals GROUP BY name ORDER BY name"));
    QTRY_STATUS(st.bind(1, experiment_id));
    return rows::collect<MetricAggregate>(st, rows::metric_aggregate);
}

namespace {

// A run's rows from its last metric name down, each name's from its largest step down:
// the first row of a name is at its final step, and the rows after it at the same step are
// its other final rows. The second form starts below the name just done.
constexpr std::string_view kLastNameSql =
    "SELECT name, step, value FROM scalar_metrics WHERE run_id = ?1 ORDER BY name DESC, step DESC";
constexpr std::string_view kNameBelowSql =
    "SELECT name, step, value FROM scalar_metrics WHERE run_id = ?1 AND name < ?2 ORDER BY name DESC, step DESC";

struct Best {
    double min = 0.0, max = 0.0;
    bool any_value = false;  // NULL values take no part; a group of only NULLs gives NULL (NaN)
};
using Bests = std::map<std::pair<std::string, std::string>, Best>;  // (metric name, child name)

// What the walk below reads from one row, when the row holds the storage classes a tracker
// writes: a text name, an integer or NULL step, a real or NULL value.
struct WalkRow {
    std::string_view name;
    bool null_step = false;
    std::int64_t step = 0;
    bool null_value = false;
    double value = 0.0;
};

std::optional<WalkRow> usual_row(const sqlite::Statement& statement) {
    WalkRow row;
    const auto name = statement.raw_text(0);
    if (!name) return std::nullopt;
    row.name = *name;
    sqlite3_stmt* const st = statement.handle();
    switch (sqlite3_column_type(st, 1)) {
        case SQLITE_NULL: row.null_step = true; break;
        case SQLITE_INTEGER: row.step = sqlite3_column_int64(st, 1); break;
        default: return std::nullopt;
    }
    switch (sqlite3_column_type(st, 2)) {
        case SQLITE_NULL: row.null_value = true; break;
        case SQLITE_FLOAT: row.value = sqlite3_column_double(st, 2); break;
        default: return std::nullopt;
    }
    return row;
}

void add_final(Best& best, const WalkRow& row) {
    if (row.null_value) return;
    if (!best.any_value) {
        best = {row.value, row.value, true};
        return;
    }
    best.min = std::min(best.min, row.value);
    best.max = std::max(best.max, row.value);
}

// The final values of one run, added to `bests` under each of `children`. False when a row
// holds something else than the usual storage classes: the general statement decides then.
Result<bool> walk_run_finals(sqlite::Statement& last_name, sqlite::Statement& name_below, std::string_view run_id,
                             const std::vector<std::string>& children, Bests& bests) {
    std::string done;  // the name whose final rows were just read
    for (bool first = true;; first = false) {
        sqlite::Statement& st = first ? last_name : name_below;
        st.reset();
        QTRY_STATUS(st.bind(1, run_id));
        if (!first) QTRY_STATUS(st.bind(2, done));
        QTRY(bool has_row, st.step());
        if (!has_row) return true;
        auto row = usual_row(st);
        if (!row) return false;
        done.assign(row->name);
        if (row->null_step) continue;  // every step of the name is NULL: no final step
        const std::int64_t final_step = row->step;
        for (;;) {
            for (const std::string& child : children) add_final(bests[{done, child}], *row);
            QTRY(has_row, st.step());
            if (!has_row) break;
            row = usual_row(st);
            if (!row) return false;
            if (row->name != done || row->null_step || row->step != final_step) break;
        }
    }
}

// The run ids of every child's subtree, each with the names of the children it is below
// (a run below two children, or below two children of one name, has each of them).
// Nothing when a run id, or the name of a child with runs, is not text.
Result<std::optional<std::map<std::string, std::vector<std::string>>>> children_of_runs(
    sqlite::Connection& connection, const child_subtrees::Subtrees& subtrees) {
    using RunChildren = std::map<std::string, std::vector<std::string>>;
    using Unusual = std::optional<RunChildren>;
    QTRY(auto st, connection.prepare_cached("SELECT id FROM runs WHERE experiment_id = ?1"));
    // Each experiment's runs are read once, however many children's subtrees hold it.
    std::vector<std::optional<std::vector<std::string>>> runs_of(subtrees.experiments.size());
    RunChildren out;
    for (const child_subtrees::Child& child : subtrees.children) {
        for (const auto& [first, last] : child.subtree) {
            for (std::size_t k = first; k < last; ++k) {
                if (!runs_of[k]) {
                    std::vector<std::string>& runs = runs_of[k].emplace();
                    st.reset();
                    QTRY_STATUS(st.bind(1, subtrees.experiments[k]));
                    for (;;) {
                        QTRY(bool has_row, st.step());
                        if (!has_row) break;
                        const auto run = st.raw_text(0);
                        if (!run) return Unusual();
                        runs.emplace_back(*run);
                    }
                }
                if (runs_of[k]->empty()) continue;
                // Taken as it is: a child's name is checked only if it comes out with a best,
                // as the statement reads only the rows it returns.
                if (!child.raw_name) return Unusual();
                for (const std::string& run : *runs_of[k]) out[run].push_back(*child.raw_name);
            }
        }
    }
    return Unusual(std::move(out));
}

// The per-child bests by walking each run's metric names (see kLastNameSql): seeks that
// grow with runs x names. Nothing when some value read is of a storage class the walk does
// not compare as SQL would (or a name is not valid UTF-8).
Result<std::optional<std::vector<ChildBest>>> child_bests_by_walk(
    sqlite::Connection& connection, const std::map<std::string, std::vector<std::string>>& children_of_run) {
    using Unusual = std::optional<std::vector<ChildBest>>;
    QTRY(auto last_name, connection.prepare_cached(kLastNameSql));
    QTRY(auto name_below, connection.prepare_cached(kNameBelowSql));
    Bests bests;
    for (const auto& [run, children] : children_of_run) {
        QTRY(bool usual, walk_run_finals(last_name, name_below, run, children, bests));
        if (!usual) return Unusual();
    }
    std::vector<ChildBest> out;
    out.reserve(bests.size());
    for (const auto& [key, best] : bests) {
        if (text::validate_utf8(key.first) || text::validate_utf8(key.second)) return Unusual();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        out.push_back(ChildBest{key.second, key.first, best.any_value ? best.min : nan, best.any_value ? best.max : nan});
    }
    return Unusual(std::move(out));
}

}  // namespace

Result<std::vector<ChildBest>> Db::child_best_metrics(std::string_view parent_id) const {
    // The subtrees come from sorting the experiments and the walk reads each run's final rows
    // by seeks; the statement, whose cost is children x runs, stays for the stores these do
    // not read as it does.
    sqlite::ReadScope one_state(*connection_);
    QTRY(std::optional<child_subtrees::Subtrees> subtrees, child_subtrees::read(*connection_, parent_id));
    if (subtrees) {
        QTRY(auto runs, children_of_runs(*connection_, *subtrees));
        if (runs) {
            QTRY(std::optional<std::vector<ChildBest>> walked, child_bests_by_walk(*connection_, *runs));
            if (walked) return std::move(*walked);
        }
    }
    QTRY(auto st, connection_->prepare_cached(child_statements::kChildBestMetrics));
    QTRY_STATUS(st.bind(1, parent_id));
    return rows::collect<ChildBest>(st, rows::child_best);
}

Result<std::int64_t> Db::count_unique_configs(std::string_view experiment_id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT COUNT(DISTINCT config) FROM runs WHERE experiment_id = ? AND config IS NOT NULL"));
    QTRY_STATUS(st.bind(1, experiment_id));
    return rows::count(st);
}

}  // namespace quillet
