#pragma once
// Reading terminal input as events, for an input thread.
//
//   InputReader r(STDIN_FILENO);
//   switch (r.poll(500ms)) {
//       case PollResult::Ready:   if (auto ev = r.read()) ... // a key or a resize
//       case PollResult::Timeout: ...                         // quiet for the whole wait
//       case PollResult::Woken:   ...                         // another thread called wake()
//       case PollResult::Error:   ...
//   }
//
// poll() waits for terminal bytes, for a size change (SIGWINCH, turned into a ResizeEvent
// with the new size), or for a Waker; read() reads what is available and returns the next
// event (a key, a paste or a resize), or nothing when the bytes held no event (mouse, focus
// and unknown sequences are swallowed) or the read failed. A lone ESC is told from the
// start of a sequence by waiting briefly for more bytes; a paste whose end marker has not
// come ends, with what it holds, once no byte arrives for paste_wait. After the terminal hangs up, poll() just waits out its
// time-out (or a wake) and reports Timeout, so a loop around it does not spin.
// The reader enables nothing in the terminal (no mouse, no key-release reporting; bracketed
// paste goes on and off with the screen, terminal.h).
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <system_error>

#include "tui/keys.h"

namespace tui {

namespace detail {
struct WakePipe;
}

// Wakes a reader's poll() from any thread. Cheap to copy; stays valid after the reader is
// gone (waking then does nothing).
class Waker {
public:
    void wake() const;

private:
    friend class InputReader;
    std::shared_ptr<detail::WakePipe> pipe_;
};

class InputReader {
public:
    enum class PollResult { Ready, Timeout, Woken, Error };

    explicit InputReader(int fd);
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;
    ~InputReader();

    // Non-zero when the reader could not be set up (then poll() reports Error).
    std::error_code error() const { return error_; }

    PollResult poll(std::chrono::milliseconds timeout);
    std::optional<Event> read();
    Waker waker() const;

    // How long a lone ESC waits for the rest of a sequence.
    static constexpr std::chrono::milliseconds escape_wait{30};
    // How long an open paste waits for its next bytes. A terminal sends a paste in one
    // burst; the margin is for a slow link, where the rest of a paste arriving after the
    // wait would be read as keys.
    static constexpr std::chrono::milliseconds paste_wait{500};

private:
    void drain_resize();
    bool read_available();

    int fd_;
    std::shared_ptr<detail::WakePipe> wake_;
    std::error_code error_;
    KeyDecoder decoder_;
    std::deque<Event> queue_;
    bool hung_up_ = false;
};

}  // namespace tui
