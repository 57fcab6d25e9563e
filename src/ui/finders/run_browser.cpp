// The run browser: PopupRenderer's drawing and keys of RunBrowserState.
#include <algorithm>

#include <fmt/format.h>

#include "app/list_labels.h"
#include "ui/finders/popup.h"
#include "ui/common/popup_box.h"
#include "ui/finders/run_list_popup.h"
#include "ui/finders/run_list_text.h"
#include "ui/common/run_rename.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;
using tui::Modifier;
using tui::Span;
using tui::Style;

// The run under the cursor, or null when the filter shows no row there.
const Run* cursor_run(const RunBrowserState& browser) {
    if (browser.cursor >= browser.filtered.size()) return nullptr;
    return &browser.runs[browser.filtered[browser.cursor]];
}


// Writes the edited name of the run under the cursor; the browser's copy follows the
// store and the explorer's runs.
void save_rename(RunBrowserState& browser, AppState& state) {
    const std::string input = std::move(*browser.rename_input);
    browser.rename_input.reset();
    browser.rename_cursor = 0;
    const Run* run = cursor_run(browser);
    if (run == nullptr) return;
    const std::size_t index = browser.filtered[browser.cursor];
    const std::string id = run->id;
    if (rename_run_and_report(state, id, input)) {
        browser.set_run_name(index, stored_run_name(input));
    } else if (!state.record_is_stored(EditTable::Runs, id)) {
        // Gone meanwhile: off the list too, as after a delete (the last use of `browser`,
        // which may close).
        remove_from_run_browser(state.run_browser, id);
    }
}

void ask_delete(const RunBrowserState& browser, AppState& state) {
    const Run* run = cursor_run(browser);
    if (run == nullptr) return;
    state.delete_confirm = DeleteConfirmState{DeleteKind::Run, run->id, run_label(*run)};
}

// Shows the run under the cursor in the detail panel when the explorer still lists it.
void show_run(const RunBrowserState& browser, AppState& state) {
    const Run* run = cursor_run(browser);
    if (run == nullptr) return;
    // A run gone from the explorer's list (deleted or archived meanwhile) leaves the
    // selection as it was.
    const auto listed = std::find_if(state.runs.begin(), state.runs.end(), [&](const Run& r) { return r.id == run->id; });
    if (listed == state.runs.end()) return;
    (void)state.select_run(static_cast<std::size_t>(listed - state.runs.begin()), RunLoad::PreviewAndLatestMetrics);
    state.focus_detail();  // the run is selected: only the focus moves
}

}  // namespace

void PopupRenderer::render_run_browser(tui::Frame& frame, tui::Rect area, const RunBrowserState& browser,
                                       RunListMeasure& measured) const {
    // The editor's row inside the borders, less its two leading blanks and the one after it.
    const std::size_t editor_width = tui::sat_sub(run_list_popup_area(area).width, std::uint16_t{2 + 2 + 1});
    std::vector<Span> footer;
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
    render_run_list(frame, area, theme_, fmt::format(" {} \u2014 runs ", browser.title), std::move(footer), browser,
                    2, browser_labels_, [&](const Run&, std::string_view label, bool on_cursor) {
                        if (on_cursor && browser.rename_input) {
                            const Style text = theme_.highlight_style;
                            std::vector<Span> spans =
                                cursor_spans(*browser.rename_input, browser.rename_cursor, text,
                                             text.add(Modifier::Reversed | Modifier::SlowBlink), editor_width);
                            spans.insert(spans.begin(), Span("  ", text));
                            spans.emplace_back(" ", text);
                            return spans;
                        }
                        const Style plain = on_cursor ? theme_.highlight_style : Style{};
                        return std::vector<Span>{Span("  " + std::string(label) + " ", plain)};
                    },
                    measured);
}

bool PopupRenderer::handle_run_browser_key(const tui::KeyEvent& key, AppState& state) const {
    if (!state.run_browser) return false;
    RunBrowserState& browser = *state.run_browser;
    if (browser.rename_input) {
        // The detail panel's rename popup takes the same keys the same way.
        switch (name_editor_key(*browser.rename_input, browser.rename_cursor, key)) {
            case NameEditorKey::Submit: save_rename(browser, state); break;
            case NameEditorKey::Cancel:
                browser.rename_input.reset();
                browser.rename_cursor = 0;
                break;
            case NameEditorKey::Edited:
            case NameEditorKey::Ignored: break;
        }
        return false;
    }
    if (run_list_shared_key(browser, key)) return false;
    if (key.is_char(U'R') || key.is_char(U'R', KeyModifiers::Shift)) {
        if (const Run* run = cursor_run(browser)) {
            browser.rename_cursor = start_edit(browser.rename_input.emplace(), run->name);
        }
    } else if (key.is_char(U'x')) {
        ask_delete(browser, state);
    } else if (key.is(KeyCode::Enter)) {
        show_run(browser, state);
        state.run_browser.reset();
        return true;
    } else if (key.is(KeyCode::Esc)) {
        state.run_browser.reset();
        return true;
    }
    return false;
}

void PopupRenderer::handle_run_browser_paste(std::string_view pasted, AppState& state) const {
    if (!state.run_browser) return;
    RunBrowserState& browser = *state.run_browser;
    if (browser.rename_input) {
        (void)paste_at_cursor(*browser.rename_input, browser.rename_cursor, pasted);
    } else {
        run_list_filter_paste(browser, pasted);
    }
}

}  // namespace quillet
