#include "ui/compare/selection.h"

#include <vector>

#include "app/list_labels.h"
#include "app/run_order.h"
#include "text/cut.h"
#include "tui/block.h"
#include "tui/paragraph.h"
#include "ui/common/list_window.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::Line;
using tui::Span;
using tui::Style;

constexpr std::uint16_t kWidth = 35;
// A label's columns: the window's inner width less the "★ " or "· " before it.
constexpr std::size_t kLabelRoom = kWidth - 2 - 2;

// A marked run as a record of the window's list: its label (run_label: its name, else its
// short id) after its experiment's name, which the experiment's whole path replaces where the
// list asks for it (labels_apart); the label alone when the run's experiment is not found, its
// short id when the run is not. Drawn on every frame: the records come through the store cache,
// not from a query each.
ListRecord mark_record(const std::string& id, const AppState& state) {
    auto run = state.stored_run(id);
    if (!run.ok() || !run->has_value()) return {id, short_id(id), {}};
    const Run& r = **run;
    auto experiment = state.stored_experiment(r.experiment_id);
    if (experiment.ok() && experiment->has_value()) {
        const Experiment& e = **experiment;
        return {id, run_label(r), path_components(e.path), e.name};
    }
    return {id, run_label(r), {}};
}

}  // namespace

std::string run_label_short(const std::string& run_id, const AppState& state) {
    auto run = state.db.get_run(run_id);
    if (!run.ok() || !run->has_value()) return short_id(run_id);
    return run_label(**run);
}

tui::Rect SelectionWindow::window_area(tui::Rect area, std::size_t marks) {
    if (marks == 0 || area.width < kWidth || std::size_t{area.height} < marks + 2) return {};
    const auto height = static_cast<std::uint16_t>(marks + 2);
    return tui::Rect{static_cast<std::uint16_t>(area.x + area.width - kWidth),
                     static_cast<std::uint16_t>(area.y + area.height - height), kWidth, height};
}

void SelectionWindow::render(tui::Frame& frame, tui::Rect area, const AppState& state) const {
    const std::size_t n = state.marked_runs.size();
    const tui::Rect box = window_area(area, n);
    if (box.empty()) return;

    std::vector<ListRecord> records;
    records.reserve(n);
    for (const std::string& id : state.marked_runs) records.push_back(mark_record(id, state));
    const std::vector<ListLabel>& labels = labels_.get(records);
    // The experiment's part goes before the run's.
    const std::vector<std::string>& shown = cuts_.get(
        labels.size(), [&](std::size_t j) { return text::CutLabel{labels[j].text, labels[j].own_from}; },
        {kLabelRoom}, [](std::span<const text::CutLabel> cuts) { return text::cut_apart(cuts, kLabelRoom); });

    const bool focused = state.focus() == Focus::Selection;
    const std::size_t baseline = state.baseline_mark();
    std::vector<Line> lines;
    lines.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        Style style;
        if (focused && j == state.selection_cursor) {
            style = theme_.highlight_style;
        } else if (j == baseline) {
            style = Style{}.fg_(tui::colors::Yellow);
        }
        lines.emplace_back(Span((j == baseline ? "\u2605 " : "\u00b7 ") + shown[j], style));
    }

    frame.render_widget(tui::Clear{}, box);
    tui::Block block = tui::Block::bordered()
                           .border_style(Style{}.fg_(focused ? theme_.border_focused : theme_.border))
                           .title(Line(" 3 Selected "));
    frame.render_widget(tui::Paragraph(tui::Text{std::move(lines)}).block(std::move(block)), box);
}

void SelectionWindow::handle_event(const tui::KeyEvent& key, AppState& state) const {
    const std::size_t n = state.marked_runs.size();
    if (n == 0) return;
    std::size_t& cursor = state.selection_cursor;
    if (key.is(KeyCode::Up) || key.is_char('k')) {
        cursor_up(cursor);
    } else if (key.is(KeyCode::Down) || key.is_char('j')) {
        cursor_down(cursor, n);
    } else if (key.is_char(' ')) {
        if (cursor < n) state.unmark_run_at(cursor);
    } else if (key.is_char('b')) {
        state.set_baseline(cursor);
    } else if (key.is_char('x')) {
        if (cursor < n) {
            const std::string& id = state.marked_runs[cursor];
            state.delete_confirm = DeleteConfirmState{DeleteKind::Run, id, run_label_short(id, state)};
        }
    }
}

}  // namespace quillet
