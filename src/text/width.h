#pragma once
// The three measures of text, kept apart because layout, padding and byte limits each use
// a different one:
//   display_width  - terminal columns: grapheme clusters, wide/fullwidth 2, combining and
//                    zero-width 0, control characters 0, everything else 1;
//   scalar_count   - Unicode scalar values (what "characters" means for padding and cursors);
//   byte_count     - UTF-8 bytes.
// Invalid UTF-8 is read as one U+FFFD per bad byte, so every function accepts any bytes.
// Control characters (C0, DEL, C1, and so ESC) are never part of a grapheme handed out by
// for_each_grapheme: text stored by another process must not be able to drive the terminal.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace text {

// Decodes one scalar value at `pos`; advances `pos`. A malformed byte gives U+FFFD and
// advances by one byte.
char32_t decode_utf8(std::string_view s, std::size_t& pos);
// Appends the UTF-8 encoding of `c` (U+FFFD for surrogates and values above U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// C0 (U+0000-U+001F), DEL (U+007F) and C1 (U+0080-U+009F).
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Columns of one scalar value on its own: 0, 1 or 2. Control characters are 0.
int scalar_width(char32_t c);

std::size_t display_width(std::string_view s);
// Unicode scalar values; one definition serves the whole program (it lives with the
// padding helpers in text/number.cpp, which count the same way).
std::size_t scalar_count(std::string_view s);
constexpr std::size_t byte_count(std::string_view s) { return s.size(); }

// One grapheme cluster as it goes into a terminal cell. `text` is valid UTF-8 without
// control characters (malformed bytes are replaced by U+FFFD). `width` is 0, 1 or 2; a
// cluster of width 0 (a lone combining mark, a zero-width space) takes no cell.
struct Grapheme {
    std::string text;
    int width = 0;
};

// Calls fn(const Grapheme&) for each grapheme cluster of `s`, in order, skipping control
// characters. fn may return bool: false stops the walk.
template <class Fn>
void for_each_grapheme(std::string_view s, Fn&& fn);

// Drops control characters and replaces malformed bytes by U+FFFD.
std::string strip_controls(std::string_view s);

// The longest prefix of `s` whose display width is at most `columns`, cut between grapheme
// clusters (a wide cluster that would straddle the limit is left out).
std::string_view prefix_by_width(std::string_view s, std::size_t columns);
// The longest end of `s` whose display width is at most `columns`, cut between grapheme
// clusters (a wide cluster that would straddle the limit is left out).
std::string_view suffix_by_width(std::string_view s, std::size_t columns);
// The prefix of `s` holding its first `n` scalar values (all of `s` when it has fewer).
std::string_view prefix_by_scalars(std::string_view s, std::size_t n);
// `s` followed by blanks up to `columns` display columns; a wider text is returned whole.
std::string pad_to_width(std::string_view s, std::size_t columns);
// The first `n` bytes of `s`, or nothing when that cut would split a UTF-8 sequence.
// (`s` itself when it has at most `n` bytes.)
std::optional<std::string_view> prefix_by_bytes(std::string_view s, std::size_t n);

namespace detail {
// Walks clusters: calls emit(start, end, width) with byte offsets into s for each cluster
// (controls excluded, they end a cluster and are skipped). Returns false when emit stopped.
bool walk_clusters(std::string_view s, bool (*emit)(void*, std::size_t, std::size_t, int), void* ctx);
}  // namespace detail

template <class Fn>
void for_each_grapheme(std::string_view s, Fn&& fn) {
    struct Ctx {
        std::string_view s;
        Fn* fn;
        Grapheme g;
    } ctx{s, &fn, {}};
    detail::walk_clusters(
        s,
        [](void* p, std::size_t begin, std::size_t end, int width) -> bool {
            auto* c = static_cast<Ctx*>(p);
            c->g.text.clear();
            std::size_t pos = begin;
            while (pos < end) append_utf8(c->g.text, decode_utf8(c->s, pos));
            c->g.width = width;
            if constexpr (std::is_same_v<decltype((*c->fn)(c->g)), bool>) {
                return (*c->fn)(c->g);
            } else {
                (*c->fn)(c->g);
                return true;
            }
        },
        &ctx);
}

}  // namespace text
