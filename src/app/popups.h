#pragma once
// The records of the popups and dialogs. They live in AppState so that the views
// stay stateless and a popup survives from frame to frame; opening stores a fresh
// record, closing makes the AppState field absent.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/edit_table.h"
#include "model.h"
#include "tui/style.h"

namespace quillet {

// A list of one leaf experiment's runs to tick for compare.
struct RunPickerState {
    std::string title;
    std::vector<Run> runs;               // in the order given by the opener
    std::vector<std::string> selected;   // ids of the ticked runs
    std::vector<std::size_t> filtered;   // indices into runs, ascending
    std::optional<std::string> filter;   // absent until a filter is typed
    std::size_t cursor = 0;              // index into filtered
    std::size_t scroll = 0;              // first row drawn, index into filtered

    RunPickerState(std::string title, std::vector<Run> runs, std::vector<std::string> selected);
    // Recomputes `filtered` from `filter` and puts cursor and scroll back at the top.
    void apply_filter();
};

// One experiment's runs to browse and rename in place.
struct RunBrowserState {
    std::string title;
    std::vector<Run> runs;  // newest first (run_sort_newest_first), as the opener gives them
    std::vector<std::size_t> filtered;
    std::optional<std::string> filter;
    std::optional<std::string> rename_input;  // the new name being typed
    std::size_t cursor = 0;
    std::uint64_t rename_cursor = 0;  // character index in rename_input
    std::size_t scroll = 0;

    RunBrowserState(std::string title, std::vector<Run> runs);
    // The experiment id is accepted for the callers' convenience and not kept.
    RunBrowserState(std::string title, const std::string& experiment_id, std::vector<Run> runs);
    void apply_filter();  // same rule as RunPickerState::apply_filter; rename_cursor stays
};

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
};

struct ArchiveConfirmState {
    std::string id;    // the experiment id
    std::string name;  // shown in the question
};

struct RunRenameState {
    std::string run_id;
    std::string input;
    std::uint64_t cursor = 0;  // character index of the text cursor
};

struct TodoScopePicker {
    std::vector<std::pair<std::string, std::string>> items;  // (id, label)
    std::string scope_type;                                   // "experiment" or "run"
    std::size_t cursor = 0;
};

struct SearchState {
    std::string query;
    std::vector<SearchResult> results;
    std::size_t cursor = 0;
};

// True when the lower-cased filter occurs in the lower-cased name, tags, notes,
// status or config text of the run (an absent text counts as empty).
bool run_matches_filter(const Run& run, const std::string& lowered_filter);

}  // namespace quillet
