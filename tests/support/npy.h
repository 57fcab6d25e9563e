#pragma once
// Builds .npy file contents for tests, as NumPy writes them (or deliberately not).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The header dict is written as given, e.g. "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }".
std::string npy_with_header(std::string_view header_dict, std::string_view data, int major_version = 1);

// A well-formed file: `descr` like "<f8", `shape_text` like "(2, 3)", raw little-endian data.
std::string npy_file(std::string_view descr, std::string_view shape_text, std::string_view data,
                     bool fortran_order = false, int major_version = 1);

// The raw bytes of values in memory order.
template <typename T>
std::string raw_bytes(const std::vector<T>& values) {
    std::string out(values.size() * sizeof(T), '\0');
    if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// A C-order float64 matrix of n_rows x n_cols with the given values (row-major).
std::string npy_f64(std::size_t n_rows, std::size_t n_cols, const std::vector<double>& row_major);

}  // namespace test_support
