#pragma once
// The records in which the store layer hands the tracker's data to the program.
// Plain values: field order follows the columns they are read from.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct Experiment {
    std::string id;
    std::string path;
    std::string name;
    std::optional<std::string> parent_id;
    std::string created_at;
    std::optional<std::string> metadata;
    std::string status;
    std::optional<std::string> node_type;
    std::optional<std::string> tags;
    std::optional<std::string> notes;
    bool operator==(const Experiment&) const = default;
};

struct Run {
    std::string id;
    std::string experiment_id;
    std::optional<std::string> name;
    std::optional<std::string> config;
    std::string started_at;
    std::optional<std::string> ended_at;
    std::string status;
    std::optional<std::string> hostname;
    std::optional<std::string> git_sha;
    std::optional<std::string> tags;
    std::optional<std::string> notes;
    std::optional<std::int64_t> total_steps;
    bool operator==(const Run&) const = default;
};

struct RunParam {
    std::string run_id;
    std::string name;
    std::string value;
    bool operator==(const RunParam&) const = default;
};

// `value` is NaN where the tracker logged a NaN (stored by SQLite as NULL).
struct ScalarMetric {
    std::int64_t id = 0;
    std::string run_id;
    std::int64_t step = 0;
    std::string name;
    double value = 0.0;
    std::optional<double> wall_time;
};

struct Artifact {
    std::string id;
    std::string run_id;
    std::string name;
    std::string kind;
    std::optional<std::int64_t> step;
    std::string rel_path;
    std::optional<std::string> shape;
    std::optional<std::string> dtype;
    std::optional<std::string> metadata;
    std::string created_at;
    bool operator==(const Artifact&) const = default;
};

struct LineageEdge {
    std::int64_t id = 0;
    std::string parent_type;
    std::string parent_id;
    std::string child_type;
    std::string child_id;
    std::string relation;
    std::optional<std::string> metadata;
    std::string created_at;
    bool operator==(const LineageEdge&) const = default;
};

struct Model {
    std::string id;
    std::string name;
    std::string version;
    std::optional<std::string> run_id;
    std::string artifact_path;
    std::optional<std::string> framework;
    std::optional<std::string> metadata;
    std::string created_at;
    bool operator==(const Model&) const = default;
};

struct Todo {
    std::string id;
    std::string scope_type;
    std::optional<std::string> scope_id;
    std::string content;
    bool done = false;
    std::int64_t priority = 0;
    std::string created_at;
    std::optional<std::string> completed_at;
    bool operator==(const Todo&) const = default;
};

// Statistics of one metric over the final values of an experiment's own runs.
// NaN final values make mean/min/max NaN; `std` is never negative or NaN.
struct MetricAggregate {
    std::string name;
    double mean = 0.0;
    double std = 0.0;
    double min = 0.0;
    double max = 0.0;
    std::int64_t count = 0;
};

struct SearchResult {
    std::string kind;  // "experiment" or "run"
    std::string id;
    std::optional<std::string> experiment_id;  // run hits only
    std::string label;
    std::string matched_field;  // "name", "path", "tags" or "notes"
    bool operator==(const SearchResult&) const = default;
};

struct CurvePoint {
    std::int64_t step = 0;
    double value = 0.0;  // NaN where the logged value was NaN
    std::optional<double> wall_time;
};

// A curve point as the views keep it: the step and the value, nothing else.
struct SeriesPoint {
    std::int64_t step = 0;
    double value = 0.0;  // NaN where the logged value was NaN
    friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

struct StatusCount {
    std::string status;
    std::int64_t run_count = 0;
    bool operator==(const StatusCount&) const = default;
};

struct ChildRunCount {
    std::string child_name;
    std::int64_t run_count = 0;
    bool operator==(const ChildRunCount&) const = default;
};

// The smallest and largest final value of one metric in one child's subtree.
struct ChildBest {
    std::string child_name;
    std::string metric_name;
    double min = 0.0;
    double max = 0.0;
};

// Two metric values closer than this are one value: equal in the compare pivot, no change
// in the diff, a match of a highlight rule's `eq`. The float64 machine epsilon, 2^-52.
inline constexpr double EPSILON = std::numeric_limits<double>::epsilon();

// True when a smaller value of the metric is the better one: the configured
// lists first (exact names), then well-known substrings of the lower-cased name.
bool is_lower_better(std::string_view name, const std::vector<std::string>& minimize,
                     const std::vector<std::string>& maximize);

}  // namespace quillet
