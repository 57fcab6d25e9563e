/*
 * Builds the bottom row from key hints, then the run position, a LIVE mark and a SHOW ALL mark,
 * and draws it as one paragraph. The hints are chosen by view and then by focus, and run statuses
 * are compared as plain strings.
 */
#include "ui/statusbar.h"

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
    // A hint marked this way is dropped on every tab but Summary.
    bool summary_only = false;
};

using Hints = std::vector<Hint>;

Hints run_hints(const AppState& state, DetailTab tab) {
    const Run* run = state.current_run();
    Hints all;
    // With no selected run, only the archive hint is offered.
    if (run == nullptr) {
        all = {{"S-A", "archive"}};
    } else if (run->status == "running") {
        all = {{"S-r", "rename", true}, {"t", "tags", true}, {"n", "note"},
               {"C-e", "edit notes"}, {"S-F", "fail"},       {"S-C", "complete"}};
    } else if (run->status == "archived") {
        all = {{"S-r", "rename", true}, {"S-U", "unarchive"}};
    } else if (run->status == "completed" || run->status == "failed") {
        all = {{"S-r", "rename", true}, {"t", "tags", true}, {"n", "note"},
               {"C-e", "edit notes"},   {"S-A", "archive"}};
    } else {
        all = {{"S-A", "archive"}};
    }
    if (tab == DetailTab::Summary) return all;
    // Outside the Summary tab, the summary-only hints such as rename and tags are filtered out.
    Hints shown;
    std::copy_if(all.begin(), all.end(), std::back_inserter(shown),
                 [](const Hint& h) { return !h.summary_only; });
    return shown;
}

// In the Detail view the run hints show whatever has the focus. In the Explorer view the focused
// panel decides.
Hints hints_for(const AppState& state, DetailTab tab) {
    switch (state.view) {
        case ViewMode::Explorer:
            switch (state.focus) {
                case Focus::Tree: {
                    const Experiment* e = state.current_experiment();
                    // An archived experiment offers only unarchive. With no experiment selected,
                    // the full tree hints still show.
                    if (e != nullptr && e->status == "archived") return {{"S-U", "unarchive"}};
                    return {{"Space", "mark"}, {"x", "delete"}, {"S-A", "archive"}};
                }
                case Focus::Selection:
                    return {{"Space", "unmark"}, {"b", "baseline"}};
                case Focus::Detail:
                    return run_hints(state, tab);
            }
            return {};
        case ViewMode::Detail:
            return run_hints(state, tab);
        case ViewMode::Compare:
        case ViewMode::Diff:
            return {{"b", "baseline"}};
        case ViewMode::Todo:
            return {{"Space", "toggle"}, {"a", "add"}, {"x", "delete"}, {"0/1/2", "priority"}};
        case ViewMode::Registry:
        case ViewMode::Lineage:
            return {};
    }
    return {};
}

// The store is asked first; if that query fails, the loaded runs decide instead.
bool anything_running(const AppState& state) {
    Result<bool> running = state.any_run_running();
    if (running.ok()) return *running;
    return std::any_of(state.runs.begin(), state.runs.end(),
                       [](const Run& r) { return r.status == "running"; });
}

}  // namespace

tui::Line StatusBar::build_line(const AppState& state, DetailTab tab) const {
    const tui::Style dim = tui::Style{}.fg_(theme_.accent_dim);
    const tui::Style key = tui::Style{}.fg_(theme_.accent).add(tui::Modifier::Bold);

    tui::Line line;
    line.push(tui::Span(" "));
    bool first = true;
    for (const Hint& h : hints_for(state, tab)) {
        // A dim gap goes between hints but not before the first; the leading space pads the row's
        // start.
        if (!first) line.push(tui::Span("  ", dim));
        first = false;
        line.push(tui::Span(fmt::format("[{}]", h.key), key));
        line.push(tui::Span(fmt::format(" {}", h.label)));
    }

    const bool detail_shown = state.focus == Focus::Detail || state.view == ViewMode::Detail;
    if (detail_shown && state.current_run() != nullptr && state.runs.size() >= 2) {
        // The selected index is zero-based: the third of five runs shows "run 3/5". The position
        // is shown only with at least two runs.
        line.push(tui::Span(fmt::format("  run {}/{}", *state.selected_run + 1, state.runs.size()), dim));
    }
    if (anything_running(state)) {
        line.push(tui::Span("  "));
        line.push(tui::Span("\u25CF LIVE", tui::Style{}.fg_(theme_.success).add(tui::Modifier::Bold)));
    }
    if (state.show_archived) {
        line.push(tui::Span("  "));
        line.push(tui::Span("SHOW ALL", tui::Style{}.fg_(theme_.warning).add(tui::Modifier::Bold)));
    }
    return line;
}

void StatusBar::render(tui::Frame& frame, tui::Rect area, const AppState& state, DetailTab tab) const {
    tui::Paragraph paragraph(tui::Text{build_line(state, tab)});
    // accent_dim is the paragraph's base style, under the spans' own colours.
    paragraph.style(tui::Style{}.fg_(theme_.accent_dim));
    frame.render_widget(paragraph, area);
}

}  // namespace quillet
