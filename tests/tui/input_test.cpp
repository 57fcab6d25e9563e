#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

#include "tui/input.h"

namespace {

using namespace std::chrono_literals;
using tui::InputReader;
using Poll = InputReader::PollResult;

// A pipe stands in for the terminal: the reader only polls and reads its descriptor.
struct PipeTerminal {
    int fds[2] = {-1, -1};
    PipeTerminal() { EXPECT_EQ(::pipe(fds), 0); }
    ~PipeTerminal() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void type(std::string_view bytes) { ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void hang_up() {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

std::optional<tui::KeyEvent> next_key(InputReader& r) {
    if (r.poll(1s) != Poll::Ready) return std::nullopt;
    auto ev = r.read();
    if (!ev || !std::holds_alternative<tui::KeyEvent>(*ev)) return std::nullopt;
    return std::get<tui::KeyEvent>(*ev);
}

TEST(InputReader, ReadsKeysInOrder) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    ASSERT_FALSE(reader.error());
    term.type("j\x1b[Bq");
    EXPECT_EQ(next_key(reader), tui::KeyEvent::character(U'j'));
    EXPECT_EQ(next_key(reader), tui::KeyEvent::key(tui::KeyCode::Down));
    EXPECT_EQ(next_key(reader), tui::KeyEvent::character(U'q'));
    EXPECT_EQ(reader.poll(0ms), Poll::Timeout);
}

TEST(InputReader, LoneEscapeIsEscAfterAShortWait) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    term.type("\x1b");
    EXPECT_EQ(next_key(reader), tui::KeyEvent::key(tui::KeyCode::Esc));
}

TEST(InputReader, SwallowedInputGivesNoEvent) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    term.type("\x1b[<0;3;4M");
    ASSERT_EQ(reader.poll(1s), Poll::Ready);
    EXPECT_FALSE(reader.read());
}

TEST(InputReader, APasteWhoseEndMarkerNeverComesEndsAtAPause) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    term.type("\x1b[200~pasted text");
    ASSERT_EQ(reader.poll(1s), Poll::Ready);
    EXPECT_FALSE(reader.read());  // the paste itself gives nothing
    term.type("j");
    EXPECT_EQ(next_key(reader), tui::KeyEvent::character(U'j'));
}

TEST(InputReader, WakerInterruptsThePollFromAnotherThread) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    const tui::Waker waker = reader.waker();
    std::thread other([&] { waker.wake(); });
    EXPECT_EQ(reader.poll(10s), Poll::Woken);
    other.join();
}

TEST(InputReader, WindowChangeBecomesAResizeEvent) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    ASSERT_EQ(::raise(SIGWINCH), 0);
    ASSERT_EQ(reader.poll(1s), Poll::Ready);
    const auto ev = reader.read();
    ASSERT_TRUE(ev);
    EXPECT_TRUE(std::holds_alternative<tui::ResizeEvent>(*ev));
}

TEST(InputReader, HangUpDoesNotSpin) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    term.hang_up();
    ASSERT_EQ(reader.poll(1s), Poll::Ready);
    EXPECT_FALSE(reader.read());
    EXPECT_EQ(reader.poll(10ms), Poll::Timeout) << "after a hang-up the poll waits instead of reporting input";
}

TEST(InputReader, WakerOutlivesItsReader) {
    tui::Waker waker;
    {
        PipeTerminal term;
        InputReader reader(term.fds[0]);
        waker = reader.waker();
    }
    waker.wake();  // must not fault
    tui::Waker{}.wake();
}

}  // namespace
