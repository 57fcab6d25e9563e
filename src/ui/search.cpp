/*
 * Keeps the search popup's query, results and cursor in `state.search`. Each typed character or
 * Backspace edits the query and reruns the store search, replacing the results and putting the
 * cursor back on the first hit. Up, Down and Tab move the cursor within the results, Enter closes
 * the popup and moves the selection to the hit, and Esc only closes it. The popup is sized from
 * the result count and drawn as the query line followed by as many hits as fit.
 */
#include "ui/search.h"

#include <algorithm>

#include "text/edit.h"
#include "text/width.h"
#include "tui/paragraph.h"
#include "ui/popup_box.h"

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
    // The new results may be shorter than the old ones, so the cursor goes back to the first row
    // rather than pointing past the list.
    search.cursor = 0;
}

// Each tag is six columns wide, so the labels after it line up whatever the kind.
const char* kind_tag(const std::string& kind) {
    if (kind == "run") return "[run] ";
    if (kind == "experiment") return "[exp] ";
    return "[?]   ";
}

// Closes the popup after moving the selection to the hit under the cursor.
void jump(AppState& state) {
    // The state is taken out and cleared first, so the popup closes even when there is no hit
    // under the cursor, such as with an empty result list.
    const SearchState search = std::move(*state.search);
    state.search.reset();
    if (search.cursor >= search.results.size()) return;
    const SearchResult& hit = search.results[search.cursor];
    if (hit.kind == "run") {
        // A run hit without an experiment id does not move the selection, but the focus and the
        // view still change below.
        if (hit.experiment_id) (void)state.jump_to_run(*hit.experiment_id, hit.id);
        state.focus = Focus::Detail;
        state.view = ViewMode::Explorer;
    } else if (hit.kind == "experiment") {
        // Without runs the focus stays where it was.
        if (state.jump_to_experiment(hit.id) && !state.runs.empty()) state.focus = Focus::Detail;
        state.view = ViewMode::Explorer;
    }
}

}  // namespace

tui::Rect search_popup_area(tui::Rect area, std::size_t result_count) {
    const auto width = popup_width(area, 60);
    // Result rows plus four: 10 hits want 14 rows. In a 30-row area the cap is 26, so the height
    // is 14. In a 6-row area the cap is 2, which is under 4, so the height becomes 3. Capping at
    // 0xFFFF keeps the addition from wrapping.
    const std::size_t wanted = result_count > 0xFFFF ? 0xFFFF : result_count + 4;
    auto height = static_cast<std::uint16_t>(std::min<std::size_t>(tui::sat_sub(area.height, 4), wanted));
    if (height < 4) height = 3;
    // Centred across the area and placed two rows below its top.
    return tui::Rect{tui::sat_add(area.x, static_cast<std::uint16_t>((area.width - width) / 2)), tui::sat_add(area.y, 2),
                     width, height};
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
            if (search.cursor > 0) --search.cursor;
            break;
        case KeyCode::Down:
        case KeyCode::Tab:
            // With no results, or on the last one, the cursor stays where it is.
            if (search.cursor + 1 < search.results.size()) ++search.cursor;
            break;
        case KeyCode::Enter: jump(state); break;
        case KeyCode::Esc: state.search.reset(); break;
        default: break;
    }
    // Every key is taken while the popup is open, including ones it ignores.
    return true;
}

void SearchPopup::render(tui::Frame& frame, tui::Rect area, const SearchState& search) const {
    // On a screen of fewer than 5 rows the box would reach below it: nothing is drawn
    // rather than a box whose bottom border is not its own.
    const tui::Rect box = search_popup_area(area, search.results.size());
    if (box.bottom() > area.bottom() || box.right() > area.right()) return;
    const tui::Rect inner = popup_frame(frame, box, " / Search ", theme_);
    if (inner.empty()) return;

    const Style blink = Style{}.add(tui::Modifier::SlowBlink);
    std::vector<Line> lines{Line{Span(" > ", Style{}.fg_(theme_.accent)), Span(search.query), Span("_", blink)}};
    const Style dim = Style{}.fg_(theme_.accent_dim);
    // On the cursor row, the kind tag and the matched field keep the highlight but dimmed, so the
    // label stands out.
    const Style cursor_dim = theme_.highlight_style.add(tui::Modifier::Dim);
    // Rows below the box are not drawn; there is no scrolling.
    for (std::size_t i = 0; i < search.results.size() && lines.size() < inner.height; ++i) {
        const SearchResult& hit = search.results[i];
        const bool on_cursor = i == search.cursor;
        lines.push_back(Line{Span(kind_tag(hit.kind), on_cursor ? cursor_dim : dim),
                             Span(" " + hit.label + " ", on_cursor ? theme_.highlight_style : Style{}),
                             Span(hit.matched_field, on_cursor ? cursor_dim : dim)});
    }
    // Shown only after something is typed, so an empty query leaves just the input line.
    if (search.results.empty() && !search.query.empty()) lines.emplace_back(Span("  No results", dim));
    frame.render_widget(tui::Paragraph(tui::Text(std::move(lines))), inner);
}

}  // namespace quillet
