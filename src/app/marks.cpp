// Marks, and the registry and TODO loaders.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "app/app_state.h"

namespace quillet {

// Keeps the state that depends on marks in step after marked_runs changes. A baseline that is no
// longer marked is dropped, and marked_experiments is rebuilt. The selection focus and the Compare
// or Diff view are given up only when no mark remains.
void AppState::marks_changed() {
    if (baseline_run && std::find(marked_runs.begin(), marked_runs.end(), *baseline_run) == marked_runs.end()) {
        baseline_run.reset();
    }
    const std::size_t n = marked_runs.size();
    // Example: with 3 marks, a cursor at 5 becomes 2. With no marks it becomes 0.
    if (selection_cursor >= n) selection_cursor = n > 0 ? n - 1 : 0;
    refresh_marked_experiments();
    if (n > 0) return;
    // The window is gone: nothing may keep a focus or a view that only it could leave.
    if (focus_ == Focus::Selection) focus_ = Focus::Tree;
    if (view_ == ViewMode::Compare || view_ == ViewMode::Diff) leave_compare();
}

void AppState::unmark_run(const std::string& id) {
    // Removes every copy of the id, not only the first.
    std::erase(marked_runs, id);
    marks_changed();
}

void AppState::unmark_run(const std::vector<std::string>& ids) {
    // The ids go into a set, so each mark costs one lookup, and repeats in `ids` do no harm.
    const std::unordered_set<std::string> gone(ids.begin(), ids.end());
    std::erase_if(marked_runs, [&](const std::string& id) { return gone.contains(id); });
    marks_changed();
}

void AppState::unmark_run_at(std::size_t index) {
    // An out-of-range index changes nothing and skips marks_changed.
    if (index >= marked_runs.size()) return;
    marked_runs.erase(marked_runs.begin() + static_cast<std::ptrdiff_t>(index));
    marks_changed();
    // marks_changed may already have left compare when the last mark went. Otherwise the data is
    // reloaded, and the scroll goes back to the top only when the reload succeeds.
    if (view_ == ViewMode::Compare || view_ == ViewMode::Diff) {
        if (reload_compare_data().ok() && compare) compare->scroll = 0;
    }
}

void AppState::set_baseline(std::size_t mark) {
    // An out-of-range mark leaves the baseline as it was.
    if (mark < marked_runs.size()) baseline_run = marked_runs[mark];
}

// Gives the position in compare->runs, not in marked_runs. It is nullopt without compare data or
// when the run is not compared.
std::optional<std::size_t> AppState::compared_index(const std::string& run_id) const {
    if (!compare) return std::nullopt;
    const auto& runs = compare->runs;
    const auto found = std::find_if(runs.begin(), runs.end(), [&](const CompareRunData& r) { return r.run.id == run_id; });
    if (found == runs.end()) return std::nullopt;
    return static_cast<std::size_t>(found - runs.begin());
}

std::size_t AppState::baseline_mark() const {
    // Without compare data every mark can be the baseline; with it, only a compared one.
    const auto usable = [&](std::size_t i) { return !compare || compared_index(marked_runs[i]).has_value(); };
    // A chosen baseline wins only while it is still marked and usable. Otherwise the first usable
    // mark is taken, and failing that 0, which is also the result when there are no marks.
    if (baseline_run) {
        const auto chosen = std::find(marked_runs.begin(), marked_runs.end(), *baseline_run);
        if (chosen != marked_runs.end() && usable(static_cast<std::size_t>(chosen - marked_runs.begin()))) {
            return static_cast<std::size_t>(chosen - marked_runs.begin());
        }
    }
    for (std::size_t i = 0; i < marked_runs.size(); ++i) {
        if (usable(i)) return i;
    }
    return 0;
}

std::size_t AppState::baseline_compared() const {
    // The check is needed because baseline_mark() returns 0 even for an empty list, which would
    // index past the end.
    if (marked_runs.empty()) return 0;
    // If no mark is compared at all, the lookup fails and this falls back to the first compared
    // run.
    return compared_index(marked_runs[baseline_mark()]).value_or(0);
}

bool AppState::focus_selection() {
    if (!selection_can_focus()) return false;
    focus_ = Focus::Selection;
    return true;
}

void AppState::set_selection_window(tui::Rect window) {
    selection_window_ = window;
    // A window that can no longer take focus hands the focus back to the tree.
    if (!selection_can_focus() && focus_ == Focus::Selection) focus_ = Focus::Tree;
}

// Rebuilt from scratch each time. A run that fails to load, or that no longer exists, adds
// nothing.
void AppState::refresh_marked_experiments() {
    marked_experiments.clear();
    for (const std::string& id : marked_runs) {
        auto run = db.get_run(id);
        if (run.ok() && run->has_value()) marked_experiments.insert((*run)->experiment_id);
    }
}

Status AppState::load_registry_data() {
    QTRY(std::vector<Model> list, db.list_models());
    models = std::move(list);
    // Each load puts the cursor back on the first model.
    registry_cursor = 0;
    return {};
}

Status AppState::load_todo_data() {
    std::optional<TodoScope> scope;
    switch (todo_filter) {
        // All passes no scope, so no scope filter is applied.
        case TodoFilter::All: break;
        case TodoFilter::Global: scope = TodoScope(TodoScopeKind::Global); break;
        case TodoFilter::Experiment: scope = TodoScope(TodoScopeKind::Experiment); break;
        case TodoFilter::Run: scope = TodoScope(TodoScopeKind::Run); break;
    }
    QTRY(std::vector<Todo> list, db.list_todos(scope, std::nullopt));
    todos = std::move(list);
    // The cursor is clamped to the last item, and left as it is when the list is empty.
    if (!todos.empty() && todo_cursor >= todos.size()) todo_cursor = todos.size() - 1;
    return {};
}

std::vector<std::string> AppState::experiment_id_path(const std::string& id) const {
    // The first experiment of each id, from the list's index: each step up is one lookup
    // whatever the depth, and nothing walks the whole list.
    std::vector<std::string> path{id};
    std::unordered_set<std::string_view> visited{id};
    // The walk stops at an experiment with no parent, or at a parent id that is not in the list;
    // that missing parent is still added to the path. Example: c's parent b and b's parent a give
    // [c, b, a], reversed to [a, b, c], outermost first.
    for (auto at = experiments.index_of(id); at && experiments[*at].parent_id;) {
        const std::string& parent = *experiments[*at].parent_id;
        // A cycle of parent links ends the walk at the first id seen twice.
        if (!visited.insert(parent).second) break;
        path.push_back(parent);
        at = experiments.index_of(parent);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace quillet
