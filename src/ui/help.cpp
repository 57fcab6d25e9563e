/*
 * Builds and draws the key-binding help overlay from a fixed table of sections. help_text turns
 * each Section into a blank line, a bold heading and one binding_line per Binding. It pads each
 * key to a fixed column of characters so the descriptions line up. render frames a box sized by
 * help_area and draws that text inside it. The table only describes keys; nothing here handles
 * them.
 */
#include "ui/help.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tui/paragraph.h"
#include "ui/popup_box.h"

namespace quillet::help {

namespace {

// One row of the overlay: the key as shown and what it does, both viewing string literals in
// kSections.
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
      {"A/G/E/R", "filter scope"}}},
    {" Global", {{"?", "toggle help"}, {"q", "quit"}, {"Esc", "back / close"}}},
};

constexpr std::size_t kKeyColumn = 14;
// Upper bound on both the height and the width of the help box, in cells.
constexpr std::uint16_t kMaxSide = 50;

std::size_t scalar_count(std::string_view s) {
    // Every byte that does not continue a UTF-8 sequence starts a scalar value.
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

tui::Line binding_line(std::string_view key, std::string_view desc, tui::Style key_style,
                       tui::Style desc_style) {
    std::string padded(key);
    // min keeps the subtraction from wrapping: a key of 16 scalars gets no padding rather than a
    // huge count.
    padded.append(kKeyColumn - std::min(kKeyColumn, scalar_count(key)), ' ');
    return tui::Line{tui::Span("   "), tui::Span(std::move(padded), key_style),
                     tui::Span(desc, desc_style)};
}

tui::Text help_text(const Theme& theme) {
    const tui::Style strong = tui::Style{}.fg_(theme.accent).add(tui::Modifier::Bold);
    const tui::Style dim = tui::Style{}.fg_(theme.accent_dim);
    tui::Text text;
    for (const Section& section : kSections) {
        // The empty line comes before each heading, so the text also opens with a blank row.
        text.lines.emplace_back();
        text.lines.emplace_back(tui::Span(section.heading, strong));
        for (const Binding& b : section.bindings) {
            text.lines.push_back(binding_line(b.key, b.desc, strong, dim));
        }
    }
    return text;
}

tui::Rect help_area(tui::Rect area) {
    // sat_sub floors at zero, so a 1-row screen gives a 0-row box; a 40×100 area gives 38 rows by
    // 50 columns.
    const std::uint16_t h = std::min<std::uint16_t>(tui::sat_sub(area.height, 2), kMaxSide);
    const std::uint16_t w = std::min<std::uint16_t>(tui::sat_sub(area.width, 4), kMaxSide);
    return area.centered(w, h);
}

void render(tui::Frame& frame, tui::Rect area, const Theme& theme) {
    // The text is built again on every draw.
    const tui::Rect inner = popup_frame(frame, help_area(area), " ? Help ", theme);
    frame.render_widget(tui::Paragraph(help_text(theme)), inner);
}

}  // namespace quillet::help
