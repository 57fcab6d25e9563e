#pragma once
// Compare data made in memory, for the tests of the compare and diff views.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/compare.h"

namespace quillet::ui_test {

// A compared run labelled `label`, with the id "id-<label>" and the run name `name`.
inline CompareRunData run_data(std::string label, std::optional<std::string> name = std::nullopt) {
    CompareRunData r;
    r.run.id = "id-" + label;
    r.run.name = std::move(name);
    r.label = std::move(label);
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

}  // namespace quillet::ui_test
