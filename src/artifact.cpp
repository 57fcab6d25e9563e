/*
 * Loads two-dimensional .npy arrays of 4- or 8-byte floats or integers into a TableData, and
 * checks artifact paths relative to the store. read_npy reads the magic and version, then the
 * little-endian header length, and parses the header dict with HeaderParser. It bounds the shape's
 * byte count by the file size before allocating, then converts each element, swapping bytes when
 * file order and machine order differ. Any failure gives nullopt, which load_table reports as one
 * error. is_safe_rel_path refuses absolute paths, NUL bytes and ".." components before
 * artifact_file_path joins the path under the store.
 */
#include "artifact.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace quillet {
namespace {

// The data bounds the shape of a table with cells. One of shape (n, 0) or (0, n) has no
// data to bound n, and n is what the views iterate over (rows, column headers), so a
// 128-byte file could claim 10^12 of them: bound it here.
constexpr std::uint64_t kMaxEmptyExtent = std::uint64_t{1} << 20;

// Closes its descriptor on scope exit, so each early return in read_npy releases the file. Copying
// is deleted so that two objects never close the same descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Loops over short reads and EINTR. End of file (0) before size bytes fails, so a truncated file
// is refused.
bool read_exact(int fd, char* out, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, out, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class Kind { Float, Int };

struct Header {
    Kind kind = Kind::Float;
    std::size_t item_size = 0;
    bool big_endian = false;
    bool fortran_order = false;
    std::vector<std::uint64_t> shape;
};

// A small reader of the Python dict literal in a .npy header, e.g.
// {'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }
class HeaderParser {
public:
    explicit HeaderParser(std::string_view text) : s_(text) {}

    // Keys may come in any order with a trailing comma allowed. An unknown key fails, and a
    // repeated key overwrites the earlier one. All three keys are required, and only spaces,
    // newlines or tabs may follow the closing brace.
    bool parse(Header& out) {
        bool have_descr = false, have_order = false, have_shape = false;
        skip_space();
        if (!eat('{')) return false;
        for (;;) {
            skip_space();
            if (eat('}')) break;
            std::string key;
            if (!string_literal(key)) return false;
            skip_space();
            if (!eat(':')) return false;
            skip_space();
            if (key == "descr") {
                std::string descr;
                if (!string_literal(descr) || !parse_descr(descr, out)) return false;
                have_descr = true;
            } else if (key == "fortran_order") {
                if (word("True")) out.fortran_order = true;
                else if (word("False")) out.fortran_order = false;
                else return false;
                have_order = true;
            } else if (key == "shape") {
                if (!tuple(out.shape)) return false;
                have_shape = true;
            } else {
                return false;
            }
            skip_space();
            if (eat(',')) continue;
            skip_space();
            if (eat('}')) break;
            return false;
        }
        skip_space();
        return pos_ == s_.size() && have_descr && have_order && have_shape;
    }

private:
    // Exactly three characters: byte order, kind, size. For example, '<f8' gives little-endian
    // Float of 8 bytes, and '>i4' gives big-endian Int of 4 bytes. A '|' order or an unsigned 'u'
    // kind fails.
    static bool parse_descr(std::string_view d, Header& out) {
        if (d.size() != 3) return false;
        if (d[0] == '<' || d[0] == '=') out.big_endian = false;
        else if (d[0] == '>') out.big_endian = true;
        else return false;
        if (d[1] == 'f') out.kind = Kind::Float;
        else if (d[1] == 'i') out.kind = Kind::Int;
        else return false;
        if (d[2] == '8') out.item_size = 8;
        else if (d[2] == '4') out.item_size = 4;
        else return false;
        // A '=' (native) order is marked big-endian only on a machine that is not little-endian,
        // so the swap test in read_npy never swaps it.
        if (std::endian::native != std::endian::little && d[0] == '=') out.big_endian = true;
        return true;
    }

    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t')) ++pos_;
    }
    bool eat(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }
    // There are no escapes: the literal ends at the next occurrence of its opening quote
    // character.
    bool string_literal(std::string& out) {
        if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '"')) return false;
        const char quote = s_[pos_++];
        const auto end = s_.find(quote, pos_);
        if (end == std::string_view::npos) return false;
        out.assign(s_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return true;
    }
    bool number(std::uint64_t& out) {
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            const auto digit = static_cast<std::uint64_t>(s_[pos_] - '0');
            // value > (max - digit) / 10 holds exactly when value * 10 + digit would exceed the
            // uint64 range, so overflow is refused before it happens.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
            value = value * 10 + digit;
            ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == 'L') ++pos_;  // Python 2 long suffix
        out = value;
        return pos_ > start;
    }
    // "()" gives an empty shape, "(5,)" gives one dimension and "(2, 3)" gives two, with a
    // trailing comma allowed. read_npy refuses any count other than two.
    bool tuple(std::vector<std::uint64_t>& out) {
        out.clear();
        if (!eat('(')) return false;
        for (;;) {
            skip_space();
            if (eat(')')) return true;
            std::uint64_t dim = 0;
            if (!number(dim)) return false;
            out.push_back(dim);
            skip_space();
            if (eat(',')) continue;
            skip_space();
            return eat(')');
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// The bytes are copied into an unsigned integer of the same width, swapped if needed, and
// reinterpreted as T through memcpy. This needs no alignment of p inside the data buffer.
template <typename T>
T load_element(const char* p, bool swap) {
    using U = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    U bits;
    std::memcpy(&bits, p, sizeof bits);
    if (swap) {
        if constexpr (sizeof(T) == 8) bits = __builtin_bswap64(bits);
        else bits = __builtin_bswap32(bits);
    }
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// 4-byte floats are widened to double and 4-byte integers to int64_t, so cells hold only those two
// types.
CellValue cell_at(const char* p, const Header& h, bool swap) {
    if (h.kind == Kind::Float) {
        return h.item_size == 8 ? load_element<double>(p, swap) : static_cast<double>(load_element<float>(p, swap));
    }
    return h.item_size == 8 ? load_element<std::int64_t>(p, swap)
                            : static_cast<std::int64_t>(load_element<std::int32_t>(p, swap));
}

// nullopt on any failure; the caller reports the one error text.
std::optional<TableData> read_npy(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO or device placed at the path cannot hang the program.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    // fstat runs on the open descriptor, so the regular-file check is of the very file that is
    // read. O_NONBLOCK already kept the open itself from waiting.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    const auto file_size = static_cast<std::uint64_t>(st.st_size);

    char prefix[12];
    // 10 bytes is the smallest version-1 prefix. The first 8 bytes are 6 magic bytes, the major
    // version and the minor version, which is not checked.
    if (file_size < 10 || !read_exact(fd.get(), prefix, 8)) return std::nullopt;
    if (std::memcmp(prefix, "\x93NUMPY", 6) != 0) return std::nullopt;
    const auto major = static_cast<unsigned char>(prefix[6]);
    std::uint64_t prefix_len = 0, header_len = 0;
    if (major == 1) {
        if (!read_exact(fd.get(), prefix + 8, 2)) return std::nullopt;
        // Version 1 stores a 2-byte little-endian length; bytes 0x76 0x00 give 118.
        header_len = static_cast<unsigned char>(prefix[8]) | (static_cast<unsigned>(static_cast<unsigned char>(prefix[9])) << 8);
        prefix_len = 10;
    } else if (major == 2 || major == 3) {
        if (file_size < 12 || !read_exact(fd.get(), prefix + 8, 4)) return std::nullopt;
        // Versions 2 and 3 store 4 little-endian bytes, built from the highest byte down. For
        // example, 0x10 0x00 0x01 0x00 gives 0x10010 = 65552.
        for (int i = 3; i >= 0; --i) header_len = (header_len << 8) | static_cast<unsigned char>(prefix[8 + i]);
        prefix_len = 12;
    } else {
        return std::nullopt;
    }
    // Written as a subtraction so it cannot overflow; prefix_len never exceeds file_size after the
    // size checks above. A claimed header longer than the file is refused before the string is
    // allocated.
    if (header_len > file_size - prefix_len) return std::nullopt;
    std::string header_text(static_cast<std::size_t>(header_len), '\0');
    if (!read_exact(fd.get(), header_text.data(), header_text.size())) return std::nullopt;

    Header header;
    if (!HeaderParser(header_text).parse(header) || header.shape.size() != 2) return std::nullopt;
    const std::uint64_t n_rows = header.shape[0], n_cols = header.shape[1];
    std::uint64_t cells = 0, bytes = 0;
    // Both products are checked for overflow. Shape (2, 3) with '<f8' gives 6 cells and 48 bytes,
    // which must fit in the data after the header; extra trailing bytes are allowed.
    if (__builtin_mul_overflow(n_rows, n_cols, &cells) || __builtin_mul_overflow(cells, header.item_size, &bytes))
        return std::nullopt;
    const std::uint64_t data_size = file_size - prefix_len - header_len;
    if (bytes > data_size) return std::nullopt;
    // For example, shape (0, 2000000) is refused because 2000000 > 2^20 = 1048576, while shape (0,
    // 1048576) passes.
    if (cells == 0 && std::max(n_rows, n_cols) > kMaxEmptyExtent) return std::nullopt;

    std::string data(static_cast<std::size_t>(bytes), '\0');
    if (!read_exact(fd.get(), data.data(), data.size())) return std::nullopt;

    // A swap happens only when the file's order differs from the machine's. On a little-endian
    // machine, '<' never swaps and '>' always does.
    const bool swap = header.big_endian != (std::endian::native == std::endian::big);
    TableData table;
    table.n_rows = n_rows;
    table.n_cols = n_cols;
    table.rows.resize(static_cast<std::size_t>(n_rows));
    for (std::uint64_t r = 0; r < n_rows; ++r) {
        auto& row = table.rows[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(n_cols));
        for (std::uint64_t c = 0; c < n_cols; ++c) {
            // C order is row-major and Fortran order is column-major. For shape (2, 3), cell (1,
            // 0) is at index 3 in C order and index 1 in Fortran order.
            const std::uint64_t index = header.fortran_order ? c * n_rows + r : r * n_cols + c;
            row.push_back(cell_at(data.data() + index * header.item_size, header, swap));
        }
    }
    return table;
}

}  // namespace

// Every failure of read_npy, including a missing file or a wrong magic, gives this same message.
Result<TableData> load_table(const std::filesystem::path& path) {
    if (auto table = read_npy(path)) return std::move(*table);
    return Error(fmt::format("Unsupported numpy dtype in {}", path.string()));
}

// Splits on '/' and checks each component. The loop also runs with start equal to the size, to
// cover the empty last component after a trailing slash. "a/../b" fails at its second component,
// while "a/..b", "..." and "a//b" pass.
bool is_safe_rel_path(std::string_view rel_path) {
    if (rel_path.empty() || rel_path.front() == '/' || rel_path.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= rel_path.size()) {
        const auto end = std::min(rel_path.find('/', start), rel_path.size());
        if (rel_path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// rel_path has been checked to be relative, so the join keeps store_dir as its prefix instead of
// replacing it.
Result<std::filesystem::path> artifact_file_path(const std::filesystem::path& store_dir, std::string_view rel_path) {
    if (!is_safe_rel_path(rel_path)) return Error(fmt::format("Unsafe artifact path: {}", rel_path));
    return store_dir / std::filesystem::path(std::string(rel_path));
}

}  // namespace quillet
