#pragma once
// The two tables whose rows the generic edits (status, tags, notes, unarchive) change.
// Taking an enumeration means no other table name can ever reach their SQL.
#include <string_view>

namespace quillet {

enum class EditTable { Runs, Experiments };

// "runs" or "experiments".
std::string_view edit_table_name(EditTable table);

// The table named by its text form, which must be exactly "runs" or "experiments"
// (byte for byte). Any other text is a fault of the program itself, not of the
// user or the store: it stops the program with an assertion naming the condition.
EditTable edit_table_from_name(std::string_view name);

}  // namespace quillet
