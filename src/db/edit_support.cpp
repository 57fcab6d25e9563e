/*
 * Holds the small helpers behind the edits. with_table puts the table's name into a statement
 * template, edited_record and record_gone turn a table into its "no longer exists" error, and
 * read_ids collects text ids from a query that takes one parameter.
 */
#include "db/edit_support.h"

#include <fmt/format.h>

#include "db/rows.h"

namespace quillet::edit_support {

std::string with_table(std::string_view sql_template, EditTable table) {
    // The template is checked at run time, so any brace other than "{}" in it must be doubled.
    return fmt::format(fmt::runtime(sql_template), edit_table_name(table));
}

EditedRecord edited_record(EditTable table) {
    // Every table other than Runs maps to Experiment.
    return table == EditTable::Runs ? EditedRecord::Run : EditedRecord::Experiment;
}

Error record_gone(EditedRecord record) {
    switch (record) {
        case EditedRecord::Run: return Error("the run no longer exists");
        case EditedRecord::Experiment: return Error("the experiment no longer exists");
        case EditedRecord::TodoItem: return Error("the TODO item no longer exists");
    }
    // This line is reached only for a value outside the three enumerators.
    return Error("the record no longer exists");
}

Result<std::vector<std::string>> read_ids(sqlite::Connection& connection, std::string_view sql,
                                          std::string_view key) {
    QTRY(sqlite::Statement st, connection.prepare(sql));
    QTRY_STATUS(st.bind(1, key));
    return rows::collect<std::string>(st, [](const sqlite::Statement& row) { return row.text(0); });
}

}  // namespace quillet::edit_support
