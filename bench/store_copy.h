#pragma once
// The stores the benchmarks read: the large demo store, and copies of it that a benchmark
// gives the rows it needs. A copy is prepared once under the build directory (its database
// files copied, its artifacts linked) and kept for later runs; delete it to start afresh.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

namespace bench_support {

namespace fs = std::filesystem;

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark setup: %s\n", what.c_str());
    std::exit(1);
}

// The build directory: bench/bench_<name> lives one level below it.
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

// $QUILLET_BENCH_STORE (a store directory) when set, else bench-store/ in the build
// directory, which the build's quillet-demo-store writes (--size large) when missing.
inline const fs::path& base_store() {
    static const fs::path dir = [] {
        const char* env = std::getenv("QUILLET_BENCH_STORE");
        fs::path base = env && *env ? fs::path(env) : build_dir() / "bench-store";
        if (!fs::exists(base / "quillet.db")) {
            fs::path tool = build_dir() / "quillet-demo-store";
            std::fprintf(stderr, "writing the large demo store into %s\n", base.c_str());
            std::string command = fmt::format("'{}' --size large --out '{}'", tool.string(), base.string());
            if (std::system(command.c_str()) != 0) fail("quillet-demo-store failed");
        }
        return base;
    }();
    return dir;
}

// build_dir()/name: a copy of the base store whose database `augment` was given, inside one
// transaction, the rows the benchmark needs. Prepared under a temporary name and renamed
// when done, so an interrupted preparation is never taken for a finished one.
inline fs::path prepared_copy(const std::string& name, const std::function<void(sqlite3*)>& augment) {
    const fs::path copy = build_dir() / name;
    if (fs::exists(copy / "quillet.db")) return copy;
    const fs::path partial = build_dir() / (name + ".partial");
    std::fprintf(stderr, "preparing %s\n", copy.c_str());
    fs::remove_all(partial);
    fs::create_directories(partial);
    const fs::path& base = base_store();
    for (const char* file : {"quillet.db", "quillet.db-wal", "quillet.db-shm"}) {
        if (fs::exists(base / file)) fs::copy_file(base / file, partial / file);
    }
    // Share the artifact files instead of copying them.
    if (fs::exists(base / "artifacts")) fs::create_directory_symlink(fs::absolute(base / "artifacts"), partial / "artifacts");
    sqlite3* db = nullptr;
    if (sqlite3_open((partial / "quillet.db").c_str(), &db) != SQLITE_OK) fail("cannot open the copy in " + partial.string());
    run_sql(db, "BEGIN;");
    augment(db);
    run_sql(db, "COMMIT;");
    sqlite3_close(db);
    fs::remove_all(copy);
    fs::rename(partial, copy);
    return copy;
}

}  // namespace bench_support
