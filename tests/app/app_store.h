/*
 * Builds a throwaway tracker database for the application tests and opens AppState over it as the
 * program would. The constructor makes a unique temporary directory, creates the database there,
 * and loads the schema through a connection the object keeps for its whole life; the destructor
 * closes it and deletes the directory. The add_ methods turn their arguments into SQL literals
 * through sql_text and insert one row each through exec, which throws with the failing SQL; rows
 * without an explicit creation time take ascending ones from a counter. write_file and write_npy
 * put files beside the database, and open_state opens a second, separate connection through
 * Db::open.
 */
#pragma once
// A small tracker store on disk for the application-state tests: a temporary
// directory holding quillet.db built from the tracker schema, rows added with
// plain INSERTs, and files under the store (artifacts, session.json).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "support/temp_store.h"
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

namespace quillet::testing {

using Opt = std::optional<std::string>;

// Not copyable: the object owns an open connection and a directory its destructor deletes, so a
// copy would close the one and delete the other twice.
class AppStore {
public:
    AppStore();
    ~AppStore();
    AppStore(const AppStore&) = delete;
    AppStore& operator=(const AppStore&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path db_path() const { return dir_ / "quillet.db"; }

    // Runs SQL on a connection of its own (the tests' "tracker process").
    void exec(const std::string& sql);
    // Writes a file under the store directory, creating its directories.
    void write_file(const std::filesystem::path& rel, const std::string& bytes);
    // Writes a two-dimensional little-endian float64 .npy file.
    void write_npy(const std::filesystem::path& rel, std::size_t rows, std::size_t cols,
                   const std::vector<double>& cells);

    void add_experiment(const std::string& id, const std::string& path, const std::string& name,
                        const Opt& parent_id = {}, const std::string& created_at = {},
                        const std::string& status = "active", const Opt& node_type = {});
    void add_run(const std::string& id, const std::string& experiment_id, const Opt& name,
                 const std::string& status, const std::string& started_at,
                 const Opt& ended_at = {}, const Opt& config = {});
    void add_metric(const std::string& run_id, std::int64_t step, const std::string& name,
                    double value);
    void add_curve(const std::string& run_id, const std::string& name,
                   const std::vector<std::pair<std::int64_t, double>>& points);
    void add_param(const std::string& run_id, const std::string& name, const std::string& value);
    void add_artifact(const std::string& id, const std::string& run_id, const std::string& name,
                      const std::string& kind, const std::string& rel_path,
                      const Opt& metadata = {}, const std::string& created_at = {});
    void add_lineage(const std::string& parent_type, const std::string& parent_id,
                     const std::string& child_type, const std::string& child_id,
                     const std::string& created_at = {});
    void add_model(const std::string& id, const std::string& name, const std::string& version);

    // Opens the database the way the program does and builds the start state.
    AppState open_state();

private:
    // The temporary directory made by mkdtemp; the database and every written file live under it.
    std::filesystem::path dir_;
    sqlite3* handle_ = nullptr;  // the tests' own connection, open for the store's life
    int counter_ = 0;  // gives default creation times in insertion order
    std::string next_time();
};

// SQL literal of a text (or NULL).
std::string sql_text(const Opt& value);

namespace {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

// Delegates to the shared helper, so these tests quote text and NULL the same way as the other
// test stores.
inline std::string sql_text(const Opt& value) { return test_support::sql_text(value); }

inline AppStore::AppStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-app-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    if (sqlite3_open(db_path().c_str(), &handle_) != SQLITE_OK) {
        throw std::runtime_error("cannot create test database");
    }
    // WAL as the tracker uses it; no syncing, since the files are thrown away.
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;");
    exec(read_file(QUILLET_SCHEMA_PATH));
}

// Closes the connection before deleting the files under it; the error_code overload keeps
// remove_all from throwing out of a destructor.
inline AppStore::~AppStore() {
    sqlite3_close(handle_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// sqlite3_exec runs every statement in the text, so one call can carry a whole transaction or the
// schema. The error message is copied before sqlite3_free (a no-op on null), and a failure throws
// with both the message and the SQL, so a bad test row stops the test at once.
inline void AppStore::exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    if (rc != SQLITE_OK) throw std::runtime_error("test SQL failed: " + text + "\n" + sql);
}

// create_directories also builds nested paths such as artifacts/r1, and an existing directory is
// no error; the file is truncated, so writing twice leaves only the second contents.
inline void AppStore::write_file(const std::filesystem::path& rel, const std::string& bytes) {
    const std::filesystem::path path = dir_ / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Writes NPY format version 1.0: the magic bytes, version 1.0, a two-byte little-endian header
// length, a dict header, then the cells as raw doubles in row-major order (fortran_order is
// False). The caller supplies rows * cols cells; none are checked.
inline void AppStore::write_npy(const std::filesystem::path& rel, std::size_t rows, std::size_t cols,
                         const std::vector<double>& cells) {
    std::string header =
        fmt::format("{{'descr': '<f8', 'fortran_order': False, 'shape': ({}, {}), }}", rows, cols);
    // Ten bytes precede the header: six of magic, two of version and two of length.
    const std::size_t prefix = 10;
    while ((prefix + header.size() + 1) % 64 != 0) header += ' ';
    header += '\n';
    std::string bytes = "\x93NUMPY";
    bytes += '\x01';
    bytes += '\x00';
    // The header length, newline included, as a little-endian 16-bit value; 118 in the example
    // above gives the bytes 118 and 0.
    bytes += static_cast<char>(header.size() & 0xff);
    bytes += static_cast<char>((header.size() >> 8) & 0xff);
    bytes += header;
    for (double v : cells) {
        char raw[sizeof(double)];
        // memcpy copies the double's bytes as the host stores them, with no conversion.
        std::memcpy(raw, &v, sizeof v);
        bytes.append(raw, sizeof raw);
    }
    write_file(rel, bytes);
}

// Each call yields the next second of one fixed day: call 0 gives minute 00 second 00, call 61
// gives minute 01 second 01. The times stay distinct for the first 3600 calls of a store, after
// which they repeat.
inline std::string AppStore::next_time() {
    const int n = counter_++;
    return fmt::format("2024-01-01T00:{:02}:{:02}Z", n / 60 % 60, n % 60);
}

// An empty created_at takes next_time, so experiments added without one sort by creation in the
// order they were added; an absent parent_id or node_type is stored as NULL.
inline void AppStore::add_experiment(const std::string& id, const std::string& path,
                              const std::string& name, const Opt& parent_id,
                              const std::string& created_at, const std::string& status,
                              const Opt& node_type) {
    exec(fmt::format(
        "INSERT INTO experiments (id, path, name, parent_id, created_at, status, node_type) "
        "VALUES ({}, {}, {}, {}, {}, {}, {});",
        sql_text(id), sql_text(path), sql_text(name), sql_text(parent_id),
        sql_text(created_at.empty() ? next_time() : created_at), sql_text(status),
        sql_text(node_type)));
}

// Unlike the other rows a run takes its start time from the caller, with no default, since tests
// order runs by it; an absent name, end time or config goes in as NULL.
inline void AppStore::add_run(const std::string& id, const std::string& experiment_id, const Opt& name,
                       const std::string& status, const std::string& started_at,
                       const Opt& ended_at, const Opt& config) {
    exec(fmt::format(
        "INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, status) "
        "VALUES ({}, {}, {}, {}, {}, {}, {});",
        sql_text(id), sql_text(experiment_id), sql_text(name), sql_text(config),
        sql_text(started_at), sql_text(ended_at), sql_text(status)));
}

inline void AppStore::add_metric(const std::string& run_id, std::int64_t step, const std::string& name,
                          double value) {
    exec(fmt::format("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ({}, {}, {}, {});",
                     sql_text(run_id), step, sql_text(name), value));
}

// All points go in one transaction, so a curve appears whole to the program's connection; an empty
// list runs only BEGIN and COMMIT.
inline void AppStore::add_curve(const std::string& run_id, const std::string& name,
                         const std::vector<std::pair<std::int64_t, double>>& points) {
    std::string sql = "BEGIN;";
    for (const auto& [step, value] : points) {
        sql += fmt::format("INSERT INTO curve_points (run_id, name, step, value) VALUES ({}, {}, {}, {});",
                           sql_text(run_id), sql_text(name), step, value);
    }
    exec(sql + "COMMIT;");
}

inline void AppStore::add_param(const std::string& run_id, const std::string& name,
                         const std::string& value) {
    exec(fmt::format("INSERT INTO run_params (run_id, name, value) VALUES ({}, {}, {});",
                     sql_text(run_id), sql_text(name), sql_text(value)));
}

inline void AppStore::add_artifact(const std::string& id, const std::string& run_id,
                            const std::string& name, const std::string& kind,
                            const std::string& rel_path, const Opt& metadata,
                            const std::string& created_at) {
    exec(fmt::format(
        "INSERT INTO artifacts (id, run_id, name, kind, rel_path, metadata, created_at) "
        "VALUES ({}, {}, {}, {}, {}, {}, {});",
        sql_text(id), sql_text(run_id), sql_text(name), sql_text(kind), sql_text(rel_path),
        sql_text(metadata), sql_text(created_at.empty() ? next_time() : created_at)));
}

// The relation is always 'derived'; only the ends and the time vary.
inline void AppStore::add_lineage(const std::string& parent_type, const std::string& parent_id,
                           const std::string& child_type, const std::string& child_id,
                           const std::string& created_at) {
    exec(fmt::format(
        "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) "
        "VALUES ({}, {}, {}, {}, 'derived', {});",
        sql_text(parent_type), sql_text(parent_id), sql_text(child_type), sql_text(child_id),
        sql_text(created_at.empty() ? next_time() : created_at)));
}

// Every model gets the same artifact path and a creation time from the counter.
inline void AppStore::add_model(const std::string& id, const std::string& name,
                         const std::string& version) {
    exec(fmt::format(
        "INSERT INTO models (id, name, version, artifact_path, created_at) "
        "VALUES ({}, {}, {}, 'models/x', {});",
        sql_text(id), sql_text(name), sql_text(version), sql_text(next_time())));
}

// Runs on its own connection, so it sees only what the tests' connection has already committed. A
// failure throws with the error's message, so a test using the state cannot go on with a
// half-built one.
inline AppState AppStore::open_state() {
    auto db = Db::open(db_path());
    if (!db.ok()) throw std::runtime_error("Db::open failed: " + db.error().message());
    auto state = AppState::create(std::move(db).value(), dir_);
    if (!state.ok()) throw std::runtime_error("AppState::create failed: " + state.error().message());
    return std::move(state).value();
}

}  // namespace quillet::testing
