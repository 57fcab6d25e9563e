#pragma once
// Compare data made in memory, for the tests of the compare and diff views.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/compare.h"

namespace quillet::ui_test {

// A compared run with the id "id-<label>" and the run name `name`, labelled as loaded data
// labels a run of the experiment `label`: "{label}/{name}", its run's part from the "/"; or
// `label` alone, of one part, without a name.
inline CompareRunData run_data(std::string label, std::optional<std::string> name = std::nullopt) {
    CompareRunData r;
    r.run.id = "id-" + label;
    r.run.name = std::move(name);
    r.label = std::move(label);
    if (r.run.name) {
        r.run_from = r.label.size();
        r.label += "/" + *r.run.name;
    }
    return r;
}

inline void add_metric(CompareRunData& r, std::string name, double value) {
    ScalarMetric m;
    m.name = std::move(name);
    m.value = value;
    r.latest_metrics.push_back(std::move(m));
}

// A table of `rows`, each as long as the first.
inline TableData table_of(std::vector<std::vector<CellValue>> rows) {
    TableData t;
    t.n_rows = rows.size();
    t.n_cols = rows.empty() ? 0 : rows.front().size();
    t.rows = std::move(rows);
    return t;
}

// A name in a 16-column name field (the pivot's and the diff's metric names) and where
// the values of its section start then.
struct NameFieldCase {
    const char* what;
    std::string name;
    std::uint16_t width;  // the body's
    std::string shown;    // the name as drawn
    std::size_t column;   // where the first value column (and its header label) starts
};

// Names that fit the field, fill it, pass it, and count wide characters two columns, in a
// body 120 columns wide.
inline std::vector<NameFieldCase> name_field_cases() {
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570\u6570";  // 8 characters, 16 columns
    return {
        {"15 columns fit the field", std::string(15, 'm'), 120, std::string(15, 'm'), 18},
        {"16 columns widen the section by one", std::string(16, 'm'), 120, std::string(16, 'm'), 19},
        {"20 columns", std::string(20, 'm'), 120, std::string(20, 'm'), 23},
        {"wide characters count two columns", cjk, 120, cjk, 19},
    };
}

}  // namespace quillet::ui_test
