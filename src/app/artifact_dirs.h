#pragma once
// Removing a deleted run's artifact directory, store/artifacts/<run id>.
#include <filesystem>
#include <string_view>

namespace quillet {

// True when the id can name a directory: one plain path component (not empty,
// not "." or "..", no "/" and no NUL byte).
bool is_plain_path_component(std::string_view id);

// Removes store_dir/artifacts/<id> with everything in it when it is a real
// directory inside the store. Symbolic links are never followed out of the store
// (a link in the id's place, or an artifacts directory that resolves elsewhere,
// removes nothing), and a plain file bearing the id is left alone. Returns true
// when a directory was removed; failures are not errors to the callers.
bool remove_run_artifact_dir(const std::filesystem::path& store_dir, std::string_view id);

}  // namespace quillet
