#pragma once
// A minimal RAII layer over the sqlite3 C API for the demo-store writer: one
// connection and its prepared statements, with errors carried as quillet::Error.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"

namespace quillet::demo {

class Connection {
public:
    static Result<Connection> open(const std::string& path);
    Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Connection& operator=(Connection&&) = delete;
    Connection(const Connection&) = delete;
    ~Connection();

    // Runs a script of one or more statements, discarding their rows.
    Status exec(const std::string& sql);
    Status close();
    sqlite3* get() const { return db_; }
    std::string last_error() const;

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

class Statement {
public:
    static Result<Statement> prepare(const Connection& conn, std::string_view sql);
    Statement(Statement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // Text is bound without a copy: the caller keeps it alive until step().
    void bind(int index, std::string_view text);
    void bind(int index, const std::optional<std::string>& text);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);  // NaN is stored as NULL, as SQLite does anyway
    void bind(int index, std::optional<double> value);
    void bind(int index, std::optional<std::int64_t> value);
    void bind_null(int index);

    // Steps an INSERT to completion and resets it for the next row.
    Status run();
    // Steps a query for its first row's column 0 as an integer.
    Result<std::int64_t> query_int();
    // Steps a query: true while there is a row to read with text().
    Result<bool> next_row();
    std::string text(int column) const;

private:
    Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
    sqlite3_stmt* stmt_;
    sqlite3* db_;
};

}  // namespace quillet::demo
