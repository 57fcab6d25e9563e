// The key decoder and the input reader: terminal bytes in any order and any split.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <variant>

#include "support.h"
#include "targets.h"
#include "tui/input.h"
#include "tui/keys.h"

namespace quillet::fuzz {

namespace {

// A decoded key is something a user could type: a character key holds a Unicode scalar
// value, and every key has a readable form.
void check_key(const tui::KeyEvent& key) {
    if (key.code == tui::KeyCode::Char) {
        fuzz_check(key.ch <= 0x10FFFF && !(key.ch >= 0xD800 && key.ch <= 0xDFFF));
    }
    fuzz_check(!tui::describe(key).empty());
}

// A paste carries any bytes; a key must be a well-formed one.
void check_event(const tui::Event& event) {
    if (const auto* key = std::get_if<tui::KeyEvent>(&event)) check_key(*key);
}

}  // namespace

// Input: one byte giving the size of the reads the bytes arrive in (1 to 16), then the
// bytes.
int keys(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::size_t step = 1 + in.byte() % 16;
    const std::string_view bytes = in.rest();
    tui::KeyDecoder decoder;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        decoder.feed(bytes.substr(at, step));
        while (auto event = decoder.next()) check_event(*event);
    }
    decoder.flush();
    while (auto event = decoder.next()) check_event(*event);
    fuzz_check(!decoder.pending() && !decoder.in_paste());
    return 0;
}

// Input: the bytes a terminal sends, read through a pipe that then hangs up (so the
// reader's waits for the rest of a sequence end at once).
int input_reader(const std::uint8_t* data, std::size_t size) {
    int fds[2];
    fuzz_check(::pipe2(fds, O_CLOEXEC) == 0);
    // A pipe holds 64 KiB; more would block the write with nobody reading yet.
    const std::size_t bytes = std::min<std::size_t>(size, 60'000);
    std::size_t written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(fds[1], data + written, bytes - written);
        fuzz_check(n > 0);
        written += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    {
        tui::InputReader reader(fds[0]);
        // Every read takes at least one byte or ends the input, so this bounds the loop.
        for (std::size_t rounds = 0; rounds <= bytes + 1; ++rounds) {
            const auto polled = reader.poll(std::chrono::milliseconds(0));
            if (polled != tui::InputReader::PollResult::Ready) break;
            if (auto event = reader.read()) {
                if (const auto* key = std::get_if<tui::KeyEvent>(&*event)) check_key(*key);
            }
        }
    }
    ::close(fds[0]);
    return 0;
}

}  // namespace quillet::fuzz
