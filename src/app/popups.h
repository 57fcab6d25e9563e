#pragma once
// The records of the popups and dialogs. They live in AppState so that the views
// stay stateless and a popup survives from frame to frame; opening stores a fresh
// record, closing makes the AppState field absent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/edit_table.h"
#include "model.h"
#include "tui/style.h"

namespace quillet {

// The texts a run filter looks in (name, tags, notes, status, config), lower-cased once
// when a picker or browser opens rather than on every key typed into its filter. An
// absent text is empty.
struct RunFilterText {
    std::array<std::string, 5> fields;

    explicit RunFilterText(const Run& run);
    // True when the lower-cased needle occurs in one of the fields (an empty needle
    // always does).
    bool contains(std::string_view lowered_needle) const;
};

// What a frame that drew a run list measured (both absent: nothing was drawn): the scroll
// that keeps the cursor row in view, and the differing configuration keys when the list
// had none yet.
struct RunListMeasure {
    std::optional<std::size_t> scroll;
    std::optional<std::vector<std::string>> differing_keys;
};

// What the run picker and the run browser share: a titled list of one leaf experiment's
// runs, the filter over them and the cursor in the rows the filter keeps.
struct RunListState {
    std::string title;
    std::vector<Run> runs;               // in the order given by the opener
    std::vector<std::size_t> filtered;   // indices into runs, ascending
    std::optional<std::string> filter;   // absent until a filter is typed
    std::size_t cursor = 0;              // index into filtered
    std::size_t scroll = 0;              // first row drawn, index into filtered
    std::vector<RunFilterText> filter_texts;  // one per run, in step with runs
    // The configuration keys that differ between the runs, worked out by the first frame
    // that draws the list and dropped when a run leaves it.
    std::optional<std::vector<std::string>> differing_keys;

    RunListState(std::string title, std::vector<Run> runs);
    // Recomputes `filtered` from `filter` and puts cursor and scroll back at the top.
    void apply_filter();
    // Keeps what the last frame measured: its scroll, and its differing keys unless the
    // list already has them.
    void apply_measure(RunListMeasure&& measured);
};

// A list of one leaf experiment's runs to tick for compare.
struct RunPickerState : RunListState {
    std::vector<std::string> selected;  // ids of the ticked runs

    RunPickerState(std::string title, std::vector<Run> runs, std::vector<std::string> selected);
};

// One experiment's runs to browse and rename in place; apply_filter leaves rename_cursor
// alone.
struct RunBrowserState : RunListState {
    std::optional<std::string> rename_input;  // the new name being typed
    std::uint64_t rename_cursor = 0;          // character index in rename_input

    using RunListState::RunListState;

    // Edits of the browser's own copy that keep filter_texts in step with runs.
    void set_run_name(std::size_t index, std::optional<std::string> name);
    // Drops every run with this id (byte for byte) from the runs and the rows shown; the
    // filter and the other rows stay, and the cursor keeps its place.
    void remove_run(std::string_view id);
};

// Drops the run from an open browser (remove_run) and closes the browser when fewer than two
// runs are left, as after a delete: one run leaves nothing to browse.
void remove_from_run_browser(std::optional<RunBrowserState>& browser, std::string_view id);

// The picker as the explorer opens it over a leaf's runs: newest first
// (sort_runs_newest_first), the runs among `marked` ticked in the order `runs` come in.
RunPickerState run_picker_for(std::string title, std::vector<Run> runs, const std::vector<std::string>& marked);
// The browser as the explorer opens it over a leaf's runs: newest first.
RunBrowserState run_browser_for(std::string title, std::vector<Run> runs);

struct TagCandidate {
    std::string name;
    std::optional<tui::Color> color;  // parse_color of the configured colour; absent for unconfigured tags
    bool checked = false;             // the tag is assigned to the target
};

// The tags of one run or experiment.
struct TagPickerState {
    std::string query;
    std::vector<TagCandidate> candidates;  // configured tags in file order, then the other assigned ones
    std::vector<std::size_t> filtered;     // indices into candidates
    std::vector<std::string> assigned;
    EditTable target_table = EditTable::Runs;
    std::string target_id;
    std::size_t cursor = 0;  // index into filtered

    void apply_filter();
    // True when the trimmed query is not empty and names no candidate (ASCII case ignored).
    bool query_is_new_tag() const;
};

enum class DeleteKind : std::uint8_t {
    Run = 0,
    Experiment = 1,
};

struct DeleteConfirmState {
    DeleteKind kind = DeleteKind::Run;
    std::string id;
    std::string label;  // the name or short id shown in the question
    // An experiment whose delete takes child experiments or runs with it: the question
    // says so.
    bool with_descendants = false;
};

struct ArchiveConfirmState {
    std::string id;    // the experiment id
    std::string name;  // shown in the question
};

// The append-note popup: the record the note goes to, fixed when the popup opens, so that a
// selection that moves meanwhile (a live refresh, a deleted run) cannot send it elsewhere,
// and the line typed so far (typing always appends).
struct NoteInputState {
    EditTable target_table = EditTable::Runs;
    std::string target_id;
    std::string text;
};

struct RunRenameState {
    std::string run_id;
    std::string input;
    std::uint64_t cursor = 0;  // character index of the text cursor
};

struct TodoScopePicker {
    std::vector<std::pair<std::string, std::string>> items;  // (id, label)
    TodoScopeKind scope_type = TodoScopeKind::Run;            // Experiment or Run
    std::size_t cursor = 0;
};

struct SearchState {
    std::string query;
    std::vector<SearchResult> results;
    std::size_t cursor = 0;
};

}  // namespace quillet
