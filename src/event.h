#pragma once
// The input side of the interface: a thread that polls the terminal and turns what it
// reads into AppEvents for the main loop, through an unbounded first-in first-out channel.
#include <chrono>
#include <memory>
#include <optional>

#include "error.h"
#include "tui/keys.h"

namespace quillet {

struct AppEvent {
    enum class Kind : std::uint8_t {
        Key,     // a key event of any kind, unchanged
        Tick,    // a whole tick period passed without input (or the poll failed)
        Resize,  // the terminal changed size
    };

    Kind kind = Kind::Tick;
    tui::KeyEvent key;  // for Key

    static AppEvent key_event(const tui::KeyEvent& k) { return AppEvent{Kind::Key, k}; }
    static AppEvent tick() { return AppEvent{Kind::Tick, {}}; }
    static AppEvent resize() { return AppEvent{Kind::Resize, {}}; }

    bool is_key() const { return kind == Kind::Key; }
    bool is_tick() const { return kind == Kind::Tick; }
    // The key event, or null for a tick or a resize.
    const tui::KeyEvent* as_key() const { return kind == Kind::Key ? &key : nullptr; }

    friend bool operator==(const AppEvent&, const AppEvent&) = default;
};

class EventChannel;

// The receiving end of the channel. Creating it starts the input thread; destroying it
// wakes that thread and waits for it to end, so no later reader (an editor, a new
// handler) has keys taken from it.
class EventHandler {
public:
    // Reads the terminal on `input_fd` (standard input by default).
    explicit EventHandler(std::chrono::milliseconds tick, int input_fd = 0);
    ~EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // Waits for the next event; fails with "Event channel closed" once the input thread
    // has ended and everything it sent has been taken.
    Result<AppEvent> next();
    // As next, waiting at most `timeout`; nothing when none arrived in time.
    std::optional<Result<AppEvent>> next_within(std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillet
