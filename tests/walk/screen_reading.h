#pragma once
// Reading a drawn screen for the walk: one screen with the state it was drawn from, the
// cells of a row (and whether the selection window stands on them), the texts that tell two
// names apart, and the records the lists of runs and experiments show.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "tui/buffer.h"
#include "tui/geometry.h"
#include "ui/screen/layout.h"
#include "walk/shown_lists.h"

namespace quillet::walk {

// One screen as drawn, with what it was drawn from.
struct Shot {
    const tui::Buffer& screen;
    const AppState& state;
    const AppLayout& layout;
    bool at_bottom = false;  // the last key was G: each body is at its end

    tui::Rect area() const { return screen.area(); }
    // The screen above the status row.
    tui::Rect main() const;
    // The selection window, while it is drawn over this screen.
    std::optional<tui::Rect> cover() const;
};

// The cells [x0, x1) of row y as text (wide characters once), and whether the selection
// window stands on any of them.
struct Cells {
    std::string text;
    bool covered = false;
};
Cells read_cells(const Shot& shot, std::uint16_t y, std::uint16_t x0, std::uint16_t x1);
// The same in a buffer of its own (a body drawn off the screen), nothing covering it.
std::string buffer_cells(const tui::Buffer& buffer, std::uint16_t y, std::uint16_t x0, std::uint16_t x1);

// The title on the top border of `box`, without the border's dashes after it.
std::string border_title(const Shot& shot, tui::Rect box);

std::string trim_right(std::string s);
std::string trim(std::string s);
std::size_t leading_blanks(std::string_view s);
// The display columns of s before byte `at`.
std::size_t columns_before(std::string_view s, std::size_t at);
// The part of s from display column `from` on (at a cell boundary).
std::string from_column(std::string_view s, std::size_t from);
// The display columns [from, to) of s.
std::string column_range(std::string_view s, std::size_t from, std::size_t to);

// True when `reading` is `full`, or `full` cut by "…" where text is left out.
bool reads_as_cut_of(std::string_view reading, std::string_view full);
// The columns of what tells two texts apart: the wider of their parts between what they share
// at their start and at their end, in whole grapheme clusters; at least 1.
std::size_t apart_width(std::string_view a, std::string_view b);

// What a list of runs knows of a run: its id, its name or short id (an empty name counts as
// none), its experiment's path and name, its ids. A run the store no longer holds: known by
// its short id alone.
ShownRecord run_record(const AppState& state, const std::string& run_id);
ShownRecord run_record(const AppState& state, const Run& run);
// An experiment: its id (and its short form), its name, its parent's path.
ShownRecord experiment_record(const Experiment& experiment);
// A run as a view shows it that puts its experiment's name before every run's label.
ShownRecord in_front(ShownRecord record);
// A record that stands nowhere: a key, a text, a model's field.
ShownRecord named_record(std::string id, std::string label);

}  // namespace quillet::walk
