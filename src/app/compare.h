#pragma once
// The marked runs loaded side by side for the compare and diff views.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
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
    std::string label;  // experiment name (or short id), made unique among the compared runs
    std::vector<ScalarMetric> latest_metrics;
    std::vector<RunParam> params;
    std::vector<CurveSeries> curve_series;  // curves with points, in curve-name order
    std::vector<MatrixTable> matrix_tables;  // readable matrix artifacts, in artifact order
    std::optional<nlohmann::json> config;    // absent without a config or when it does not parse

    // "{label}/{run name}" when the run has a name (even an empty one), else the label.
    std::string display_label() const;
};

struct CompareData {
    std::vector<CompareRunData> runs;       // in marking order
    std::vector<std::string> metric_keys;   // configured metric order
    std::vector<std::string> param_keys;    // byte-wise ascending
    std::vector<std::string> config_keys;   // passing info.fields, byte-wise ascending
    std::vector<std::string> table_names;   // byte-wise ascending
    std::vector<std::string> curve_names;   // byte-wise ascending
    std::uint64_t total_lines = 0;          // written by the render
    std::uint64_t viewport_height = 0;      // written by the render, kept across reloads
    std::uint16_t scroll = 0;               // kept across reloads
};

// One line of display text for a JSON value: "null", "true"/"false", the number's
// JSON text, a string's content, "[n]" for an array, "{n}" for an object.
std::string format_json_value(const nlohmann::json& value);

// Appends the dotted key of every leaf (non-object) of `value` below `prefix`, in
// ascending member order, skipping keys already in `keys`.
void collect_dotted_keys(const nlohmann::json& value, const std::string& prefix,
                         std::vector<std::string>& keys);
// The same, with `seen` holding exactly the texts of `keys` (kept in step), so that
// repeated calls over many configs de-duplicate without scanning the list.
void collect_dotted_keys(const nlohmann::json& value, const std::string& prefix,
                         std::vector<std::string>& keys, std::unordered_set<std::string>& seen);

// For each of n runs, its experiment path's components and its label; returns n
// labels in which a label equal to another grows its path's last components in
// front ("p/a") until it is unique or the components run out.
std::vector<std::string> disambiguate_labels(const std::vector<std::vector<std::string>>& paths,
                                             const std::vector<std::string>& labels);

// Makes repeated labels unique as "{label} #{k}", k counting from 1 in run order
// among the runs sharing that label.
void number_repeated_labels(std::vector<std::string>& labels);

}  // namespace quillet
