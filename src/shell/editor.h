#pragma once
// Hands the notes of one run or experiment to the user's editor and writes back what
// the editor saved.
#include <filesystem>
#include <string>
#include <string_view>

#include "db/edit_table.h"
#include "error.h"

namespace quillet {

// Copies the record's notes into "quillet_notes_{id}.md" in the temporary directory,
// runs the editor on it (the terminal must be in its ordinary mode), and when the editor
// exits with status 0 stores the file's text, trailing white space removed, as the new
// notes.
Status open_editor(const std::filesystem::path& store_dir, EditTable table, const std::string& id);

namespace editor_detail {

// The notes file for an id, directly in the temporary directory; refuses an id that would
// put a path separator (or a NUL byte) into the file name.
Result<std::filesystem::path> notes_file_path(const std::string& id);

// Creates the file afresh, never through a symbolic link, readable by the owner only.
// A stale file of that name (left by an earlier failed hand-off) is removed first.
Status write_new_file(const std::filesystem::path& path, std::string_view text);

// VISUAL, else EDITOR, else "nvim"; the whole value names the program.
std::string choose_editor();

// Runs `program` with `file` as its only argument on the inherited terminal and waits.
// SIGINT and SIGQUIT are ignored by this process meanwhile, as system(3) does. Gives
// true for exit status 0, false for any other end, or the error when it cannot start,
// "{program}: {reason}" (the program as given, so the message says what to set).
Result<bool> run_editor(const std::string& program, const std::filesystem::path& file);

}  // namespace editor_detail

}  // namespace quillet
