#pragma once
// Stores for the benchmarks: the large demo store ($QUILLET_BENCH_STORE when set, else
// bench-store/ in the build directory, written by quillet-demo-store when missing), copies
// of it in the build directory that a benchmark augments once with the rows it needs, and
// stores of its schema alone that a benchmark fills once. A copy shares the demo store's
// artifact files through a link instead of copying them; each store is made again only when
// its database is missing.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

namespace bench_store {

namespace fs = std::filesystem;

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// The build directory: benchmarks live in its bench/ folder.
inline fs::path build_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path();
}

inline void run_sql(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "?";
        sqlite3_free(message);
        fail("setup SQL failed: " + text);
    }
}

// The large demo store, written when it is not there.
inline fs::path demo_store() {
    const char* env = std::getenv("QUILLET_BENCH_STORE");
    fs::path base = env && *env ? fs::path(env) : build_dir() / "bench-store";
    if (!fs::exists(base / "quillet.db")) {
        fs::path tool = build_dir() / "quillet-demo-store";
        std::fprintf(stderr, "bench: writing the large demo store into %s\n", base.c_str());
        std::string command = fmt::format("'{}' --size large --out '{}'", tool.string(), base.string());
        if (std::system(command.c_str()) != 0) fail("quillet-demo-store failed");
    }
    return base;
}

// Runs the statement `sql` once for each of `count` rows, bind(statement, i) binding the values
// of row i (bind_text, sqlite3_bind_double, ...).
template <typename Bind>
void insert_rows(sqlite3* db, const char* sql, int count, Bind bind) {
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    for (int i = 0; i < count; ++i) {
        bind(insert, i);
        if (sqlite3_step(insert) != SQLITE_DONE) fail(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// Binds a copy of `text` to the statement's parameter `column`.
inline void bind_text(sqlite3_stmt* statement, int column, const std::string& text) {
    sqlite3_bind_text(statement, column, text.c_str(), -1, SQLITE_TRANSIENT);
}

// A leaf experiment of node type "method" whose id, path and name are `id`.
inline void add_leaf(sqlite3* db, const std::string& id, const std::string& created_at) {
    run_sql(db, "INSERT INTO experiments (id, path, name, created_at, status, node_type) VALUES ('" + id + "', '" + id +
                    "', '" + id + "', '" + created_at + "', 'active', 'method');");
}

// n points of the curve `name` of `run`: steps 0 .. n - 1, value_fn(step) as the value and
// wall times one second apart.
template <typename ValueFn>
void insert_curve(sqlite3* db, const std::string& run, const std::string& name, int n, ValueFn value_fn) {
    sqlite3_stmt* point = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO curve_points (run_id, name, step, value, wall_time) VALUES (?, ?, ?, ?, ?)",
                           -1, &point, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(db));
    }
    for (int i = 0; i < n; ++i) {
        sqlite3_bind_text(point, 1, run.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(point, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(point, 3, i);
        sqlite3_bind_double(point, 4, value_fn(i));
        sqlite3_bind_double(point, 5, 1.9e9 + i);
        if (sqlite3_step(point) != SQLITE_DONE) fail(sqlite3_errmsg(db));
        sqlite3_reset(point);
    }
    sqlite3_finalize(point);
}

// build_dir()/name: a copy of the demo store given its extra rows by `augment`, called
// with the copy's database open, inside one transaction, when the copy is first made.
inline fs::path augmented_copy(const std::string& name, const std::function<void(sqlite3*)>& augment) {
    const fs::path base = demo_store();
    fs::path copy = build_dir() / name;
    if (!fs::exists(copy / "quillet.db")) {
        std::fprintf(stderr, "bench: preparing %s\n", copy.c_str());
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const char* file : {"quillet.db", "quillet.db-wal", "quillet.db-shm"}) {
            if (fs::exists(base / file)) fs::copy_file(base / file, copy / file);
        }
        if (fs::exists(base / "artifacts")) {
            fs::create_directory_symlink(fs::absolute(base / "artifacts"), copy / "artifacts");
        }
        const fs::path db_path = copy / "quillet.db";
        sqlite3* db = nullptr;
        if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) fail("cannot open " + db_path.string());
        run_sql(db, "BEGIN;");
        augment(db);
        run_sql(db, "COMMIT;");
        sqlite3_close(db);
    }
    return copy;
}

// build_dir()/name: a store of the demo store's schema and none of its rows, given its rows by
// `fill`, called with its database open inside one transaction, when it is first made: for a
// case whose store must hold only what it measures.
inline fs::path schema_copy(const std::string& name, const std::function<void(sqlite3*)>& fill) {
    fs::path dir = build_dir() / name;
    if (fs::exists(dir / "quillet.db")) return dir;
    std::fprintf(stderr, "bench: preparing %s\n", dir.c_str());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path base = demo_store() / "quillet.db";
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(base.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fail("cannot open " + base.string());
    }
    const fs::path db_path = dir / "quillet.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) fail("cannot open " + db_path.string());
    run_sql(db, "BEGIN;");
    // The demo store's tables, indexes and triggers in the order they were made; SQLite's own
    // tables are made by SQLite.
    sqlite3_stmt* schema = nullptr;
    if (sqlite3_prepare_v2(from,
                           "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid",
                           -1, &schema, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(from));
    }
    while (sqlite3_step(schema) == SQLITE_ROW) {
        run_sql(db, reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
    }
    sqlite3_finalize(schema);
    sqlite3_close(from);
    fill(db);
    run_sql(db, "COMMIT;");
    sqlite3_close(db);
    return dir;
}

}  // namespace bench_store
