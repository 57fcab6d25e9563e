/*
 * Resolves an artifact path inside the store directory, refuses anything but a regular file, and
 * hands it to load_table.
 */
#include "app/table_files.h"

#include <string>
#include <system_error>

namespace quillet {

Result<TableData> load_store_table(const std::filesystem::path& store_dir, std::string_view rel_path) {
    QTRY(std::filesystem::path file, artifact_file_path(store_dir, rel_path));
    std::error_code ec;
    // The error code is not inspected: a failed status check reads as not a regular file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return Error("Not a regular file: " + file.string());
    }
    return load_table(file);
}

}  // namespace quillet
