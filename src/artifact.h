#pragma once
// Artifact tables: two-dimensional NumPy .npy files of 64/32-bit floats and integers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "error.h"

namespace quillet {

// One cell: index 0 is the float variant, index 1 the integer variant.
using CellValue = std::variant<double, std::int64_t>;

struct TableData {
    std::vector<std::vector<CellValue>> rows;  // n_rows rows of n_cols cells each
    std::uint64_t n_rows = 0;
    std::uint64_t n_cols = 0;
};

// Reads a 2-D .npy file (float64, float32, int64 or int32; C or Fortran order; format
// versions 1 to 3; either byte order). Any failure is "Unsupported numpy dtype in {path}".
Result<TableData> load_table(const std::filesystem::path& path);

// A stored relative artifact path is safe to resolve under the store only when it is
// not empty, not absolute, holds no NUL byte and has no ".." component.
bool is_safe_rel_path(std::string_view rel_path);

// The file of an artifact: the store directory joined with a safe `rel_path`; an unsafe
// one fails with "Unsafe artifact path: {rel_path}".
Result<std::filesystem::path> artifact_file_path(const std::filesystem::path& store_dir, std::string_view rel_path);

}  // namespace quillet
