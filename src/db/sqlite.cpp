/*
 * Implements the SQLite wrapper. Connection owns the sqlite3 handle and a cache of prepared
 * statements keyed by their SQL text. Statement either owns its sqlite3_stmt or borrows a cached
 * one, marked through a flag the cache owns. Transaction and ReadScope issue BEGIN, COMMIT and
 * ROLLBACK through Connection::exec. Each one checks sqlite3_get_autocommit, so it never ends a
 * transaction that SQLite has already ended.
 */
#include "db/sqlite.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "text/unicode.h"

namespace quillet::sqlite {
namespace {

// The busy handler retries a locked database for up to this many milliseconds before a step or
// exec fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// A null handle gets a fixed message instead of being passed to sqlite3_errmsg.
Error error_of(sqlite3* db) { return Error(db ? sqlite3_errmsg(db) : "out of memory"); }

// Binding does not always record a message on the connection; the code's own text is exact.
Status bind_status(int rc) {
    if (rc == SQLITE_OK) return {};
    // sqlite3_errstr gives the fixed English text for the code, e.g. for SQLITE_RANGE when a
    // parameter index is out of bounds.
    return Error(sqlite3_errstr(rc));
}

}  // namespace

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, bool* lease) : db_(db), stmt_(stmt), lease_(lease) {}

// Nulling stmt_ in the source makes its destructor return at once, so the handle is reset or
// finalized only by the new owner.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), lease_(other.lease_) {
    other.stmt_ = nullptr;
    other.lease_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    // `taken` ends up holding what this statement held, and releases it when it goes;
    // a statement moved onto itself takes itself back.
    Statement taken(std::move(other));
    std::swap(db_, taken.db_);
    std::swap(stmt_, taken.stmt_);
    std::swap(lease_, taken.lease_);
    return *this;
}

// A leased statement is reset and unbound so the next borrower starts clean. Its flag is then
// cleared, which lets prepare_cached hand it out again. An owned statement is finalized instead.
Statement::~Statement() {
    if (!stmt_) return;
    if (lease_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        *lease_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
}

Error Statement::last_error() const { return error_of(db_); }

Status Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end after the call. The
    // explicit length means the text needs no terminating NUL.
    return bind_status(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind(int index, std::int64_t value) {
    return bind_status(sqlite3_bind_int64(stmt_, index, value));
}

Status Statement::bind(int index, const std::optional<std::string_view>& text) {
    return text ? bind(index, *text) : bind_null(index);
}

Status Statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

Status Statement::bind_null(int index) {
    return bind_status(sqlite3_bind_null(stmt_, index));
}

Status Statement::bind_real(int index, double value) {
    return bind_status(sqlite3_bind_double(stmt_, index, value));
}

// Any other code, such as SQLITE_BUSY after the time-out or a constraint failure, becomes an error
// carrying the connection's message.
Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return last_error();
}

// Steps until SQLITE_DONE, discarding rows; the first failing step ends the loop with its error.
Status Statement::run() {
    for (;;) {
        QTRY(bool row, step());
        if (!row) return {};
    }
}

// Only rewinds: bound values stay, unlike in the destructor of a leased statement.
void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::column_name(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    // A null name, e.g. for an index past the last column, becomes the empty string.
    return name ? name : "";
}

bool Statement::is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

std::string_view Statement::storage_class(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_NULL: return "Null";
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        default: return "Blob";
    }
}

// Example: an INTEGER at column 2 named status gives "Invalid column type Integer at index: 2,
// name: status".
Error Statement::column_type_error(int index) const {
    return Error(fmt::format("Invalid column type {} at index: {}, name: {}", storage_class(index), index,
                             column_name(index)));
}

// Only the TEXT storage class qualifies, so an INTEGER column gives nothing rather than SQLite's
// text conversion. Calling sqlite3_column_text before sqlite3_column_bytes makes the length match
// the returned bytes. A null data pointer reads as an empty view.
std::optional<std::string_view> Statement::raw_text(int index) const {
    if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (!data) return std::string_view("");
    return std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

Result<std::string> Statement::text(int index) const {
    const std::optional<std::string_view> view = raw_text(index);
    if (!view) return column_type_error(index);
    if (auto bad = text::validate_utf8(*view))
        return Error(fmt::format("Conversion error from type Text at index: {}, {}", index, bad->describe()));
    return std::string(*view);
}

Result<std::optional<std::string>> Statement::optional_text(int index) const {
    if (is_null(index)) return std::optional<std::string>();
    QTRY(std::string value, text(index));
    return std::optional<std::string>(std::move(value));
}

// Strict: a REAL such as 3.0 or a TEXT "3" fails instead of being converted.
Result<std::int64_t> Statement::int64(int index) const {
    if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) return column_type_error(index);
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

Result<std::optional<std::int64_t>> Statement::optional_int64(int index) const {
    if (is_null(index)) return std::optional<std::int64_t>();
    QTRY(std::int64_t value, int64(index));
    return std::optional<std::int64_t>(value);
}

Result<double> Statement::real(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        // An INTEGER widens, e.g. 7 reads as 7.0.
        case SQLITE_INTEGER: return static_cast<double>(sqlite3_column_int64(stmt_, index));
        case SQLITE_FLOAT: return sqlite3_column_double(stmt_, index);
        default: return column_type_error(index);
    }
}

Result<std::optional<double>> Statement::optional_real(int index) const {
    if (is_null(index)) return std::optional<double>();
    QTRY(double value, real(index));
    return std::optional<double>(value);
}

// A NULL yields a quiet NaN, an INTEGER or REAL its value, and a TEXT or BLOB the column type
// error.
Result<double> Statement::real_or_nan(int index) const {
    if (is_null(index)) return std::numeric_limits<double>::quiet_NaN();
    return real(index);
}

Result<bool> Statement::boolean(int index) const {
    QTRY(std::int64_t value, int64(index));
    return value != 0;
}

// ---------------------------------------------------------------- Connection

struct Connection::Impl {
    // in_use lives on the heap, so its address stays fixed when the Cached entry moves; a leased
    // Statement keeps that raw pointer.
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        std::unique_ptr<bool> in_use = std::make_unique<bool>(false);
    };
    sqlite3* db = nullptr;
    std::string path;
    std::unordered_map<std::string, Cached> cache;

    // Cached statements are finalized before the handle is closed.
    ~Impl() {
        for (auto& [sql, entry] : cache) sqlite3_finalize(entry.stmt);
        if (db) sqlite3_close_v2(db);
    }
};

Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

// SQLITE_OPEN_URI lets a "file:" name carry query options. SQLITE_OPEN_NOMUTEX drops SQLite's
// per-connection mutex, so one connection must not be used by two threads at once.
Result<Connection> Connection::open(const std::filesystem::path& path, OpenMode mode) {
    auto impl = std::make_unique<Impl>();
    impl->path = path.string();
    int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI |
                SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(impl->path.c_str(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can return a handle even when opening fails; its message is used, and it is
        // closed when impl is destroyed on return.
        std::string message = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc);
        // Name the path when the file itself could not be opened, so the user learns which one.
        if ((rc & 0xFF) == SQLITE_CANTOPEN) message = fmt::format("{}: {}", message, impl->path);
        return Error(std::move(message));
    }
    // From here on, failing calls on this connection report extended result codes.
    sqlite3_extended_result_codes(impl->db, 1);
    sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
    return Connection(std::move(impl));
}

Status Connection::exec(std::string_view script) {
    // The copy supplies the NUL terminator sqlite3_exec needs. The message SQLite allocates is
    // copied into the Error before sqlite3_free releases it.
    std::string owned(script);
    char* message = nullptr;
    if (sqlite3_exec(impl_->db, owned.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        Error error(message ? message : sqlite3_errmsg(impl_->db));
        sqlite3_free(message);
        return error;
    }
    return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of the text is compiled; since no tail pointer is asked for, any
    // text after it is ignored.
    if (sqlite3_prepare_v2(impl_->db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return error_of(impl_->db);
    // SQLite reports success with a null statement when there is nothing to compile.
    if (!stmt) return Error("not an SQL statement");  // empty text or a comment only
    return Statement(impl_->db, stmt, nullptr);
}

// Statements are looked up by their exact text, so two texts that differ only in spacing get two
// entries. SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
Result<Statement> Connection::prepare_cached(std::string_view sql) {
    auto it = impl_->cache.find(std::string(sql));
    if (it == impl_->cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(impl_->db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK)
            return error_of(impl_->db);
        if (!stmt) return Error("not an SQL statement");
        it = impl_->cache.emplace(std::string(sql), Impl::Cached{stmt}).first;
    }
    // A second request while the first lease is out, e.g. the same query in a nested loop, gets an
    // owned statement that is finalized when it goes.
    if (*it->second.in_use) return prepare(sql);
    *it->second.in_use = true;
    return Statement(impl_->db, it->second.stmt, it->second.in_use.get());
}

// Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
std::int64_t Connection::changes() const { return sqlite3_changes64(impl_->db); }
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(impl_->db); }
const std::string& Connection::path() const { return impl_->path; }
sqlite3* Connection::handle() const { return impl_->db; }

// ---------------------------------------------------------------- Transaction

Result<Transaction> Transaction::begin(Connection& connection, Kind kind) {
    // IMMEDIATE takes the write lock at once. DEFERRED takes no lock until the first read or
    // write.
    QTRY_STATUS(connection.exec(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"));
    return Transaction(connection);
}

// The moved-from transaction is marked closed so its destructor does not roll back.
Transaction::Transaction(Transaction&& other) noexcept : connection_(other.connection_), open_(other.open_) {
    other.open_ = false;
}

Transaction::~Transaction() {
    // Errors from the implicit rollback are dropped, since a destructor cannot report them.
    if (open_) (void)rollback();
}

Status Transaction::commit() {
    if (!open_) return Error("transaction already ended");
    Status status = connection_->exec("COMMIT");
    if (!status.ok()) {
        // A failed COMMIT may leave the transaction open; end it so that nothing half-done stays.
        if (!sqlite3_get_autocommit(connection_->handle())) (void)connection_->exec("ROLLBACK");
        // The transaction counts as ended even after a failed COMMIT, so the destructor makes no
        // second attempt.
        open_ = false;
        return status;
    }
    open_ = false;
    return {};
}

// Ending twice is harmless. open_ is cleared before ROLLBACK runs, so a failing ROLLBACK is not
// retried.
Status Transaction::rollback() {
    if (!open_) return {};
    open_ = false;
    if (sqlite3_get_autocommit(connection_->handle())) return {};  // SQLite already rolled back
    return connection_->exec("ROLLBACK");
}

// ---------------------------------------------------------------- ReadScope

ReadScope::ReadScope(Connection& connection) {
    // Autocommit off means a transaction is already open on this connection, and the scope joins
    // it without owning it.
    if (sqlite3_get_autocommit(connection.handle()) == 0) return;  // one is already open
    auto begun = Transaction::begin(connection, Transaction::Kind::Deferred);
    // If BEGIN fails, the scope owns nothing and the reads run outside a transaction.
    if (begun.ok()) transaction_.emplace(std::move(begun).value());
}

}  // namespace quillet::sqlite
