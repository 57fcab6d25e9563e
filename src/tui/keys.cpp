/*
 * Turns raw terminal bytes into key and paste events. feed() appends bytes to buf_ and calls
 * decode_one until the buffer is empty or a step reports NeedMore. flush() does the same with
 * final set, so sequences still pending are settled. decode_one sends bytes to decode_paste while
 * a paste is open, to decode_escape on ESC (which branches to decode_csi and decode_ss3), and
 * decodes plain bytes and UTF-8 itself. Each step erases what it used from the front of buf_ and
 * appends events to out_, which next() hands out in order.
 */
#include "tui/keys.h"

#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "text/width.h"

namespace tui {

namespace {

constexpr char kEsc = '\x1b';
// The bracketed-paste end marker. decode_paste searches the buffer for it and holds back one byte
// less than its length in case the marker is split across reads.
constexpr std::string_view kPasteEnd = "\x1b[201~";
// Longest escape sequence we wait for; anything longer is garbage and is dropped.
constexpr std::size_t kMaxSequence = 64;

// ASCII is tested by range and everything else by utf8proc's Lu category. So char_key gives Shift
// to 'A' or to an upper-case non-ASCII letter, but never to '?', digits or lower case.
bool is_upper_letter(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LU;
}

KeyEvent char_key(char32_t c) {
    return KeyEvent::character(c, is_upper_letter(c) ? KeyModifiers::Shift : KeyModifiers::None);
}

// The key of one byte below 0x80 (not ESC).
KeyEvent byte_key(unsigned char b) {
    // Named keys come first because 0x08, 0x09, 0x0A and 0x0D lie inside the 0x01-0x1A control
    // range. Without this they would decode as Ctrl+h, Ctrl+i, Ctrl+j and Ctrl+m.
    switch (b) {
        case 0x00: return KeyEvent::character(U' ', KeyModifiers::Control);
        case 0x08:
        case 0x7F: return KeyEvent::key(KeyCode::Backspace);
        case 0x09: return KeyEvent::key(KeyCode::Tab);
        case 0x0A:
        case 0x0D: return KeyEvent::key(KeyCode::Enter);
        default: break;
    }
    // For example 0x05 gives U'a' + 4, which is Ctrl+e. 0x1B (ESC) never reaches here, because
    // decode_one and decode_escape handle it first.
    if (b >= 0x01 && b <= 0x1A) return KeyEvent::character(U'a' + (b - 1), KeyModifiers::Control);
    // 0x1C gives Ctrl+4 and 0x1F gives Ctrl+7.
    if (b >= 0x1C && b <= 0x1F) return KeyEvent::character(U'4' + (b - 0x1C), KeyModifiers::Control);
    return char_key(b);
}

// Length of the UTF-8 sequence that `lead` starts, 0 when it cannot start one.
std::size_t utf8_length(unsigned char lead) {
    // 0x80-0xBF are continuation bytes, 0xC0/0xC1 could only start overlong forms, and 0xF5 and
    // above would pass U+10FFFF. All of these return 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

struct Param {
    long value = -1;  // -1 when empty
    long sub = -1;    // the first sub-parameter after ':', -1 when none
};

// The loop runs while start <= size, so an empty string yields one empty Param and a trailing ';'
// yields a final empty one. Example: "1;5:3" gives {1,-1},{5,3}. A field that from_chars cannot
// read in full, or that overflows, becomes -1. Only the first sub-parameter is kept, so "5:3:1"
// gives sub 3.
std::vector<Param> parse_params(std::string_view s) {
    std::vector<Param> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find(';', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view field = s.substr(start, end - start);
        Param p;
        const std::size_t colon = field.find(':');
        const auto number = [](std::string_view t) {
            long v = -1;
            if (!t.empty()) {
                const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
                if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) v = -1;
            }
            return v;
        };
        // With no colon, substr(0, npos) takes the whole field.
        p.value = number(field.substr(0, colon));
        if (colon != std::string_view::npos) {
            std::string_view rest = field.substr(colon + 1);
            p.sub = number(rest.substr(0, rest.find(':')));
        }
        out.push_back(p);
        start = end + 1;
    }
    return out;
}

// Applies the modifier parameter (and its event-type sub-parameter) to a key.
KeyEvent with_modifiers(KeyEvent k, const std::vector<Param>& params, std::size_t index = 1) {
    // The parameter is 1 plus the modifier bits. For example 6 gives 5, which is Shift|Control. A
    // value of 1, an empty value (-1) or anything above 256 adds nothing, and the 0x3F mask keeps
    // only the six defined bits. Sub-parameter 2 marks Repeat and 3 marks Release; any other value
    // leaves Press.
    if (index < params.size()) {
        const Param& p = params[index];
        if (p.value > 1 && p.value <= 256) {
            k.modifiers = k.modifiers | static_cast<KeyModifiers>(static_cast<std::uint8_t>((p.value - 1) & 0x3F));
        }
        if (p.sub == 2) k.kind = KeyEventKind::Repeat;
        if (p.sub == 3) k.kind = KeyEventKind::Release;
    }
    return k;
}

std::optional<KeyEvent> letter_key(char final) {
    switch (final) {
        case 'A': return KeyEvent::key(KeyCode::Up);
        case 'B': return KeyEvent::key(KeyCode::Down);
        case 'C': return KeyEvent::key(KeyCode::Right);
        case 'D': return KeyEvent::key(KeyCode::Left);
        case 'H': return KeyEvent::key(KeyCode::Home);
        case 'F': return KeyEvent::key(KeyCode::End);
        case 'P': return KeyEvent::fn(1);
        case 'Q': return KeyEvent::fn(2);
        case 'R': return KeyEvent::fn(3);
        case 'S': return KeyEvent::fn(4);
        default: return std::nullopt;
    }
}

// Numbers not listed (16, 22, 27, 30 and others) yield nothing, so their sequences are swallowed.
std::optional<KeyEvent> tilde_key(long n) {
    switch (n) {
        case 1:
        case 7: return KeyEvent::key(KeyCode::Home);
        case 2: return KeyEvent::key(KeyCode::Insert);
        case 3: return KeyEvent::key(KeyCode::Delete);
        case 4:
        case 8: return KeyEvent::key(KeyCode::End);
        case 5: return KeyEvent::key(KeyCode::PageUp);
        case 6: return KeyEvent::key(KeyCode::PageDown);
        case 11: return KeyEvent::fn(1);
        case 12: return KeyEvent::fn(2);
        case 13: return KeyEvent::fn(3);
        case 14: return KeyEvent::fn(4);
        case 15: return KeyEvent::fn(5);
        case 17: return KeyEvent::fn(6);
        case 18: return KeyEvent::fn(7);
        case 19: return KeyEvent::fn(8);
        case 20: return KeyEvent::fn(9);
        case 21: return KeyEvent::fn(10);
        case 23: return KeyEvent::fn(11);
        case 24: return KeyEvent::fn(12);
        case 25: return KeyEvent::fn(13);
        case 26: return KeyEvent::fn(14);
        case 28: return KeyEvent::fn(15);
        case 29: return KeyEvent::fn(16);
        case 31: return KeyEvent::fn(17);
        case 32: return KeyEvent::fn(18);
        case 33: return KeyEvent::fn(19);
        case 34: return KeyEvent::fn(20);
        default: return std::nullopt;
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
    buf_.append(bytes);
    // Every Done step erases at least one byte, so the loop ends. A NeedMore step leaves the
    // incomplete tail in buf_ for the next feed or flush.
    while (!buf_.empty() && decode_one(false) == Step::Done) {
    }
}

void KeyDecoder::flush() {
    // The paste is closed first so the held bytes become paste text and never keys. After that,
    // final decoding turns a lone ESC into Esc and drops incomplete sequences.
    if (in_paste_) {
        // The end marker did not come in time: it was lost, or never meant. What is held
        // is the paste's last bytes; the paste ends with them.
        keep_pasted(buf_.size());
        end_paste();
    }
    while (!buf_.empty() && decode_one(true) == Step::Done) {
    }
}

std::optional<Event> KeyDecoder::next() {
    if (out_.empty()) return std::nullopt;
    Event e = std::move(out_.front());
    out_.pop_front();
    return e;
}

// Moves the first n buffered bytes into paste_ and still erases them from buf_ after the limit is
// reached, so bytes past the limit are discarded. On overflow it steps back over up to three
// continuation bytes and cuts at the lead byte if that sequence is incomplete. Example: paste_
// ends in E2 82; lead stops after E2, len is 3, only 2 bytes remain, so both are cut.
void KeyDecoder::keep_pasted(std::size_t n) {
    n = std::min(n, buf_.size());
    if (!paste_full_) {
        // room never underflows: while paste_full_ is false, paste_ holds at most max_paste_bytes.
        const std::size_t room = max_paste_bytes - paste_.size();
        if (n <= room) {
            paste_.append(buf_, 0, n);
        } else {
            paste_.append(buf_, 0, room);
            paste_full_ = true;
            // Cut between characters: drop a sequence the limit split.
            std::size_t lead = paste_.size();
            while (lead > 0 && paste_.size() - lead < 3 &&
                   (static_cast<unsigned char>(paste_[lead - 1]) & 0xC0) == 0x80) {
                --lead;
            }
            if (lead > 0) {
                const std::size_t len = utf8_length(static_cast<unsigned char>(paste_[lead - 1]));
                if (len > 0 && paste_.size() - (lead - 1) < len) paste_.resize(lead - 1);
            }
        }
    }
    consume(n);
}

void KeyDecoder::end_paste() {
    // Clearing after the move puts the moved-from string into a known empty state for the next
    // paste. paste_full_ is reset so the next paste gets the full limit again.
    out_.emplace_back(PasteEvent{std::move(paste_)});
    paste_.clear();
    paste_full_ = false;
    in_paste_ = false;
}

KeyDecoder::Step KeyDecoder::decode_paste() {
    // Everything up to the end marker is text, escape sequences included: none of it is
    // ever read as keys. A paste whose marker never comes ends at the reader's pause
    // (flush) instead.
    const std::size_t end = buf_.find(kPasteEnd);
    if (end != std::string::npos) {
        keep_pasted(end);
        consume(kPasteEnd.size());
        end_paste();
        return Step::Done;
    }
    // Hold back a tail that may be the start of the end marker, to be matched with the
    // next read.
    if (buf_.size() >= kPasteEnd.size()) keep_pasted(buf_.size() - (kPasteEnd.size() - 1));
    return Step::NeedMore;
}

KeyDecoder::Step KeyDecoder::decode_one(bool final) {
    if (in_paste_) return decode_paste();
    // Callers only call this with buf_ non-empty, so buf_[0] exists.
    const auto b = static_cast<unsigned char>(buf_[0]);
    if (b == static_cast<unsigned char>(kEsc)) return decode_escape(final);
    if (b < 0x80) {
        emit(byte_key(b));
        consume(1);
        return Step::Done;
    }
    const std::size_t len = utf8_length(b);
    // Only the bad byte is dropped; decoding resumes at the next one.
    if (len == 0) {  // stray continuation or invalid lead byte
        consume(1);
        return Step::Done;
    }
    if (buf_.size() < len) {
        // Wait for the rest, unless what we have already cannot be part of a sequence.
        for (std::size_t i = 1; i < buf_.size(); ++i) {
            if ((static_cast<unsigned char>(buf_[i]) & 0xC0) != 0x80) {
                consume(1);
                return Step::Done;
            }
        }
        if (!final) return Step::NeedMore;
        // With final set, a truncated sequence is discarded whole.
        consume(buf_.size());
        return Step::Done;
    }
    std::size_t pos = 0;
    const char32_t c = text::decode_utf8(buf_, pos);
    // When decoding advanced by just one byte, only the lead is dropped and the rest is decoded
    // again.
    if (pos == 1) {  // malformed
        consume(1);
        return Step::Done;
    }
    // Characters that text::is_control reports produce no event but are still consumed.
    if (!text::is_control(c)) emit(char_key(c));
    consume(pos);
    return Step::Done;
}

KeyDecoder::Step KeyDecoder::decode_escape(bool final) {
    if (buf_.size() == 1) {
        // A lone ESC waits for more bytes, because it may start a sequence; flush() settles it as
        // Esc.
        if (!final) return Step::NeedMore;
        emit(KeyEvent::key(KeyCode::Esc));
        consume(1);
        return Step::Done;
    }
    const auto b = static_cast<unsigned char>(buf_[1]);
    if (b == '[') return decode_csi(2, final);
    if (b == 'O') return decode_ss3(final);
    // The first ESC becomes Esc and the second starts afresh. So ESC ESC x gives Esc, then Alt+x.
    if (b == static_cast<unsigned char>(kEsc)) {
        emit(KeyEvent::key(KeyCode::Esc));
        consume(1);
        return Step::Done;
    }
    // Alt + the key that follows.
    if (b < 0x80) {
        // Example: ESC 0x01 gives Ctrl+Alt+a, and ESC 0x7F gives Alt+Backspace.
        KeyEvent k = byte_key(b);
        k.modifiers = k.modifiers | KeyModifiers::Alt;
        emit(k);
        consume(2);
        return Step::Done;
    }
    const std::size_t len = utf8_length(b);
    if (len == 0) {
        // An invalid byte after ESC gives Esc; decode_one then drops that byte.
        emit(KeyEvent::key(KeyCode::Esc));
        consume(1);
        return Step::Done;
    }
    // The UTF-8 sequence starts at index 1, so 1 + len bytes are needed.
    if (buf_.size() < 1 + len) {
        if (!final) return Step::NeedMore;
        emit(KeyEvent::key(KeyCode::Esc));
        consume(1);
        return Step::Done;
    }
    std::size_t pos = 1;
    const char32_t c = text::decode_utf8(buf_, pos);
    if (pos == 2) {  // malformed after ESC: plain Esc, then the rest on its own
        emit(KeyEvent::key(KeyCode::Esc));
        consume(1);
        return Step::Done;
    }
    if (!text::is_control(c)) {
        KeyEvent k = char_key(c);
        k.modifiers = k.modifiers | KeyModifiers::Alt;
        emit(k);
    }
    consume(pos);
    return Step::Done;
}

KeyDecoder::Step KeyDecoder::decode_ss3(bool final) {
    // ESC O [digits] final
    std::size_t i = 2;
    while (i < buf_.size() && buf_[i] >= '0' && buf_[i] <= '9' && i < kMaxSequence) ++i;
    if (i >= buf_.size()) {
        if (!final) return Step::NeedMore;
        // With final set, "ESC O" alone becomes Alt+Shift+O, and a digit run without a final byte
        // is dropped.
        if (buf_.size() == 2) {  // ESC O alone: Alt+Shift+O
            emit(KeyEvent::character(U'O', KeyModifiers::Shift | KeyModifiers::Alt));
            consume(2);
        } else {
            consume(buf_.size());
        }
        return Step::Done;
    }
    const char final_byte = buf_[i];
    // A dummy first parameter is added so that with_modifiers reads the digits at index 1.
    // Example: ESC O 5 A gives params {1},{5}, which is Ctrl+Up.
    std::vector<Param> params{Param{1, -1}};
    if (i > 2) params.push_back(Param{std::strtol(buf_.substr(2, i - 2).c_str(), nullptr, 10), -1});
    if (final_byte == 'M') {
        emit(with_modifiers(KeyEvent::key(KeyCode::Enter), params));
    } else if (auto k = letter_key(final_byte)) {
        emit(with_modifiers(*k, params));
    }
    consume(i + 1);
    return Step::Done;
}

// start is the index just after "ESC [", which is 2 here.
KeyDecoder::Step KeyDecoder::decode_csi(std::size_t start, bool final) {
    // Linux console function keys: ESC [ [ A .. E.
    if (buf_.size() > start && buf_[start] == '[') {
        if (buf_.size() < start + 2) {
            if (!final) return Step::NeedMore;
            consume(buf_.size());
            return Step::Done;
        }
        const char c = buf_[start + 1];
        // A-E map to F1-F5. Any other byte is consumed silently.
        if (c >= 'A' && c <= 'E') emit(KeyEvent::fn(static_cast<std::uint8_t>(c - 'A' + 1)));
        consume(start + 2);
        return Step::Done;
    }
    // X10 mouse report: ESC [ M and three raw bytes.
    if (buf_.size() > start && buf_[start] == 'M') {
        // The three report bytes can hold any value, so they are skipped by count instead of being
        // scanned.
        if (buf_.size() < start + 4) {
            if (!final) return Step::NeedMore;
            consume(buf_.size());
            return Step::Done;
        }
        consume(start + 4);
        return Step::Done;
    }
    std::size_t i = start;
    // Collects parameter and intermediate bytes (0x20-0x3F) up to the final byte.
    while (i < buf_.size()) {
        const auto c = static_cast<unsigned char>(buf_[i]);
        if (c >= 0x20 && c <= 0x3F) {
            ++i;
            continue;
        }
        break;
    }
    if (i >= buf_.size()) {
        if (buf_.size() == start && final) {  // ESC [ alone: Alt+[
            emit(KeyEvent::character(U'[', KeyModifiers::Alt));
            consume(start);
            return Step::Done;
        }
        // An unfinished sequence waits until the buffer reaches kMaxSequence; after that, or with
        // final set, it is dropped whole.
        if (!final && buf_.size() < kMaxSequence) return Step::NeedMore;
        consume(buf_.size());
        return Step::Done;
    }
    const auto final_byte = static_cast<unsigned char>(buf_[i]);
    if (final_byte < 0x40 || final_byte > 0x7E) {
        // Broken sequence: drop what we have of it; the interrupting byte starts afresh.
        consume(i);
        return Step::Done;
    }
    // The body is copied before consume(), because consume() erases the bytes it would point into.
    const std::string body = buf_.substr(start, i - start);
    consume(i + 1);

    if (!body.empty() && (body[0] == '<' || body[0] == '?' || body[0] == '>' || body[0] == '=')) {
        return Step::Done;  // mouse (SGR), private replies: nothing for us
    }
    if (body.find_first_of(" !\"#$%&'()*+,-./") != std::string::npos) return Step::Done;  // intermediates
    const std::vector<Param> params = parse_params(body);
    const long first = params.empty() ? -1 : params[0].value;
    switch (final_byte) {
        case '~': {
            if (first == 200) {
                // Only the opening marker is consumed; the next decode_one sends the rest to
                // decode_paste.
                in_paste_ = true;
                return Step::Done;
            }
            if (auto k = tilde_key(first)) emit(with_modifiers(*k, params));
            return Step::Done;
        }
        case 'Z': {
            KeyEvent k = with_modifiers(KeyEvent::key(KeyCode::BackTab), params);
            // Shift is always set, even when no modifier parameter came.
            k.modifiers = k.modifiers | KeyModifiers::Shift;
            emit(k);
            return Step::Done;
        }
        case 'u': {
            // Only Unicode scalar values are characters: not surrogates, nothing past U+10FFFF.
            if (first < 0 || first > 0x10FFFF || (first >= 0xD800 && first <= 0xDFFF)) return Step::Done;
            KeyEvent k;
            switch (first) {
                case 9: k = KeyEvent::key(KeyCode::Tab); break;
                case 13: k = KeyEvent::key(KeyCode::Enter); break;
                case 27: k = KeyEvent::key(KeyCode::Esc); break;
                case 127: k = KeyEvent::key(KeyCode::Backspace); break;
                default:
                    if (text::is_control(static_cast<char32_t>(first))) return Step::Done;
                    // Example: "97;5u" gives Ctrl+a. "65;2u" gives 'A', with Shift set by both
                    // char_key and the parameter, so the result is plain Shift.
                    k = char_key(static_cast<char32_t>(first));
            }
            emit(with_modifiers(k, params));
            return Step::Done;
        }
        case 'I':
        case 'O':
            return Step::Done;  // focus in / out
        default:
            break;
    }
    if (auto k = letter_key(static_cast<char>(final_byte))) {
        // A bare "CSI R" style key has no parameters; "CSI 1;5 R" carries modifiers.
        if (params.size() <= 2) emit(with_modifiers(*k, params));
    }
    return Step::Done;
}

std::string describe(const Event& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) return describe(*key);
    // The paste text is inserted without escaping, so quotes and control bytes show as they are.
    if (const auto* paste = std::get_if<PasteEvent>(&event)) return "Paste(\"" + paste->text + "\")";
    // Any event that is neither a key nor a paste is a ResizeEvent, the variant's only remaining
    // type.
    const auto& size = std::get<ResizeEvent>(event);
    return "Resize(" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")";
}

std::string describe(const KeyEvent& key) {
    // Modifiers always appear in the order Ctrl, Alt, Shift, Super, Hyper, Meta, and the repeat or
    // release kind is added at the end. Example: "Ctrl+Alt+Left", "F5 (release)".
    std::string out;
    if (has(key.modifiers, KeyModifiers::Control)) out += "Ctrl+";
    if (has(key.modifiers, KeyModifiers::Alt)) out += "Alt+";
    if (has(key.modifiers, KeyModifiers::Shift)) out += "Shift+";
    if (has(key.modifiers, KeyModifiers::Super)) out += "Super+";
    if (has(key.modifiers, KeyModifiers::Hyper)) out += "Hyper+";
    if (has(key.modifiers, KeyModifiers::Meta)) out += "Meta+";
    switch (key.code) {
        case KeyCode::Char:
            out += '\'';
            text::append_utf8(out, key.ch);
            out += '\'';
            break;
        case KeyCode::Enter: out += "Enter"; break;
        case KeyCode::Tab: out += "Tab"; break;
        case KeyCode::BackTab: out += "BackTab"; break;
        case KeyCode::Backspace: out += "Backspace"; break;
        case KeyCode::Esc: out += "Esc"; break;
        case KeyCode::Left: out += "Left"; break;
        case KeyCode::Right: out += "Right"; break;
        case KeyCode::Up: out += "Up"; break;
        case KeyCode::Down: out += "Down"; break;
        case KeyCode::Home: out += "Home"; break;
        case KeyCode::End: out += "End"; break;
        case KeyCode::PageUp: out += "PageUp"; break;
        case KeyCode::PageDown: out += "PageDown"; break;
        case KeyCode::Insert: out += "Insert"; break;
        case KeyCode::Delete: out += "Delete"; break;
        case KeyCode::F:
            out += 'F';
            out += std::to_string(key.function);
            break;
    }
    if (key.kind == KeyEventKind::Repeat) out += " (repeat)";
    if (key.kind == KeyEventKind::Release) out += " (release)";
    return out;
}

}  // namespace tui
