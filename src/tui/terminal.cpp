/*
 * Implements the POSIX terminal backend: whole writes, size queries, the raw-mode guard and frame
 * drawing. Terminal::draw renders into next_, and encode_diff turns the difference from previous_
 * into escape sequences. draw then writes or stores them and swaps the buffers, so the frame just
 * drawn becomes the base the next frame is compared with.
 */
#include "tui/terminal.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tui {

// Loops because write may take only part of the buffer. An EINTR retries the same bytes; any other
// error returns errno and leaves the rest unwritten.
std::error_code write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return {errno, std::generic_category()};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code terminal_size(int fd, Size& out) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {errno, std::generic_category()};
    out = Size{ws.ws_col, ws.ws_row};
    return {};
}

// Saves the settings before changing them so that restore can put back exactly those. On either
// failure ec holds errno and no guard is returned.
std::optional<RawMode> RawMode::enable(int fd, std::error_code& ec) {
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        ec = {errno, std::generic_category()};
        return std::nullopt;
    }
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // A read then blocks until at least one byte arrives, with no timer between bytes.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
        ec = {errno, std::generic_category()};
        return std::nullopt;
    }
    ec.clear();
    return RawMode(fd, saved);
}

// The moved-from guard gets fd -1, so its destructor does nothing and the settings are restored
// only once.
RawMode::RawMode(RawMode&& other) noexcept : fd_(other.fd_), saved_(other.saved_) { other.fd_ = -1; }

RawMode& RawMode::operator=(RawMode&& other) noexcept {
    if (this != &other) {
        // Restores the settings this guard already holds before taking over the other's, so no
        // terminal is left raw with no guard.
        restore();
        fd_ = other.fd_;
        saved_ = other.saved_;
        other.fd_ = -1;
    }
    return *this;
}

RawMode::~RawMode() { restore(); }

std::error_code RawMode::restore() {
    if (fd_ < 0) return {};
    const int fd = fd_;
    // fd_ is cleared before tcsetattr, so a failed restore is not retried by later calls or by the
    // destructor.
    fd_ = -1;
    if (::tcsetattr(fd, TCSAFLUSH, &saved_) != 0) return {errno, std::generic_category()};
    return {};
}

std::error_code enter_screen(int fd) {
    std::string s(ansi::enter_alternate_screen);
    s += ansi::hide_cursor;
    s += ansi::enable_bracketed_paste;
    return write_all(fd, s);
}

std::error_code leave_screen(int fd) {
    std::string s(ansi::disable_bracketed_paste);
    s += ansi::reset_attributes;
    s += ansi::show_cursor;
    s += ansi::leave_alternate_screen;
    return write_all(fd, s);
}

Terminal Terminal::on_fd(int fd) { return Terminal(fd, false); }

Terminal Terminal::in_memory(std::uint16_t width, std::uint16_t height) {
    Terminal t(-1, true);
    t.resize(width, height);
    return t;
}

void Terminal::resize(std::uint16_t width, std::uint16_t height) {
    const Rect r{0, 0, width, height};
    previous_.resize(r);
    next_.resize(r);
    full_repaint_ = true;
}

namespace {

void append_number(std::string& out, unsigned v) {
    // Collects digits lowest first and then appends them in reverse: 305 gives 5, 0, 3 in tmp and
    // appends "305", and 0 still gives one digit.
    char tmp[8];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 8);
    while (n > 0) out.push_back(tmp[--n]);
}

void append_param(std::string& out, unsigned v) {
    if (!out.empty()) out.push_back(';');
    append_number(out, v);
}

void append_color(std::string& out, const Color& c, bool background) {
    // Background codes are the foreground codes plus 10. Reset gives 39 or 49, and Rgb gives 38;2
    // or 48;2 followed by the three channels.
    const unsigned base = background ? 10 : 0;
    using K = Color::Kind;
    if (c.kind == K::Reset) {
        append_param(out, 39 + base);
    } else if (c.kind == K::Rgb) {
        append_param(out, 38 + base);
        append_param(out, 2);
        append_param(out, c.r);
        append_param(out, c.g);
        append_param(out, c.b);
    } else {
        // A named kind is indexed from Black: Red is index 1 and gives 31 (41 as background), and
        // LightRed is index 9 and gives 91.
        const auto index = static_cast<unsigned>(c.kind) - static_cast<unsigned>(K::Black);  // 0..15
        append_param(out, (index < 8 ? 30 + index : 90 + (index - 8)) + base);
    }
}

void append_cup(std::string& out, std::uint16_t x, std::uint16_t y) {
    out += "\x1b[";
    append_number(out, unsigned{y} + 1);
    out.push_back(';');
    append_number(out, unsigned{x} + 1);
    out.push_back('H');
}

// Cell equality without a library call per cell: symbols are a few bytes long.
bool same_cell(const Cell& a, const Cell& b) {
    if (a.modifier != b.modifier || !(a.fg == b.fg) || !(a.bg == b.bg)) return false;
    const std::size_t n = a.symbol.size();
    if (n != b.symbol.size()) return false;
    const char* p = a.symbol.data();
    const char* q = b.symbol.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) return false;
    }
    return true;
}

}  // namespace

std::string sgr_change(const Cell& from, const Cell& to) {
    std::string p;
    if (from.modifier != to.modifier) {
        const Modifier removed = from.modifier & ~to.modifier;
        Modifier added = to.modifier & ~from.modifier;
        // 22 turns off both bold and dim; put back the one that stays.
        if (has(removed, Modifier::Bold) || has(removed, Modifier::Dim)) {
            append_param(p, 22);
            added = added | (to.modifier & (Modifier::Bold | Modifier::Dim));
        }
        if (has(removed, Modifier::Italic)) append_param(p, 23);
        if (has(removed, Modifier::Underlined)) append_param(p, 24);
        if (has(removed, Modifier::SlowBlink)) append_param(p, 25);
        if (has(removed, Modifier::Reversed)) append_param(p, 27);
        if (has(added, Modifier::Bold)) append_param(p, 1);
        if (has(added, Modifier::Dim)) append_param(p, 2);
        if (has(added, Modifier::Italic)) append_param(p, 3);
        if (has(added, Modifier::Underlined)) append_param(p, 4);
        if (has(added, Modifier::SlowBlink)) append_param(p, 5);
        if (has(added, Modifier::Reversed)) append_param(p, 7);
    }
    if (from.fg != to.fg) append_color(p, to.fg, false);
    if (from.bg != to.bg) append_color(p, to.bg, true);
    return p;
}

void Terminal::encode_diff(const Buffer& next, const Buffer& prev, bool full, std::string& out) const {
    out.clear();
    const Rect area = next.area();
    // A previous frame can be compared cell by cell only when it has the same size; otherwise
    // every cell is written.
    const bool comparable = !full && prev.area() == area;
    const auto& cells = next.content();
    const auto& old = prev.content();
    Cell pen;  // the attributes the terminal currently draws with (default at frame start)
    // No cell has coordinate 0xFFFF, so the first cell written always gets a cursor move.
    std::uint16_t cx = 0xFFFF, cy = 0xFFFF;
    bool any = false;
    for (std::uint16_t y = 0; y < area.height; ++y) {
        const std::size_t row = std::size_t{y} * area.width;
        for (std::uint16_t x = 0; x < area.width; ++x) {
            const Cell& c = cells[row + x];
            // The wide symbol before a continuation cell covers it, so the continuation cell is
            // never written itself.
            if (c.is_continuation()) continue;
            const bool wide = x + 1 < area.width && cells[row + x + 1].is_continuation();
            if (comparable && same_cell(c, old[row + x]) && (!wide || same_cell(cells[row + x + 1], old[row + x + 1]))) continue;
            // The sync start and, on a full repaint, the screen clear go out only once a cell is
            // written, so an unchanged frame yields no bytes.
            if (!any) {
                out += ansi::begin_synchronized;
                if (full) out += ansi::clear_screen;
                any = true;
            }
            if (cx != x || cy != y) append_cup(out, x, y);
            const std::string sgr = sgr_change(pen, c);
            if (!sgr.empty()) {
                out += "\x1b[";
                out += sgr;
                out.push_back('m');
                // The pen follows the cell only when codes were sent, because an empty sgr means
                // the attributes already match.
                pen.fg = c.fg;
                pen.bg = c.bg;
                pen.modifier = c.modifier;
            }
            out += c.symbol;
            // Printing leaves the cursor past the symbol, two columns on for a wide one, so the
            // next adjacent cell needs no move.
            cx = static_cast<std::uint16_t>(x + (wide ? 2 : 1));
            cy = y;
        }
    }
    if (full && !any) {
        // A blank screen still has to be erased.
        out += ansi::begin_synchronized;
        out += ansi::clear_screen;
        any = true;
    }
    if (any) {
        // Attributes are reset only when the pen differs from the defaults.
        if (pen.fg != colors::Reset || pen.bg != colors::Reset || pen.modifier != Modifier::None) {
            out += ansi::reset_attributes;
        }
        out += ansi::end_synchronized;
    }
}

std::error_code Terminal::draw(const std::function<void(Frame&)>& render) {
    if (!to_memory_) {
        Size s;
        if (auto ec = terminal_size(fd_, s)) return ec;
        if (s.width != previous_.area().width || s.height != previous_.area().height) resize(s.width, s.height);
    }
    if (next_.area() != previous_.area()) next_.resize(previous_.area());
    // After the last swap next_ holds the frame before last, so it is blanked before rendering.
    next_.reset();
    Frame frame(next_);
    render(frame);
    encode_diff(next_, previous_, full_repaint_, out_);
    last_write_size_ = out_.size();
    std::error_code ec;
    if (!out_.empty()) {
        if (to_memory_) {
            memory_ += out_;
        } else {
            ec = write_all(fd_, out_);
        }
    }
    std::swap(previous_, next_);
    // After a failed write the screen is unknown: repaint it all next time.
    full_repaint_ = static_cast<bool>(ec);
    return ec;
}

}  // namespace tui
