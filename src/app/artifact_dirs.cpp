#include "app/artifact_dirs.h"

#include <sys/stat.h>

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
    const fs::path store = fs::canonical(store_dir, ec);
    if (ec) return false;
    const fs::path artifacts = fs::canonical(store / "artifacts", ec);
    if (ec) return false;
    // The artifacts directory itself must lie inside the store.
    if (artifacts.parent_path() != store) return false;
    const fs::path dir = artifacts / fs::path(std::string(id));
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // remove_all does not follow symbolic links found inside the directory; it
    // removes the links themselves.
    fs::remove_all(dir, ec);
    return !ec;
}

}  // namespace quillet
