/*
 * Converts the current row of a stepped statement into one record per function, each reading fixed
 * column positions that the calling SELECT must list in that order. Required columns use the
 * strict readers and nullable ones the optional readers. Enum columns are read as text and handed
 * to the type's from_text. count also steps the statement itself, so it takes the statement
 * non-const.
 */
#include "db/rows.h"

#include <cmath>
#include <string>
#include <utility>

namespace quillet::rows {

// Columns 0 to 9 must be id, path, name, parent_id, created_at, metadata, status, node_type, tags
// and notes. A NULL in id, path, name, created_at or status fails the row, since text() accepts
// only TEXT.
Result<Experiment> experiment(const sqlite::Statement& st) {
    Experiment e;
    QTRY(e.id, st.text(0));
    QTRY(e.path, st.text(1));
    QTRY(e.name, st.text(2));
    QTRY(e.parent_id, st.optional_text(3));
    QTRY(e.created_at, st.text(4));
    QTRY(e.metadata, st.optional_text(5));
    QTRY(std::string status, st.text(6));
    e.status = ExperimentStatus::from_text(std::move(status));
    QTRY(std::optional<std::string> node_type, st.optional_text(7));
    // A NULL node_type leaves the field as a default-constructed Experiment holds it.
    if (node_type) e.node_type = ExperimentNodeType::from_text(std::move(*node_type));
    QTRY(e.tags, st.optional_text(8));
    QTRY(e.notes, st.optional_text(9));
    return e;
}

Result<Run> run(const sqlite::Statement& st) {
    Run r;
    QTRY(r.id, st.text(0));
    QTRY(r.experiment_id, st.text(1));
    QTRY(r.name, st.optional_text(2));
    QTRY(r.config, st.optional_text(3));
    QTRY(r.started_at, st.text(4));
    QTRY(r.ended_at, st.optional_text(5));
    QTRY(std::string status, st.text(6));
    r.status = RunStatus::from_text(std::move(status));
    QTRY(r.hostname, st.optional_text(7));
    QTRY(r.git_sha, st.optional_text(8));
    QTRY(r.tags, st.optional_text(9));
    QTRY(r.notes, st.optional_text(10));
    // total_steps must be INTEGER or NULL; a REAL such as 100.0 fails the row rather than being
    // truncated.
    QTRY(r.total_steps, st.optional_int64(11));
    return r;
}

Result<RunParam> run_param(const sqlite::Statement& st) {
    RunParam p;
    QTRY(p.run_id, st.text(0));
    QTRY(p.name, st.text(1));
    QTRY(p.value, st.text(2));
    return p;
}

Result<ScalarMetric> scalar_metric(const sqlite::Statement& st) {
    ScalarMetric m;
    QTRY(m.id, st.int64(0));
    QTRY(m.run_id, st.text(1));
    QTRY(m.step, st.int64(2));
    QTRY(m.name, st.text(3));
    // The tracker's NaN comes back from SQLite as NULL.
    QTRY(m.value, st.real_or_nan(4));
    // wall_time may be NULL and then reads as absent; unlike value, it is never turned into NaN.
    QTRY(m.wall_time, st.optional_real(5));
    return m;
}

Result<Artifact> artifact(const sqlite::Statement& st) {
    Artifact a;
    QTRY(a.id, st.text(0));
    QTRY(a.run_id, st.text(1));
    QTRY(a.name, st.text(2));
    QTRY(std::string kind, st.text(3));
    a.kind = ArtifactType::from_text(std::move(kind));
    QTRY(a.step, st.optional_int64(4));
    QTRY(a.rel_path, st.text(5));
    QTRY(a.shape, st.optional_text(6));
    QTRY(a.dtype, st.optional_text(7));
    QTRY(a.metadata, st.optional_text(8));
    QTRY(a.created_at, st.text(9));
    return a;
}

Result<LineageEdge> lineage_edge(const sqlite::Statement& st) {
    LineageEdge l;
    QTRY(l.id, st.int64(0));
    QTRY(std::string parent_type, st.text(1));
    l.parent_type = LineageType::from_text(std::move(parent_type));
    QTRY(l.parent_id, st.text(2));
    QTRY(std::string child_type, st.text(3));
    l.child_type = LineageType::from_text(std::move(child_type));
    QTRY(l.child_id, st.text(4));
    QTRY(l.relation, st.text(5));
    QTRY(l.metadata, st.optional_text(6));
    QTRY(l.created_at, st.text(7));
    return l;
}

Result<Model> model(const sqlite::Statement& st) {
    Model m;
    QTRY(m.id, st.text(0));
    QTRY(m.name, st.text(1));
    QTRY(m.version, st.text(2));
    QTRY(m.run_id, st.optional_text(3));
    QTRY(m.artifact_path, st.text(4));
    QTRY(m.framework, st.optional_text(5));
    QTRY(m.metadata, st.optional_text(6));
    QTRY(m.created_at, st.text(7));
    return m;
}

Result<Todo> todo(const sqlite::Statement& st) {
    Todo t;
    QTRY(t.id, st.text(0));
    QTRY(std::string scope_type, st.text(1));
    t.scope_type = TodoScope::from_text(std::move(scope_type));
    QTRY(t.scope_id, st.optional_text(2));
    QTRY(t.content, st.text(3));
    // done must be stored as INTEGER: 0 reads false and any other integer, such as 2, reads true,
    // while the text '1' fails the row.
    QTRY(t.done, st.boolean(4));
    QTRY(t.priority, st.int64(5));
    QTRY(t.created_at, st.text(6));
    QTRY(t.completed_at, st.optional_text(7));
    return t;
}

// The variance at column 2 is read before the name at column 0, so a row where both are bad
// reports the variance's error.
Result<MetricAggregate> metric_aggregate(const sqlite::Statement& st) {
    MetricAggregate a;
    // A NULL statistic means every final value was a NaN the store kept as NULL (or
    // an infinity made the variance undefined): it reads as NaN, never as a failure.
    QTRY(double variance, st.real_or_nan(2));
    // Turns the variance into a standard deviation: 4.0 gives 2.0, while a NaN or a slightly
    // negative value such as -1e-12 gives 0.0 instead of a NaN from sqrt.
    a.std = (std::isnan(variance) || variance < 0.0) ? 0.0 : std::sqrt(variance);
    QTRY(a.name, st.text(0));
    QTRY(a.mean, st.real_or_nan(1));
    QTRY(a.min, st.real_or_nan(3));
    QTRY(a.max, st.real_or_nan(4));
    // count must be INTEGER, so a NULL count fails the row rather than reading as zero.
    QTRY(a.count, st.int64(5));
    return a;
}

Result<CurvePoint> curve_point(const sqlite::Statement& st) {
    CurvePoint p;
    QTRY(p.step, st.int64(0));
    QTRY(p.value, st.real_or_nan(1));
    QTRY(p.wall_time, st.optional_real(2));
    return p;
}

Result<StatusCount> status_count(const sqlite::Statement& st) {
    StatusCount c;
    QTRY(c.status, st.text(0));
    QTRY(c.run_count, st.int64(1));
    return c;
}

Result<ChildRunCount> child_run_count(const sqlite::Statement& st) {
    ChildRunCount c;
    QTRY(c.child_name, st.text(0));
    QTRY(c.run_count, st.int64(1));
    return c;
}

Result<ChildBest> child_best(const sqlite::Statement& st) {
    ChildBest b;
    QTRY(b.child_name, st.text(0));
    QTRY(b.metric_name, st.text(1));
    // A NULL min or max reads as NaN on its own, without failing the row.
    QTRY(b.min, st.real_or_nan(2));
    QTRY(b.max, st.real_or_nan(3));
    return b;
}

// Returns 0 when the statement yields no row, and otherwise column 0 of the first row, which must
// be INTEGER. The statement is stepped once, so any further rows stay unread.
Result<std::int64_t> count(sqlite::Statement& st) {
    QTRY(bool has_row, st.step());
    if (!has_row) return std::int64_t{0};
    return st.int64(0);
}

}  // namespace quillet::rows
