#include "config/toml_depth.h"

#include <vector>

namespace quillet::config_detail {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// Past a string starting at `at` (a quote): basic or literal, single- or multi-line. An
// unterminated single-line string ends at its line end, a multi-line one at the end.
std::size_t skip_string(std::string_view text, std::size_t at) {
    const char quote = text[at];
    const bool basic = quote == '"';
    const std::size_t n = text.size();
    if (text.substr(at, 3) == std::string_view(basic ? "\"\"\"" : "'''")) {
        for (std::size_t i = at + 3; i < n; ++i) {
            if (basic && text[i] == '\\') {
                ++i;
                continue;
            }
            if (text[i] == quote && i + 2 < n && text[i + 1] == quote && text[i + 2] == quote) {
                // One or two quotes may stand just inside the closing delimiter.
                std::size_t end = i + 3;
                for (int extra = 0; extra < 2 && end < n && text[end] == quote; ++extra) ++end;
                return end;
            }
        }
        return n;
    }
    for (std::size_t i = at + 1; i < n; ++i) {
        if (basic && text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == quote) return i + 1;
        if (is_line_end(text[i])) return i;
    }
    return n;
}

std::size_t skip_comment(std::string_view text, std::size_t at) {
    while (at < text.size() && !is_line_end(text[at])) ++at;
    return at;
}

TextPlace place_of(std::string_view text, std::size_t offset) {
    TextPlace place;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((byte & 0xC0) != 0x80) {  // continuation bytes belong to the character before
            ++place.column;
        }
    }
    return place;
}

struct Open {
    char bracket;       // '[' or '{'
    std::size_t level;  // the level of the array or inline table itself
};

// What the scanner expects next.
enum class Expect {
    LineStart,   // at the top level: a key, a table header, or nothing on this line
    Key,         // the (dotted) key of a key-value pair, up to its '='
    Value,       // a value: of a pair, or an element of an array
    AfterValue,  // what follows a value: ',' or a closing bracket, or the line end
};

}  // namespace

std::optional<TextPlace> toml_nesting_beyond(std::string_view text, std::size_t limit) {
    // A leading byte-order mark is no part of the document (the parser skips it too), and an
    // editor does not show it: places are counted from the character after it.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::size_t n = text.size();
    std::vector<Open> open;     // the arrays and inline tables not closed yet, innermost last
    std::size_t table_level = 0;  // the table of the last header
    std::size_t key_level = 0;    // the level of the current key's tables so far
    std::size_t value_level = 0;  // the level a container would take at the current value
    Expect expect = Expect::LineStart;

    const auto start_key = [&] {
        expect = Expect::Key;
        key_level = open.empty() ? table_level : open.back().level;
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            i = skip_comment(text, i);
            continue;
        }
        switch (expect) {
            case Expect::LineStart: {
                if (is_line_end(c)) {
                    ++i;
                } else if (c == '[') {
                    const bool array_of_tables = i + 1 < n && text[i + 1] == '[';
                    std::size_t level = array_of_tables ? 2 : 1;  // the array, then its element
                    if (level > limit) return place_of(text, i);
                    for (i += array_of_tables ? 2 : 1; i < n && text[i] != ']' && !is_line_end(text[i]);) {
                        if (text[i] == '"' || text[i] == '\'') {
                            i = skip_string(text, i);
                        } else {
                            if (text[i] == '.' && ++level > limit) return place_of(text, i);
                            ++i;
                        }
                    }
                    table_level = level;
                    // Whatever follows the header on its line holds no levels.
                    while (i < n && !is_line_end(text[i]) && text[i] != '#') ++i;
                } else {
                    start_key();
                }
                break;
            }
            case Expect::Key: {
                if (c == '"' || c == '\'') {
                    i = skip_string(text, i);
                } else if (c == '.') {
                    if (++key_level > limit) return place_of(text, i);
                    ++i;
                } else if (c == '=') {
                    value_level = key_level + 1;
                    expect = Expect::Value;
                    ++i;
                } else if (c == '}' && !open.empty() && open.back().bracket == '{') {
                    open.pop_back();  // an empty inline table
                    expect = Expect::AfterValue;
                    ++i;
                } else if (is_line_end(c) && open.empty()) {
                    expect = Expect::LineStart;  // a key without a value: the parser stops here
                } else {
                    ++i;
                }
                break;
            }
            case Expect::Value: {
                if (c == '[' || c == '{') {
                    if (value_level > limit) return place_of(text, i);
                    open.push_back(Open{c, value_level});
                    ++i;
                    if (c == '[') {
                        value_level = open.back().level + 1;
                    } else {
                        start_key();
                    }
                } else if (c == ']' && !open.empty() && open.back().bracket == '[') {
                    open.pop_back();  // an empty array, or one with a trailing comma
                    expect = Expect::AfterValue;
                    ++i;
                } else if (c == '"' || c == '\'') {
                    i = skip_string(text, i);
                    expect = Expect::AfterValue;
                } else if (is_line_end(c)) {
                    // Arrays may span lines; elsewhere a missing value stops the parser.
                    if (open.empty()) expect = Expect::LineStart;
                    ++i;
                } else {
                    // A number, boolean or date-time (whose blank and dots hold no levels).
                    while (i < n && text[i] != ',' && text[i] != ']' && text[i] != '}' && text[i] != '#' &&
                           !is_line_end(text[i])) {
                        ++i;
                    }
                    expect = Expect::AfterValue;
                }
                break;
            }
            case Expect::AfterValue: {
                if (c == ',' && !open.empty()) {
                    if (open.back().bracket == '[') {
                        value_level = open.back().level + 1;
                        expect = Expect::Value;
                    } else {
                        start_key();
                    }
                } else if ((c == ']' || c == '}') && !open.empty() && open.back().bracket == (c == ']' ? '[' : '{')) {
                    open.pop_back();
                } else if (is_line_end(c) && open.empty()) {
                    expect = Expect::LineStart;
                }
                ++i;
                break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace quillet::config_detail
