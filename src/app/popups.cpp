/*
 * Holds the state of the run list popups: plain lists, pickers with ticked runs, and browsers that
 * rename and remove runs. It also holds the tag picker's filter. A run list keeps its runs, a
 * filter_texts entry per run (lower-cased searchable fields) and filtered, the run indices of the
 * rows shown. cursor and scroll are positions in filtered. apply_filter rebuilds the rows and
 * resets both positions. remove_run erases runs while keeping filtered and filter_texts in step.
 */
#include "app/popups.h"

#include <algorithm>
#include <numeric>

#include "app/run_order.h"
#include "text/unicode.h"

namespace quillet {
namespace {

std::vector<std::size_t> all_indices(std::size_t n) {
    std::vector<std::size_t> out(n);
    std::iota(out.begin(), out.end(), std::size_t{0});
    return out;
}

std::string lowered_or_empty(const std::optional<std::string>& text) {
    return text ? text::to_lower(*text) : std::string();
}

std::vector<RunFilterText> filter_texts_of(const std::vector<Run>& runs) {
    std::vector<RunFilterText> out;
    out.reserve(runs.size());
    for (const Run& run : runs) out.emplace_back(run);
    return out;
}

// `texts` must hold one entry per run; a list edited behind the state's back is read
// afresh rather than out of step.
std::vector<std::size_t> filter_runs(const std::vector<Run>& runs, std::vector<RunFilterText>& texts,
                                     const std::optional<std::string>& filter) {
    // With no filter text, every run is shown and the cached texts are not touched.
    if (!filter || filter->empty()) return all_indices(runs.size());
    // If the counts differ, the texts are rebuilt rather than read out of step.
    if (texts.size() != runs.size()) texts = filter_texts_of(runs);
    const std::string needle = text::to_lower(*filter);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].contains(needle)) out.push_back(i);
    }
    return out;
}

// Only A–Z are changed. Every other byte, including each byte of a multi-byte UTF-8 letter,
// compares as it is.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// The fields are name, tags, notes, status text and config. An absent optional field becomes an
// empty string.
RunFilterText::RunFilterText(const Run& run)
    : fields{lowered_or_empty(run.name), lowered_or_empty(run.tags), lowered_or_empty(run.notes),
             text::to_lower(run.status.text()), lowered_or_empty(run.config)} {}

// A run matches when any one field holds the needle as a substring.
bool RunFilterText::contains(std::string_view lowered_needle) const {
    for (const std::string& field : fields) {
        if (field.find(lowered_needle) != std::string::npos) return true;
    }
    return false;
}

RunListState::RunListState(std::string title_in, std::vector<Run> runs_in)
    : title(std::move(title_in)), runs(std::move(runs_in)), filtered(all_indices(runs.size())),
      filter_texts(filter_texts_of(runs)) {}

void RunListState::apply_filter() {
    filtered = filter_runs(runs, filter_texts, filter);
    cursor = 0;
    scroll = 0;
}

// The scroll is taken whenever it was measured. differing_keys is filled only once, and stays
// until remove_run resets it.
void RunListState::apply_measure(RunListMeasure&& measured) {
    if (measured.scroll) scroll = *measured.scroll;
    if (measured.differing_keys && !differing_keys) differing_keys = std::move(measured.differing_keys);
}

RunPickerState::RunPickerState(std::string title_in, std::vector<Run> runs_in,
                               std::vector<std::string> selected_in)
    : RunListState(std::move(title_in), std::move(runs_in)), selected(std::move(selected_in)) {}

void RunBrowserState::set_run_name(std::size_t index, std::optional<std::string> name) {
    if (index >= runs.size()) return;
    runs[index].name = std::move(name);
    // Only the run's filter text is refreshed. filtered is not recomputed, so the row stays shown
    // even if the new name no longer matches.
    if (index < filter_texts.size()) filter_texts[index] = RunFilterText(runs[index]);
}

void RunBrowserState::remove_run(std::string_view id) {
    // The rows shown stay as they are, less the removed ones, whatever filter made them: a
    // filter left with Enter keeps its rows though its text is gone. The cursor stays on its
    // run, or, when that run goes, on the row that takes its place (the new last row at the
    // end), as in every other list.
    std::vector<std::size_t> rows;  // the rows that stay, as indices into the runs that stay
    // One pass over the runs, in step with filtered, which must be ascending. Example: runs [a, b,
    // c, d], filtered [0, 2, 3] and the cursor on d (position 2); removing c gives rows [0, 2] and
    // a cursor of 1, still on d.
    std::size_t rows_above_cursor = 0;
    std::size_t removed = 0;
    std::size_t row = 0;  // the position in `filtered` of the next run shown
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const bool shown = row < filtered.size() && filtered[row] == i;
        if (runs[i].id == id) {
            ++removed;
        } else if (shown) {
            if (row < cursor) ++rows_above_cursor;
            rows.push_back(i - removed);
        }
        if (shown) ++row;
    }
    // An unknown id leaves everything, differing_keys included, as it was.
    if (removed == 0) return;
    // Erasing from the back keeps the earlier indices valid. Every run with the id goes, together
    // with its filter text.
    for (std::size_t i = runs.size(); i-- > 0;) {
        if (runs[i].id != id) continue;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < filter_texts.size()) filter_texts.erase(filter_texts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The keys were computed for the old set of runs.
    differing_keys.reset();
    filtered = std::move(rows);
    cursor = std::min(rows_above_cursor, filtered.empty() ? 0 : filtered.size() - 1);
    // Keeps the cursor's row from falling above the scrolled view.
    scroll = std::min(scroll, cursor);
}

void remove_from_run_browser(std::optional<RunBrowserState>& browser, std::string_view id) {
    if (!browser) return;
    browser->remove_run(id);
    // A browser left with fewer than two runs is closed.
    if (browser->runs.size() < 2) browser.reset();
}

RunPickerState run_picker_for(std::string title, std::vector<Run> runs, const std::vector<std::string>& marked) {
    // The ticked ids keep the caller's run order, because they are gathered before the sort.
    std::vector<std::string> ticked;
    for (const Run& run : runs) {
        if (std::find(marked.begin(), marked.end(), run.id) != marked.end()) ticked.push_back(run.id);
    }
    sort_runs_newest_first(runs);
    return RunPickerState(std::move(title), std::move(runs), std::move(ticked));
}

RunBrowserState run_browser_for(std::string title, std::vector<Run> runs) {
    sort_runs_newest_first(runs);
    return RunBrowserState(std::move(title), std::move(runs));
}

void TagPickerState::apply_filter() {
    const std::string needle = text::to_lower(query);
    if (needle.empty()) {
        filtered = all_indices(candidates.size());
    } else {
        filtered.clear();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (text::to_lower(candidates[i].name).find(needle) != std::string::npos) {
                filtered.push_back(i);
            }
        }
    }
    // A cursor past the new rows goes back to the first row rather than the last.
    if (cursor >= filtered.size()) cursor = 0;
}

bool TagPickerState::query_is_new_tag() const {
    const std::string_view trimmed = text::trim(query);
    if (trimmed.empty()) return false;
    for (const TagCandidate& c : candidates) {
        // The match ignores only ASCII case. A name that differs only in the case of a non-ASCII
        // letter counts as a new tag, although the filter above matches it through text::to_lower.
        if (equal_ignoring_ascii_case(trimmed, c.name)) return false;
    }
    return true;
}

}  // namespace quillet
