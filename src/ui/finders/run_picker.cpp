// The run picker: PopupRenderer's drawing and keys of RunPickerState.
#include <algorithm>

#include <fmt/format.h>

#include "app/run_order.h"
#include "ui/finders/popup.h"
#include "ui/finders/run_list_popup.h"
#include "ui/finders/run_list_text.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::Span;
using tui::Style;

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool has_run(const std::vector<Run>& runs, const std::string& id) {
    return std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return r.id == id; });
}

// Ticks or unticks the run under the cursor. Ticking counts the picker's ticks plus the
// marks outside this experiment against the compare limit; unticking always works.
void toggle_tick(RunPickerState& picker, AppState& state) {
    // An empty filtered list leaves nothing under the cursor, so nothing is toggled.
    if (picker.cursor >= picker.filtered.size()) return;
    // filtered holds indexes into runs, so the cursor reaches its run through one indirection.
    const std::string& id = picker.runs[picker.filtered[picker.cursor]].id;
    if (contains(picker.selected, id)) {
        std::erase(picker.selected, id);
        return;
    }
    // Marks of runs in this picker are subtracted because the picker's ticks already stand for
    // them. For example, 2 ticks and 5 marks, 3 of them runs here, give 2 + 5 − 3 = 4.
    const auto marked_here = static_cast<std::size_t>(std::count_if(
        state.marked_runs.begin(), state.marked_runs.end(), [&](const std::string& m) { return has_run(picker.runs, m); }));
    const std::size_t count = picker.selected.size() + state.marked_runs.size() - marked_here;
    // Strict less-than: a tick is added only while the total after it stays at most
    // MAX_COMPARE_RUNS.
    if (count < MAX_COMPARE_RUNS) {
        picker.selected.push_back(id);
    } else {
        state.notify(NotificationLevel::Warn, fmt::format("Max {} runs for compare", MAX_COMPARE_RUNS));
    }
}

// The marks outside this experiment keep their places; the picker's ticks follow them.
void apply_and_close(AppState& state) {
    // The picker is moved out and reset before the marks change, so the popup is already closed
    // and the rest works on the local copy.
    const RunPickerState picker = std::move(*state.run_picker);
    state.run_picker.reset();
    // Dropping every mark of this picker's runs removes the unticked ones; the ticks are then
    // appended in tick order after the remaining marks.
    std::erase_if(state.marked_runs, [&](const std::string& id) { return has_run(picker.runs, id); });
    for (const std::string& id : picker.selected) {
        if (!contains(state.marked_runs, id)) state.marked_runs.push_back(id);
    }
    // marks_changed runs once, after the whole list has been rewritten.
    state.marks_changed();
}

}  // namespace

void PopupRenderer::render_run_picker(tui::Frame& frame, tui::Rect area, const RunPickerState& picker,
                                      RunListMeasure& measured) const {
    // While the filter is being typed, the footer shows the filter keys instead of the list keys.
    std::vector<Span> footer =
        picker.filter ? search_footer_spans(theme_.accent, theme_.accent_dim)
                      : footer_spans({{"j/k", " nav  "}, {"Space", " toggle  "}, {"/", " search  "},
                                      {"Enter", " confirm  "}, {"Esc", " close"}},
                                     theme_.accent, theme_.accent_dim);
    // Both markers are four ASCII characters, so kTicked.size() is also their column width; it is
    // passed to render_run_list as the prefix width.
    constexpr std::string_view kTicked = "[x] ", kUnticked = "[ ] ";
    render_run_list(frame, area, theme_, fmt::format(" {} \u2014 select runs ", picker.title), std::move(footer), picker,
                    kTicked.size(), picker_labels_,
                    [&](const Run& run, std::string_view label, bool on_cursor) {
                        // On the cursor row, both the marker and the label take the highlight
                        // style.
                        const Style plain = on_cursor ? theme_.highlight_style : Style{};
                        return std::vector<Span>{Span(contains(picker.selected, run.id) ? kTicked : kUnticked, plain),
                                                 Span(std::string(label) + " ", plain)};
                    },
                    measured);
}

bool PopupRenderer::handle_run_picker_key(const tui::KeyEvent& key, AppState& state) const {
    if (!state.run_picker) return false;
    RunPickerState& picker = *state.run_picker;
    // When run_list_shared_key takes the key, false is returned; true is returned only when the
    // picker has just closed.
    if (run_list_shared_key(picker, key)) return false;
    if (key.is_char(U' ')) {
        toggle_tick(picker, state);
    } else if (key.is(KeyCode::Enter) || key.is(KeyCode::Esc)) {
        // Esc applies the ticks just as Enter does; there is no path that discards them.
        apply_and_close(state);
        return true;
    }
    return false;
}

void PopupRenderer::handle_run_picker_paste(std::string_view pasted, AppState& state) const {
    // A paste while no picker is open is dropped.
    if (state.run_picker) run_list_filter_paste(*state.run_picker, pasted);
}

}  // namespace quillet
