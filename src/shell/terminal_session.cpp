/*
 * Owns the terminal while the interface runs: raw mode, the alternate screen and the drawing
 * surface, with the fatal-signal restore armed around them. enter arms the restore, enables raw
 * mode and enters the screen, and undoes the earlier steps when a later one fails. suspend and
 * resume let an editor run in cooked mode. leave, or destroying the owning object, puts the
 * terminal back.
 */
#include "shell/terminal_session.h"

#include <termios.h>

#include <utility>

#include "shell/fatal_restore.h"

namespace quillet {

namespace {

Error terminal_error(const char* what, std::error_code ec) {
    Error e(ec.message());
    e.context(what);
    return e;
}

Result<tui::RawMode> raw_mode_on(int tty_fd) {
    std::error_code ec;
    std::optional<tui::RawMode> raw = tui::RawMode::enable(tty_fd, ec);
    if (!raw) return terminal_error("Failed to enable raw mode", ec);
    return std::move(*raw);
}

}  // namespace

Result<TerminalSession> TerminalSession::enter(int tty_fd, int out_fd) {
    termios cooked{};
    // The restore is armed before raw mode, so a crash in between still finds the cooked settings.
    // If tcgetattr fails, nothing is armed and the handlers only re-raise.
    if (tcgetattr(tty_fd, &cooked) == 0) arm_fatal_restore(tty_fd, cooked, out_fd);
    Result<tui::RawMode> raw_on = raw_mode_on(tty_fd);
    if (!raw_on.ok()) {
        disarm_fatal_restore();
        return std::move(raw_on).error();
    }
    tui::RawMode raw = std::move(raw_on).value();
    if (std::error_code ec = tui::enter_screen(out_fd)) {
        raw.restore();
        disarm_fatal_restore();
        return terminal_error("Failed to enter the alternate screen", ec);
    }
    return TerminalSession(tty_fd, out_fd, std::move(raw), tui::Terminal::on_fd(out_fd));
}

TerminalSession::TerminalSession(int tty_fd, int out_fd, tui::RawMode raw, tui::Terminal terminal)
    : tty_fd_(tty_fd), out_fd_(out_fd), raw_(std::move(raw)), terminal_(std::move(terminal)) {}

// The moved-from object gives up ownership, the screen flag and its raw mode, so only the new
// object restores the terminal when destroyed.
TerminalSession::TerminalSession(TerminalSession&& other) noexcept
    : tty_fd_(other.tty_fd_),
      out_fd_(other.out_fd_),
      raw_(std::move(other.raw_)),
      terminal_(std::move(other.terminal_)),
      on_screen_(std::exchange(other.on_screen_, false)),
      owner_(std::exchange(other.owner_, false)) {
    other.raw_.reset();
}

TerminalSession::~TerminalSession() {
    if (!owner_) return;
    // An error is unwinding through the main body: put the terminal back before the
    // report is written.
    if (raw_) raw_->restore();
    raw_.reset();
    // After leave, raw_ and on_screen_ are already cleared, so only the disarm is repeated here.
    if (on_screen_) (void)tui::leave_screen(out_fd_);
    on_screen_ = false;
    disarm_fatal_restore();
}

Status TerminalSession::draw(const std::function<void(tui::Frame&)>& render) {
    if (std::error_code ec = terminal_.draw(render)) return terminal_error("Failed to draw", ec);
    return {};
}

Status TerminalSession::suspend() {
    if (raw_) {
        std::error_code ec = raw_->restore();
        // raw_ is dropped even when restoring fails, so neither a later suspend nor the destructor
        // tries it again.
        raw_.reset();
        if (ec) return terminal_error("Failed to disable raw mode", ec);
    }
    if (on_screen_) {
        on_screen_ = false;
        if (std::error_code ec = tui::leave_screen(out_fd_)) {
            return terminal_error("Failed to leave the alternate screen", ec);
        }
    }
    disarm_fatal_restore();
    return {};
}

Status TerminalSession::resume() {
    termios cooked{};
    // The restore is armed again with the settings as the editor left them, before the screen and
    // raw mode come back.
    if (tcgetattr(tty_fd_, &cooked) == 0) arm_fatal_restore(tty_fd_, cooked, out_fd_);
    if (std::error_code ec = tui::enter_screen(out_fd_)) {
        return terminal_error("Failed to enter the alternate screen", ec);
    }
    on_screen_ = true;
    QTRY(tui::RawMode raw, raw_mode_on(tty_fd_));
    raw_ = std::move(raw);
    terminal_.clear();
    return {};
}

Status TerminalSession::leave() { return suspend(); }

}  // namespace quillet
