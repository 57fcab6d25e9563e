// Marks, and the registry and TODO loaders.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/app_state.h"

namespace quillet {

void AppState::unmark_run(const std::string& id) {
    std::erase(marked_runs, id);
}

void AppState::unmark_run(const std::vector<std::string>& ids) {
    const std::unordered_set<std::string> gone(ids.begin(), ids.end());
    std::erase_if(marked_runs, [&](const std::string& id) { return gone.contains(id); });
}

void AppState::unmark_run_at(std::size_t index) {
    if (index >= marked_runs.size()) return;
    marked_runs.erase(marked_runs.begin() + static_cast<std::ptrdiff_t>(index));
    clamp_baseline();  // 0 as well when no mark is left
    if (const std::size_t left = marked_runs.size(); left > 0) {
        if (selection_cursor >= left) selection_cursor = left - 1;
    } else {
        selection_cursor = 0;
        compare.reset();
        focus = Focus::Tree;
        view = ViewMode::Explorer;
    }
    refresh_marked_experiments();
    if (view == ViewMode::Compare || view == ViewMode::Diff) {
        if (reload_compare_data().ok() && compare) compare->scroll = 0;
    }
}

void AppState::refresh_marked_experiments() {
    marked_experiments.clear();
    for (const std::string& id : marked_runs) {
        auto run = db.get_run(id);
        if (run.ok() && run->has_value()) marked_experiments.insert((*run)->experiment_id);
    }
}

void AppState::clamp_baseline() {
    if (baseline >= marked_runs.size()) baseline = 0;
}

Status AppState::load_registry_data() {
    QTRY(std::vector<Model> list, db.list_models());
    models = std::move(list);
    registry_cursor = 0;
    return {};
}

Status AppState::load_todo_data() {
    std::optional<std::string> scope;
    switch (todo_filter) {
        case TodoFilter::All: break;
        case TodoFilter::Global: scope = "global"; break;
        case TodoFilter::Experiment: scope = "experiment"; break;
        case TodoFilter::Run: scope = "run"; break;
    }
    QTRY(std::vector<Todo> list, db.list_todos(scope, std::nullopt));
    todos = std::move(list);
    if (!todos.empty() && todo_cursor >= todos.size()) todo_cursor = todos.size() - 1;
    return {};
}

std::vector<std::string> AppState::experiment_id_path(const std::string& id) const {
    // The first experiment of each id, so each step up is one lookup whatever the depth.
    std::unordered_map<std::string_view, const Experiment*> by_id;
    by_id.reserve(experiments.size());
    for (const Experiment& e : experiments) by_id.emplace(e.id, &e);
    std::vector<std::string> path{id};
    std::unordered_set<std::string_view> visited{id};
    for (auto it = by_id.find(id); it != by_id.end() && it->second->parent_id;) {
        const std::string& parent = *it->second->parent_id;
        // A cycle of parent links ends the walk at the first id seen twice.
        if (!visited.insert(parent).second) break;
        path.push_back(parent);
        it = by_id.find(parent);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace quillet
