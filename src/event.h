#pragma once
// The input side of the interface: a thread that polls the terminal and turns what it
// reads into AppEvents for the main loop, through an unbounded first-in first-out channel.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "error.h"
#include "tui/keys.h"

namespace quillet {

struct AppEvent {
    enum class Kind : std::uint8_t {
        Key,     // a key event of any kind, unchanged
        Tick,    // a whole tick period passed without input (or the poll failed)
        Resize,  // the terminal changed size
        Paste,   // a bracketed paste: text for an open input, never keys
    };

    Kind kind = Kind::Tick;
    tui::KeyEvent key;  // for Key
    std::string text;   // for Paste: the pasted bytes as the terminal sent them

    static AppEvent key_event(const tui::KeyEvent& k) { return AppEvent{Kind::Key, k, {}}; }
    static AppEvent tick() { return AppEvent{Kind::Tick, {}, {}}; }
    static AppEvent resize() { return AppEvent{Kind::Resize, {}, {}}; }
    static AppEvent paste(std::string pasted) { return AppEvent{Kind::Paste, {}, std::move(pasted)}; }

    bool is_key() const { return kind == Kind::Key; }
    bool is_tick() const { return kind == Kind::Tick; }
    // The key event, or null for any other event.
    const tui::KeyEvent* as_key() const { return kind == Kind::Key ? &key : nullptr; }
    // The pasted text, or null for any other event.
    const std::string* as_paste() const { return kind == Kind::Paste ? &text : nullptr; }

    friend bool operator==(const AppEvent&, const AppEvent&) = default;
};

class EventChannel;

// The receiving end of the channel. Creating it starts the input thread; destroying it
// wakes that thread and waits for it to end, so no later reader (an editor, a new
// handler) has keys taken from it.
class EventHandler {
public:
    // Hands one event to the receiver; false once the receiver is gone.
    using Send = std::function<bool(const AppEvent&)>;
    // What an input thread runs: it sends events until `send` fails or it has no more.
    using InputLoop = std::function<void(const Send& send)>;

    // Reads the terminal on `input_fd` (standard input by default).
    explicit EventHandler(std::chrono::milliseconds tick, int input_fd = 0);
    // Runs `loop` on the input thread instead of a terminal reader; it must end by itself
    // once `send` fails (nothing wakes it).
    explicit EventHandler(InputLoop loop);
    ~EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // Waits for the next event; fails with "Event channel closed" once the input thread
    // has ended and everything it sent has been taken. An exception that ended the thread
    // ends the channel the same way, its text kept as the cause, so that the main loop
    // leaves by its ordinary road (terminal restored, report printed).
    Result<AppEvent> next();
    // As next, waiting at most `timeout`; nothing when none arrived in time.
    std::optional<Result<AppEvent>> next_within(std::chrono::milliseconds timeout);

private:
    struct Impl;
    void start(std::function<void(EventChannel&)> body);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quillet
