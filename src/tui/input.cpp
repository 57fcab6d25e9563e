/*
 * Waits on three sources at once (a wake pipe per reader, one SIGWINCH self-pipe per process and
 * the terminal fd), and turns what arrives into queued events. poll() says which source is ready.
 * A resize is queued as a ResizeEvent right away, and terminal bytes are decoded only when read()
 * is called, so callers poll and then read until it returns nothing. Wakers share the reader's
 * WakePipe, so its pipe stays open while any of them lives.
 */
#include "tui/input.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include "tui/terminal.h"

namespace tui {

namespace detail {

// Shared through shared_ptr by the reader and every Waker; the last owner closes both ends.
struct WakePipe {
    int read_fd = -1;
    int write_fd = -1;
    ~WakePipe() {
        if (read_fd >= 0) ::close(read_fd);
        if (write_fd >= 0) ::close(write_fd);
    }
};

}  // namespace detail

namespace {

// One self-pipe for the whole process: the SIGWINCH handler writes a byte into it.
int g_winch_read = -1;
int g_winch_write = -1;

// Calls only write() and keeps errno intact for the code it interrupted. The pipe is non-blocking,
// so when it is full the byte is dropped, and the bytes already in it still signal the resize.
extern "C" void on_sigwinch(int) {
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_winch_write, &b, 1);
    errno = saved;
}

std::error_code install_sigwinch() {
    static std::once_flag once;
    static std::error_code result;
    // Runs once per process: every later reader gets the same stored result, a failure included.
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            result = {errno, std::generic_category()};
            return;
        }
        g_winch_read = fds[0];
        g_winch_write = fds[1];
        struct sigaction sa{};
        sa.sa_handler = on_sigwinch;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        if (::sigaction(SIGWINCH, &sa, nullptr) != 0) result = {errno, std::generic_category()};
    });
    return result;
}

// Reads until the non-blocking pipe is empty, so many signals or wakes collapse into one result.
void drain(int fd) {
    char buf[64];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}

}  // namespace

void Waker::wake() const {
    if (!pipe_ || pipe_->write_fd < 0) return;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipe_->write_fd, &b, 1);
}

InputReader::InputReader(int fd) : fd_(fd), wake_(std::make_shared<detail::WakePipe>()) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = {errno, std::generic_category()};
        return;
    }
    wake_->read_fd = fds[0];
    wake_->write_fd = fds[1];
    error_ = install_sigwinch();
}

InputReader::~InputReader() = default;

Waker InputReader::waker() const {
    Waker w;
    w.pipe_ = wake_;
    return w;
}

void InputReader::drain_resize() {
    drain(g_winch_read);
    Size s;
    // A false result from terminal_size gives an event with the size; otherwise the event is
    // default-constructed.
    if (!terminal_size(fd_, s)) queue_.push_back(ResizeEvent{s.width, s.height});
    else queue_.push_back(ResizeEvent{});
}

InputReader::PollResult InputReader::poll(std::chrono::milliseconds timeout) {
    if (error_) return PollResult::Error;
    if (!queue_.empty()) return PollResult::Ready;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pollfd fds[3] = {
            {wake_->read_fd, POLLIN, 0},
            {g_winch_read, POLLIN, 0},
            {hung_up_ ? -1 : fd_, POLLIN, 0},  // a negative fd is ignored by poll
        };
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Waits for the time left, capped at 2^30 ms to fit in an int; a passed deadline polls
        // without waiting.
        const int wait = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
        const int n = ::poll(fds, 3, wait);
        if (n < 0) {
            if (errno == EINTR) continue;  // a signal (often SIGWINCH): look again
            return PollResult::Error;
        }
        if (n == 0) return PollResult::Timeout;
        // Wakes are reported before resizes, and resizes before terminal input.
        if (fds[0].revents != 0) {
            drain(wake_->read_fd);
            return PollResult::Woken;
        }
        if (fds[1].revents != 0) {
            drain_resize();
            return PollResult::Ready;
        }
        if (fds[2].revents & POLLNVAL) return PollResult::Error;
        if (fds[2].revents != 0) return PollResult::Ready;
    }
}

bool InputReader::read_available() {
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        return true;
    }
    // End of input: poll() then skips the fd and read() stops reading it; a failed read leaves
    // both as they were.
    if (n == 0) hung_up_ = true;
    return false;
}

std::optional<Event> InputReader::read() {
    if (queue_.empty() && !hung_up_) {
        read_available();
        // A lone ESC, a sequence cut by the read or an open paste: give the rest a moment
        // to arrive.
        while (decoder_.pending() || decoder_.in_paste()) {
            const auto wait = decoder_.in_paste() ? paste_wait : escape_wait;
            pollfd p{fd_, POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(wait.count()));
            if (n > 0 && (p.revents & POLLIN) && read_available()) continue;
            // Nothing more came in time, so the decoder emits what it holds.
            decoder_.flush();
        }
        while (auto e = decoder_.next()) queue_.push_back(std::move(*e));
    }
    if (queue_.empty()) return std::nullopt;
    Event e = std::move(queue_.front());
    queue_.pop_front();
    return e;
}

}  // namespace tui
