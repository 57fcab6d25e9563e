#include "shell/fatal_restore.h"

#include <csignal>
#include <unistd.h>

#include <atomic>
#include <cstddef>

namespace quillet {

namespace {

// Signal handlers can only reach state through statics; these are the only ones.
std::atomic<bool> g_armed{false};
int g_tty_fd = -1;
int g_out_fd = -1;
termios g_cooked{};

constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                 SIGTERM, SIGHUP,  SIGINT, SIGQUIT};

// The handlers' own stack: a stack overflow leaves no room on the faulting stack for the
// handler's frame. Static, so it outlives every signal.
constexpr std::size_t kSignalStackSize = 64 * 1024;
alignas(64) char g_signal_stack[kSignalStackSize];

// Gives the calling thread an alternate signal stack, unless it has one as large already
// (a sanitizer runtime installs its own).
void ensure_signal_stack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
        current.ss_size >= kSignalStackSize) {
        return;
    }
    stack_t own{};
    own.ss_sp = g_signal_stack;
    own.ss_size = kSignalStackSize;
    own.ss_flags = 0;
    sigaltstack(&own, nullptr);
}

void on_fatal_signal(int sig) {
    restore_terminal_after_fatal();
    // SA_RESETHAND put the default action back and SA_NODEFER lets it fire at once.
    raise(sig);
}

}  // namespace

void restore_terminal_after_fatal() {
    if (!g_armed.exchange(false)) return;
    tcsetattr(g_tty_fd, TCSANOW, &g_cooked);
    static constexpr char kLeave[] = "\x1b[?2026l\x1b[0m\x1b[?1049l\x1b[?25h";
    ssize_t ignored = write(g_out_fd, kLeave, sizeof kLeave - 1);
    (void)ignored;
}

void install_fatal_restore_handlers() {
    ensure_signal_stack();
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK: on the alternate stack, so that a stack overflow is handled too.
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int sig : kFatalSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the parent asked us to ignore (nohup) stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

void arm_fatal_restore(int tty_fd, const termios& cooked, int out_fd) {
    g_tty_fd = tty_fd;
    g_out_fd = out_fd;
    g_cooked = cooked;
    g_armed.store(true);
}

void disarm_fatal_restore() { g_armed.store(false); }

}  // namespace quillet
