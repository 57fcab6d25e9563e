#pragma once
// The terminal backend.
//
//   RawMode            termios raw mode; the guard restores the saved settings when it goes.
//   enter_screen/...   alternate screen, cursor visibility and bracketed paste.
//   terminal_size      the size from the terminal (TIOCGWINSZ).
//   Terminal           keeps the last frame's buffer and writes only the cells that changed:
//                      cursor moves only where the next changed cell is not where the
//                      cursor already is, colour and modifier codes only where they differ
//                      from the previous cell written; an unchanged frame writes nothing at
//                      all. After clear() or a size change the next frame repaints every
//                      cell (after erasing the screen). Each frame's output is wrapped in the
//                      synchronized-output markers (mode 2026), which terminals without the
//                      mode ignore, and ends with the attributes reset. Output goes to a file
//                      descriptor or, for tests and benchmarks, to memory.
// Errors are returned as std::error_code (errno values); nothing here throws or exits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <termios.h>

#include "tui/buffer.h"
#include "tui/frame.h"

namespace tui {

namespace ansi {
inline constexpr std::string_view enter_alternate_screen = "\x1b[?1049h";
inline constexpr std::string_view leave_alternate_screen = "\x1b[?1049l";
inline constexpr std::string_view hide_cursor = "\x1b[?25l";
inline constexpr std::string_view show_cursor = "\x1b[?25h";
inline constexpr std::string_view clear_screen = "\x1b[2J";
inline constexpr std::string_view reset_attributes = "\x1b[0m";
inline constexpr std::string_view begin_synchronized = "\x1b[?2026h";
inline constexpr std::string_view end_synchronized = "\x1b[?2026l";
inline constexpr std::string_view enable_bracketed_paste = "\x1b[?2004h";
inline constexpr std::string_view disable_bracketed_paste = "\x1b[?2004l";
}  // namespace ansi

// Writes all of `bytes`, retrying on EINTR and short writes.
std::error_code write_all(int fd, std::string_view bytes);

struct Size {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};
std::error_code terminal_size(int fd, Size& out);

// Raw mode on `fd` for as long as the guard lives (or until restore()).
class RawMode {
public:
    static std::optional<RawMode> enable(int fd, std::error_code& ec);
    RawMode(RawMode&& other) noexcept;
    RawMode& operator=(RawMode&& other) noexcept;
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    ~RawMode();
    // Puts the saved settings back; later calls do nothing.
    std::error_code restore();

private:
    RawMode(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
    int fd_ = -1;
    termios saved_{};
};

// Alternate screen on, cursor hidden and bracketed paste on (a paste then arrives marked as
// one, not as typed keys); and the reverse (bracketed paste off, cursor shown, attributes
// reset, alternate screen left), for every way the terminal is handed back.
std::error_code enter_screen(int fd);
std::error_code leave_screen(int fd);

class Terminal {
public:
    // Draws to `fd`; the size is read from the terminal before every frame.
    static Terminal on_fd(int fd);
    // Draws into memory (see written()); the size is whatever resize() last set.
    static Terminal in_memory(std::uint16_t width, std::uint16_t height);

    Rect area() const { return previous_.area(); }
    // Changes the size; the next frame repaints everything.
    void resize(std::uint16_t width, std::uint16_t height);
    // The next frame erases the screen and repaints everything.
    void clear() { full_repaint_ = true; }

    // Draws one frame: `render` draws into a blank buffer of the whole area, then the
    // difference to the previous frame is written.
    std::error_code draw(const std::function<void(Frame&)>& render);

    // The frame last drawn.
    const Buffer& current() const { return previous_; }
    // Bytes of the last draw; all bytes written so far to memory (memory terminals only).
    std::size_t last_write_size() const { return last_write_size_; }
    const std::string& written() const { return memory_; }
    void clear_written() { memory_.clear(); }

private:
    Terminal(int fd, bool memory) : fd_(fd), to_memory_(memory) {}
    void encode_diff(const Buffer& next, const Buffer& prev, bool full, std::string& out) const;

    int fd_ = -1;
    bool to_memory_ = false;
    bool full_repaint_ = true;
    Buffer previous_;
    Buffer next_;
    std::string out_;
    std::string memory_;
    std::size_t last_write_size_ = 0;
};

// The SGR parameters that change the terminal's attributes from `from` to `to` (empty
// when nothing changes), e.g. "1;31". Exposed for tests.
std::string sgr_change(const Cell& from, const Cell& to);

}  // namespace tui
