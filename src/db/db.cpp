#include "db/db.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "db/rows.h"
#include "db/store_file.h"

namespace quillet {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The column names of `experiments`. Unreadable names are skipped and a failing step
// ends the list: the ALTER that follows reports any real problem.
std::vector<std::string> experiment_columns(sqlite::Connection& connection) {
    std::vector<std::string> names;
    auto st = connection.prepare("PRAGMA table_info(experiments)");
    if (!st.ok()) return names;
    for (;;) {
        auto row = st->step();
        if (!row.ok() || !*row) break;
        if (auto name = st->text(1); name.ok()) names.push_back(std::move(*name));
    }
    return names;
}

bool has_column(const std::vector<std::string>& names, std::string_view wanted) {
    // SQLite's identifiers ignore ASCII letter case: "Tags" is the tags column.
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return equals_ignoring_ascii_case(n, wanted); });
}

}  // namespace

namespace {
std::atomic<std::uint64_t> g_write_connections{0};
}  // namespace

std::uint64_t write_connections_opened() { return g_write_connections.load(std::memory_order_relaxed); }

namespace {

// A write connection on a file probe_store has found to be a store.
Result<sqlite::Connection> open_probed_write_connection(const std::filesystem::path& db_path) {
    // Counted before the edit writes: whoever looks after the edit returned sees it.
    g_write_connections.fetch_add(1, std::memory_order_relaxed);
    QTRY(sqlite::Connection connection, sqlite::Connection::open(db_path, sqlite::OpenMode::ReadWrite));
    QTRY_STATUS(connection.exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"));
    return connection;
}

// The stamp of the file at the path, which must be there.
Result<StoreFileStamp> stamp_of(const std::filesystem::path& db_path) {
    QTRY(std::optional<StoreFileStamp> stamp, stat_store_file(db_path));
    if (!stamp) return Error(fmt::format("database not found: {}", db_path.string()));
    return *stamp;
}

}  // namespace

Result<sqlite::Connection> open_write_connection(const std::filesystem::path& db_path) {
    // Nothing is written into a file that is not a store: an edit after the store vanished
    // leaves no empty database behind, one on a file emptied or overwritten fails at once
    // saying so (not after the busy time-out), and a database of another program keeps
    // its journal mode.
    QTRY_STATUS(probe_store(db_path));
    return open_probed_write_connection(db_path);
}

Db::Db(sqlite::Connection connection, std::optional<StoreFileStamp> opened_file)
    : connection_(std::make_unique<sqlite::Connection>(std::move(connection))), opened_file_(opened_file) {}
Db::Db(Db&&) noexcept = default;
Db& Db::operator=(Db&&) noexcept = default;
Db::~Db() = default;

Result<Db> Db::open(const std::filesystem::path& db_path) {
    QTRY_STATUS(probe_store(db_path));
    // The file the connections open is the one the path named before and after: a file
    // replaced meanwhile fails the open, to be tried again.
    std::optional<StoreFileStamp> before;
    if (!is_sqlite_uri(db_path)) {
        QTRY(before, stamp_of(db_path));
    }
    {
        QTRY(sqlite::Connection migration, open_probed_write_connection(db_path));
        const auto names = experiment_columns(migration);
        if (!has_column(names, "tags")) QTRY_STATUS(migration.exec("ALTER TABLE experiments ADD COLUMN tags TEXT;"));
        if (!has_column(names, "notes"))
            QTRY_STATUS(migration.exec("ALTER TABLE experiments ADD COLUMN notes TEXT;"));
    }
    QTRY(sqlite::Connection reader, sqlite::Connection::open(db_path, sqlite::OpenMode::ReadWrite));
    QTRY_STATUS(reader.exec("PRAGMA query_only=ON; PRAGMA journal_mode=WAL;"));
    if (before) {
        QTRY(StoreFileStamp after, stamp_of(db_path));
        if (!after.same_file(*before))
            return Error(fmt::format("the database was replaced while it was opened: {}", db_path.string()));
        // The stamp of the contents as opened: the migration may have written them.
        before = after;
    }
    return Db(std::move(reader), before);
}

// ---------------------------------------------------------------- polls

Result<std::int64_t> Db::data_version() const {
    QTRY(auto st, connection_->prepare_cached("PRAGMA data_version"));
    return rows::count(st);
}

Result<bool> Db::has_running_runs() const {
    // The answer only changes when some connection commits, and every commit (ours come
    // from other connections too) moves the data version.
    QTRY(std::int64_t version, data_version());
    if (running_cache_.valid && running_cache_.data_version == version) return running_cache_.running;
    QTRY(auto st, connection_->prepare_cached("SELECT COUNT(*) FROM runs WHERE status = 'running' LIMIT 1"));
    QTRY(std::int64_t running, rows::count(st));
    running_cache_ = {version, running > 0, true};
    return running > 0;
}

// ---------------------------------------------------------------- experiments and runs

Result<std::int64_t> Db::count_all_runs() const {
    QTRY(auto st, connection_->prepare_cached("SELECT COUNT(*) FROM runs"));
    return rows::count(st);
}

Result<std::vector<Experiment>> Db::list_experiments() const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, path, name, parent_id, created_at, metadata, status, node_type, tags, notes "
                      "FROM experiments ORDER BY created_at"));
    return rows::collect<Experiment>(st, rows::experiment);
}

Result<std::optional<Experiment>> Db::get_experiment(std::string_view id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, path, name, parent_id, created_at, metadata, status, node_type, tags, notes "
                      "FROM experiments WHERE id = ?"));
    QTRY_STATUS(st.bind(1, id));
    return rows::first<Experiment>(st, rows::experiment);
}

Result<std::vector<Run>> Db::list_runs(std::string_view experiment_id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, experiment_id, name, config, started_at, ended_at, status, hostname, git_sha, "
                      "tags, notes, total_steps FROM runs WHERE experiment_id = ? ORDER BY started_at"));
    QTRY_STATUS(st.bind(1, experiment_id));
    return rows::collect<Run>(st, rows::run);
}

Result<std::optional<Run>> Db::get_run(std::string_view id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, experiment_id, name, config, started_at, ended_at, status, hostname, git_sha, "
                      "tags, notes, total_steps FROM runs WHERE id = ?"));
    QTRY_STATUS(st.bind(1, id));
    return rows::first<Run>(st, rows::run);
}

Result<bool> Db::experiment_has_contents(std::string_view id) const {
    QTRY(auto st, connection_->prepare_cached("SELECT EXISTS (SELECT 1 FROM experiments WHERE parent_id = ?1) "
                                              "OR EXISTS (SELECT 1 FROM runs WHERE experiment_id = ?1)"));
    QTRY_STATUS(st.bind(1, id));
    QTRY(std::int64_t found, rows::count(st));
    return found != 0;
}

Result<std::vector<Run>> Db::recent_runs(std::int64_t limit) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, experiment_id, name, config, started_at, ended_at, status, hostname, git_sha, "
                      "tags, notes, total_steps FROM runs ORDER BY started_at DESC LIMIT ?"));
    QTRY_STATUS(st.bind(1, limit));
    return rows::collect<Run>(st, rows::run);
}

}  // namespace quillet
