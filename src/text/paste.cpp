/*
 * Rebuilds pasted text one decoded character at a time. CR, LF, CR LF and tab each become one
 * blank, other control characters are dropped, and everything else is re-encoded.
 */
#include "text/paste.h"

#include "text/width.h"

namespace text {

std::string paste_as_line(std::string_view pasted) {
    std::string line;
    line.reserve(pasted.size());
    for (std::size_t pos = 0; pos < pasted.size();) {
        const char32_t c = decode_utf8(pasted, pos);
        if (c == U'\r') {
            if (pos < pasted.size() && pasted[pos] == '\n') ++pos;  // CR LF is one break
            line += ' ';
        } else if (c == U'\n' || c == U'\t') {
            line += ' ';
        } else if (!is_control(c)) {
            append_utf8(line, c);
        }
    }
    return line;
}

}  // namespace text
