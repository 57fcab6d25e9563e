#include "shell/fatal_restore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

// What the fatal-signal handler writes gives the shell its terminal back whole: out of the
// alternate screen, cursor shown, and no bracketed paste left on (which would wrap every
// later paste into the shell in markers).
TEST(FatalRestore, WritesTheWholeRestoreOnceWhenArmed) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    const auto written = [&] {
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    };
    quillet::restore_terminal_after_fatal();  // not armed: nothing
    termios cooked{};
    quillet::arm_fatal_restore(fds[1], cooked, fds[1]);  // not a terminal: the mode reset just fails
    quillet::restore_terminal_after_fatal();
    const std::string out = written();
    EXPECT_NE(out.find("\x1b[?2004l"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    quillet::restore_terminal_after_fatal();  // disarmed by the first
    EXPECT_EQ(written(), "");
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
