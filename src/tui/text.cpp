/*
 * Measures spans, lines and texts in display columns (a line sums its spans, a text takes its
 * widest line) and splits a raw string into one line per line feed.
 */
#include "tui/text.h"

#include <algorithm>

#include "text/width.h"

namespace tui {

std::size_t Span::width() const { return text::display_width(content); }

std::size_t Line::width() const {
    std::size_t w = 0;
    for (const Span& s : spans) w += s.width();
    return w;
}

std::string Line::plain() const {
    std::string out;
    for (const Span& s : spans) out += s.content;
    return out;
}

Text Text::raw(std::string_view s, Style style) {
    Text t;
    std::size_t start = 0;
    // The <= gives an empty or feed-ended string a last empty line: "a\n" yields "a" and "".
    while (start <= s.size()) {
        std::size_t nl = s.find('\n', start);
        if (nl == std::string_view::npos) nl = s.size();
        std::string_view part = s.substr(start, nl - start);
        // A final carriage return with no feed after it stays.
        if (!part.empty() && part.back() == '\r' && nl < s.size()) part.remove_suffix(1);
        t.lines.emplace_back(std::string(part), style);
        start = nl + 1;
    }
    return t;
}

std::size_t Text::width() const {
    std::size_t w = 0;
    for (const Line& l : lines) w = std::max(w, l.width());
    return w;
}

}  // namespace tui
