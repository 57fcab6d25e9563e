// Edits of TODO items: add, toggle, re-prioritise, delete.
#include "db/db.h"
#include "db/edit_support.h"
#include "db/ulid.h"
#include "db/utc_time.h"

namespace quillet {

using edit_support::EditedRecord;
using edit_support::execute;
using edit_support::execute_on_record;

namespace {

// The table of the record an item of this scope belongs to: the experiment or run named by
// the id. A global item, an experiment or run scope without an id, and a scope text this
// program does not know name no record.
std::optional<EditTable> scoped_table(const TodoScope& scope, std::optional<std::string_view> scope_id) {
    if (!scope_id) return std::nullopt;
    if (scope.is_experiment()) return EditTable::Experiments;
    if (scope.is_run()) return EditTable::Runs;
    return std::nullopt;
}

// Fails with record_gone when no row of the table has the id.
Status require_record(sqlite::Connection& connection, EditTable table, std::string_view id) {
    QTRY(sqlite::Statement st, connection.prepare(edit_support::with_table("SELECT 1 FROM {} WHERE id = ?", table)));
    QTRY_STATUS(st.bind(1, id));
    QTRY(bool has_row, st.step());
    if (!has_row) return edit_support::record_gone(edit_support::edited_record(table));
    return {};
}

}  // namespace

Status Db::add_todo(const std::filesystem::path& db_path, std::string_view content, std::int64_t priority,
                    const TodoScope& scope_type, std::optional<std::string_view> scope_id) {
    QTRY(std::string id, new_ulid());
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    // The scope is looked at under the write lock, so that no delete can come between the
    // look and the insert: a new item never names a record that is gone.
    QTRY(sqlite::Transaction transaction, sqlite::Transaction::begin(connection, sqlite::Transaction::Kind::Immediate));
    if (const auto table = scoped_table(scope_type, scope_id)) {
        QTRY_STATUS(require_record(connection, *table, *scope_id));
    }
    // created_at is left to the schema's default.
    QTRY_STATUS(execute(connection,
                        "INSERT INTO todos (id, scope_type, scope_id, content, done, priority) VALUES (?, ?, ?, ?, 0, ?)",
                        id, std::string_view(scope_type.text()), scope_id, content, priority));
    return transaction.commit();
}

Result<bool> Db::toggle_todo(const std::filesystem::path& db_path, std::string_view id) {
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    // Read and write under the write lock, so that the flip is of the value stored now.
    QTRY(sqlite::Transaction transaction, sqlite::Transaction::begin(connection, sqlite::Transaction::Kind::Immediate));
    std::int64_t done = 0;
    {
        QTRY(sqlite::Statement st, connection.prepare("SELECT done FROM todos WHERE id = ?"));
        QTRY_STATUS(st.bind(1, id));
        QTRY(bool has_row, st.step());
        if (!has_row) return edit_support::record_gone(EditedRecord::TodoItem);
        QTRY(std::int64_t stored, st.int64(0));
        done = stored;
    }
    const bool now_done = done == 0;
    std::optional<std::string> completed_at;
    if (now_done) completed_at = utc_millis_text(std::chrono::system_clock::now());
    QTRY_STATUS(execute(connection, "UPDATE todos SET done = ?, completed_at = ? WHERE id = ?",
                        std::int64_t{now_done ? 1 : 0}, completed_at, id));
    QTRY_STATUS(transaction.commit());
    return now_done;
}

Status Db::set_todo_priority(const std::filesystem::path& db_path, std::string_view id, std::int64_t priority) {
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, EditedRecord::TodoItem, "UPDATE todos SET priority = ? WHERE id = ?", priority,
                             id);
}

Status Db::delete_todo(const std::filesystem::path& db_path, std::string_view id) {
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, EditedRecord::TodoItem, "DELETE FROM todos WHERE id = ?", id);
}

}  // namespace quillet
