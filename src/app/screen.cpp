// The screen operations: which view is shown and which panel has the focus.
#include <fmt/format.h>

#include "app/app_state.h"

namespace quillet {

// Sets the view and the focus together; back_to_explorer_keeping_focus changes only the view.
void AppState::back_to_explorer(Focus to) {
    view_ = ViewMode::Explorer;
    focus_ = to;
}

void AppState::back_to_explorer_keeping_focus() { view_ = ViewMode::Explorer; }

// focus_detail runs first, so a run is selected when there is one before the detail view shows.
void AppState::show_detail_view() {
    focus_detail();
    view_ = ViewMode::Detail;
}

// Selects the experiment with its summary, then its last listed run with latest metrics, or the
// leaf preview when it has none; an id not among the experiments returns false and leaves the view
// unchanged.
bool AppState::open_leaf_runs(const std::string& experiment_id) {
    if (!select_experiment_with_summary(experiment_id)) return false;
    if (runs.empty()) {
        preview_leaf_without_run();
    } else {
        (void)select_run(runs.size() - 1, RunLoad::PreviewAndLatestMetrics);
    }
    show_detail_view();
    return true;
}

void AppState::open_full_screen(ViewMode mode) {
    switch (mode) {
        case ViewMode::Registry: (void)load_registry_data(); break;
        case ViewMode::Todo: (void)load_todo_data(); break;
        case ViewMode::Lineage: (void)load_lineage_data(); break;
        case ViewMode::Explorer:
        case ViewMode::Detail:
        case ViewMode::Compare:
        case ViewMode::Diff: return;
    }
    view_ = mode;
}

void AppState::focus_tree() { focus_ = Focus::Tree; }

bool AppState::open_compare(ViewMode mode, CompareLoadFailure on_failure) {
    if (mode != ViewMode::Compare && mode != ViewMode::Diff) return false;
    // Compare needs two marked runs; on a failed reload the view stays and Notify reports "Compare
    // failed: …" or "Diff failed: …".
    if (marked_runs.size() < 2) return false;
    if (Status loaded = reload_compare_data(); !loaded) {
        if (on_failure == CompareLoadFailure::Notify) {
            notify_failure(mode == ViewMode::Compare ? "Compare" : "Diff", loaded.error());
        }
        return false;
    }
    if (compare) compare->scroll = 0;
    view_ = mode;
    return true;
}

// Switches between compare and diff over the data already loaded, without reloading it.
void AppState::show_compare_as(ViewMode mode) {
    if (mode != ViewMode::Compare && mode != ViewMode::Diff) return;
    view_ = mode;
    if (compare) compare->scroll = 0;
}

void AppState::leave_compare() {
    view_ = ViewMode::Explorer;
    focus_ = Focus::Tree;
    compare.reset();
}

// Failures of the reload are discarded.
void AppState::refresh_after_edit() { (void)reload_on_screen(); }

void AppState::notify_failure(std::string_view action, const Error& error) {
    notify(NotificationLevel::Error, fmt::format("{} failed: {}", action, error.message()));
}

}  // namespace quillet
