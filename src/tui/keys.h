#pragma once
// Key and resize events, and the decoder that turns terminal input bytes into them.
//
// A KeyEvent has a code (a character or a named key), the whole modifier set and a kind.
// Decoding rules:
//   - printable characters are KeyCode::Char; a capital letter (Unicode upper-case letter)
//     carries Shift, other characters no modifier ('?' is plain '?');
//   - control bytes 0x01-0x1A are Ctrl + the lower-case letter (0x05 is Ctrl+e), except
//     0x09 Tab, 0x0A and 0x0D Enter, 0x08 Backspace; 0x00 is Ctrl+Space, 0x1C-0x1F are
//     Ctrl+4..7; 0x7F is Backspace;
//   - ESC alone is Esc; ESC before another key adds Alt to it;
//   - the CSI and SS3 forms of arrows, Home, End, Page Up/Down, Insert, Delete and F1-F20,
//     with their modifier parameter (1 + bits: Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16,
//     Meta 32) and an optional event-type sub-parameter (press, repeat, release);
//     CSI Z is BackTab with Shift; CSI codepoint;mods u is a character key;
//   - UTF-8 split across reads is reassembled;
//   - a bracketed paste (ESC[200~ ... ESC[201~) is one PasteEvent with the bytes between the
//     markers, unchanged; it ends at its end marker, also when the marker is split across
//     reads, or at flush(), so that a lost end marker cannot swallow every later key. No
//     pasted byte is ever read as a key. Only the first max_paste_bytes of a paste are
//     kept (cut between UTF-8 sequences), so a paste of any length costs bounded memory;
//   - mouse reports, focus reports and any unknown sequence are swallowed.
// A sequence that may still be incomplete at the end of the input stays pending: feed more
// bytes, or call flush() once no more arrive soon (a lone ESC then becomes Esc; an open
// paste ends with what it holds).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tui {

enum class KeyCode : std::uint8_t {
    Char,
    Enter,
    Tab,
    BackTab,
    Backspace,
    Esc,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F,  // function key, number in KeyEvent::function
};

enum class KeyModifiers : std::uint8_t {
    None = 0,
    Shift = 1 << 0,
    Alt = 1 << 1,
    Control = 1 << 2,
    Super = 1 << 3,
    Hyper = 1 << 4,
    Meta = 1 << 5,
};
constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(KeyModifiers set, KeyModifiers m) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(m)) != 0;
}

enum class KeyEventKind : std::uint8_t { Press, Repeat, Release };

struct KeyEvent {
    KeyCode code = KeyCode::Char;
    char32_t ch = 0;              // for KeyCode::Char
    std::uint8_t function = 0;    // for KeyCode::F
    KeyModifiers modifiers = KeyModifiers::None;
    KeyEventKind kind = KeyEventKind::Press;

    static constexpr KeyEvent character(char32_t c, KeyModifiers m = KeyModifiers::None) {
        return KeyEvent{KeyCode::Char, c, 0, m, KeyEventKind::Press};
    }
    static constexpr KeyEvent key(KeyCode code, KeyModifiers m = KeyModifiers::None) {
        return KeyEvent{code, 0, 0, m, KeyEventKind::Press};
    }
    static constexpr KeyEvent fn(std::uint8_t n, KeyModifiers m = KeyModifiers::None) {
        return KeyEvent{KeyCode::F, 0, n, m, KeyEventKind::Press};
    }

    // Exact matches: the whole modifier set must equal `m`.
    constexpr bool is_char(char32_t c, KeyModifiers m = KeyModifiers::None) const {
        return code == KeyCode::Char && ch == c && modifiers == m;
    }
    constexpr bool is(KeyCode k, KeyModifiers m = KeyModifiers::None) const { return code == k && modifiers == m; }

    friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct ResizeEvent {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend constexpr bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

// The text of one bracketed paste as the terminal sent it: any bytes, line breaks and
// control characters included. What an input makes of it is the receiver's business.
struct PasteEvent {
    std::string text;
    friend bool operator==(const PasteEvent&, const PasteEvent&) = default;
};

using Event = std::variant<KeyEvent, PasteEvent, ResizeEvent>;

// Readable form for tests and diagnostics, e.g. "Ctrl+Alt+Left", "Shift+'A'", "F5".
std::string describe(const KeyEvent& key);
// The same for any event: a key as above, "Paste(\"text\")" (the bytes unchanged),
// "Resize(80x24)".
std::string describe(const Event& event);

class KeyDecoder {
public:
    // Adds input bytes and decodes every complete event in them.
    void feed(std::string_view bytes);
    // Resolves a pending incomplete sequence as if no more bytes will follow.
    void flush();
    // True while an incomplete sequence waits for more bytes.
    bool pending() const { return !buf_.empty() && !in_paste_; }
    // True inside a bracketed paste whose end marker has not come yet.
    bool in_paste() const { return in_paste_; }
    // The next decoded event (a KeyEvent or a PasteEvent), if any.
    std::optional<Event> next();

    // The most of one paste that is kept.
    static constexpr std::size_t max_paste_bytes = std::size_t{1} << 20;

private:
    enum class Step { Done, NeedMore };
    Step decode_one(bool final);
    Step decode_escape(bool final);
    Step decode_csi(std::size_t start, bool final);
    Step decode_ss3(bool final);
    Step decode_paste();
    void keep_pasted(std::size_t n);
    void end_paste();
    void emit(KeyEvent k) { out_.emplace_back(k); }
    void consume(std::size_t n) { buf_.erase(0, n); }

    std::string buf_;
    std::deque<Event> out_;
    bool in_paste_ = false;
    std::string paste_;         // the open paste's text so far
    bool paste_full_ = false;   // max_paste_bytes reached: the rest is dropped
};

}  // namespace tui
