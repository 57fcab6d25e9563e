#pragma once
// Writes two-dimensional NumPy .npy files (format version 1.0, little-endian),
// as numpy.save does for float64, float32, int64 and int32 arrays.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "error.h"

namespace quillet::demo {

enum class NpyDtype { Float64, Float32, Int64, Int32 };

struct NpyMatrix {
    NpyDtype dtype = NpyDtype::Float64;
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    // Cells in logical row-major order; floats for the float dtypes, integers otherwise.
    std::variant<std::vector<double>, std::vector<std::int64_t>> cells;
    // Store the data column by column, as NumPy does for a Fortran-ordered array.
    bool fortran_order = false;
};

// The text the artifact row keeps in `dtype` ("float64", ...).
std::string dtype_name(NpyDtype dtype);
// The whole file's bytes.
std::string encode_npy(const NpyMatrix& matrix);
Status write_npy(const std::filesystem::path& path, const NpyMatrix& matrix);

}  // namespace quillet::demo
