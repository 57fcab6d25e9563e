/*
 * Checks InputReader against a pipe or a raw pseudo-terminal standing in for the terminal. Bytes
 * are written on one end; the reader's poll reports Ready, Timeout or Woken, and read returns an
 * optional event that holds a key, a paste or a resize. The expectations cover keys in order, a
 * lone ESC, swallowed sequences, pastes that stall or never end, waking the poll from another
 * thread, SIGWINCH, hang-up, and a Waker that outlives its reader.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "tui/input.h"

namespace {

using namespace std::chrono_literals;
using tui::InputReader;
using Poll = InputReader::PollResult;

// A pipe stands in for the terminal: the reader only polls and reads its descriptor.
struct PipeTerminal {
    // fds[0] is the read end given to the reader and fds[1] the end that type writes; -1 marks a
    // closed end.
    int fds[2] = {-1, -1};
    PipeTerminal() { EXPECT_EQ(::pipe(fds), 0); }
    ~PipeTerminal() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    void type(std::string_view bytes) { ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Closing the write end lets the reader see end of input; the -1 keeps the destructor from
    // closing it a second time.
    void hang_up() {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

// Gives nullopt on a timeout or a wake, on input that yields no event, and on events that are not
// keys.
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
    // One write carries three keys; the escape sequence in the middle must decode as Down, not as
    // Esc followed by '[' and 'B'.
    term.type("j\x1b[Bq");
    EXPECT_EQ(next_key(reader), tui::KeyEvent::character(U'j'));
    EXPECT_EQ(next_key(reader), tui::KeyEvent::key(tui::KeyCode::Down));
    EXPECT_EQ(next_key(reader), tui::KeyEvent::character(U'q'));
    // Once every byte has been consumed, a zero-length poll times out.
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
    // An SGR mouse report: poll sees bytes, but read yields no event.
    term.type("\x1b[<0;3;4M");
    ASSERT_EQ(reader.poll(1s), Poll::Ready);
    EXPECT_FALSE(reader.read());
}

TEST(InputReader, APasteWhoseEndMarkerNeverComesEndsAtAPause) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    term.type("\x1b[200~pasted text");
    ASSERT_EQ(reader.poll(1s), Poll::Ready);
    EXPECT_EQ(reader.read(), tui::Event(tui::PasteEvent{"pasted text"}));  // text, not keys
    // 'j' comes back as a key, so the reader has left paste mode.
    term.type("j");
    EXPECT_EQ(next_key(reader), tui::KeyEvent::character(U'j'));
}

// A pseudo-terminal in raw mode, as the program's terminal is: bytes written to the master
// side reach the reader on the slave side as they come.
struct RawPty {
    int master = -1;
    int slave = -1;
    RawPty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        // The slave side is what the reader polls; the master is where bytes are typed.
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave, 0);
        termios raw{};
        EXPECT_EQ(::tcgetattr(slave, &raw), 0);
        ::cfmakeraw(&raw);
        EXPECT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    }
    ~RawPty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    void type(std::string_view bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

// A paste that stalls longer than a lone ESC waits (a slow link) is still one paste: the
// rest of it is not read as keys.
TEST(InputReader, APasteThatPausesStaysOnePaste) {
    RawPty pty;
    InputReader reader(pty.slave);
    ASSERT_FALSE(reader.error());
    pty.type("\x1b[200~ab");
    // The rest of the paste and its end marker come 100 ms later, from another thread.
    std::thread later([&] {
        std::this_thread::sleep_for(100ms);
        pty.type("cd\x1b[201~x");
    });
    std::vector<std::string> keys;
    std::string pasted;
    // Stops at the first key, or when nothing arrives within 2 s.
    while (keys.empty() && reader.poll(2s) == Poll::Ready) {
        const auto ev = reader.read();
        if (!ev) continue;
        if (const auto* paste = std::get_if<tui::PasteEvent>(&*ev)) {
            // A paste may arrive as several PasteEvents, so their texts are joined.
            pasted += paste->text;
        } else {
            keys.push_back(tui::describe(*ev));
        }
    }
    later.join();
    EXPECT_EQ(keys, std::vector<std::string>{"'x'"});
    EXPECT_EQ(pasted, "abcd");
}

TEST(InputReader, WakerInterruptsThePollFromAnotherThread) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    // The waker is a separate handle, so another thread can end a long poll with Woken well before
    // its 10 s.
    const tui::Waker waker = reader.waker();
    std::thread other([&] { waker.wake(); });
    EXPECT_EQ(reader.poll(10s), Poll::Woken);
    other.join();
}

TEST(InputReader, WindowChangeBecomesAResizeEvent) {
    PipeTerminal term;
    InputReader reader(term.fds[0]);
    // The signal goes to this process; the reader turns it into input that read returns as a
    // ResizeEvent.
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
    // With the write end closed there is nothing to read, and the next poll must wait out its
    // timeout rather than report Ready again.
    EXPECT_FALSE(reader.read());
    EXPECT_EQ(reader.poll(10ms), Poll::Timeout) << "after a hang-up the poll waits instead of reporting input";
}

TEST(InputReader, WakerOutlivesItsReader) {
    tui::Waker waker;
    {
        PipeTerminal term;
        InputReader reader(term.fds[0]);
        // The waker is copied out of the reader and outlives it when the scope ends.
        waker = reader.waker();
    }
    waker.wake();  // must not fault
    tui::Waker{}.wake();
}

}  // namespace
