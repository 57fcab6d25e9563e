#include "store_writer.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "schema_text.h"
#include "table_writers.h"

namespace quillet::demo {

Result<WrittenCounts> write_store(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                                  const std::filesystem::path& store_dir, bool verbose) {
    // Nothing else uses the file while it is being written, and a failed run
    // discards it, so durability is not needed until the end.
    QTRY_STATUS(db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
                        "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-262144;"));
    QTRY_STATUS(db.exec(kTrackerSchema));
    // The indexes stay in place during the insert: the metric rows go in index order,
    // so the big indexes only grow at their end, which costs less than sorting
    // fifteen million keys afterwards.

    auto last = std::chrono::steady_clock::now();
    auto phase = [&](const char* what) {
        auto now = std::chrono::steady_clock::now();
        if (verbose) std::fprintf(stderr, "%-22s %7.2f s\n", what, std::chrono::duration<double>(now - last).count());
        last = now;
    };
    WrittenCounts counts;
    QTRY_STATUS(db.exec("BEGIN"));
    QTRY_STATUS(write_tree_and_runs(db, plan, counts));
    phase("experiments and runs");
    QTRY_STATUS(write_metrics(db, plan, size, seed, counts));
    phase("metrics and curves");
    QTRY_STATUS(write_artifacts(db, plan, seed, store_dir, counts));
    phase("artifacts");
    QTRY_STATUS(write_registry(db, plan, size, seed, counts));
    phase("models, lineage, todos");
    QTRY_STATUS(db.exec("COMMIT"));
    phase("commit");
    // The program and the tracker expect a WAL database.
    QTRY_STATUS(db.exec("PRAGMA locking_mode=NORMAL; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"));
    phase("journal mode");
    return counts;
}

}  // namespace quillet::demo
