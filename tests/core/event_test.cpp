// The input thread: keys and ticks through the channel, a dropped handler, a broken terminal.
#include "event.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using quillet::AppEvent;
using quillet::EventHandler;

// A short tick, so a test that sends no input still sees a tick soon.
constexpr auto kTick = 50ms;
// The longest any wait may take, so a slow machine does not fail a test that would pass.
constexpr auto kPatience = 3000ms;

// Stands in for a terminal: the test writes bytes at one end, and the handler reads the other end.
// Closing the write end early makes the reader see a hang-up.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        read_end = fds[0];
        write_end = fds[1];
    }
    ~Pipe() {
        if (read_end >= 0) ::close(read_end);
        // close_write sets write_end to -1, so a test that already hung up is not closed twice.
        close_write();
    }
    // The whole sequence must go in at once; a short write would leave the handler a cut-off
    // escape sequence.
    void write(std::string_view bytes) const { ASSERT_EQ(::write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void close_write() {
        if (write_end >= 0) ::close(write_end);
        write_end = -1;
    }
};

// The next event that is not a tick.
std::optional<AppEvent> next_non_tick(EventHandler& events) {
    // The overall deadline ends the loop even when ticks keep coming and each call returns early.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        auto next = events.next_within(kPatience);
        // No event within the wait, or an error from the channel, ends the search with nothing.
        if (!next) return std::nullopt;
        if (!next->ok()) return std::nullopt;
        if (!(*next)->is_tick()) return **next;
    }
    return std::nullopt;
}

TEST(EventHandler, SendsKeysInOrderAndDropsMouseReports) {
    Pipe pipe;
    // The handler reads the pipe's read end in place of a terminal.
    EventHandler events(kTick, pipe.read_end);
    // A mouse report between the keys yields nothing.
    pipe.write("a\x1b[<0;10;10Mb\x1b[A");
    // Expected order: 'a', then 'b' with the mouse report between them skipped, then ESC [ A
    // decoded as the Up key.
    const tui::KeyEvent expected[] = {
        tui::KeyEvent::character(U'a'),
        tui::KeyEvent::character(U'b'),
        tui::KeyEvent::key(tui::KeyCode::Up),
    };
    for (const auto& key : expected) {
        auto event = next_non_tick(events);
        ASSERT_TRUE(event.has_value());
        ASSERT_TRUE(event->is_key());
        EXPECT_EQ(event->key, key) << tui::describe(event->key);
    }
}

TEST(EventHandler, TicksWhenNothingArrives) {
    Pipe pipe;
    EventHandler events(kTick, pipe.read_end);
    auto event = events.next_within(kPatience);
    ASSERT_TRUE(event.has_value());
    ASSERT_TRUE(event->ok());
    EXPECT_TRUE((*event)->is_tick());
}

TEST(EventHandler, DroppingItStopsTheReaderBeforeItTakesMoreInput) {
    Pipe pipe;
    { EventHandler events(kTick, pipe.read_end); }
    // The old reader is gone, so these bytes wait for whoever reads next (the editor).
    pipe.write("x");
    // Non-blocking, so if the old reader had taken the byte this read fails at once instead of
    // hanging the test.
    ASSERT_EQ(::fcntl(pipe.read_end, F_SETFL, O_NONBLOCK), 0);
    char c = 0;
    ASSERT_EQ(::read(pipe.read_end, &c, 1), 1);
    EXPECT_EQ(c, 'x');
}

TEST(EventHandler, ABrokenTerminalGivesTicksAtTheTickPaceNotAFlood) {
    struct Case {
        const char* name;
        bool invalid_fd;  // else: the writer hangs up
    };
    for (const Case c : {Case{"invalid descriptor", true}, Case{"hung up", false}}) {
        Pipe pipe;
        // A number this test never opened, so reads on it fail; in the other case the writer is
        // closed first and reads see end of file.
        const int fd = c.invalid_fd ? 987 : pipe.read_end;
        if (!c.invalid_fd) pipe.close_write();
        // A 200 ms pace over the 600 ms window allows about three ticks, while a loop retrying the
        // failed read would give far more.
        EventHandler events(200ms, fd);
        int ticks = 0;
        const auto until = std::chrono::steady_clock::now() + 600ms;
        while (std::chrono::steady_clock::now() < until) {
            auto event = events.next_within(100ms);
            if (event && event->ok() && (*event)->is_tick()) ++ticks;
        }
        // A flood would be thousands; the pace allows about three.
        EXPECT_GE(ticks, 1) << c.name;
        EXPECT_LT(ticks, 20) << c.name;
    }
}

TEST(EventHandler, AnExceptionInTheInputThreadClosesTheChannelAndKeepsItsText) {
    // Takes a function in place of the terminal reader; that function puts events in the channel
    // through send.
    EventHandler events([](const EventHandler::Send& send) {
        send(AppEvent::resize());
        throw std::runtime_error("decoder state broken");
    });
    auto first = events.next();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, AppEvent::resize());
    // Once the function has thrown, next returns an error instead of blocking. The message is
    // fixed, and the thrown text appears only in the report.
    auto closed = events.next();
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().message(), "Event channel closed");
    EXPECT_NE(closed.error().report().find("decoder state broken"), std::string::npos) << closed.error().report();
}

}  // namespace
