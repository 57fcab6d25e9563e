#pragma once
// A temporary store directory holding quillet.db built from the tracker schema, plus
// whatever rows a test adds; removed with everything in it when the TempStore goes.
//
//   TempStore store;
//   store.exec("INSERT INTO experiments (id, path, name, created_at) VALUES ('e1', 'a', 'a', 't')");
//   quillet::Db db = store.open_db();
//
// TempStore::untyped() builds the same tables and indexes with no column types and no
// constraints, so that a test can store any value of any storage class in any column.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "db/sqlite.h"

namespace test_support {

class TempStore {
public:
    TempStore();  // typed schema
    static TempStore untyped();
    // The typed schema in the UTF-16 encoding (set when a database is made, before its first
    // table): a store whose paths the per-child reads do not order by their UTF-8 bytes, so
    // that the program runs the plain statements for them.
    static TempStore utf16();
    // A store directory without quillet.db (for tests of a missing database).
    static TempStore empty_dir();
    // A store directory of its own holding a copy of `source`'s database as it is now: a
    // store built once and then changed by each case of a table.
    static TempStore copy_of(const TempStore& source);

    TempStore(TempStore&& other) noexcept;
    TempStore& operator=(TempStore&&) = delete;
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    ~TempStore();

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path db_path() const { return dir_ / "quillet.db"; }
    std::filesystem::path artifacts_dir() const { return dir_ / "artifacts"; }

    // Runs SQL on a connection of its own; a failure is reported as a test failure.
    void exec(std::string_view sql) const;
    // Runs SQL and returns the outcome instead of failing the test.
    quillet::Status try_exec(std::string_view sql) const;
    // The first column of the first row of a query, as text ("NULL" for NULL); for checks.
    std::string query_text(std::string_view sql) const;
    std::int64_t query_int(std::string_view sql) const;

    // Opens the store like the program does; a failure is reported as a test failure.
    quillet::Db open_db() const;

    // Row helpers with sensible defaults for the columns a test does not care about.
    void add_experiment(std::string_view id, std::string_view path, std::optional<std::string_view> parent_id = {},
                        std::string_view created_at = "2024-01-01T00:00:00Z") const;  // name: last path segment
    void add_run(std::string_view id, std::string_view experiment_id, std::string_view status = "completed",
                 std::string_view started_at = "2024-01-01T00:00:00Z",
                 std::optional<std::string_view> name = {}) const;
    // value absent stores NULL (how SQLite keeps a NaN); step absent stores NULL.
    void add_metric(std::string_view run_id, std::string_view name, std::optional<std::int64_t> step,
                    std::optional<double> value) const;
    void add_curve_point(std::string_view run_id, std::string_view name, std::int64_t step,
                         std::optional<double> value) const;

    // Writes a file under the store directory (parents created).
    void write_file(std::string_view rel_path, std::string_view bytes) const;

private:
    enum class Schema { Typed, TypedUtf16, Untyped, None };
    explicit TempStore(Schema schema);
    quillet::sqlite::Connection connect() const;

    std::filesystem::path dir_;
};

// The tracker schema's SQL text.
std::string schema_sql();
// The rows of the end-to-end tests' small store (tests/e2e/fixture.sql), to run on a TempStore.
std::string e2e_fixture_sql();

// A text as an SQL literal, its quotes doubled: 'it''s'; NULL for none.
std::string sql_text(std::optional<std::string_view> text);

}  // namespace test_support
