#include "ui/screen/statusbar.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tui/paragraph.h"

namespace quillet {

namespace {

struct Hint {
    std::string_view key;
    std::string_view label;
    bool summary_only = false;
};

using Hints = std::vector<Hint>;

// The run hints of the detail panel. Each key acts there on the selected run; without one
// (or with an index past the list) none of them does.
Hints run_hints(const AppState& state, DetailTab tab) {
    const Run* run = state.current_run();
    Hints all;
    if (run == nullptr) {
        return {};
    } else if (run->status.is_running()) {
        all = {{"S-r", "rename", true}, {"t", "tags", true}, {"n", "note"},
               {"C-e", "edit notes"}, {"S-F", "fail"},       {"S-C", "complete"}};
    } else if (run->status.is_archived()) {
        all = {{"S-r", "rename", true}, {"S-U", "unarchive"}};
    } else if (run->status.is_completed() || run->status.is_failed()) {
        all = {{"S-r", "rename", true}, {"t", "tags", true}, {"n", "note"},
               {"C-e", "edit notes"},   {"S-A", "archive"}};
    } else {
        all = {{"S-A", "archive"}};
    }
    if (tab == DetailTab::Summary) return all;
    Hints shown;
    std::copy_if(all.begin(), all.end(), std::back_inserter(shown),
                 [](const Hint& h) { return !h.summary_only; });
    return shown;
}

// The tree's hints for the selected experiment: Space marks a leaf's runs, x and S-A need an
// experiment; with nothing selected none of them acts.
Hints tree_hints(const AppState& state) {
    const Experiment* e = state.current_experiment();
    if (e == nullptr) return {};
    if (e->status.is_archived()) return {{"S-U", "unarchive"}};
    Hints hints;
    if (!state.has_loaded_children(e->id) && !state.runs.empty()) hints.push_back({"Space", "mark"});
    hints.push_back({"x", "delete"});
    hints.push_back({"S-A", "archive"});
    return hints;
}

// A popup, a dialog or an input that takes the keys before the view does.
bool keys_taken_by_popup(const AppState& s) {
    return s.show_help || s.search || s.delete_confirm || s.archive_confirm || s.run_picker || s.run_browser ||
           s.tag_picker || s.run_rename || s.note_input || s.todo_input || s.todo_scope_picker;
}

Hints todo_hints(const AppState& state) {
    // The item keys act on the item under the cursor.
    if (state.todo_cursor >= state.todos.size()) return {{"a", "add"}};
    return {{"Space", "toggle"}, {"a", "add"}, {"x", "delete"}, {"0/1/2", "priority"}};
}

// Only keys that act where the keys go now: the selection window takes them in every view
// while it has the focus and holds marks.
Hints hints_for(const AppState& state, DetailTab tab) {
    if (keys_taken_by_popup(state)) return {};
    if (state.focus() == Focus::Selection && !state.marked_runs.empty()) {
        return {{"Space", "unmark"}, {"b", "baseline"}};
    }
    switch (state.view()) {
        case ViewMode::Explorer:
        case ViewMode::Detail:
            switch (state.focus()) {
                case Focus::Tree: return tree_hints(state);
                case Focus::Detail: return run_hints(state, tab);
                case Focus::Selection: return {};
            }
            return {};
        case ViewMode::Todo:
            return todo_hints(state);
        case ViewMode::Compare:  // b acts only in the selection window (above)
        case ViewMode::Diff:
        case ViewMode::Registry:
        case ViewMode::Lineage:
            return {};
    }
    return {};
}

}  // namespace

std::vector<KeyHint> status_hints(const AppState& state, DetailTab tab) {
    std::vector<KeyHint> out;
    for (const Hint& h : hints_for(state, tab)) out.push_back(KeyHint{h.key, h.label});
    return out;
}

namespace {

bool anything_running(const AppState& state) {
    Result<bool> running = state.any_run_running();
    if (running.ok()) return *running;
    return std::any_of(state.runs.begin(), state.runs.end(),
                       [](const Run& r) { return r.status.is_running(); });
}

}  // namespace

StatusBar::Parts StatusBar::build_parts(const AppState& state, DetailTab tab) const {
    const tui::Style dim = tui::Style{}.fg_(theme_.accent_dim);
    const tui::Style key = tui::Style{}.fg_(theme_.accent).add(tui::Modifier::Bold);

    Parts parts;
    tui::Line& hints = parts.hints;
    hints.push(tui::Span(" "));
    bool first = true;
    for (const Hint& h : hints_for(state, tab)) {
        if (!first) hints.push(tui::Span("  ", dim));
        first = false;
        hints.push(tui::Span(fmt::format("[{}]", h.key), key));
        hints.push(tui::Span(fmt::format(" {}", h.label)));
    }

    tui::Line& marks = parts.marks;
    const bool detail_shown = state.focus() == Focus::Detail || state.view() == ViewMode::Detail;
    if (detail_shown && state.current_run() != nullptr && state.runs.size() >= 2) {
        marks.push(tui::Span(fmt::format("  run {}/{}", *state.selected_run() + 1, state.runs.size()), dim));
    }
    // A screen that no longer follows the store says so, whatever is running: LIVE would
    // vouch for panels that stopped changing.
    if (state.is_stale()) {
        marks.push(tui::Span("  "));
        marks.push(tui::Span("\u25CF STALE", tui::Style{}.fg_(theme_.error).add(tui::Modifier::Bold)));
    } else if (anything_running(state)) {
        marks.push(tui::Span("  "));
        marks.push(tui::Span("\u25CF LIVE", tui::Style{}.fg_(theme_.success).add(tui::Modifier::Bold)));
    }
    if (state.show_archived) {
        marks.push(tui::Span("  "));
        marks.push(tui::Span("SHOW ALL", tui::Style{}.fg_(theme_.warning).add(tui::Modifier::Bold)));
    }
    return parts;
}

tui::Line StatusBar::build_line(const AppState& state, DetailTab tab) const {
    Parts parts = build_parts(state, tab);
    for (tui::Span& span : parts.marks.spans) parts.hints.push(std::move(span));
    return std::move(parts.hints);
}

void StatusBar::render(tui::Frame& frame, tui::Rect area, const AppState& state, DetailTab tab) const {
    Parts parts = build_parts(state, tab);
    const std::size_t marks = parts.marks.width();
    if (parts.hints.width() + marks > area.width && marks < area.width) {
        // Too narrow for all of it: the hints give way (cut, and marked so), the marks show
        // whole at the row's end.
        const tui::Style base = tui::Style{}.fg_(theme_.accent_dim);
        frame.buffer().set_style(area, base);
        const auto room = static_cast<std::uint16_t>(area.width - marks);
        parts.hints.style = base;
        parts.marks.style = base;
        frame.buffer().set_line(area.x, area.y, parts.hints, room);
        frame.buffer().set_line(static_cast<std::uint16_t>(area.x + room), area.y, parts.marks,
                                static_cast<std::uint16_t>(marks));
        return;
    }
    for (tui::Span& span : parts.marks.spans) parts.hints.push(std::move(span));
    tui::Paragraph paragraph(tui::Text{std::move(parts.hints)});
    paragraph.style(tui::Style{}.fg_(theme_.accent_dim));
    frame.render_widget(paragraph, area);
}

}  // namespace quillet
