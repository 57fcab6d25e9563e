/*
 * Turns a drawn screen into text and records for the walk's readers and checks. Shot ties the
 * screen buffer to the state it was drawn from, and cover says where the selection window stands.
 * read_cells, through which each row of the screen is read, drops the cells under that window and
 * flags the row. The text helpers trim blanks, convert between bytes and display columns, and
 * match a reading against a full label cut by ellipses. The record builders fill ShownRecord from
 * the store's runs and experiments.
 */
#include "walk/screen_reading.h"

#include <algorithm>

#include "app/run_order.h"
#include "text/cut.h"
#include "text/width.h"
#include "tui/layout.h"
#include "ui/compare/selection.h"

namespace quillet::walk {

tui::Rect Shot::main() const {
    const tui::Rect a = area();
    // The last row of the screen is the status row.
    return tui::Rect{a.x, a.y, a.width, tui::sat_sub(a.height, std::uint16_t{1})};
}

std::optional<tui::Rect> Shot::cover() const {
    const ViewMode v = state.view();
    const bool window_screen =
        v == ViewMode::Explorer || v == ViewMode::Detail || v == ViewMode::Compare || v == ViewMode::Diff;
    // A popup over the screen is drawn over the window too.
    const bool popup = state.show_help || state.search || state.run_picker || state.run_browser ||
                       state.delete_confirm || state.archive_confirm || state.note_input || state.run_rename ||
                       state.tag_picker;
    const tui::Rect box = state.selection_window();
    // Only the explorer, detail, compare and diff views carry the window, and an open popup or an
    // empty box leaves it undrawn.
    if (!window_screen || popup || box.empty()) return std::nullopt;
    return box;
}

Cells read_cells(const Shot& shot, std::uint16_t y, std::uint16_t x0, std::uint16_t x1) {
    Cells out;
    const std::optional<tui::Rect> cover = shot.cover();
    for (std::uint16_t x = x0; x < x1; ++x) {
        if (cover && cover->contains(x, y)) {
            out.covered = true;
            continue;
        }
        // A position with no cell adds nothing.
        if (const tui::Cell* cell = shot.screen.cell(x, y)) out.text += cell->symbol;
    }
    return out;
}

std::string buffer_cells(const tui::Buffer& buffer, std::uint16_t y, std::uint16_t x0, std::uint16_t x1) {
    std::string out;
    for (std::uint16_t x = x0; x < x1; ++x) {
        if (const tui::Cell* cell = buffer.cell(x, y)) out += cell->symbol;
    }
    return out;
}

std::string border_title(const Shot& shot, tui::Rect box) {
    // The read skips the corners at both ends.
    std::string title = read_cells(shot, box.y, box.x + 1, tui::sat_sub(box.right(), std::uint16_t{1})).text;
    while (title.size() >= 3 && title.compare(title.size() - 3, 3, "\u2500") == 0) title.resize(title.size() - 3);
    return title;
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string trim(std::string s) {
    s = trim_right(std::move(s));
    s.erase(0, leading_blanks(s));
    return s;
}

std::size_t leading_blanks(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return n;
}

// Converts a byte offset into display columns, so a wide character counts for its width.
std::size_t columns_before(std::string_view s, std::size_t at) { return text::display_width(s.substr(0, at)); }

std::string from_column(std::string_view s, std::size_t from) {
    return std::string(s.substr(text::prefix_by_width(s, from).size()));
}

std::string column_range(std::string_view s, std::size_t from, std::size_t to) {
    const std::string rest = from_column(s, from);
    // When to is not past from, the result is empty.
    return std::string(text::prefix_by_width(rest, to > from ? to - from : 0));
}

bool reads_as_cut_of(std::string_view reading, std::string_view full) {
    if (reading == full) return true;
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t mark = reading.find(text::kEllipsis, at);
        pieces.push_back(reading.substr(at, mark == std::string_view::npos ? mark : mark - at));
        if (mark == std::string_view::npos) break;
        at = mark + text::kEllipsis.size();
    }
    // Without an ellipsis, a reading that is not the full text does not match.
    if (pieces.size() < 2) return false;
    if (full.substr(0, pieces.front().size()) != pieces.front()) return false;
    std::size_t at = pieces.front().size();
    // The first piece must be a prefix and the middle pieces must be found in order after it. For
    // example, "exp…/run" matches "experiments/run" through its prefix "exp" and its suffix
    // "/run".
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t found = full.find(pieces[i], at);
        if (found == std::string_view::npos) return false;
        at = found + pieces[i].size();
    }
    const std::string_view last = pieces.back();
    // The size test keeps the last piece from overlapping what was already matched.
    return full.size() >= at + last.size() && full.substr(full.size() - last.size()) == last;
}

namespace {

std::vector<text::Grapheme> clusters(std::string_view s) {
    std::vector<text::Grapheme> out;
    text::for_each_grapheme(s, [&](const text::Grapheme& g) { out.push_back(g); });
    return out;
}

}  // namespace

std::size_t apart_width(std::string_view a, std::string_view b) {
    const std::vector<text::Grapheme> ca = clusters(a), cb = clusters(b);
    std::size_t start = 0;
    while (start < ca.size() && start < cb.size() && ca[start].text == cb[start].text) ++start;
    std::size_t end = 0;
    // The shared end is bounded by what is left after the shared start, so the two never overlap.
    while (end < ca.size() - start && end < cb.size() - start &&
           ca[ca.size() - 1 - end].text == cb[cb.size() - 1 - end].text) {
        ++end;
    }
    const auto middle = [&](const std::vector<text::Grapheme>& c) {
        std::size_t w = 0;
        for (std::size_t i = start; i + end < c.size(); ++i) w += static_cast<std::size_t>(c[i].width);
        return w;
    };
    // For "run-alpha" and "run-beta", the shared start is "run-" and the shared end is "a", which
    // leaves "alph" (4) and "bet" (3); the result is 4. Identical texts give 1.
    return std::max<std::size_t>({middle(ca), middle(cb), 1});
}

ShownRecord run_record(const AppState& state, const Run& run) {
    ShownRecord record;
    record.id = run.id;
    record.short_id = short_id(run.id);
    record.whole_id = run.id;
    // An empty name counts as none, and the label falls back to the short id.
    const bool named = run.name && !run.name->empty();
    record.label = named ? *run.name : record.short_id;
    if (!named) record.nameless_id = record.short_id;
    auto experiment = state.stored_experiment(run.experiment_id);
    // When the experiment cannot be read or is absent, its id stands for both its path and its
    // name.
    if (experiment.ok() && experiment->has_value()) {
        record.container = (*experiment)->path;
        record.experiment_name = (*experiment)->name;
    } else {
        record.container = run.experiment_id;
        record.experiment_name = run.experiment_id;
    }
    return record;
}

ShownRecord run_record(const AppState& state, const std::string& run_id) {
    auto run = state.stored_run(run_id);
    if (run.ok() && run->has_value()) return run_record(state, **run);
    // A run the store does not give back is known by its short id alone.
    return named_record(run_id, short_id(run_id));
}

ShownRecord experiment_record(const Experiment& experiment) {
    ShownRecord record;
    record.id = experiment.id;
    record.label = experiment.name;
    record.short_id = short_id(experiment.id);
    record.whole_id = experiment.id;
    const std::size_t slash = experiment.path.rfind('/');
    // The container is the parent's path, so "a/b/c" gives "a/b".
    record.container = slash == std::string::npos ? std::string() : experiment.path.substr(0, slash);
    return record;
}

ShownRecord in_front(ShownRecord record) {
    record.front = record.experiment_name;
    return record;
}

ShownRecord named_record(std::string id, std::string label) {
    ShownRecord record;
    record.id = std::move(id);
    record.label = std::move(label);
    return record;
}

}  // namespace quillet::walk
