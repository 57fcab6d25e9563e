#include "app/app_state.h"
#include "app/read_snapshot.h"
#include "app/reselect.h"

#include <algorithm>

namespace quillet {
namespace {

void drop_archived_experiments(std::vector<Experiment>& list) {
    std::erase_if(list, [](const Experiment& e) { return e.status.is_archived(); });
}

void drop_archived_runs(std::vector<Run>& list) {
    std::erase_if(list, [](const Run& r) { return r.status.is_archived(); });
}

}  // namespace

AppState::AppState(Db db_in, std::filesystem::path store_dir_in, Config config_in)
    : store_dir(std::move(store_dir_in)), config(std::move(config_in)), db(std::move(db_in)) {}

Result<AppState> AppState::create(Db db, std::filesystem::path store_dir) {
    Session session = Session::load(store_dir);
    std::vector<Experiment> all_experiments;
    std::int64_t total_runs = 0;
    std::vector<Run> recent;
    std::int64_t leaf_count = 0;
    std::vector<std::string> marks;
    {
        ReadSnapshot snapshot(db);
        QTRY(all_experiments, db.list_experiments());
        QTRY(total_runs, db.count_all_runs());
        QTRY(recent, db.recent_runs(5));
        QTRY(leaf_count, db.count_leaf_experiments());
        // Marks: a run that is not found is dropped; a lookup that fails for another
        // reason keeps the mark (the run may well exist). At most the compare limit
        // of distinct ids is kept.
        for (const std::string& id : session.marked_runs) {
            if (marks.size() >= MAX_COMPARE_RUNS) break;
            if (std::find(marks.begin(), marks.end(), id) != marks.end()) continue;
            auto found = db.get_run(id);
            if (found.ok() && !found->has_value()) continue;
            marks.push_back(id);
        }
    }
    Config config = load_config(store_dir);

    std::optional<std::string> pending;
    if (session.experiment_path) {
        for (const Experiment& e : all_experiments) {
            if (e.path == *session.experiment_path) {
                pending = e.id;
                break;
            }
        }
    }

    AppState state(std::move(db), std::move(store_dir), std::move(config));
    state.marked_runs = std::move(marks);
    state.pending_select = std::move(pending);
    state.focus_ = focus_from_text(session.focus);
    state.todo_filter = todo_filter_from_text(session.todo_filter);
    state.show_archived = session.show_archived;
    state.view_ = ViewMode::Explorer;
    state.selection_summary.value =
        SelectionSummary::Overview{std::move(recent), leaf_count, total_runs};
    if (!state.show_archived) drop_archived_experiments(all_experiments);
    state.experiments = std::move(all_experiments);
    state.refresh_marked_experiments();
    state.store_file_seen_ = state.db.opened_file();
    return state;
}

bool AppState::has_loaded_children(const std::string& experiment_id) const {
    return experiments.has_children(experiment_id);
}

std::filesystem::path AppState::db_path() const { return store_dir / "quillet.db"; }

void AppState::notify(NotificationLevel level, const std::string& message) {
    notify(level, std::string(message));
}

void AppState::notify(NotificationLevel level, std::string&& message) {
    notification = Notification{std::move(message), std::chrono::steady_clock::now(), level};
    ++notifications_posted_;
}

void AppState::confirm_unless_failed(std::uint64_t posted_before, std::string message) {
    const bool error_since = notifications_posted_ != posted_before && notification &&
                             notification->level == NotificationLevel::Error;
    if (!error_since) notify(NotificationLevel::Ok, std::move(message));
}

Status AppState::refresh_experiments() {
    QTRY(std::vector<Experiment> list, db.list_experiments());
    if (!show_archived) drop_archived_experiments(list);
    // The selection stays on the same experiment, wherever the reload put it; one that is
    // no longer listed leaves it on what takes its place in the tree.
    const Experiment* before = current_experiment();
    const std::optional<std::string> selected_id = before ? std::optional<std::string>(before->id) : std::nullopt;
    const std::size_t at = selected_experiment_.value_or(0);
    const std::vector<Experiment> old = experiments.replace(std::move(list));
    if (!selected_id) return {};
    if (const auto index = index_of_id(experiments, *selected_id)) {
        selected_experiment_ = *index;
    } else if (const auto in_place = experiment_in_place_of(old, at, experiments)) {
        const std::string id = experiments[*in_place].id;
        follow_tree_selection(id);
        pending_select = id;  // the tree's highlight follows on the next frame
    } else {
        clear_selection();
    }
    return {};
}

Status AppState::refresh_runs() {
    const Experiment* experiment = current_experiment();
    if (!experiment) return {};
    const std::string id = experiment->id;
    store_cache_.sync(db);
    auto read = store_cache_.get(store_cache_.runs, id, [&] { return db.list_runs(id); });
    if (!read.ok()) {
        // A reload keeps what it listed; a new selection must not list the runs of the
        // experiment selected before it.
        if (runs_of_ != id) {
            clear_run_selection();
            runs.clear();
            runs_of_ = id;
            runs_read_error_ = read.error();
        }
        return std::move(read).error();
    }
    std::vector<Run> list = std::move(read).value();
    runs_of_ = id;
    runs_read_error_.reset();
    if (!show_archived) drop_archived_runs(list);
    // The run selection stays on the same run while it is listed; when it is gone, on the
    // run that takes its place, with that run's metrics and preview.
    const Run* before = current_run();
    const std::optional<std::string> selected_id = before ? std::optional<std::string>(before->id) : std::nullopt;
    const std::size_t at = selected_run_.value_or(0);
    std::vector<Run> old = std::exchange(runs, std::move(list));
    if (!selected_id) return {};
    if (const auto index = index_of_id(runs, *selected_id)) {
        selected_run_ = *index;
    } else if (const auto in_place = run_in_place_of(old, at, runs)) {
        (void)select_run(*in_place, RunLoad::PreviewAndLatestMetrics);
    } else {
        clear_run_selection();
    }
    return {};
}

Status AppState::refresh_live() {
    Status reloaded = reload_on_screen();
    if (reloaded.ok()) {
        stale_ = false;
        return reloaded;
    }
    refresh_failed(reloaded.error());
    return reloaded;
}

void AppState::refresh_failed(const Error& error) {
    if (stale_) return;
    stale_ = true;
    // Said once: the error of a selection that could not be read was notified when it
    // was selected, and its page shows it.
    const SelectionSummary::Unreadable* page = selection_summary.unreadable();
    if (!page || page->message != error.message()) notify_failure("Refresh", error);
}

Status AppState::reload_on_screen() {
    // The connections read a file the path no longer names, or one that is not a store.
    if (store_unusable_) return {};
    ReadSnapshot snapshot(db);
    // The records drawn on every frame follow the latest commits from here.
    store_cache_.sync(db);
    Status outcome;
    // Keeps the first error; every step runs whatever failed before it.
    const auto step = [&](Status done) {
        if (!done.ok() && outcome.ok()) outcome = std::move(done);
    };
    step(refresh_experiments());
    if (selected_experiment_) step(refresh_runs());
    step(refresh_selection_summary());
    if (selected_run_) {
        step(reload_run_preview_data(*selected_run_));
    } else if (const Experiment* experiment = current_experiment();
               experiment && !has_loaded_children(experiment->id)) {
        step(reload_leaf_preview_data());
    }
    // As our own delete does: a run gone from the store leaves the marks, the baseline and
    // the compared runs. A marked run moved to another experiment marks that one in the tree.
    unmark_gone_runs();
    refresh_marked_experiments();
    if (compare) step(reload_compare_data());
    return outcome;
}

}  // namespace quillet
