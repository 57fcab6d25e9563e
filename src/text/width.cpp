/*
 * Implements the measures and cuts declared in text/width.h. decode_utf8 and append_utf8 convert
 * between bytes and scalar values, reading each bad byte as U+FFFD. detail::walk_clusters groups
 * scalars into grapheme clusters using utf8proc's stateful break rules. It treats control
 * characters as boundaries that belong to no cluster and passes each cluster's byte span and width
 * to a callback. display_width, prefix_by_width, suffix_by_width and the header's
 * for_each_grapheme are all built on that callback, and pure printable ASCII skips the cluster
 * walk.
 */
#include "text/width.h"

#include <algorithm>
#include <vector>

#include <utf8proc.h>

namespace text {

// Precondition: pos < s.size(). On any failure pos advances by one byte only, so the following
// bytes are decoded again on their own.
char32_t decode_utf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    // `min` is the smallest value a sequence of that length may encode. Example: E0 80 80 decodes
    // to 0, which is below 0x800, so it becomes U+FFFD.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the string also yields a one-byte U+FFFD.
    if (s.size() - pos < len) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // F4 90 80 80 decodes to 0x110000 and ED A0 80 decodes to 0xD800; both are rejected here.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    // Example: U+00E9 is written as C3 A9, because 0xC0|(0xE9>>6) = C3 and 0x80|0x29 = A9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Controls are tested first, so the `< 0x7F` case covers only printable ASCII. utf8proc's width is
// clamped to 0..2.
int scalar_width(char32_t c) {
    if (is_control(c)) return 0;
    if (c < 0x7F) return 1;
    const int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
    return w < 0 ? 0 : (w > 2 ? 2 : w);
}

namespace detail {

// `prev` and `state` carry utf8proc's break state from one scalar pair to the next. A control
// character closes the open cluster at the control's own offset and resets `state`. Because `open`
// is then false, the next scalar always starts a new cluster.
bool walk_clusters(std::string_view s, bool (*emit)(void*, std::size_t, std::size_t, int), void* ctx) {
    std::size_t pos = 0;
    std::size_t start = 0;   // byte offset of the open cluster
    bool open = false;
    int width = 0;           // width of the open cluster: its first non-zero-width scalar
    char32_t prev = 0;
    utf8proc_int32_t state = 0;
    while (pos < s.size()) {
        const std::size_t at = pos;
        // Fast path for plain ASCII: every printable ASCII byte followed by another ASCII
        // byte is a cluster of its own.
        const unsigned char b = static_cast<unsigned char>(s[at]);
        const char32_t c = b < 0x80 ? (++pos, static_cast<char32_t>(b)) : decode_utf8(s, pos);
        if (is_control(c)) {
            if (open && !emit(ctx, start, at, width)) return false;
            open = false;
            state = 0;
            continue;
        }
        // The first scalar after the start of the string or after a control opens a cluster
        // without consulting utf8proc.
        const bool brk = !open || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev),
                                                                   static_cast<utf8proc_int32_t>(c), &state);
        if (brk) {
            if (open && !emit(ctx, start, at, width)) return false;
            open = true;
            start = at;
            width = scalar_width(c);
        } else if (width == 0) {
            width = scalar_width(c);
        }
        prev = c;
    }
    // Closes the last cluster and passes on emit's answer.
    if (open) return emit(ctx, start, s.size(), width);
    return true;
}

}  // namespace detail

namespace {

// Plain printable ASCII is one cluster of one column per byte; no need for cluster rules.
bool is_printable_ascii(std::string_view s) {
    for (char ch : s) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F) return false;
    }
    return true;
}

}  // namespace

std::size_t display_width(std::string_view s) {
    if (is_printable_ascii(s)) return s.size();
    std::size_t total = 0;
    // Sums the cluster widths. Controls add nothing because they belong to no cluster.
    detail::walk_clusters(
        s,
        [](void* p, std::size_t, std::size_t, int w) {
            *static_cast<std::size_t*>(p) += static_cast<std::size_t>(w);
            return true;
        },
        &total);
    return total;
}

// U+FFFD is not a control, so malformed bytes survive as U+FFFD.
std::string strip_controls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const char32_t c = decode_utf8(s, pos);
        if (!is_control(c)) append_utf8(out, c);
    }
    return out;
}

std::string_view prefix_by_width(std::string_view s, std::size_t columns) {
    // Printable ASCII has one column per byte, so the column count is also the byte count.
    if (is_printable_ascii(s)) return s.substr(0, std::min(s.size(), columns));
    struct Ctx {
        std::size_t limit, used = 0, end = 0;
    } ctx{columns};
    detail::walk_clusters(
        s,
        [](void* p, std::size_t, std::size_t end, int w) {
            auto* c = static_cast<Ctx*>(p);
            // Stops at the first cluster that does not fit. Zero-width clusters after the last
            // fitting one still pass this test, so `end` moves past them.
            if (c->used + static_cast<std::size_t>(w) > c->limit) return false;
            c->used += static_cast<std::size_t>(w);
            c->end = end;
            return true;
        },
        &ctx);
    // Trailing controls after the last cluster that fits belong to the prefix only when
    // the whole text fits.
    if (display_width(s) <= columns) return s;
    // ctx.end is the byte end of the last cluster that fitted, or 0 when not even the first one
    // fits.
    return s.substr(0, ctx.end);
}

// A text already at least `columns` wide is returned unchanged.
std::string pad_to_width(std::string_view s, std::size_t columns) {
    std::string out(s);
    const std::size_t width = display_width(s);
    if (width < columns) out.append(columns - width, ' ');
    return out;
}

std::string_view suffix_by_width(std::string_view s, std::size_t columns) {
    if (is_printable_ascii(s)) return s.substr(s.size() - std::min(s.size(), columns));
    // When everything fits, the whole string is returned, including any leading or trailing
    // controls.
    if (display_width(s) <= columns) return s;
    // The clusters' starts and widths, then as many from the end as fit.
    struct Cluster {
        std::size_t begin;
        std::size_t width;
    };
    std::vector<Cluster> clusters;
    detail::walk_clusters(
        s,
        [](void* p, std::size_t begin, std::size_t, int w) {
            static_cast<std::vector<Cluster>*>(p)->push_back({begin, static_cast<std::size_t>(w)});
            return true;
        },
        &clusters);
    std::size_t used = 0;
    std::size_t start = s.size();
    // Example: "日本語" with columns 5. 語 gives used=2 and start=6; 本 gives used=4 and start=3; 日
    // would make 6 > 5, so the loop stops and the result is "本語".
    for (auto it = clusters.rbegin(); it != clusters.rend(); ++it) {
        if (used + it->width > columns) break;
        used += it->width;
        start = it->begin;
    }
    return s.substr(start);
}

std::string_view prefix_by_scalars(std::string_view s, std::size_t n) {
    std::size_t pos = 0;
    // A malformed byte counts as one scalar, because decode_utf8 consumes it on its own.
    for (std::size_t i = 0; i < n && pos < s.size(); ++i) decode_utf8(s, pos);
    return s.substr(0, pos);
}

std::optional<std::string_view> prefix_by_bytes(std::string_view s, std::size_t n) {
    if (s.size() <= n) return s;
    // A cut is clean when the byte after it starts a sequence (is not a continuation byte).
    if ((static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) return std::nullopt;
    return s.substr(0, n);
}

}  // namespace text
