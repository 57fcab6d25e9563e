#pragma once
// The terminal while the interface owns it: raw mode, the alternate screen and the
// toolkit's terminal object. Every way out restores it: quit, the editor hand-off, an
// error unwinding through the main body (the destructor), and fatal signals.
#include <functional>
#include <optional>

#include "error.h"
#include "tui/terminal.h"

namespace quillet {

class TerminalSession {
public:
    // Raw mode on the terminal of `tty_fd`, the alternate screen on `out_fd`, and a
    // terminal object drawing there.
    static Result<TerminalSession> enter(int tty_fd = 0, int out_fd = 1);

    TerminalSession(TerminalSession&& other) noexcept;
    TerminalSession& operator=(TerminalSession&&) = delete;
    TerminalSession(const TerminalSession&) = delete;
    ~TerminalSession();

    Status draw(const std::function<void(tui::Frame&)>& render);

    // Back to the ordinary mode and screen, for a program that needs the terminal.
    Status suspend();
    // Alternate screen and raw mode again; the next frame repaints every cell.
    Status resume();
    // Raw mode off, alternate screen left, cursor shown: the quit path.
    Status leave();

private:
    TerminalSession(int tty_fd, int out_fd, tui::RawMode raw, tui::Terminal terminal);

    int tty_fd_;
    int out_fd_;
    std::optional<tui::RawMode> raw_;
    tui::Terminal terminal_;
    bool on_screen_ = true;
    bool owner_ = true;  // false once moved from
};

}  // namespace quillet
