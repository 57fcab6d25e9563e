#pragma once
// What the fuzz targets share: reading an input byte by byte, a scratch directory, and the
// check that stops on a broken invariant.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet::fuzz {

// Stops the process when an invariant does not hold: the fuzzer and the replay test
// both see the trap as a fault of this input.
inline void fuzz_check(bool holds) {
    if (!holds) __builtin_trap();
}

// Reads an input from the front; past its end every byte reads as 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - at_; }
    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
    std::uint16_t u16() {
        const std::uint16_t hi = byte();
        return static_cast<std::uint16_t>(hi << 8 | byte());
    }
    // The rest of the input as text.
    std::string_view rest() {
        const std::string_view text(reinterpret_cast<const char*>(data_) + at_, left());
        at_ = size_;
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A directory of this process's own under the temporary directory, removed at exit.
const std::filesystem::path& scratch_dir();

// Writes `bytes` to `path`, replacing it.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quillet::fuzz
