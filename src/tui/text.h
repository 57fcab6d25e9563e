#pragma once
// Styled text: a Span is one run of text in one style, a Line a row of spans (with a style
// patched under its spans), a Text a list of lines (with a style patched under its lines).
// A line that does not fit where it is drawn is cut there; a cut that leaves out text is
// marked with "…" in its last column, unless the line is a rule or a picture (Overflow::Clip),
// whose cut hides nothing that reads.
// Widths are display columns (see text/width.h); control characters count 0 and are never
// drawn.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/style.h"

namespace tui {

struct Span {
    std::string content;
    Style style;

    Span() = default;
    Span(std::string text, Style s = {}) : content(std::move(text)), style(s) {}
    Span(std::string_view text, Style s = {}) : content(text), style(s) {}
    Span(const char* text, Style s = {}) : content(text), style(s) {}

    static Span styled(std::string text, Style s) { return Span(std::move(text), s); }
    std::size_t width() const;  // display columns
    friend bool operator==(const Span&, const Span&) = default;
};

// How a line is cut where it does not fit: text ends in "…" where text is left out (what
// is left out past the edge is more than blanks), a rule or a picture is just cut.
enum class Overflow : unsigned char { Ellipsis, Clip };

struct Line {
    std::vector<Span> spans;
    Style style;
    Overflow overflow = Overflow::Ellipsis;
    // Where a paragraph that wraps the line starts its rows after the first (in display
    // columns): unset, at the line's leading blanks, so that a wrapped line keeps the indent
    // of the line it continues; set, at that column (a value's, after its name).
    std::optional<std::size_t> wrap_indent;

    Line() = default;
    Line(std::string text, Style s = {}) { spans.emplace_back(std::move(text), s); }
    Line(std::string_view text, Style s = {}) { spans.emplace_back(text, s); }
    Line(const char* text, Style s = {}) { spans.emplace_back(text, s); }
    Line(Span span) { spans.push_back(std::move(span)); }
    Line(std::vector<Span> s) : spans(std::move(s)) {}
    Line(std::initializer_list<Span> s) : spans(s) {}

    Line& push(Span span) {
        spans.push_back(std::move(span));
        return *this;
    }
    Line& with_style(Style s) {
        style = s;
        return *this;
    }
    Line& clipped() {
        overflow = Overflow::Clip;
        return *this;
    }
    Line& wrapped_at(std::size_t column) {
        wrap_indent = column;
        return *this;
    }
    std::size_t width() const;   // display columns of all spans
    std::string plain() const;   // the spans' texts joined, styles dropped
    friend bool operator==(const Line&, const Line&) = default;
};

struct Text {
    std::vector<Line> lines;
    Style style;

    Text() = default;
    Text(std::vector<Line> l) : lines(std::move(l)) {}
    Text(std::initializer_list<Line> l) : lines(l) {}
    // Splits at line feeds (a carriage return before a line feed is dropped with it).
    static Text raw(std::string_view s, Style style = {});

    std::size_t height() const { return lines.size(); }
    std::size_t width() const;  // widest line, display columns
    friend bool operator==(const Text&, const Text&) = default;
};

}  // namespace tui
