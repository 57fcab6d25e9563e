/*
 * Builds throwaway SQLite stores for tests. Each TempStore makes its own directory under the
 * system temp directory and can create quillet.db there from the schema file: typed, typed in
 * UTF-16, or stripped of column types. The directory is deleted when the store is destroyed. Every
 * helper opens a fresh connection through connect(), so no connection outlives a call. Setup
 * errors throw, while SQL that a test runs reports non-fatal gtest failures through check or
 * ADD_FAILURE.
 */
#include "support/temp_store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {
namespace {

std::filesystem::path make_temp_dir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed writable
    // and then returned as the created directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void check(const quillet::Status& status, std::string_view what) {
    // The failure is non-fatal and nothing is returned, so the test keeps running after a failed
    // statement.
    if (!status.ok()) ADD_FAILURE() << what << ": " << status.error().message();
}

// The typed schema rewritten without column types or constraints: the same tables,
// columns and indexes, read back from a scratch database built from the real schema.
std::string untyped_schema_sql() {
    // The real schema is built in memory so that its tables and indexes can be read back from
    // sqlite_master without touching disk.
    auto scratch = quillet::sqlite::Connection::open(":memory:", quillet::sqlite::OpenMode::ReadWriteCreate);
    if (!scratch.ok()) throw std::runtime_error(scratch.error().message());
    if (auto st = scratch->exec(schema_sql()); !st.ok()) throw std::runtime_error(st.error().message());
    std::string out;
    std::vector<std::string> tables, indexes;
    {
        // Rows with NULL sql (automatic indexes behind UNIQUE or PRIMARY KEY) are skipped. ORDER
        // BY rowid keeps the tables in creation order.
        auto st = scratch->prepare("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
        while (*st->step()) {
            if (*st->text(0) == "table") tables.push_back(*st->text(1));
            else if (*st->text(0) == "index") indexes.push_back(*st->text(2));
        }
    }
    for (const auto& table : tables) {
        // Column 1 of table_info is the column name, so types, defaults and constraints are
        // dropped: columns "id TEXT PRIMARY KEY, name TEXT NOT NULL" become "CREATE TABLE t (id,
        // name);".
        auto st = scratch->prepare(fmt::format("PRAGMA table_info({})", table));
        std::vector<std::string> columns;
        while (*st->step()) columns.push_back(*st->text(1));
        out += fmt::format("CREATE TABLE {} ({});\n", table, fmt::join(columns, ", "));
    }
    // Indexes keep their original SQL and come after every table, so each one's table already
    // exists.
    for (const auto& index : indexes) out += index + ";\n";
    return out;
}

std::string file_text(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string schema_sql() { return file_text(QUILLET_SCHEMA_PATH); }

std::string e2e_fixture_sql() { return file_text(QUILLET_SOURCE_DIR "/tests/e2e/fixture.sql"); }

std::string sql_text(std::optional<std::string_view> text) {
    if (!text) return "NULL";
    std::string out = "'";
    for (const char c : *text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

TempStore::TempStore() : TempStore(Schema::Typed) {}
TempStore TempStore::untyped() { return TempStore(Schema::Untyped); }
TempStore TempStore::utf16() { return TempStore(Schema::TypedUtf16); }
TempStore TempStore::empty_dir() { return TempStore(Schema::None); }

TempStore TempStore::copy_of(const TempStore& source) {
    TempStore copy(Schema::None);
    const std::string target = copy.db_path().string();
    // The path is inlined into an SQL string literal, so a quote in it would break the statement.
    if (target.find('\'') != std::string::npos) throw std::runtime_error("a quote in " + target);
    // VACUUM INTO writes a fresh database file at the target from the source's current contents.
    source.exec("VACUUM INTO '" + target + "'");
    // The copy is set to WAL, as the constructor sets built stores.
    copy.exec("PRAGMA journal_mode=WAL");
    return copy;
}

TempStore::TempStore(Schema schema) : dir_(make_temp_dir()) {
    // Schema::None leaves an empty directory with no database file.
    if (schema == Schema::None) return;
    auto db = quillet::sqlite::Connection::open(db_path(), quillet::sqlite::OpenMode::ReadWriteCreate);
    if (!db.ok()) throw std::runtime_error(db.error().message());
    const std::string sql = schema == Schema::Untyped ? untyped_schema_sql() : schema_sql();
    const std::string encoding = schema == Schema::TypedUtf16 ? "PRAGMA encoding = 'UTF-16le';" : "";
    const std::string script =
        encoding + "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; BEGIN;" + sql + "; COMMIT;";
    if (auto st = db->exec(script); !st.ok()) throw std::runtime_error(st.error().message());
}

// The moved-from store's path is cleared, so its destructor skips removal and only the new owner
// deletes the directory.
TempStore::TempStore(TempStore&& other) noexcept : dir_(std::move(other.dir_)) { other.dir_.clear(); }

TempStore::~TempStore() {
    if (dir_.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

quillet::sqlite::Connection TempStore::connect() const {
    // ReadWrite without create makes a missing database fail instead of creating one, for example
    // on an empty_dir store.
    auto db = quillet::sqlite::Connection::open(db_path(), quillet::sqlite::OpenMode::ReadWrite);
    if (!db.ok()) throw std::runtime_error(db.error().message());
    // Test data needs no durability; syncing every insert makes fixtures slow.
    (void)db->exec("PRAGMA synchronous=OFF");
    return std::move(db).value();
}

void TempStore::exec(std::string_view sql) const { check(try_exec(sql), sql); }

quillet::Status TempStore::try_exec(std::string_view sql) const { return connect().exec(sql); }

std::string TempStore::query_text(std::string_view sql) const {
    auto db = connect();
    auto st = db.prepare(sql);
    if (!st.ok()) {
        ADD_FAILURE() << sql << ": " << st.error().message();
        return {};
    }
    auto row = st->step();
    if (!row.ok() || !*row) {
        ADD_FAILURE() << sql << ": no row";
        return {};
    }
    // NULL is checked first and returned as the text "NULL", so a stored text "NULL" reads the
    // same.
    if (st->is_null(0)) return "NULL";
    // SQLite converts any column to text here, so an integer 42 comes back as "42".
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st->handle(), 0));
    return text ? text : "";
}

// A NULL result or a failed query yields "NULL" or "", and std::stoll throws on either.
std::int64_t TempStore::query_int(std::string_view sql) const { return std::stoll(query_text(sql)); }

quillet::Db TempStore::open_db() const {
    auto db = quillet::Db::open(db_path());
    if (!db.ok()) throw std::runtime_error("Db::open failed: " + db.error().message());
    return std::move(db).value();
}

void TempStore::add_experiment(std::string_view id, std::string_view path, std::optional<std::string_view> parent_id,
                               std::string_view created_at) const {
    const auto slash = path.rfind('/');
    // "a/b/run" gives the name "run"; a path without a slash is its own name.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto db = connect();
    auto st = db.prepare("INSERT INTO experiments (id, path, name, parent_id, created_at, status) "
                         "VALUES (?, ?, ?, ?, ?, 'active')");
    check(st->bind_all(id, path, name, parent_id, created_at), "add_experiment");
    check(st->run(), "add_experiment");
}

void TempStore::add_run(std::string_view id, std::string_view experiment_id, std::string_view status,
                        std::string_view started_at, std::optional<std::string_view> name) const {
    auto db = connect();
    auto st = db.prepare("INSERT INTO runs (id, experiment_id, name, started_at, status) VALUES (?, ?, ?, ?, ?)");
    // Arguments are passed in column order (name third, status fifth), not in this function's
    // parameter order.
    check(st->bind_all(id, experiment_id, name, started_at, status), "add_run");
    check(st->run(), "add_run");
}

void TempStore::add_metric(std::string_view run_id, std::string_view name, std::optional<std::int64_t> step,
                           std::optional<double> value) const {
    auto db = connect();
    auto st = db.prepare(
        "INSERT INTO scalar_metrics (id, run_id, step, name, value) "
        "VALUES ((SELECT COALESCE(MAX(id), 0) + 1 FROM scalar_metrics), ?, ?, ?, ?)");
    check(st->bind(1, run_id), "add_metric");
    check(step ? st->bind(2, *step) : st->bind_null(2), "add_metric");
    check(st->bind(3, name), "add_metric");
    // When value is absent, parameter 4 stays unbound, which SQLite stores as NULL.
    if (value) check(st->bind_real(4, *value), "bind value");
    check(st->run(), "add_metric");
}

void TempStore::add_curve_point(std::string_view run_id, std::string_view name, std::int64_t step,
                                std::optional<double> value) const {
    auto db = connect();
    auto st = db.prepare("INSERT INTO curve_points (run_id, name, step, value) VALUES (?, ?, ?, ?)");
    // Only the first three parameters are bound here; the value follows only when present.
    check(st->bind_all(run_id, name, step), "add_curve_point");
    if (value) check(st->bind_real(4, *value), "bind value");
    check(st->run(), "add_curve_point");
}

void TempStore::write_file(std::string_view rel_path, std::string_view bytes) const {
    const auto path = dir_ / std::string(rel_path);
    // Parent directories are created, so "a/b/c.bin" also makes a/ and a/b/. Binary mode writes
    // the bytes untranslated.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_support
