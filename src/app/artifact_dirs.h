#pragma once
// Removing a deleted run's artifact entry, store/artifacts/<run id>.
#include <filesystem>
#include <string_view>

namespace quillet {

// True when the id can name a directory: one plain path component (not empty,
// not "." or "..", no "/" and no NUL byte).
bool is_plain_path_component(std::string_view id);

// Removes the run's entry in the store's artifacts directory. The way to that directory
// is resolved as opening a path resolves it, so an `artifacts` that is a link (to a bigger
// disk, say) is followed. Below it nothing is followed: a real directory bearing the id is
// removed with everything in it, links inside it removed as links; a symbolic link bearing
// the id is removed itself, its target untouched; a plain file bearing the id, or anything
// else, is left alone. Returns true when an entry was removed; failures are not errors to
// the callers.
bool remove_run_artifact_dir(const std::filesystem::path& store_dir, std::string_view id);

}  // namespace quillet
