#pragma once
// Small helpers shared by the edit operations: each statement is prepared when it
// runs, bound by position, stepped to its end and finalized.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/edit_table.h"
#include "db/sqlite.h"
#include "error.h"

namespace quillet::edit_support {

template <typename... Args>
Status execute(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
    QTRY(sqlite::Statement st, connection.prepare(sql));
    QTRY_STATUS(st.bind_all(args...));
    return st.run();
}

// `sql_template` with the table's name in place of its "{}". The name comes only from the
// enumeration, never from a caller's text.
std::string with_table(std::string_view sql_template, EditTable table);

// The record an edit is made for.
enum class EditedRecord : std::uint8_t { Run, Experiment, TodoItem };
EditedRecord edited_record(EditTable table);

// The error of an edit whose record no row has the id of any more (deleted meanwhile, by
// the tracker or by hand): "the run no longer exists", "the experiment no longer exists",
// "the TODO item no longer exists". An edit that wrote nothing must never report success.
Error record_gone(EditedRecord record);

// execute, failing with record_gone(record) when the statement changed no row. Inside a
// transaction the failure rolls the whole edit back.
template <typename... Args>
Status execute_on_record(sqlite::Connection& connection, EditedRecord record, std::string_view sql,
                         const Args&... args) {
    QTRY_STATUS(execute(connection, sql, args...));
    if (connection.changes() == 0) return record_gone(record);
    return {};
}

// The text ids in column 0 of every row of a query with one text parameter. A row
// whose id is not readable text, or a failing step, fails the whole read: an edit must
// never act on part of a list and report success.
Result<std::vector<std::string>> read_ids(sqlite::Connection& connection, std::string_view sql,
                                          std::string_view key);

}  // namespace quillet::edit_support
