#pragma once
// A small store for the edit tests and a snapshot of every row in it.
//
// The tree: root R with runs r1 (running) and r2 (failed); R's child C with run c1; C's
// child G with run g1; and an unrelated root O with run o1. Every run has one scalar
// metric, curve point, param and artifact row, each labelled after the run ("m_r1",
// "c_r1", "p_r1", "a_r1"). Lineage edges are labelled by their relation, TODO items by
// their id, so that a test can name exactly which rows an edit removes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/temp_store.h"

namespace edit_fixture {

inline constexpr std::string_view kTreeRows = R"sql(
BEGIN;
INSERT INTO experiments (id, path, name, parent_id, created_at, status, tags, notes) VALUES
  ('R', 'root', 'root', NULL, '2024-01-01T00:00:00Z', 'active', 'a,b', NULL),
  ('C', 'root/child', 'child', 'R', '2024-01-02T00:00:00Z', 'active', NULL, ''),
  ('G', 'root/child/grand', 'grand', 'C', '2024-01-03T00:00:00Z', 'archived', NULL, 'x'),
  ('O', 'other', 'other', NULL, '2024-01-04T00:00:00Z', 'active', NULL, NULL);
INSERT INTO runs (id, experiment_id, name, started_at, status, tags, notes) VALUES
  ('r1', 'R', 'first', '2024-02-01T00:00:00Z', 'running', 't1', 'old'),
  ('r2', 'R', NULL, '2024-02-02T00:00:00Z', 'failed', NULL, NULL),
  ('c1', 'C', 'child run', '2024-02-03T00:00:00Z', 'completed', NULL, ''),
  ('g1', 'G', NULL, '2024-02-04T00:00:00Z', 'running', NULL, NULL),
  ('o1', 'O', 'other run', '2024-02-05T00:00:00Z', 'archived', NULL, NULL);
INSERT INTO scalar_metrics (run_id, step, name, value, wall_time) VALUES
  ('r1', 1, 'm_r1', 0.5, 1.0), ('r2', 1, 'm_r2', 0.5, 1.0), ('c1', 1, 'm_c1', 0.5, 1.0),
  ('g1', 1, 'm_g1', 0.5, 1.0), ('o1', 1, 'm_o1', 0.5, 1.0);
INSERT INTO curve_points (run_id, name, step, value, wall_time) VALUES
  ('r1', 'c_r1', 0, 1.5, 1.0), ('r2', 'c_r2', 0, 1.5, 1.0), ('c1', 'c_c1', 0, 1.5, 1.0),
  ('g1', 'c_g1', 0, 1.5, 1.0), ('o1', 'c_o1', 0, 1.5, 1.0);
INSERT INTO run_params (run_id, name, value) VALUES
  ('r1', 'p_r1', '1'), ('r2', 'p_r2', '1'), ('c1', 'p_c1', '1'), ('g1', 'p_g1', '1'), ('o1', 'p_o1', '1');
INSERT INTO artifacts (id, run_id, name, kind, rel_path, created_at) VALUES
  ('a_r1', 'r1', 'w', 'matrix', 'artifacts/r1/w.npy', 't'),
  ('a_r2', 'r2', 'w', 'matrix', 'artifacts/r2/w.npy', 't'),
  ('a_c1', 'c1', 'w', 'matrix', 'artifacts/c1/w.npy', 't'),
  ('a_g1', 'g1', 'w', 'matrix', 'artifacts/g1/w.npy', 't'),
  ('a_o1', 'o1', 'w', 'matrix', 'artifacts/o1/w.npy', 't');
INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES
  ('run', 'r1', 'run', 'o1', 'r1>o1', 't'),
  ('run', 'o1', 'run', 'g1', 'o1>g1', 't'),
  ('experiment', 'R', 'experiment', 'O', 'R>O', 't'),
  ('experiment', 'O', 'experiment', 'C', 'O>C', 't'),
  ('run', 'o1', 'experiment', 'O', 'o1>O', 't'),
  ('model', 'r1', 'model', 'G', 'model r1>model G', 't'),
  ('run', 'R', 'run', 'C', 'run R>run C', 't');
INSERT INTO models (id, name, version, run_id, artifact_path, created_at) VALUES
  ('model_r1', 'net', '1', 'r1', 'artifacts/r1/model.bin', 't');
INSERT INTO todos (id, scope_type, scope_id, content, done, priority) VALUES
  ('t_global', 'global', NULL, 'g', 0, 0),
  ('t_R', 'experiment', 'R', 'e', 0, 0), ('t_C', 'experiment', 'C', 'e', 0, 0),
  ('t_G', 'experiment', 'G', 'e', 0, 0), ('t_O', 'experiment', 'O', 'e', 0, 0),
  ('t_r1', 'run', 'r1', 'r', 0, 0), ('t_c1', 'run', 'c1', 'r', 0, 0),
  ('t_g1', 'run', 'g1', 'r', 1, 2), ('t_o1', 'run', 'o1', 'r', 0, 0),
  ('t_run_R', 'run', 'R', 'scope type run, id of an experiment', 0, 0),
  ('t_exp_r1', 'experiment', 'r1', 'scope type experiment, id of a run', 0, 0);
COMMIT;
)sql";

inline void add_tree(const test_support::TempStore& store) { store.exec(kTreeRows); }

// A new store holding the tree: a copy of one built once, because building the schema
// afresh for every case costs dozens of disk syncs.
inline test_support::TempStore tree_store() {
    static const test_support::TempStore built = [] {
        test_support::TempStore store;
        add_tree(store);
        return store;
    }();
    test_support::TempStore copy = test_support::TempStore::empty_dir();
    // Every connection to the built store is closed, so its write-ahead log is empty
    // and the database file alone holds everything.
    std::filesystem::copy_file(built.db_path(), copy.db_path());
    return copy;
}

// Every row of every table the edits touch, keyed "table:label", each row rendered
// with SQL's quote() so that NULL, integers and texts stay distinguishable.
using Snapshot = std::map<std::string, std::string>;

struct LabelledTable {
    const char* table;
    const char* label;
};

inline constexpr LabelledTable kLabelledTables[] = {
    {"experiments", "id"},     {"runs", "id"},      {"scalar_metrics", "name"},
    {"curve_points", "name"},  {"run_params", "name"}, {"artifacts", "id"},
    {"lineage", "relation"},   {"todos", "id"},     {"models", "id"},
};

// Columns named in `skip` are left out of the rows.
inline Snapshot snapshot(const test_support::TempStore& store, const std::set<std::string>& skip = {}) {
    Snapshot out;
    auto connection = quillet::sqlite::Connection::open(store.db_path());
    EXPECT_TRUE(connection.ok()) << connection.error().message();
    if (!connection.ok()) return out;
    for (const auto& [table, label] : kLabelledTables) {
        std::vector<std::string> columns;
        {
            auto info = connection->prepare(std::string("PRAGMA table_info(") + table + ")");
            EXPECT_TRUE(info.ok());
            if (!info.ok()) return out;
            while (*info->step()) {
                std::string column = *info->text(1);
                if (!skip.count(column)) columns.push_back(column);
            }
        }
        if (columns.empty()) continue;  // a table a test dropped
        std::string row_sql = "quote(" + columns.at(0) + ")";
        for (std::size_t i = 1; i < columns.size(); ++i) row_sql += " || '|' || quote(" + columns[i] + ")";
        auto st = connection->prepare("SELECT quote(" + std::string(label) + "), " + row_sql + " FROM " + table);
        EXPECT_TRUE(st.ok()) << st.error().message();
        if (!st.ok()) return out;
        for (;;) {
            auto has_row = st->step();
            EXPECT_TRUE(has_row.ok()) << has_row.error().message();
            if (!has_row.ok() || !*has_row) break;
            std::string key = std::string(table) + ":" + *st->text(0);
            EXPECT_FALSE(out.count(key)) << "duplicate label " << key;
            out[key] = *st->text(1);
        }
    }
    return out;
}

// Keys of a snapshot are "table:'label'", as quote() renders the label.
inline std::string key(std::string_view table, std::string_view label) {
    return std::string(table) + ":'" + std::string(label) + "'";
}

// The keys of the rows that belong to the run: its row and its metric, curve, param
// and artifact rows (not its lineage or TODO items, which the cases name themselves).
inline std::vector<std::string> run_rows(std::string_view run) {
    const std::string r(run);
    return {key("runs", r), key("scalar_metrics", "m_" + r), key("curve_points", "c_" + r),
            key("run_params", "p_" + r), key("artifacts", "a_" + r)};
}

inline Snapshot without(Snapshot s, const std::vector<std::string>& gone) {
    for (const auto& k : gone) {
        EXPECT_EQ(s.erase(k), 1u) << "the fixture has no row " << k;
    }
    return s;
}

// One column of every row of a table, keyed like a snapshot ("table:'id'"), each value
// rendered by quote().
inline Snapshot column_values(const test_support::TempStore& store, std::string_view table,
                              std::string_view column) {
    Snapshot out;
    auto connection = quillet::sqlite::Connection::open(store.db_path());
    EXPECT_TRUE(connection.ok()) << connection.error().message();
    if (!connection.ok()) return out;
    auto st = connection->prepare("SELECT id, quote(" + std::string(column) + ") FROM " + std::string(table));
    EXPECT_TRUE(st.ok()) << st.error().message();
    if (!st.ok()) return out;
    while (*st->step()) out[key(table, *st->text(0))] = *st->text(1);
    return out;
}

// The keys of a snapshot that differ from another, for readable failures.
inline std::set<std::string> differing_keys(const Snapshot& a, const Snapshot& b) {
    std::set<std::string> out;
    for (const auto& [k, v] : a)
        if (auto it = b.find(k); it == b.end() || it->second != v) out.insert(k);
    for (const auto& [k, v] : b)
        if (!a.count(k)) out.insert(k);
    return out;
}

}  // namespace edit_fixture
