/*
 * Builds and draws the help overlay from a fixed table of sections. help_rows turns that table
 * into lines for the box's inner width, wrapping long descriptions under the description column.
 * render frames the box, draws the slice of rows starting at the scroll offset, marks rows hidden
 * above or below on the borders and returns the measure it drew with. handle_key scrolls against
 * the content and viewport heights held in AppState, and any key it does not scroll with closes
 * the overlay.
 */
#include "ui/screen/help.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "text/width.h"
#include "tui/paragraph.h"
#include "ui/common/popup_box.h"

namespace quillet::help {

namespace {

struct Binding {
    std::string_view key;
    std::string_view desc;
};

struct Section {
    std::string_view heading;
    std::vector<Binding> bindings;
};

// Descriptive only: what a key does is decided by the dispatcher and the views.
const Section kSections[] = {
    {" Explorer",
     {{"j/k", "navigate"},
      {"gg/G", "top / bottom"},
      {"\u2190/\u2192", "collapse / expand"},
      {"Enter", "expand / select"},
      {"Space", "mark run"},
      {"r", "browse runs"},
      {"c", "compare marked"},
      {"d", "diff marked"},
      {"x", "delete experiment"},
      {"/", "search"},
      {"1/2/3", "focus panels"},
      {"h/l", "prev / next panel"},
      {"Tab/S-Tab", "next / prev panel"}}},
    {" Detail Panel",
     {{"j/k", "scroll"},
      {"gg/G", "top / bottom"},
      {"\u2190/\u2192", "cycle runs"},
      {"r", "list runs"},
      {"S-r", "rename run on summary tab"},
      {"S/I", "summary / info tab"},
      {"x", "delete run"}}},
    {" Actions",
     {{"t", "edit tags"},
      {"n", "append note"},
      {"Ctrl+E", "edit notes in $EDITOR"},
      {"F", "mark run failed"},
      {"C", "mark run completed"},
      {"A", "archive experiment"},
      {"U", "unarchive experiment"},
      {"H", "toggle show archived"}}},
    {" Compare / Diff",
     {{"j/k", "scroll"},
      {"gg/G", "top / bottom"},
      {"b", "set baseline"},
      {"C", "switch to compare"},
      {"D", "switch to diff"},
      {"3/Tab", "selection panel"}}},
    {" Views", {{"M", "model registry"}, {"T", "TODOs"}, {"L", "lineage DAG"}}},
    {" TODO View",
     {{"Space", "toggle done"},
      {"a", "add"},
      {"x", "delete"},
      {"0/1/2", "priority"},
      {"A/G/E/R", "all / global / exp / run"}}},
    {" Global", {{"?", "toggle help"}, {"q", "quit"}, {"Esc", "back / close"}}},
};

// Width of the key column in scalar values; with the three-space indent, descriptions start at
// column 17.
constexpr std::size_t kKeyColumn = 14;
// Upper bound on both the rows and the columns of the help box.
constexpr std::uint16_t kMaxSide = 50;

// Counts UTF-8 scalar values, not columns: "é" is two bytes but one scalar.
std::size_t scalar_count(std::string_view s) {
    // Every byte that does not continue a UTF-8 sequence starts a scalar value.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

tui::Line binding_line(std::string_view key, std::string_view desc, tui::Style key_style,
                       tui::Style desc_style) {
    std::string padded(key);
    // A 3-scalar key gets 11 spaces. The min stops the count from wrapping when a key is longer
    // than 14, so such a key is left unpadded.
    padded.append(kKeyColumn - std::min(kKeyColumn, scalar_count(key)), ' ');
    return tui::Line{tui::Span("   "), tui::Span(std::move(padded), key_style),
                     tui::Span(desc, desc_style)};
}

// Uses the same styles as help_rows but never wraps, so each binding stays on one line.
tui::Text help_text(const Theme& theme) {
    const tui::Style strong = tui::Style{}.fg_(theme.accent).add(tui::Modifier::Bold);
    const tui::Style dim = tui::Style{}.fg_(theme.accent_dim);
    tui::Text text;
    for (const Section& section : kSections) {
        text.lines.emplace_back();
        text.lines.emplace_back(tui::Span(section.heading, strong));
        for (const Binding& b : section.bindings) {
            text.lines.push_back(binding_line(b.key, b.desc, strong, dim));
        }
    }
    return text;
}

tui::Rect help_area(tui::Rect area) {
    // Leaves 2 rows and 4 columns of margin, stopping at 0: a 120×40 terminal gives a 50×38 box.
    const std::uint16_t h = std::min<std::uint16_t>(tui::sat_sub(area.height, 2), kMaxSide);
    const std::uint16_t w = std::min<std::uint16_t>(tui::sat_sub(area.width, 4), kMaxSide);
    return area.centered(w, h);
}

namespace {

// Narrower than this, a description column is not worth wrapping into: lines are cut.
constexpr std::size_t kMinDescriptionRoom = 8;
const std::size_t kDescriptionColumn = 3 + kKeyColumn;

// Words of `desc` in rows of at most `room` columns; a word wider than that has a row of
// its own.
std::vector<std::string> wrap_words(std::string_view desc, std::size_t room) {
    // Starts with one empty row, so an empty description still yields a single empty row.
    std::vector<std::string> rows(1);
    std::size_t pos = 0;
    while (pos < desc.size()) {
        const std::size_t blank = desc.find(' ', pos);
        const std::string_view word = desc.substr(pos, blank == std::string_view::npos ? desc.npos : blank - pos);
        pos = blank == std::string_view::npos ? desc.size() : blank + 1;
        // Runs of blanks produce empty words, which are skipped.
        if (word.empty()) continue;
        const std::size_t used = text::display_width(rows.back());
        const std::size_t needed = (used > 0 ? 1 : 0) + text::display_width(word);
        // The used > 0 check puts an over-wide word alone on a row instead of opening an empty row
        // before it. With room 10, "collapse / expand" gives "collapse /" (8 + 2 = 10 fits) and
        // then "expand".
        if (used > 0 && used + needed > room) rows.emplace_back();
        if (!rows.back().empty()) rows.back() += ' ';
        rows.back() += word;
    }
    return rows;
}

void draw_border_mark(tui::Buffer& buf, std::uint16_t y, tui::Rect box, std::size_t keep_left, std::string_view mark,
                      tui::Style style) {
    const std::size_t mark_width = text::display_width(mark);
    // A corner and one dash on the right, and what the border holds at its left stays whole.
    if (box.width < mark_width + 3 + keep_left) return;
    // Right-aligns the mark so that one dash and the corner stay visible after it.
    const auto x = static_cast<std::uint16_t>(box.right() - 2 - mark_width);
    buf.set_line(x, y, tui::Line{tui::Span(mark, style)}, static_cast<std::uint16_t>(mark_width));
}

}  // namespace

std::vector<tui::Line> help_rows(const Theme& theme, std::uint16_t width) {
    const tui::Style strong = tui::Style{}.fg_(theme.accent).add(tui::Modifier::Bold);
    const tui::Style dim = tui::Style{}.fg_(theme.accent_dim);
    // Room for descriptions is the width left after the 17 columns in front of them, or 0.
    const std::size_t room = width > kDescriptionColumn ? width - kDescriptionColumn : 0;
    std::vector<tui::Line> rows;
    for (const Section& section : kSections) {
        rows.emplace_back();
        rows.emplace_back(tui::Span(section.heading, strong));
        for (const Binding& b : section.bindings) {
            tui::Line line = binding_line(b.key, b.desc, strong, dim);
            const bool fits = line.width() <= width;
            // The line is kept whole, and cut when drawn, if it fits, if the room is under 8
            // columns, or if its width does not equal 17 plus the description's width (a key
            // longer than its column). Example: at width 30 the room is 13, and "rename run on
            // summary tab" wraps to "rename run on" / "summary tab".
            if (fits || room < kMinDescriptionRoom || line.width() != kDescriptionColumn + text::display_width(b.desc)) {
                rows.push_back(std::move(line));
                continue;
            }
            const std::vector<std::string> parts = wrap_words(b.desc, room);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i == 0) {
                    rows.push_back(binding_line(b.key, parts[0], strong, dim));
                } else {
                    // Continuation rows are indented 17 spaces so their words line up under the
                    // first part.
                    rows.push_back(tui::Line{tui::Span(std::string(kDescriptionColumn, ' ')), tui::Span(parts[i], dim)});
                }
            }
        }
    }
    return rows;
}

ScrollMeasure render(tui::Frame& frame, tui::Rect area, const Theme& theme, std::size_t scroll) {
    const tui::Rect box = help_area(area);
    const tui::Rect inner = popup_frame(frame, box, " ? Help ", theme);
    const std::vector<tui::Line> rows = help_rows(theme, inner.width);
    // Measured before the empty check, so an empty box still reports the rows and heights.
    const ScrollMeasure measure = ScrollMeasure::drawn(scroll, rows.size(), inner.height);
    if (inner.empty()) return measure;

    // The largest offset at which the last page is full; rows are hidden below while the offset is
    // under it.
    const auto last = static_cast<std::size_t>(last_scroll_offset(rows.size(), inner.height));
    const auto top = static_cast<std::size_t>(measure.offset);
    auto& buf = frame.buffer();
    for (std::size_t i = 0; i < inner.height && top + i < rows.size(); ++i) {
        buf.set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), rows[top + i], inner.width);
    }
    const tui::Style mark = tui::Style{}.fg_(theme.accent);
    constexpr std::string_view kTitle = " ? Help ";
    // keep_left is the title's width, so the "more above" mark is only drawn where it leaves the
    // title whole.
    if (top > 0) draw_border_mark(buf, box.y, box, text::display_width(kTitle), " \u25b2 more above ", mark);
    if (top < last) draw_border_mark(buf, static_cast<std::uint16_t>(box.bottom() - 1), box, 0, " \u25bc more below ", mark);
    return measure;
}

void handle_key(const tui::KeyEvent& key, AppState& state) {
    using tui::KeyCode;
    const std::size_t content = state.help_content_height;
    const std::size_t viewport = state.help_viewport_height;
    const auto last = static_cast<std::size_t>(last_scroll_offset(content, viewport));
    // At least 1, so paging still moves the offset when the viewport has no rows.
    const std::size_t page = std::max<std::size_t>(1, viewport);
    // Each frame keeps the offset within the text it drew; held here too, so that no step
    // below goes past the end.
    std::size_t& top = state.help_scroll;
    // The stored offset can exceed the last one when the content or viewport has changed since it
    // was set.
    top = std::min(top, last);
    if (key.is_char(U'j') || key.is(KeyCode::Down)) {
        top = std::min(top + 1, last);
    } else if (key.is_char(U'k') || key.is(KeyCode::Up)) {
        top = top > 0 ? top - 1 : 0;
    } else if (key.is(KeyCode::PageDown)) {
        // Compares the remaining distance instead of adding first, so the result never goes past
        // last: with last 40, top 35 and page 10 it becomes 40.
        top = last - top > page ? top + page : last;
    } else if (key.is(KeyCode::PageUp)) {
        top = top > page ? top - page : 0;
    } else if (key.is_char(U'g')) {
        top = 0;
    } else if (key.is_char(U'G', tui::KeyModifiers::Shift)) {
        top = last;
    } else {
        // Every other key, Esc and ? included, only closes the overlay.
        state.show_help = false;
    }
}

}  // namespace quillet::help
