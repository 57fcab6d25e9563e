// quillet-demo-store: writes a realistic tracker store (quillet.db and artifact
// files) for demos, end-to-end tests and benchmarks.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>
#include <malloc.h>
#include <sqlite3.h>
#include <fmt/format.h>

#include "error.h"
#include "plan.h"
#include "sqlite_io.h"
#include "store_writer.h"

namespace fs = std::filesystem;
using namespace quillet;
using namespace quillet::demo;

namespace {

// Parsed command-line settings. With no flags given, the store is small with seed 1 and nothing is
// replaced.
struct Options {
    std::string out;
    std::string size = "small";
    std::uint64_t seed = 1;
    bool force = false;
    bool verbose = false;
};

// Deletes the database file together with its -wal, -shm and -journal companions. The error_code
// overload makes a missing file a quiet no-op, so every suffix is tried and nothing throws.
void remove_database_files(const fs::path& db_path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(db_path.string() + suffix, ec);
}

// The steps run in this order: create the directory, refuse an existing quillet.db unless forced,
// clear the old database and artifacts when forced, write the new database under a partial name,
// then rename it. On any failure, the partial files are removed, and the artifacts directory is
// removed as well if this run created it.
Result<WrittenCounts> make_store(const Options& options) {
    fs::path store(options.out);
    std::error_code ec;
    fs::create_directories(store, ec);
    if (ec) return Error(fmt::format("cannot create {}: {}", store.string(), ec.message()));
    fs::path db_path = store / "quillet.db";
    fs::path artifacts = store / "artifacts";
    if (fs::exists(db_path, ec) && !options.force)
        return Error(fmt::format("{} already exists (pass --force to replace it)", db_path.string()));
    if (options.force) {
        remove_database_files(db_path);
        fs::remove_all(artifacts, ec);
        if (ec) return Error(fmt::format("cannot remove {}: {}", artifacts.string(), ec.message()));
    }
    // This is taken after the forced removal, so with --force it is false, and a failed run
    // deletes the artifacts it wrote. Without --force, artifacts that were already there are kept.
    bool had_artifacts = fs::exists(artifacts, ec);

    // Written under another name and renamed when complete, so that a failed or
    // interrupted run never leaves a quillet.db that looks whole.
    fs::path partial = store / "quillet.db.partial";
    // Clears a partial database left behind by an earlier interrupted run.
    remove_database_files(partial);
    // Any size other than "large" selects the small store; the command-line check admits only
    // these two values.
    StoreSize size = options.size == "large" ? large_store() : small_store();
    StorePlan plan = make_plan(size, options.seed);
    // QTRY returns from this lambda, not from make_store, so every failure still reaches the
    // cleanup below.
    auto written = [&]() -> Result<WrittenCounts> {
        QTRY(auto db, Connection::open(partial.string()));
        QTRY(auto counts, write_store(db, plan, size, options.seed, store, options.verbose));
        // The connection is closed before the rename, so the file is only renamed after a
        // successful close.
        QTRY_STATUS(db.close());
        return counts;
    }();
    if (written.ok()) {
        fs::rename(partial, db_path, ec);
        if (ec) written = Error(fmt::format("cannot rename {} to {}: {}", partial.string(), db_path.string(), ec.message()));
    }
    if (!written.ok()) {
        remove_database_files(partial);
        if (!had_artifacts) fs::remove_all(artifacts, ec);
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a demo Quillet store: quillet.db and its artifact files."};
    Options options;
    app.add_option("--out", options.out, "Store directory to write (created when missing)")->required();
    app.add_option("--size", options.size, "small (about 20 experiments, 100 runs) or large (1,000 experiments, "
                                           "10,000 runs, 15 million metric rows)")
        ->check(CLI::IsMember({"small", "large"}));
    app.add_option("--seed", options.seed, "Seed: the same seed writes the same store");
    app.add_flag("--force", options.force, "Replace an existing quillet.db and artifacts directory");
    app.add_flag("--verbose", options.verbose, "Report the time of each phase on standard error");
    CLI11_PARSE(app, argc, argv);

    // SQLite allocates and frees large scratch buffers at a high rate during the bulk
    // insert; glibc's default would hand the top of the heap back to the system
    // after each and fault it in again.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // One connection on one thread: no per-connection mutexes, no memory statistics.
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // The timing covers planning, writing and the rename.
    auto started = std::chrono::steady_clock::now();
    auto result = make_store(options);
    if (!result.ok()) {
        std::fprintf(stderr, "quillet-demo-store: %s\n", result.error().message().c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const WrittenCounts& c = *result;
    // Each count is cast to the exact type its printf conversion expects.
    std::printf("Wrote %s (%s, seed %llu) in %.2f s: %lld experiments, %lld runs, %lld params, %lld scalar metrics, "
                "%lld curve points, %lld artifacts, %lld lineage edges, %lld models, %lld todos\n",
                (fs::path(options.out) / "quillet.db").string().c_str(), options.size.c_str(),
                static_cast<unsigned long long>(options.seed), seconds, static_cast<long long>(c.experiments),
                static_cast<long long>(c.runs), static_cast<long long>(c.run_params),
                static_cast<long long>(c.scalar_metrics), static_cast<long long>(c.curve_points),
                static_cast<long long>(c.artifacts), static_cast<long long>(c.lineage),
                static_cast<long long>(c.models), static_cast<long long>(c.todos));
    return 0;
}
