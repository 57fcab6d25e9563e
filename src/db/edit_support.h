#pragma once
// Small helpers shared by the edit operations: each statement is prepared when it
// runs, bound by position, stepped to its end and finalized.
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "error.h"

namespace quillet::edit_support {

// The error of a read that an edit needs and that found no row for its id.
inline constexpr std::string_view kNoRows = "Query returned no rows";

template <typename... Args>
Status execute(sqlite::Connection& connection, std::string_view sql, const Args&... args) {
    QTRY(sqlite::Statement st, connection.prepare(sql));
    QTRY_STATUS(st.bind_all(args...));
    return st.run();
}

// The text ids in column 0 of every row of a query with one text parameter. A row
// whose id is not readable text, or a failing step, fails the whole read: an edit must
// never act on part of a list and report success.
Result<std::vector<std::string>> read_ids(sqlite::Connection& connection, std::string_view sql,
                                          std::string_view key);

}  // namespace quillet::edit_support
