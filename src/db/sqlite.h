#pragma once
// A thin RAII layer over the SQLite C API: connections, statements, scripts and
// transactions. Every failure becomes a quillet::Error carrying SQLite's message.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillet::sqlite {

class Connection;

// A prepared statement. Either owned (finalized on destruction) or leased from a
// connection's statement cache (reset and unbound on destruction, kept for reuse).
// A statement must not outlive the connection it came from.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Positional binding; `index` is 1-based as in SQL ("?" in order, or "?N").
    Status bind(int index, std::string_view text);
    Status bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Status bind(int index, const char* text) { return text ? bind(index, std::string_view(text)) : bind_null(index); }
    Status bind(int index, std::int64_t value);
    Status bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    // Absent binds NULL.
    Status bind(int index, const std::optional<std::string_view>& text);
    Status bind(int index, const std::optional<std::string>& text);
    Status bind(int index, std::nullopt_t) { return bind_null(index); }
    Status bind_null(int index);
    Status bind_real(int index, double value);  // SQLite stores a NaN as NULL

    // Binds every argument in order, starting at parameter 1.
    template <typename... Args>
    Status bind_all(const Args&... args) {
        int index = 0;
        Status status;
        ((status.ok() ? (void)(status = bind(++index, args)) : (void)0), ...);
        return status;
    }

    // Advances to the next row: true when a row is available, false when done.
    Result<bool> step();
    // Steps until done, ignoring rows (for statements that change things).
    Status run();
    // Resets the statement so that it can be stepped again (bindings stay).
    void reset();

    // Column readers. Each accepts only the storage classes its type allows and
    // otherwise fails with "Invalid column type {} at index: {}, name: {}"; text
    // must be valid UTF-8 ("Conversion error from type Text at index: {}, {}").
    Result<std::string> text(int index) const;
    Result<std::optional<std::string>> optional_text(int index) const;
    Result<std::int64_t> int64(int index) const;
    Result<std::optional<std::int64_t>> optional_int64(int index) const;
    Result<double> real(int index) const;  // INTEGER widens to double
    Result<std::optional<double>> optional_real(int index) const;
    Result<bool> boolean(int index) const;  // INTEGER, true when not 0
    // A float column where SQLite's NULL stands for a NaN the writer stored.
    Result<double> real_or_nan(int index) const;
    // The bytes of a TEXT column as stored, not checked as UTF-8 and valid until the next
    // step or reset; nothing for another storage class.
    std::optional<std::string_view> raw_text(int index) const;

    bool is_null(int index) const;
    int column_count() const;
    std::string column_name(int index) const;
    // SQLite's name of the storage class of a column: "Null", "Integer", "Real", "Text", "Blob".
    std::string_view storage_class(int index) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool* lease);
    Error column_type_error(int index) const;
    Error last_error() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool* lease_ = nullptr;  // set when borrowed from a cache: the cache's in-use flag
};

// How a connection opens its file.
enum class OpenMode {
    ReadWrite,        // the file must exist
    ReadWriteCreate,  // a missing file is created empty
    ReadOnly,         // the file must exist; nothing is written through the connection
};

// An open database connection: extended result codes on, busy time-out 5000 ms.
class Connection {
public:
    static Result<Connection> open(const std::filesystem::path& path, OpenMode mode = OpenMode::ReadWrite);

    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs every statement of a script in order; rows they return are ignored.
    Status exec(std::string_view script);
    // Prepares a fresh statement, finalized when the Statement goes.
    Result<Statement> prepare(std::string_view sql);
    // Borrows a prepared statement from this connection's cache (prepared on first
    // use). While a lease of one text is out, a second request for it gets a fresh one.
    Result<Statement> prepare_cached(std::string_view sql);

    std::int64_t changes() const;
    std::int64_t last_insert_rowid() const;
    const std::string& path() const;
    sqlite3* handle() const;

private:
    struct Impl;
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A transaction that rolls back unless committed.
class Transaction {
public:
    enum class Kind { Deferred, Immediate };
    static Result<Transaction> begin(Connection& connection, Kind kind = Kind::Deferred);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    Status commit();
    Status rollback();

private:
    explicit Transaction(Connection& connection) : connection_(&connection) {}
    Connection* connection_;
    bool open_ = true;
};

// One read transaction around a group of statements, so that they all read one state of the
// database; inside a transaction that is open already, it joins that one. Without either,
// the statements still run, each reading the state of its own moment.
class ReadScope {
public:
    explicit ReadScope(Connection& connection);
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    bool owns_transaction() const { return transaction_.has_value(); }

private:
    std::optional<Transaction> transaction_;  // rolled back at the end: nothing was written
};

}  // namespace quillet::sqlite
