// The run browser: PopupRenderer's drawing and keys of RunBrowserState.
#include <algorithm>

#include <fmt/format.h>

#include "app/run_order.h"
#include "text/edit.h"
#include "ui/popup.h"
#include "ui/popup_box.h"
#include "ui/run_list_popup.h"
#include "ui/run_rename.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Modifier;
using tui::Span;
using tui::Style;

// The run under the cursor, or null when the filter shows no row there.
const Run* cursor_run(const RunBrowserState& browser) {
    // cursor indexes filtered, and filtered holds indexes into runs. A filter that matches nothing
    // gives null.
    if (browser.cursor >= browser.filtered.size()) return nullptr;
    return &browser.runs[browser.filtered[browser.cursor]];
}

// The name editor's spans: the text before the editing position, the character at it (or a
// blank at the end) reversed and blinking, the rest, and one closing blank.
std::vector<Span> editor_spans(const std::string& input, std::uint64_t rename_cursor, Style highlight) {
    // Positions are counted in characters and turned into byte offsets, so a multi-byte character
    // stays whole. For example, in "héllo" with the cursor at 2, at is 3 and after is 4.
    const std::size_t count = text::char_count(input);
    // A stored cursor beyond the text shows at its end.
    const std::size_t p = static_cast<std::size_t>(std::min<std::uint64_t>(rename_cursor, count));
    const std::size_t at = char_to_byte_index(input, p);
    const std::size_t after = char_to_byte_index(input, p + 1);
    const Style mark = highlight.add(Modifier::Reversed | Modifier::SlowBlink);
    std::vector<Span> spans{Span("  ", highlight), Span(input.substr(0, at), highlight)};
    // At the end of the text there is no character to mark, so a blank carries the mark instead.
    if (p < count) {
        spans.emplace_back(input.substr(at, after - at), mark);
        // The rest is added only when something follows the marked character.
        if (after < input.size()) spans.emplace_back(input.substr(after), highlight);
    } else {
        spans.emplace_back(" ", mark);
    }
    spans.emplace_back(" ", highlight);
    return spans;
}

void rename_key(RunBrowserState& browser, const tui::KeyEvent& key) {
    std::string& input = *browser.rename_input;
    const std::size_t count = text::char_count(input);
    // The stored cursor may lie past the text, so edits work from the clamped position p.
    const std::size_t p = static_cast<std::size_t>(std::min<std::uint64_t>(browser.rename_cursor, count));
    if (is_typed_char(key)) {
        // For example, "ab" with the cursor at 1 and x typed gives "axb" with the cursor at 2.
        text::insert_char(input, p, key.ch);
        browser.rename_cursor = p + 1;
    } else if (key.is(KeyCode::Backspace)) {
        // Backspace removes the character before the cursor; at the start it changes nothing.
        if (p > 0) text::erase_char(input, p - 1);
        browser.rename_cursor = p > 0 ? p - 1 : 0;
    } else if (key.is(KeyCode::Left)) {
        if (browser.rename_cursor > 0) --browser.rename_cursor;
    } else if (key.is(KeyCode::Right)) {
        // Right stops at the end of the text.
        browser.rename_cursor = std::min<std::uint64_t>(browser.rename_cursor + 1, count);
    } else if (key.is(KeyCode::Esc)) {
        // Dropping rename_input leaves rename mode without saving anything.
        browser.rename_input.reset();
        browser.rename_cursor = 0;
    }
}

// Writes the edited name of the run under the cursor; the browser's copy follows the
// store and the explorer's runs.
void save_rename(RunBrowserState& browser, AppState& state) {
    // The editor is closed before the write, so the browser leaves rename mode whether or not the
    // save succeeds.
    const std::string input = std::move(*browser.rename_input);
    browser.rename_input.reset();
    browser.rename_cursor = 0;
    const Run* run = cursor_run(browser);
    if (run == nullptr) return;
    // The index points into browser.runs rather than the filtered list, and set_run_name takes
    // that index.
    const std::size_t index = browser.filtered[browser.cursor];
    // The browser's copy changes only when rename_run_and_report returns true.
    if (rename_run_and_report(state, run->id, input)) browser.set_run_name(index, stored_run_name(input));
}

void ask_delete(const RunBrowserState& browser, AppState& state) {
    const Run* run = cursor_run(browser);
    if (run == nullptr) return;
    // The question names the run by its name, or by its short id when it has none.
    state.delete_confirm = DeleteConfirmState{DeleteKind::Run, run->id, run->name ? *run->name : short_id(run->id)};
}

// Shows the run under the cursor in the detail panel when the explorer still lists it.
void show_run(const RunBrowserState& browser, AppState& state) {
    const Run* run = cursor_run(browser);
    if (run == nullptr) return;
    // A run gone from the explorer's list (deleted or archived meanwhile) leaves the
    // selection as it was.
    const bool listed = std::any_of(state.runs.begin(), state.runs.end(), [&](const Run& r) { return r.id == run->id; });
    if (!listed) return;
    (void)state.select_run_by_id(run->id, RunLoad::PreviewAndLatestMetrics);
    state.focus = Focus::Detail;
}

}  // namespace

void PopupRenderer::render_run_browser(tui::Frame& frame, tui::Rect area, RunBrowserState& browser) const {
    std::vector<Span> footer;
    // The footer follows the mode: the search hints while filtering, then the editor's hints while
    // renaming, otherwise the list keys.
    if (browser.filter) {
        footer = search_footer_spans(theme_.accent, theme_.accent_dim);
    } else if (browser.rename_input) {
        footer = footer_spans({{"Type", " name  "}, {"\u2190/\u2192", " cursor  "}, {"Enter", " save  "}, {"Esc", " cancel"}},
                              theme_.accent, theme_.accent_dim);
    } else {
        footer = footer_spans({{"j/k", " nav  "}, {"Enter", " select  "}, {"R", " rename  "}, {"/", " search  "},
                               {"x", " delete  "}, {"Esc", " close"}},
                              theme_.accent, theme_.accent_dim);
    }
    // For example, the title "train" gives " train — runs ".
    render_run_list(frame, area, theme_, fmt::format(" {} \u2014 runs ", browser.title), std::move(footer), browser,
                    [&](const Run& run, bool on_cursor, const std::vector<std::string>& keys) {
                        const Style plain = on_cursor ? theme_.highlight_style : Style{};
                        Line line;
                        // While renaming, the cursor row shows the editor in place of the run's
                        // name.
                        if (on_cursor && browser.rename_input) {
                            line.spans = editor_spans(*browser.rename_input, browser.rename_cursor, theme_.highlight_style);
                        } else {
                            // An unnamed run starts with the two blanks only.
                            line.spans.emplace_back(run.name ? "  " + *run.name + " " : std::string("  "), plain);
                        }
                        line.spans.emplace_back(format_date(run) + " ", plain);
                        // The config summary is dimmed except on the cursor row.
                        line.spans.emplace_back(differing_config_summary(run, keys),
                                                on_cursor ? theme_.highlight_style : Style{}.fg_(theme_.accent_dim));
                        return line;
                    });
}

bool PopupRenderer::handle_run_browser_key(const tui::KeyEvent& key, AppState& state) const {
    // The return value is true only when the key closed the browser; with no browser open, nothing
    // is closed.
    if (!state.run_browser) return false;
    RunBrowserState& browser = *state.run_browser;
    // In rename mode every key goes to the editor. Enter saves, and the browser stays open.
    if (browser.rename_input) {
        if (key.is(KeyCode::Enter)) {
            save_rename(browser, state);
        } else {
            rename_key(browser, key);
        }
        return false;
    }
    // The keys shared with the other run lists are tried first.
    if (run_list_shared_key(browser, key)) return false;
    // R is taken both with and without Shift.
    if (key.is_char(U'R') || key.is_char(U'R', KeyModifiers::Shift)) {
        if (const Run* run = cursor_run(browser)) {
            // The editor starts from the current name, or empty, with its cursor at the end.
            browser.rename_input = run->name.value_or(std::string());
            browser.rename_cursor = text::char_count(*browser.rename_input);
        }
    } else if (key.is_char(U'x')) {
        ask_delete(browser, state);
    } else if (key.is(KeyCode::Enter)) {
        // show_run reads the browser, so it must run before the browser is reset.
        show_run(browser, state);
        state.run_browser.reset();
        return true;
    } else if (key.is(KeyCode::Esc)) {
        state.run_browser.reset();
        return true;
    }
    return false;
}

}  // namespace quillet
