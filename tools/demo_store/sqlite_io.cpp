/*
 * Implements the connection and statement wrappers over sqlite3. A connection opens or creates the
 * file read-write with extended result codes turned on. Statements are prepared against a
 * connection and keep its raw handle so they can report its error message. run, query_int and
 * next_row reset the statement once they finish with it, so one prepared INSERT or query can be
 * rebound and stepped again for the next row.
 */
#include "sqlite_io.h"

#include <cmath>

#include <fmt/format.h>

namespace quillet::demo {

Result<Connection> Connection::open(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle carrying a message. Otherwise the generic text
        // for the code is used; sqlite3_close accepts a null handle.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return Error(fmt::format("{}: {}", message, path));
    }
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

Connection::~Connection() {
    // close_v2 defers the real close until every statement on the connection is finalized, so the
    // destructor works in any order relative to its statements.
    if (db_) sqlite3_close_v2(db_);
}

Status Connection::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // sqlite3_exec can fail without setting a message, so the connection's last error is used
        // instead.
        std::string text = message ? message : last_error();
        sqlite3_free(message);
        return Error(text);
    }
    return {};
}

Status Connection::close() {
    if (!db_) return {};
    // Plain sqlite3_close refuses while statements remain unfinalized; db_ is then kept, so the
    // destructor tries again later.
    if (sqlite3_close(db_) != SQLITE_OK) return Error(last_error());
    db_ = nullptr;
    return {};
}

std::string Connection::last_error() const { return db_ ? sqlite3_errmsg(db_) : "connection closed"; }

Result<Statement> Statement::prepare(const Connection& conn, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Passing the length lets a string_view that is not null-terminated be prepared.
    if (sqlite3_prepare_v3(conn.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        return Error(fmt::format("{} (preparing: {})", conn.last_error(), sql));
    }
    return Statement(stmt, conn.get());
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::bind(int index, std::string_view text) {
    // SQLITE_STATIC tells sqlite not to copy the text, so the bytes must outlive the next step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void Statement::bind(int index, const std::optional<std::string>& text) {
    if (text) bind(index, std::string_view(*text));
    else bind_null(index);
}

void Statement::bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind(int index, double value) {
    // NaN is bound as NULL explicitly rather than passed to sqlite as a double.
    if (std::isnan(value)) bind_null(index);
    else sqlite3_bind_double(stmt_, index, value);
}

void Statement::bind(int index, std::optional<double> value) {
    if (value) bind(index, *value);
    else bind_null(index);
}

void Statement::bind(int index, std::optional<std::int64_t> value) {
    if (value) bind(index, *value);
    else bind_null(index);
}

void Statement::bind_null(int index) { sqlite3_bind_null(stmt_, index); }

Status Statement::run() {
    int rc = sqlite3_step(stmt_);
    // Reset happens whatever the outcome, so the statement is ready for new bindings; bound values
    // stay until they are rebound.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return Error(sqlite3_errmsg(db_));
    return {};
}

Result<std::int64_t> Statement::query_int() {
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW) {
        // An empty result is reported as an error, so callers need not handle a missing row
        // separately.
        std::string message = rc == SQLITE_DONE ? "query returned no rows" : sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        return Error(message);
    }
    std::int64_t value = sqlite3_column_int64(stmt_, 0);
    sqlite3_reset(stmt_);
    return value;
}

Result<bool> Statement::next_row() {
    int rc = sqlite3_step(stmt_);
    // A row leaves the statement positioned on it for text(); it is reset only once the rows run
    // out or an error occurs.
    if (rc == SQLITE_ROW) return true;
    sqlite3_reset(stmt_);
    if (rc == SQLITE_DONE) return false;
    return Error(sqlite3_errmsg(db_));
}

std::string Statement::text(int column) const {
    const unsigned char* value = sqlite3_column_text(stmt_, column);
    // The copy uses the byte count, so embedded NULs survive; a NULL column gives an empty string.
    return value ? std::string(reinterpret_cast<const char*>(value),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
}

}  // namespace quillet::demo
