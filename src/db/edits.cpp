// The single-row edits of runs and experiments: rename, status, tags, notes, unarchive.
#include <fmt/format.h>

#include "db/db.h"
#include "db/edit_support.h"
#include "text/unicode.h"

namespace quillet {

using edit_support::edited_record;
using edit_support::EditedRecord;
using edit_support::execute;
using edit_support::execute_on_record;
using edit_support::record_gone;
using edit_support::with_table;

namespace {

// The {} is filled by with_table with the table's name. append_note and read_notes both read
// through it, so both see the same row and column.
constexpr std::string_view kSelectNotesSql = "SELECT notes FROM {} WHERE id = ?";

// The notes of the row with this id through `select` (kSelectNotesSql with its table): ""
// for NULL, nothing when no row has the id.
Result<std::optional<std::string>> notes_of(sqlite::Connection& connection, const std::string& select,
                                            std::string_view id) {
    // There are three outcomes: an empty optional when no row has the id, "" when the row's notes
    // are NULL, and otherwise the stored text. Errors from prepare, bind, step or the column read
    // return early through QTRY.
    QTRY(sqlite::Statement st, connection.prepare(select));
    QTRY_STATUS(st.bind(1, id));
    QTRY(bool has_row, st.step());
    // A missing row is a successful result holding no value, so callers can tell it apart from a
    // failed read.
    if (!has_row) return std::optional<std::string>();
    QTRY(std::optional<std::string> notes, st.optional_text(0));
    // NULL is folded into "", so a row with NULL notes and a row with empty notes look the same to
    // callers.
    return std::optional<std::string>(notes.value_or(std::string()));
}

}  // namespace

Status Db::rename_run(const std::filesystem::path& db_path, std::string_view run_id, std::string_view new_name) {
    // The name is trimmed first; for example "  " trims to "", which leaves `name` as an empty
    // optional instead of being written as text.
    const std::string_view trimmed = text::trim(new_name);
    std::optional<std::string_view> name;
    if (!trimmed.empty()) name = trimmed;
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, EditedRecord::Run, "UPDATE runs SET name = ? WHERE id = ?", name, run_id);
}

// The status text is written as given. Only the table name comes from the enum, so the SQL text
// can be one of just two strings.
Status Db::set_status(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                      std::string_view status) {
    const std::string sql = with_table("UPDATE {} SET status = ? WHERE id = ?", table);
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, edited_record(table), sql, status, id);
}

Status Db::update_tags(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                       std::string_view tags) {
    const std::string sql = with_table("UPDATE {} SET tags = ? WHERE id = ?", table);
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, edited_record(table), sql, tags, id);
}

// The new text is built from the stored notes. Both the select and the update are formed before
// the connection opens, and the read and write happen inside one immediate transaction.
Status Db::append_note(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                       std::string_view note) {
    const std::string select = with_table(kSelectNotesSql, table);
    const std::string update = with_table("UPDATE {} SET notes = ? WHERE id = ?", table);
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    // Read and write under the write lock, so that a note another process appends
    // in between cannot be overwritten.
    QTRY(sqlite::Transaction transaction, sqlite::Transaction::begin(connection, sqlite::Transaction::Kind::Immediate));
    QTRY(const std::optional<std::string> old_notes, notes_of(connection, select, id));
    if (!old_notes) return record_gone(edited_record(table));  // the transaction rolls back: nothing written
    // For example, stored "a" with note "b" gives "a\nb", while stored NULL or "" gives just "b",
    // so no blank first line is written.
    const std::string new_notes =
        old_notes && !old_notes->empty() ? fmt::format("{}\n{}", *old_notes, note) : std::string(note);
    QTRY_STATUS(execute(connection, update, new_notes, id));
    // The update only takes effect through this commit. Any early return above leaves without
    // committing.
    return transaction.commit();
}

// Returns the notes of one row, with NULL read as "". A missing id becomes the record_gone status
// of that table instead of an empty string.
Result<std::string> Db::read_notes(const std::filesystem::path& db_path, EditTable table, std::string_view id) {
    const std::string select = with_table(kSelectNotesSql, table);
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    QTRY(std::optional<std::string> notes, notes_of(connection, select, id));
    if (!notes) return record_gone(edited_record(table));
    return std::move(*notes);
}

Status Db::replace_notes(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                         std::string_view notes) {
    const std::string sql = with_table("UPDATE {} SET notes = ? WHERE id = ?", table);
    // An empty `notes` leaves `value` as an empty optional, so clearing the notes and replacing
    // them with "" take the same path.
    std::optional<std::string_view> value;
    if (!notes.empty()) value = notes;
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, edited_record(table), sql, value, id);
}

Status Db::unarchive_item(const std::filesystem::path& db_path, EditTable table, std::string_view id) {
    const std::string sql = with_table("UPDATE {} SET status = ? WHERE id = ?", table);
    // The status is fixed by table and does not depend on the previous one: a run becomes
    // "completed" and an experiment becomes "active".
    const std::string status = table == EditTable::Runs ? RunStatus(RunStatusKind::Completed).text()
                                                        : ExperimentStatus(ExperimentStatusKind::Active).text();
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    return execute_on_record(connection, edited_record(table), sql, status, id);
}

Status Db::edit_run_status(const std::filesystem::path& db_path, std::string_view run_id, RunStatusEdit edit) {
    // This starting value is only an initializer, since every case either assigns `written` or
    // returns.
    RunStatusKind written = RunStatusKind::Completed;
    switch (edit) {
        case RunStatusEdit::MarkFailed:
            written = RunStatusKind::Failed;
            break;
        case RunStatusEdit::MarkCompleted:
            written = RunStatusKind::Completed;
            break;
        case RunStatusEdit::Archive:
            written = RunStatusKind::Archived;
            break;
        case RunStatusEdit::Unarchive:
            // Unarchive goes through unarchive_item, so the runs branch there decides the status
            // it restores.
            return unarchive_item(db_path, EditTable::Runs, run_id);
    }
    // Each of the other three edits writes the text of its RunStatusKind through the same UPDATE
    // that set_status uses.
    return set_status(db_path, EditTable::Runs, run_id, RunStatus(written).text());
}

// The text forms check the name before anything else happens, then forward.
Status Db::set_status(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                      std::string_view status) {
    // A bad table name aborts in edit_table_from_name before any connection to db_path is opened.
    return set_status(db_path, edit_table_from_name(table), id, status);
}

Status Db::update_tags(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                       std::string_view tags) {
    return update_tags(db_path, edit_table_from_name(table), id, tags);
}

Status Db::append_note(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                       std::string_view note) {
    return append_note(db_path, edit_table_from_name(table), id, note);
}

Status Db::replace_notes(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                         std::string_view notes) {
    return replace_notes(db_path, edit_table_from_name(table), id, notes);
}

Status Db::unarchive_item(const std::filesystem::path& db_path, std::string_view table, std::string_view id) {
    return unarchive_item(db_path, edit_table_from_name(table), id);
}

}  // namespace quillet
