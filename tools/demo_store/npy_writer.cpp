/*
 * Encodes a two-dimensional matrix as .npy bytes and writes them to a file. encode_npy builds a
 * padded dictionary header, puts the 8-byte prefix and the header's 2-byte little-endian length in
 * front of it, and appends the cells converted to the requested width. The cells are read in
 * row-major order and written column by column when fortran_order is set.
 */
#include "npy_writer.h"

#include <bit>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

namespace quillet::demo {
namespace {

// The cells are copied with memcpy in host byte order while the header declares little-endian, so
// any other host is rejected at compile time.
static_assert(std::endian::native == std::endian::little, "the .npy writer stores native little-endian data");

// Byte order mark, kind and byte width, as NumPy's dtype text. A value outside the enum falls back
// to float64.
const char* descr(NpyDtype dtype) {
    switch (dtype) {
        case NpyDtype::Float64: return "<f8";
        case NpyDtype::Float32: return "<f4";
        case NpyDtype::Int64: return "<i8";
        case NpyDtype::Int32: return "<i4";
    }
    return "<f8";
}

// Cells are always indexed row-major; fortran_order only changes the write order. For a 2×3
// matrix, Fortran order writes cells 0, 3, 1, 4, 2, 5. Each value is cast to Out, so float32 and
// int32 narrow.
template <typename Out, typename In>
void append_cells(std::string& out, const NpyMatrix& m, const std::vector<In>& cells) {
    auto put = [&](std::uint64_t r, std::uint64_t c) {
        Out v = static_cast<Out>(cells[r * m.cols + c]);
        char bytes[sizeof(Out)];
        std::memcpy(bytes, &v, sizeof(Out));
        out.append(bytes, sizeof(Out));
    };
    if (m.fortran_order) {
        for (std::uint64_t c = 0; c < m.cols; ++c)
            for (std::uint64_t r = 0; r < m.rows; ++r) put(r, c);
    } else {
        for (std::uint64_t r = 0; r < m.rows; ++r)
            for (std::uint64_t c = 0; c < m.cols; ++c) put(r, c);
    }
}

}  // namespace

std::string dtype_name(NpyDtype dtype) {
    switch (dtype) {
        case NpyDtype::Float64: return "float64";
        case NpyDtype::Float32: return "float32";
        case NpyDtype::Int64: return "int64";
        case NpyDtype::Int32: return "int32";
    }
    return "float64";
}

std::string encode_npy(const NpyMatrix& m) {
    std::string header = fmt::format("{{'descr': '{}', 'fortran_order': {}, 'shape': ({}, {}), }}", descr(m.dtype),
                                     m.fortran_order ? "True" : "False", m.rows, m.cols);
    // NumPy pads the header with spaces and a final newline so the data starts on a
    // 64-byte boundary (10 bytes of magic, version and length come first).
    std::size_t total = 10 + header.size() + 1;
    std::size_t padded = (total + 63) / 64 * 64;
    header.append(padded - total, ' ');
    header.push_back('\n');

    std::string out("\x93NUMPY\x01\x00", 8);
    auto len = static_cast<std::uint16_t>(header.size());
    out.push_back(static_cast<char>(len & 0xff));
    out.push_back(static_cast<char>(len >> 8));
    out += header;
    // A double vector becomes float32 only for Float32 and is written as float64 otherwise; an
    // integer vector follows the same rule with Int32.
    if (const auto* floats = std::get_if<std::vector<double>>(&m.cells)) {
        if (m.dtype == NpyDtype::Float32) append_cells<float>(out, m, *floats);
        else append_cells<double>(out, m, *floats);
    } else {
        const auto& ints = std::get<std::vector<std::int64_t>>(m.cells);
        if (m.dtype == NpyDtype::Int32) append_cells<std::int32_t>(out, m, ints);
        else append_cells<std::int64_t>(out, m, ints);
    }
    return out;
}

Status write_npy(const std::filesystem::path& path, const NpyMatrix& matrix) {
    std::string bytes = encode_npy(matrix);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return Error(fmt::format("cannot create {}", path.string()));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close() so that a failed final flush is also reported.
    if (!file) return Error(fmt::format("cannot write {}", path.string()));
    return {};
}

}  // namespace quillet::demo
