#include "db/edit_support.h"

#include "db/rows.h"

namespace quillet::edit_support {

EditedRecord edited_record(EditTable table) {
    return table == EditTable::Runs ? EditedRecord::Run : EditedRecord::Experiment;
}

Error record_gone(EditedRecord record) {
    switch (record) {
        case EditedRecord::Run: return Error("the run no longer exists");
        case EditedRecord::Experiment: return Error("the experiment no longer exists");
        case EditedRecord::TodoItem: break;
    }
    return Error("the TODO item no longer exists");
}

Result<std::vector<std::string>> read_ids(sqlite::Connection& connection, std::string_view sql,
                                          std::string_view key) {
    QTRY(sqlite::Statement st, connection.prepare(sql));
    QTRY_STATUS(st.bind(1, key));
    return rows::collect<std::string>(st, [](const sqlite::Statement& row) { return row.text(0); });
}

}  // namespace quillet::edit_support
