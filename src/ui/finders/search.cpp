#include "ui/finders/search.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/list_labels.h"
#include "app/run_order.h"
#include "text/cut.h"
#include "text/edit.h"
#include "text/width.h"
#include "tui/paragraph.h"
#include "ui/common/list_window.h"
#include "ui/common/popup_box.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::Line;
using tui::Span;
using tui::Style;

// Errors leave an empty list, shown as "No results"; they are not reported.
void run_search(AppState& state) {
    SearchState& search = *state.search;
    auto hits = state.db.search(search.query);
    search.results = hits ? std::move(*hits) : std::vector<SearchResult>{};
    search.cursor = 0;
}

// A value outside the named kinds gets the unknown tag rather than none.
const char* kind_tag(SearchHitKind kind) {
    switch (kind) {
        case SearchHitKind::Run: return "[run] ";
        case SearchHitKind::Experiment: return "[exp] ";
    }
    return "[?]   ";
}

// Whether a hit is a run that reads as its experiment's path and its short id: a run without
// a name (an empty name counts as none, as everywhere), whose experiment is known.
bool read_by_short_id(const SearchResult& hit) {
    return hit.kind == SearchHitKind::Run && (hit.nameless || hit.label.empty()) && hit.experiment_path;
}

// The hits' labels as the rows show them: a run is called as every view calls it (run_label:
// a run without a name by its short id, here after its experiment's path); hits of one kind
// that would read the same show their experiment's path in front as well (labels_apart), then
// the labels of each kind are cut apart, among the hits of their kind (a row's kind tag tells
// a run from an experiment), to what every row leaves beside its kind tag, the blanks around
// the label and its matched field, which shows whole. A run's label gives up the path in front
// of it first.
std::vector<std::string> hit_labels(const std::vector<SearchResult>& results, std::size_t row_width) {
    std::size_t room = row_width;
    for (const SearchResult& hit : results) {
        const std::size_t beside = text::display_width(kind_tag(hit.kind)) + 2 + text::display_width(hit.matched_field);
        room = std::min(room, row_width > beside ? row_width - beside : 0);
    }
    std::vector<std::string> cut(results.size());
    for (const SearchHitKind kind : {SearchHitKind::Experiment, SearchHitKind::Run}) {
        std::vector<std::size_t> of_kind;
        std::vector<ListRecord> records;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const SearchResult& hit = results[i];
            if ((hit.kind == SearchHitKind::Run) != (kind == SearchHitKind::Run)) continue;
            of_kind.push_back(i);
            if (read_by_short_id(hit)) {
                records.push_back({hit.id, short_id(hit.id), path_components(*hit.experiment_path),
                                   *hit.experiment_path});
                continue;
            }
            records.push_back({hit.id, hit.label, {}});
            if (hit.kind == SearchHitKind::Run && hit.experiment_path) {
                records.back().path = path_components(*hit.experiment_path);
            }
        }
        const std::vector<ListLabel> apart = labels_apart(records);
        // A nameless run's label is its experiment's path and its short id: the path goes first.
        std::vector<text::CutLabel> labels;
        labels.reserve(apart.size());
        for (const ListLabel& label : apart) labels.push_back(text::CutLabel{label.text, label.own_from});
        std::vector<std::string> shown = text::cut_apart(labels, room);
        for (std::size_t k = 0; k < of_kind.size(); ++k) cut[of_kind[k]] = std::move(shown[k]);
    }
    return cut;
}

// Closes the popup after moving the selection to the hit under the cursor.
void jump(AppState& state) {
    const SearchState search = std::move(*state.search);
    state.search.reset();
    if (search.cursor >= search.results.size()) return;
    const SearchResult& hit = search.results[search.cursor];
    if (hit.kind == SearchHitKind::Run) {
        if (hit.experiment_id) (void)state.jump_to_run(*hit.experiment_id, hit.id);
        state.back_to_explorer(Focus::Detail);
    } else if (hit.kind == SearchHitKind::Experiment) {
        // Without runs the focus stays where it was.
        if (state.jump_to_experiment(hit.id) && !state.runs.empty()) {
            state.back_to_explorer(Focus::Detail);
        } else {
            state.back_to_explorer_keeping_focus();
        }
    }
}

}  // namespace

tui::Rect search_popup_area(tui::Rect area, std::size_t result_count) {
    const std::uint16_t wanted = tui::sat_add(tui::clamp_u16(result_count), 4);
    const std::uint16_t height = std::max<std::uint16_t>(3, std::min(tui::sat_sub(area.height, 4), wanted));
    return popup_near_top(area, popup_width(area, 60), height);
}

bool SearchPopup::handle_key(const tui::KeyEvent& key, AppState& state) const {
    if (!state.search) return false;
    SearchState& search = *state.search;
    switch (key.code) {
        case KeyCode::Char:
            text::append_utf8(search.query, key.ch);
            run_search(state);
            break;
        case KeyCode::Backspace:
            text::pop_char(search.query);
            run_search(state);
            break;
        case KeyCode::Up:
            cursor_up(search.cursor);
            break;
        case KeyCode::Down:
        case KeyCode::Tab:
            cursor_down(search.cursor, search.results.size());
            break;
        case KeyCode::Enter: jump(state); break;
        case KeyCode::Esc: state.search.reset(); break;
        default: break;
    }
    return true;
}

void SearchPopup::handle_paste(std::string_view pasted, AppState& state) const {
    if (state.search && paste_at_end(state.search->query, pasted)) run_search(state);
}

void SearchPopup::render(tui::Frame& frame, tui::Rect area, const SearchState& search) const {
    // On a screen of fewer than 5 rows the box would reach below it: nothing is drawn
    // rather than a box whose bottom border is not its own.
    const tui::Rect box = search_popup_area(area, search.results.size());
    if (box.bottom() > area.bottom() || box.right() > area.right()) return;
    const tui::Rect inner = popup_frame(frame, box, " / Search ", theme_);
    if (inner.empty()) return;

    std::vector<Line> lines{prompt_input_line(" > ", search.query, theme_.accent, inner.width)};
    const Style dim = Style{}.fg_(theme_.accent_dim);
    const Style cursor_dim = theme_.highlight_style.add(tui::Modifier::Dim);
    // The rows below the query line show the window of results that holds the cursor.
    const std::size_t rows = tui::sat_sub(inner.height, 1);
    const std::size_t first = list_window_start(search.cursor, rows);
    // Five texts a hit: its kind (whether it is nameless in the place its parts start), id,
    // label, experiment's path and matched field.
    const std::vector<SearchResult>& hits = search.results;
    const std::vector<std::string>& labels = labels_.get(
        hits.size() * 5,
        [&](std::size_t k) -> text::CutLabel {
            const SearchResult& hit = hits[k / 5];
            switch (k % 5) {
                case 0: return {kind_tag(hit.kind), hit.nameless ? 0u : 1u};
                case 1: return {hit.id};
                case 2: return {hit.label};
                case 3: return optional_label(hit.experiment_path);
                default: return {hit.matched_field};
            }
        },
        {inner.width}, [&](std::span<const text::CutLabel>) { return hit_labels(hits, inner.width); });
    for (std::size_t i = first; i < search.results.size() && lines.size() < inner.height; ++i) {
        const SearchResult& hit = search.results[i];
        const bool on_cursor = i == search.cursor;
        lines.push_back(Line{Span(kind_tag(hit.kind), on_cursor ? cursor_dim : dim),
                             Span(" " + labels[i] + " ", on_cursor ? theme_.highlight_style : Style{}),
                             Span(hit.matched_field, on_cursor ? cursor_dim : dim)});
    }
    if (search.results.empty() && !search.query.empty()) lines.emplace_back(Span("  No results", dim));
    frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))), inner);
}

}  // namespace quillet
