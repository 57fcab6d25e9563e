/*
 * Assembles NumPy .npy bytes: npy_with_header writes the magic, version bytes, little-endian
 * header length and padded dict, then the data; npy_file formats the dict from descr, order and
 * shape; npy_f64 gives it a row-major float64 matrix through raw_bytes.
 */
#include "support/npy.h"

#include <fmt/format.h>

namespace test_support {

std::string npy_with_header(std::string_view header_dict, std::string_view data, int major_version) {
    // Magic (6 bytes) and version (2) come first, then a length field of 2 bytes in version 1 or 4
    // otherwise, hence 10 or 12.
    const std::size_t prefix = major_version == 1 ? 10 : 12;
    std::string header(header_dict);
    // Pad with spaces and end with a newline so that the data starts on a 64-byte boundary.
    const std::size_t total = prefix + header.size() + 1;
    // Example: version 1 with a 40-byte dict gives a total of 51, so 13 spaces and the newline
    // bring the data to byte 64; the outer % 64 adds nothing when the total is already aligned.
    header.append((64 - total % 64) % 64, ' ');
    header.push_back('\n');
    std::string out = "\x93NUMPY";
    out.push_back(static_cast<char>(major_version));
    out.push_back('\0');
    const std::size_t len = header.size();
    out.push_back(static_cast<char>(len & 0xFF));
    out.push_back(static_cast<char>((len >> 8) & 0xFF));
    if (major_version != 1) {
        out.push_back(static_cast<char>((len >> 16) & 0xFF));
        out.push_back(static_cast<char>((len >> 24) & 0xFF));
    }
    out += header;
    out += data;
    return out;
}

std::string npy_file(std::string_view descr, std::string_view shape_text, std::string_view data, bool fortran_order,
                     int major_version) {
    return npy_with_header(fmt::format("{{'descr': '{}', 'fortran_order': {}, 'shape': {}, }}", descr,
                                       fortran_order ? "True" : "False", shape_text),
                           data, major_version);
}

std::string npy_f64(std::size_t n_rows, std::size_t n_cols, const std::vector<double>& row_major) {
    return npy_file("<f8", fmt::format("({}, {})", n_rows, n_cols), raw_bytes(row_major));
}

}  // namespace test_support
