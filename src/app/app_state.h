#pragma once
// AppState: the one mutable state of the interface. The main loop owns it; every
// view draws from a const AppState and changes it through its methods. Loaders and
// refreshes replace whole lists; when a read fails the list keeps its old contents
// and the error goes back to the caller, but for a newly selected experiment, whose runs
// list empties and whose summary says it could not be read: no panel shows one record's
// data under another's name.
//
// Every change of the selected experiment or run goes through the selection
// operations below, so that the tree, the detail panel, the shell and start-up
// select alike. Reloads keep the selection on the same records: refresh_experiments
// follows the selected experiment's id and refresh_runs the selected run's id. A record
// that is gone leaves the selection in its place (app/reselect.h): the next run or the
// last; the next sibling experiment, the last sibling or the parent, which the tree is
// asked to highlight (pending_select). Only an emptied list selects nothing. Read the
// selection through current_experiment() and current_run(), which check the index, never
// by indexing a list directly.
//
// The view and the focus change through the screen operations (back_to_explorer,
// open_compare, open_full_screen, focus_tree, ...), so that each way onto a screen leaves
// the same focus and data behind wherever it is taken.
//
// The view, the focus and the two selections are private, read through view(), focus(),
// selected_experiment() and selected_run(): the compiler, not a convention, keeps every
// change of them inside these operations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/compare.h"
#include "app/curves.h"
#include "app/experiment_list.h"
#include "app/frame_measures.h"
#include "app/lineage.h"
#include "app/lineage_tree.h"
#include "app/modes.h"
#include "app/popups.h"
#include "app/run_order.h"
#include "app/selection_summary.h"
#include "app/session.h"
#include "app/store_cache.h"
#include "artifact.h"
#include "config/config.h"
#include "db/db.h"
#include "error.h"
#include "model.h"
#include "tui/geometry.h"

namespace quillet {

// Returns the element at an optional index, or null when absent or out of range.
template <typename T>
const T* checked_at(const std::vector<T>& list, const std::optional<std::size_t>& index) {
    if (!index || *index >= list.size()) return nullptr;
    return &list[*index];
}
template <typename T>
T* checked_at(std::vector<T>& list, const std::optional<std::size_t>& index) {
    if (!index || *index >= list.size()) return nullptr;
    return &list[*index];
}

// The index of the first element whose id is `id`, or nothing when none has it.
template <typename T>
std::optional<std::size_t> index_of_id(const std::vector<T>& list, const std::string& id) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.id == id; });
    if (found == list.end()) return std::nullopt;
    return static_cast<std::size_t>(found - list.begin());
}
// The same for the loaded experiments, from the list's index.
inline std::optional<std::size_t> index_of_id(const ExperimentList& list, const std::string& id) {
    return list.index_of(id);
}

// What select_run loads for the newly selected run besides its preview, which every
// selection loads: a panel never shows one run's title over another run's data.
enum class RunLoad : std::uint8_t {
    Preview,                  // scrolls to the top, then the run's preview
    PreviewAndLatestMetrics,  // and latest_metrics of the run (empty when the read fails)
};

// What the live refresh found at the store's path on one tick (AppState::check_store_file).
enum class StoreFileCheck : std::uint8_t {
    Unchanged,  // the file that was opened: the data version tells whether to reload
    Reopened,   // another file, or this one rewritten outside SQLite: opened anew and reloaded
    Unusable,   // no file, or one that is not a store: nothing read or written, the screen stale
};

class AppState {
public:
    // Builds the whole start state from the store: session.json, config.toml, the
    // experiment list, the run count, the five most recent runs and the leaf count.
    // Fails with the first of the four database reads that failed.
    static Result<AppState> create(Db db, std::filesystem::path store_dir);

    AppState(AppState&&) = default;
    AppState& operator=(AppState&&) = default;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // ---- the view, the focus and the selections, read-only ----
    ViewMode view() const { return view_; }
    Focus focus() const { return focus_; }
    // Indexes into experiments and runs; absent when nothing is selected.
    const std::optional<std::size_t>& selected_experiment() const { return selected_experiment_; }
    const std::optional<std::size_t>& selected_run() const { return selected_run_; }

    // ---- checked access to the selections ----
    const Experiment* current_experiment() const { return checked_at(experiments.all(), selected_experiment_); }
    const Run* current_run() const { return checked_at(runs, selected_run_); }
    // True when some loaded experiment has this id as its parent.
    bool has_loaded_children(const std::string& experiment_id) const;
    // The path of quillet.db in the store directory, for the write functions.
    std::filesystem::path db_path() const;

    // ---- selection: the one way to change what is selected ----
    // Selects the first loaded experiment with this id and reloads its runs (a read error
    // is dropped and keeps the old list). The run selection and latest_metrics are cleared
    // first, so the new runs never inherit an index. False, and nothing changed, when no
    // loaded experiment has the id.
    bool select_experiment(const std::string& id);
    // The tree's follow step after a move: nothing selected for an absent id; else
    // select_experiment, the selection summary and, for a leaf, the scrolls to the top and
    // its leaf preview. Another experiment's page (or the overview) shows from its top. An
    // id that is not loaded changes nothing. Read errors are dropped.
    void follow_tree_selection(const std::optional<std::string>& id);
    // Selects runs[index] with its preview, and its latest metrics when `load` says so (errors
    // dropped; a preview that cannot be read leaves none rather than another run's). False,
    // with the run selection cleared, when the index is outside `runs`.
    bool select_run(std::size_t index, RunLoad load);
    // The first run of `runs` with this id; as select_run. Not listed: no run selected.
    bool select_run_by_id(const std::string& id, RunLoad load);
    // A jump from a search hit, a model or a lineage node: selects the experiment with its
    // selection summary, asks the tree to open its ancestors and select it on the next frame
    // (pending_select), and selects the run with its preview when it is among the
    // experiment's runs; otherwise no run is selected and a leaf shows its preview, as after a
    // move in the tree. False, nothing changed, when the experiment is not loaded (a hidden
    // archived one).
    bool jump_to_run(const std::string& experiment_id, const std::string& run_id);
    // The same for an experiment, selecting its last (most recently started) run when it
    // has runs.
    bool jump_to_experiment(const std::string& experiment_id);
    // Reads the stored run and jumps to it (jump_to_run), then shows the explorer with the
    // detail panel focused; a run of a hidden experiment still switches, selecting nothing.
    // False, and nothing changed, when the run cannot be read or is not stored.
    bool open_run_in_explorer(const std::string& run_id);
    // The detail panel takes the focus; when no run is selected, the last of `runs` (the
    // most recently started) is, with its preview.
    void focus_detail();
    // No run selected: selected_run() absent and latest_metrics emptied.
    void clear_run_selection();
    // Nothing selected: no experiment, no run, runs and latest_metrics emptied.
    void clear_selection();

    // ---- the screen: the one way to change the view and the focus ----
    // The explorer shown again with `focus`: Esc in the detail panel, the registry and the
    // lineage leave the tree focused; a search hit leaves the detail panel focused. The
    // selection is not touched (focus_detail is the move that also selects a run).
    void back_to_explorer(Focus focus);
    // The explorer shown again with the focus where it was: Esc in the TODO view.
    void back_to_explorer_keeping_focus();
    // The explorer's Detail view with the detail panel focused (focus_detail): Enter on a
    // leaf, once its runs are loaded.
    void show_detail_view();
    // Enter and Right on a leaf: follows the tree onto the experiment, selects its most
    // recently started run with its preview and latest metrics, and shows the Detail view.
    // False, nothing changed, when no loaded experiment has the id.
    bool open_leaf_runs(const std::string& experiment_id);
    // Loads the data of a full-screen list view and shows it: Registry (load_registry_data),
    // Todo (load_todo_data) or Lineage (load_lineage_data). A failed load keeps the old list
    // and the view is still shown; the focus stays. Any other mode changes nothing: compare
    // and diff open through open_compare, the explorer through back_to_explorer.
    void open_full_screen(ViewMode mode);
    // The tree takes the focus.
    void focus_tree();

    // ---- compare and diff ----
    // What open_compare does when the compare data cannot be loaded. Either way the view
    // stays as it was, and compare keeps what it held (the data is replaced only by a
    // complete load).
    enum class CompareLoadFailure : std::uint8_t {
        Notify,  // "Compare failed: {message}" or "Diff failed: {message}": the tree's c and d
        Quiet,   // nothing shown: the detail panel's c and d
    };
    // Opens the compare (mode Compare) or the diff (mode Diff) of the marked runs: reloads
    // the compare data, scrolls it to the top and shows the view. Needs two marks: with
    // fewer, or any other mode, nothing changes. True when the view is shown.
    bool open_compare(ViewMode mode, CompareLoadFailure on_failure);
    // Between compare and diff (mode Compare or Diff) over the compare data already loaded,
    // scrolled to the top; nothing is reloaded, and any other mode changes nothing. Callers
    // check the marks the switch needs.
    void show_compare_as(ViewMode mode);
    // Leaves compare or diff: the explorer with the tree focused, the compare data dropped.
    void leave_compare();

    // ---- after an edit ----
    // After every edit of ours, whether it wrote or failed (a record gone meanwhile must
    // leave the screen), and after a change of show_archived: reloads in one read state
    // everything on screen that shows a record, so the next frame shows the store's truth:
    // experiments, runs, the selection summary, the preview, the marks (those of runs no
    // longer stored are dropped), the marked experiments and the compare data when loaded.
    // Every step runs whatever failed before it; a list whose read fails keeps what it held
    // (errors dropped).
    void refresh_after_edit();
    // The error notification of a failed action: "{action} failed: {message}", e.g.
    // notify_failure("Rename", error) gives "Rename failed: disk I/O error".
    void notify_failure(std::string_view action, const Error& error);

    // ---- records the views look up while drawing ----
    // Db::get_run, Db::get_experiment and Db::has_running_runs through the store cache: a
    // frame over an unchanged store runs no statement; the program's own edits are seen at
    // the next lookup, the tracker's commits at the live refresh that notices them.
    Result<std::optional<Run>> stored_run(const std::string& id) const;
    Result<std::optional<Experiment>> stored_experiment(const std::string& id) const;
    Result<bool> any_run_running() const;
    // Moves whenever the records looked up while drawing may have changed (the store cache
    // dropped them); synced as a lookup syncs. A view keeps what it made of looked-up records
    // (ListMemo) while this stays the same.
    std::uint64_t stored_records_generation() const;
    // False only when the store holds no row of the table with this id (deleted meanwhile);
    // a read that fails counts as stored, so nothing is dropped on a guess.
    bool record_is_stored(EditTable table, const std::string& id) const;

    // ---- notifications ----
    void notify(NotificationLevel level, const std::string& message);
    void notify(NotificationLevel level, std::string&& message);
    void notify(NotificationLevel level, const char* message) { notify(level, std::string(message)); }
    // How many notifications have been posted so far: taken before an operation whose
    // reloads may notify an error, for confirm_unless_failed.
    std::uint64_t notifications_posted() const { return notifications_posted_; }
    // Posts the Ok confirmation of an operation begun when notifications_posted() was
    // `posted_before`, unless an error notified since is still shown: "Deleted ..." never
    // hides the error of the reload that followed the delete.
    void confirm_unless_failed(std::uint64_t posted_before, std::string message);

    // ---- refreshes ----
    Status refresh_experiments();
    // The runs of the selected experiment. When the read fails, a reload of the same
    // experiment keeps what it listed; a newly selected one lists nothing (never the runs of
    // the experiment selected before), and its summary says it could not be read.
    Status refresh_runs();
    // Reloads what is on screen after another process wrote: experiments, runs, selection
    // summary, preview, the marks of runs no longer stored dropped, the marked experiments,
    // compare data. Every step runs whatever failed before it, so one unreadable record
    // freezes only what shows it; returns the first error. While it fails the screen is
    // stale (is_stale), notified once on entering as "Refresh failed: {message}" (not when
    // the error is the one the page of an unreadable selection shows, notified when it was
    // selected); the first refresh that succeeds ends it.
    Status refresh_live();
    // True while the last live refresh failed, or the store's path names no store: some
    // panel may show the store as it was.
    bool is_stale() const { return stale_ || store_unusable_; }
    // The live refresh's failure outside refresh_live (the data version could not be read):
    // the screen is stale, notified once as "Refresh failed: {message}".
    void refresh_failed(const Error& error);

    // ---- the store file ----
    // One stat of db_path() against the file the connections read. The file gone: the screen
    // goes stale, notified once as "Store removed: {path}", and nothing is read or written
    // until a file is there again. Another file there (or any file after one was gone, since
    // a new file may take the old inode): reopen_store, said once as "Store replaced:
    // {path}". The same file with other contents while no commit moved the data version
    // (written over without SQLite, a backup copied back): reopen_store, quietly. A file that
    // is not a store: stale, notified once as "Store unreadable: {error}", nothing written
    // into it, and tried again on every tick. No check for a store opened by URI.
    StoreFileCheck check_store_file();
    // Opens the store at db_path() anew, as a fresh start does (Db::open: new connections),
    // drops every store read kept and the preview, and reloads the screen keeping the
    // selection, the marks and the view where their records are still stored (the list of a
    // full-screen view too). Fails with the open's error, the old connections kept.
    Status reopen_store();

    // ---- session ----
    // Writes session.json from the current state; every failure is ignored.
    void save_session(const std::string& detail_tab) const;
    Session session_snapshot(const std::string& detail_tab) const;

    // ---- preview of one run ----
    // The preview of runs[index]. When it cannot be read, the preview of that same run is
    // kept and another run's is cleared.
    Status reload_run_preview_data(std::size_t index);
    Status reload_leaf_preview_data();
    // No preview: the lists emptied, no table, preview_run absent.
    void clear_preview();
    Status load_all_metric_histories(const std::string& run_id);
    void load_first_table();

    // ---- compare ----
    Status reload_compare_data();

    // ---- marks, deletes, registry, TODOs ----
    // Every change of marked_runs ends with marks_changed(): a baseline that is no longer
    // marked is dropped, selection_cursor stays on a mark (0 with none), the marked
    // experiments are refreshed, and with no mark left the window's focus goes back to the
    // tree and a compare or diff view back to the explorer, its compare data dropped.
    void marks_changed();
    // Remove every copy of the ids, then marks_changed().
    void unmark_run(const std::string& id);
    void unmark_run(const std::vector<std::string>& ids);
    // Unmarks marked_runs[index] (nothing when out of range), as the selection window does,
    // then, in the compare or diff view, reloads the compare data and scrolls it to the top
    // (a failed reload is dropped).
    void unmark_run_at(std::size_t index);
    // Unmarks every marked run that the store no longer holds (a lookup that fails keeps its
    // mark): every reload of the screen does, so a run deleted by another process, or gone
    // before a delete of ours failed, leaves the marks as a run we deleted does.
    void unmark_gone_runs();
    // marked_experiments becomes the experiments that hold the marked runs in the store now
    // (a run whose lookup fails marks none): after every change of the marks and every
    // reload of the screen, so a marked run another process moved marks its new experiment.
    void refresh_marked_experiments();

    // ---- the baseline of the diff ----
    // The baseline is a marked run, known by id, so that removing other marks or a
    // compared run that went missing never moves it onto another run. The window's star
    // and the diff both read it through these.
    // Makes marked_runs[mark] the baseline (nothing when out of range).
    void set_baseline(std::size_t mark);
    // The index into marked_runs of the baseline: the chosen run while it is marked and,
    // while compare data is loaded, among the compared runs; otherwise the first mark that
    // is. 0 without marks.
    std::size_t baseline_mark() const;
    // The index into compare->runs of that run; 0 when there is none.
    std::size_t baseline_compared() const;

    // ---- the selection window: where it stands, and its focus ----
    // The window takes the focus only while it is drawn: it has marks and the last frame
    // found room for it.
    bool selection_can_focus() const { return !marked_runs.empty() && !selection_window_.empty(); }
    // Gives the window the focus when it can take it; false, nothing changed, otherwise.
    bool focus_selection();
    // Where the window stands on the screen of the frame being drawn, empty when it is not
    // drawn: the bodies it is drawn over end in as many empty rows as it covers of them.
    tui::Rect selection_window() const { return selection_window_; }
    // Written by every frame before it draws (the layout's settle step). A window that is
    // not drawn gives its focus back to the tree.
    void set_selection_window(tui::Rect window);

    // ---- what a frame measured ----
    // The last step of every frame, after drawing: keeps the heights the scroll keys clamp
    // against (summary, Info tab, compare body, help) with the offsets those texts were drawn
    // from (within their content), and the run lists' scrolls and differing keys, for what
    // was drawn; what was not drawn keeps its old values.
    void apply_frame(FrameMeasures measured);
    Status delete_run(const std::string& id);
    Status delete_experiment(const std::string& id);
    // Asks whether to delete this experiment's subtree. The question says "and all
    // descendants" when the store holds child experiments or runs of it (archived ones
    // included), or when that cannot be read: the user must know what goes.
    void ask_delete_experiment(const Experiment& experiment);
    Status load_registry_data();
    Status load_todo_data();
    // Ids from the root down to the experiment, following parent_id through the
    // loaded experiments; ends on a cycle.
    std::vector<std::string> experiment_id_path(const std::string& id) const;

    // ---- selection summary and lineage ----
    // Rebuilds selection_summary for the selection. When a read fails (this one, or the runs
    // read of a newly selected experiment), a rebuild for the same selection keeps what it
    // showed (the page saying it could not be read takes the experiment's current name and
    // the error); for a new selection the summary becomes Unreadable with the error's message,
    // notified once as "Read failed: {message}", so that nothing of the previous selection
    // stays under the new one's name.
    Status refresh_selection_summary();
    Status load_lineage_data();
    // Replaces the lineage graph, lays it out anew into lineage_tree and puts the cursor on
    // the first node; load_lineage_data ends with it.
    void replace_lineage(std::vector<LineageEdge> edges, std::vector<LineageNode> nodes);

    // ---- fields ----
    // Dialog and store
    std::optional<DeleteConfirmState> delete_confirm;
    std::filesystem::path store_dir;
    Config config;

    // Loaded lists
    ExperimentList experiments;
    std::vector<Run> runs;
    std::vector<std::string> marked_runs;
    std::vector<ScalarMetric> latest_metrics;
    std::vector<Artifact> artifacts;
    std::vector<RunParam> run_params;
    std::vector<CurveSeries> metric_histories;
    std::vector<Model> models;
    std::vector<LineageEdge> lineage_edges;
    std::vector<LineageNode> lineage_nodes;
    LineageTree lineage_tree;  // the layout of lineage_edges and lineage_nodes
    std::vector<Todo> todos;

    // The run the preview (metric_histories, run_params, artifacts, the preview table) is
    // of; absent when there is none. It is the selected run whenever one is selected.
    std::optional<std::string> preview_run;

    // Preview table
    std::optional<TableData> preview_table;
    std::optional<std::string> preview_table_key;  // artifact id of preview_table
    std::optional<std::pair<std::string, std::string>> preview_axes;  // (rows, cols)
    std::optional<std::string> preview_table_name;

    // Compare data, popups and inputs (absent means closed)
    std::optional<CompareData> compare;
    std::optional<RunPickerState> run_picker;
    std::optional<RunBrowserState> run_browser;
    std::optional<RunRenameState> run_rename;
    std::optional<ArchiveConfirmState> archive_confirm;
    std::optional<Notification> notification;
    std::optional<std::string> todo_input;
    std::optional<std::pair<TodoScopeKind, std::optional<std::string>>> todo_pending_scope;
    std::optional<TodoScopePicker> todo_scope_picker;
    std::optional<std::string> pending_select;
    std::optional<SearchState> search;
    std::optional<TagPickerState> tag_picker;
    std::optional<NoteInputState> note_input;

    // Summary, database and marks
    SelectionSummary selection_summary;
    Db db;
    std::set<std::string> marked_experiments;

    // Counters
    std::uint64_t summary_content_height = 0;
    std::uint64_t summary_viewport_height = 0;
    std::uint64_t info_content_height = 0;
    std::uint64_t info_viewport_height = 0;
    std::size_t help_scroll = 0;  // first row of the help's text shown
    std::size_t help_content_height = 0;
    std::size_t help_viewport_height = 0;
    std::optional<std::string> baseline_run;  // the run chosen by b; absent: the first mark
    std::size_t selection_cursor = 0;  // index into marked_runs
    std::size_t registry_cursor = 0;
    std::size_t lineage_cursor = 0;
    std::size_t todo_cursor = 0;
    std::int64_t last_data_version = 0;

    // Scrolls
    std::uint16_t summary_scroll = 0;
    std::uint16_t info_scroll = 0;

    // Flags and enumerations
    bool show_help = false;
    bool pending_g = false;
    bool show_archived = false;
    TodoFilter todo_filter = TodoFilter::All;

private:
    AppState(Db db, std::filesystem::path store_dir, Config config);

    // Written only by the selection and screen operations; read through the accessors.
    std::optional<std::size_t> selected_experiment_;
    std::optional<std::size_t> selected_run_;
    Focus focus_ = Focus::Tree;
    ViewMode view_ = ViewMode::Explorer;
    tui::Rect selection_window_;
    // Db::get_latest_metrics through the store cache, once it has been synced.
    Result<std::vector<ScalarMetric>> latest_metrics_of(const std::string& run_id);

    // Store reads kept while the data version stays the same (the selection summary, the
    // run lists, the latest metrics, the previews and the records looked up while drawing;
    // drawing takes a const state, and keeping a read changes nothing it shows).
    mutable StoreCache store_cache_;
    // The index into compare->runs of the run with this id, when compare data is loaded.
    std::optional<std::size_t> compared_index(const std::string& run_id) const;
    bool select_jump_target(const std::string& experiment_id);
    // select_experiment, then the selection summary; false, nothing changed, when the id is
    // not loaded.
    bool select_experiment_with_summary(const std::string& id);
    // With no run selected and a leaf experiment selected: the scrolls to the top and the
    // leaf's preview. A parent keeps its scrolls and preview. Each selection loads one
    // preview: the selected run's, or this one.
    void preview_leaf_without_run();
    // The experiment `runs` was read for (absent: none), and, when that experiment was newly
    // selected and its runs could not be read, the error (runs then lists nothing).
    std::optional<std::string> runs_of_;
    std::optional<Error> runs_read_error_;
    // The selection selection_summary was built for: an experiment id, absent for the overview.
    std::optional<std::string> summary_of_;
    // The Parent or Leaf summary of `e`, replacing selection_summary once every read succeeded.
    Status build_selection_summary(const Experiment& e);
    // The summary of e's own runs (the loaded `runs`): a leaf's, and a parent's own_runs.
    Result<LeafSummary> build_own_runs_summary(const Experiment& e);
    // A summary read for `target` (an experiment id, absent for the overview) failed with
    // `error`: the summary stays when it is already of that selection (an Unreadable page
    // taking the name and message given now, not notified again), else it becomes Unreadable
    // and the error is notified. Returns the error.
    Status summary_read_failed(const std::optional<std::string>& target,
                               const std::optional<std::string>& experiment_name, Error error);
    // What refresh_live and refresh_after_edit reload, in one read state: every step is tried
    // and the first error returned.
    Status reload_on_screen();
    bool stale_ = false;  // the last live refresh failed
    // The store file as the last tick found it, whether a tick found no file since the open,
    // and, while the path names no store, the notice last given for it.
    std::optional<StoreFileStamp> store_file_seen_;
    bool store_gone_since_open_ = false;
    bool store_unusable_ = false;
    std::optional<std::string> store_unusable_notice_;
    // The screen goes stale for an unusable store, notified when the notice is new.
    void store_unusable(NotificationLevel level, std::string notice);
    std::uint64_t notifications_posted_ = 0;  // by notify, for confirm_unless_failed
};

}  // namespace quillet
