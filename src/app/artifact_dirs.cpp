#include "app/artifact_dirs.h"

#include <system_error>

namespace quillet {

bool is_plain_path_component(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

bool remove_run_artifact_dir(const std::filesystem::path& store_dir, std::string_view id) {
    namespace fs = std::filesystem;
    if (!is_plain_path_component(id)) return false;
    std::error_code ec;
    const fs::path artifacts = fs::canonical(store_dir / "artifacts", ec);
    if (ec) return false;
    const fs::path entry = artifacts / fs::path(std::string(id));
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) return false;
    if (fs::is_symlink(status)) return fs::remove(entry, ec) && !ec;  // the link, never its target
    if (!fs::is_directory(status)) return false;
    // remove_all does not follow symbolic links found inside the directory; it
    // removes the links themselves.
    fs::remove_all(entry, ec);
    return !ec;
}

}  // namespace quillet
