#pragma once
// The words of the generic edits: the two tables whose rows they change (status, tags,
// notes, unarchive) and the status edits the program makes to a run. Taking enumerations
// means no other table name, and no status text of the caller's, can ever reach their SQL.
#include <cstdint>
#include <string_view>

namespace quillet {

enum class EditTable { Runs, Experiments };

// The status edits of one run (Db::edit_run_status). Each writes one known status text.
enum class RunStatusEdit : std::uint8_t {
    MarkFailed,     // "failed"
    MarkCompleted,  // "completed"
    Archive,        // "archived"
    Unarchive,      // "completed", whatever the run was before it was archived
};

// "runs" or "experiments".
std::string_view edit_table_name(EditTable table);

// The table named by its text form, which must be exactly "runs" or "experiments"
// (byte for byte). Any other text is a fault of the program itself, not of the
// user or the store: it stops the program with an assertion naming the condition.
EditTable edit_table_from_name(std::string_view name);

}  // namespace quillet
