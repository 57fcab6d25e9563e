/*
 * Gives the fuzz targets a scratch directory made on first use and removed at exit, a file writer
 * that traps when writing fails, and the table naming every target's entry.
 */
#include "support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "targets.h"

namespace quillet::fuzz {

namespace {

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillet-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place and creates the directory, so the pattern becomes the
        // path; without it no target can write its files, so the process aborts.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::filesystem::path& scratch_dir() {
    // A function-local static, built on the first call and destroyed at normal exit, when
    // remove_all deletes whatever the targets wrote.
    static const ScratchDir dir;
    return dir.path;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fuzz_check(static_cast<bool>(out));
}

std::span<const Target> all_targets() {
    static constexpr Target targets[] = {
        {"keys", keys},         {"input_reader", input_reader}, {"config", config},
        {"session", session},   {"json_cells", json_cells},     {"npy", npy},
        {"chart", chart},       {"lineage", lineage},           {"interface", interface},
        {"cut", cut},
    };
    return targets;
}

}  // namespace quillet::fuzz
