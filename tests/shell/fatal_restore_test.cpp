/*
 * These tests check the handlers that give the terminal back when the process dies from a fatal or
 * terminating signal. One checks that each handled signal gets a non-default handler run on an
 * alternate stack of at least 64 KiB, with SavedSignals putting the earlier state back. The other
 * runs a death-test child that puts a pseudo-terminal into raw mode, arms the restore with the
 * cooked settings and a pipe standing for the screen, and overflows its stack. The parent then
 * checks that the pipe received the normal-screen and cursor sequences and that canonical mode and
 * echo are back.
 */
#include "shell/fatal_restore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <string>

namespace quillet {
namespace {

// The signals the handlers are expected to cover; the array's size also fixes the size of
// SavedSignals' storage.
constexpr std::array kHandled = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Puts back the dispositions and the alternate stack the test process had (the sanitizer
// runtime's own), so that later tests fault as before.
class SavedSignals {
public:
    SavedSignals() {
        // A null new action makes sigaction only read the current disposition.
        for (std::size_t i = 0; i < kHandled.size(); ++i) sigaction(kHandled[i], nullptr, &actions_[i]);
        sigaltstack(nullptr, &stack_);
    }
    ~SavedSignals() {
        for (std::size_t i = 0; i < kHandled.size(); ++i) sigaction(kHandled[i], &actions_[i], nullptr);
        sigaltstack(&stack_, nullptr);
    }

private:
    std::array<struct sigaction, kHandled.size()> actions_{};
    stack_t stack_{};
};

TEST(FatalRestore, HandlersRunOnAnAlternateStack) {
    SavedSignals saved;
    install_fatal_restore_handlers();
    for (int sig : kHandled) {
        SCOPED_TRACE(sig);
        struct sigaction action {};
        ASSERT_EQ(sigaction(sig, nullptr, &action), 0);
        EXPECT_NE(action.sa_handler, SIG_DFL);
        EXPECT_NE(action.sa_flags & SA_ONSTACK, 0);
    }
    stack_t stack{};
    ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
    EXPECT_EQ(stack.ss_flags & SS_DISABLE, 0);
    EXPECT_GE(stack.ss_size, 64u * 1024u);
}

// Never false, but the compiler cannot know: the recursion below is not provably endless.
volatile std::size_t g_depth_limit = static_cast<std::size_t>(-1);

// Each frame holds a 4096-byte volatile array, so the stack grows by at least that much per call.
// The addition after the recursive call stops it from being a tail call, so the stack overflows
// and raises SIGSEGV.
[[gnu::noinline]] std::size_t overflow_stack(std::size_t depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < g_depth_limit) return overflow_stack(depth + 1) + static_cast<std::size_t>(frame[0]);
    return frame[0];
}

// A pseudo-terminal whose slave side stands for the user's terminal.
struct Pty {
    int master = -1;
    int slave = -1;
    // If any step fails, slave stays -1, which the test's ASSERT_GE then reports.
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        if (const char* name = ptsname(master)) slave = open(name, O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

TEST(FatalRestore, AStackOverflowStillGivesTheTerminalBack) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(pty.slave, &cooked), 0);
    // The terminal must start in canonical mode for the later check to show that cooked mode was
    // restored.
    ASSERT_NE(cooked.c_lflag & ICANON, 0u);
    int screen[2];
    ASSERT_EQ(pipe(screen), 0);

    // The child takes the terminal as the interface does, then overflows its stack.
    EXPECT_EXIT(
        {
            install_fatal_restore_handlers();
            termios raw = cooked;
            cfmakeraw(&raw);
            tcsetattr(pty.slave, TCSANOW, &raw);
            arm_fatal_restore(pty.slave, cooked, screen[1]);
            std::_Exit(static_cast<int>(overflow_stack(0) & 1));
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    // Closing the parent's write end lets read reach end of file once the child's copy is gone.
    close(screen[1]);
    std::string written;
    char chunk[256];
    for (ssize_t n; (n = read(screen[0], chunk, sizeof chunk)) > 0;) written.append(chunk, static_cast<std::size_t>(n));
    close(screen[0]);
    EXPECT_NE(written.find("\x1b[?1049l\x1b[?25h"), std::string::npos) << "the normal screen and the cursor came back";
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u) << "cooked mode came back";
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

}  // namespace
}  // namespace quillet
