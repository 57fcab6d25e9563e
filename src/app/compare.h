#pragma once
// The marked runs loaded side by side for the compare and diff views.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/curves.h"
#include "artifact.h"
#include "model.h"

namespace quillet {

struct MatrixTable {
    std::string name;  // the artifact's name
    TableData table;
    std::optional<std::pair<std::string, std::string>> axes;  // (rows label, cols label)
};

struct CompareRunData {
    Run run;
    // The run as the views show it: its experiment's name, "/" and the run's label (run_label:
    // its name, else its short id), or the run's label alone when its experiment is gone; told
    // apart from the other compared runs (labels_apart: the experiment's whole path in place
    // of its name, the run's short id after).
    std::string label;
    // Where the run's part of `label` starts (its "/"), the part a cut keeps longest; 0 when
    // the label is one part.
    std::size_t run_from = 0;
    std::vector<ScalarMetric> latest_metrics;
    std::vector<RunParam> params;
    std::vector<CurveSeries> curve_series;  // curves with points, in curve-name order
    std::vector<MatrixTable> matrix_tables;  // readable matrix artifacts, in artifact order
    std::optional<nlohmann::json> config;    // absent without a config or when it does not parse

    const std::string& display_label() const { return label; }
    std::size_t run_part_from() const { return run_from; }
};

// A flattened configuration key: the member names from the top object down to a leaf.
// It is shown joined by dots, but values are found by the path, so a member whose own name
// holds a dot is reached, and {"a.b": 1} and {"a": {"b": 2}} stay two keys.
struct ConfigKey {
    std::vector<std::string> path;
    std::string text;  // the path joined by "."

    ConfigKey() = default;
    explicit ConfigKey(std::vector<std::string> members);
    // By the shown text, then by the path (two paths may show the same text).
    friend auto operator<=>(const ConfigKey& a, const ConfigKey& b) {
        if (auto c = a.text <=> b.text; c != 0) return c;
        return a.path <=> b.path;
    }
    friend bool operator==(const ConfigKey& a, const ConfigKey& b) { return a.path == b.path; }
};

// What the pivot and config rows show, read out of the runs once per load rather than
// looked up by name on every frame. Cells are [row * runs + run]; `*_same` tells whether a
// row has the same value in every run (the rule of its section).
struct CompareRowIndex {
    std::size_t runs = 0;
    std::vector<std::optional<double>> metric_values;  // absent: the run lacks the metric
    std::vector<std::string> param_texts;              // "-" where the run lacks the parameter
    std::vector<std::string> config_texts;             // "-" where the run has no value there
    std::vector<bool> metric_same;                     // no neighbouring pair differs
    std::vector<bool> param_same;                      // byte-equal texts
    std::vector<bool> config_same;                     // byte-equal texts
    // Per row, the widest cell in display columns: a row whose widest cell fits its column
    // is one line, whichever runs share a group.
    std::vector<std::size_t> metric_widest;
    std::vector<std::size_t> param_widest;
    std::vector<std::size_t> config_widest;
};

// Which build of the compare data a CompareData holds: a number taken anew whenever its rows
// are indexed (index_compare_rows, which the loader calls once per load and whoever changes
// the runs or keys calls again), and for a copy; a move hands it over and leaves the source
// a new one. No two CompareData alive hold the same number, so what a view keeps from frame
// to frame for one build (the pivot's name column, say) is never taken for another's, and
// the view need not compare the lists again on every frame to know it.
class LoadIdentity {
public:
    LoadIdentity() : value_(next()) {}
    LoadIdentity(const LoadIdentity&) : value_(next()) {}
    LoadIdentity(LoadIdentity&& other) noexcept : value_(std::exchange(other.value_, next())) {}
    LoadIdentity& operator=(const LoadIdentity&) {
        value_ = next();
        return *this;
    }
    LoadIdentity& operator=(LoadIdentity&& other) noexcept {
        value_ = std::exchange(other.value_, next());
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t next();
    std::uint64_t value_;
};

struct CompareData {
    std::vector<CompareRunData> runs;       // in marking order
    std::vector<std::string> metric_keys;   // configured metric order
    std::vector<std::string> param_keys;    // byte-wise ascending
    std::vector<ConfigKey> config_keys;     // passing info.fields, ascending
    std::vector<std::string> table_names;   // byte-wise ascending
    std::vector<std::string> curve_names;   // byte-wise ascending
    std::uint64_t total_lines = 0;          // measured by the frame that draws it
    std::uint64_t viewport_height = 0;      // measured by the frame, kept across reloads
    std::uint16_t scroll = 0;               // kept across reloads
    CompareRowIndex rows;                   // index_compare_rows of the fields above
    LoadIdentity load;                      // this build's number

    // Whether `rows` was built for the runs and keys held now.
    bool rows_indexed() const;
};

// Two metric values that are one value: within EPSILON of each other, or the same
// infinity. A NaN equals nothing.
bool same_metric_value(double a, double b);

// Builds data.rows from the runs and the key lists, and gives the data a new load identity;
// the loader calls it once per load, and whoever changes the runs or keys afterwards calls
// it again.
void index_compare_rows(CompareData& data);

// The value at a configuration path: each member name selects a member of an object,
// starting at the run's config; null when the config is absent, a member is missing or a
// value on the way is not an object.
const nlohmann::json* config_value_at(const CompareRunData& run, const std::vector<std::string>& path);
// config_value_at shown by format_json_value; absent where that is null.
std::optional<std::string> config_value_text(const CompareRunData& run, const ConfigKey& key);

// One line of display text for a JSON value: "null", "true"/"false", the number's
// JSON text, a string's content, "[n]" for an array, "{n}" for an object.
std::string format_json_value(const nlohmann::json& value);

// Appends the key of every leaf (non-object) of `value`, in ascending member order,
// skipping paths already in `keys`. `value` nests no deeper than the JSON reader's limit.
void collect_config_keys(const nlohmann::json& value, std::vector<ConfigKey>& keys);
// The same, with `seen` holding exactly the paths of `keys` (kept in step), so that
// repeated calls over many configs de-duplicate without scanning the list.
void collect_config_keys(const nlohmann::json& value, std::vector<ConfigKey>& keys,
                         std::set<std::vector<std::string>>& seen);

}  // namespace quillet
