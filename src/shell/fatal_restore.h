#pragma once
// Puts the terminal back (cooked mode, normal screen, cursor shown) when the program dies
// from a fatal signal or an assertion while the interface owns the terminal, so the user
// is never left with a raw, blank terminal behind a crash report.
#include <termios.h>

namespace quillet {

// Installs the handlers once (SIGABRT from assertions and std::terminate, SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGINT, SIGQUIT). They do nothing but
// re-raise while no terminal is armed. They run on an alternate signal stack, which this
// gives the calling thread (the main thread, the one that walks the store's data) unless
// it has one of 64 KiB or more: a stack overflow there still restores the terminal.
void install_fatal_restore_handlers();

// Remembers the cooked settings of the terminal on `tty_fd` (taken before raw mode is
// entered) for the handlers to put back, and `out_fd` as where the screen is drawn.
void arm_fatal_restore(int tty_fd, const termios& cooked, int out_fd);

// Forgets the terminal: the normal restore path has run or is about to.
void disarm_fatal_restore();

// What the handlers do; async-signal-safe. Restores and disarms when armed.
void restore_terminal_after_fatal();

}  // namespace quillet
