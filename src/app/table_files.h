#pragma once
// Reading an artifact's table file from the store.
#include <filesystem>
#include <string_view>

#include "artifact.h"
#include "error.h"

namespace quillet {

// The table of the artifact at `rel_path` under the store. The path must resolve
// inside the store (no absolute path, no ".." component), and only a regular file
// is read, so a FIFO or device put in an artifact's place cannot block the program.
Result<TableData> load_store_table(const std::filesystem::path& store_dir, std::string_view rel_path);

}  // namespace quillet
