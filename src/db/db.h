#pragma once
// The program's handle on the tracker database. One read-only connection for the
// program's life serves every read; each edit opens its own write connection by path.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/edit_table.h"
#include "db/sqlite.h"
#include "db/store_file.h"
#include "error.h"
#include "model.h"

namespace quillet {

// Opens the short-lived read-write connection of one edit: the file must be a store
// (probe_store; its error otherwise); WAL journal and foreign keys are switched on.
Result<sqlite::Connection> open_write_connection(const std::filesystem::path& db_path);

// How many write connections this process has opened so far. Every edit of the program's
// own opens one, so a reader that sees the count unchanged knows that none of our edits has
// committed since it last looked (the tracker's commits it must learn from the data version).
std::uint64_t write_connections_opened();

class Db {
public:
    // Opens an existing quillet.db (never creates one), adds the experiments
    // table's tags and notes columns when missing, and keeps a read-only connection.
    // A file that is not a store fails with probe_store's error, nothing written into it.
    static Result<Db> open(const std::filesystem::path& db_path);

    Db(Db&&) noexcept;
    Db& operator=(Db&&) noexcept;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    // ---- polls
    // Changes whenever another connection (the tracker, or one of our edits) commits.
    Result<std::int64_t> data_version() const;
    // Whether any run has the status "running"; the answer is kept until the data version moves.
    Result<bool> has_running_runs() const;

    // ---- experiments and runs
    Result<std::int64_t> count_all_runs() const;
    Result<std::vector<Experiment>> list_experiments() const;  // by created_at
    Result<std::optional<Experiment>> get_experiment(std::string_view id) const;
    Result<std::vector<Run>> list_runs(std::string_view experiment_id) const;  // by started_at
    Result<std::optional<Run>> get_run(std::string_view id) const;
    // True when some experiment names this one as its parent or some run belongs to it,
    // archived ones included: deleting it then deletes more than its own row.
    Result<bool> experiment_has_contents(std::string_view id) const;
    Result<std::vector<Run>> recent_runs(std::int64_t limit) const;  // newest first; negative: all

    // ---- search: experiment hits (at most 20) then run hits (at most 20)
    Result<std::vector<SearchResult>> search(std::string_view query) const;

    // ---- models, lineage, artifacts, params, TODO items
    Result<std::vector<Model>> list_models() const;  // by name, then version
    Result<std::optional<Model>> get_model(std::string_view id) const;
    Result<std::vector<LineageEdge>> list_all_lineage() const;  // by created_at
    Result<std::vector<Artifact>> list_artifacts(std::string_view run_id) const;  // by created_at
    Result<std::vector<RunParam>> list_run_params(std::string_view run_id) const;  // by name
    // No scope type: every item (the scope id is then ignored). By priority descending, then created_at.
    Result<std::vector<Todo>> list_todos(const std::optional<TodoScope>& scope_type,
                                         std::optional<std::string_view> scope_id) const;

    // ---- metrics, curves, counts and aggregates
    // The run's final rows: for each metric name, every row at its largest non-NULL step.
    Result<std::vector<ScalarMetric>> get_latest_metrics(std::string_view run_id) const;
    Result<std::vector<std::string>> list_curve_names(std::string_view run_id) const;  // by name
    Result<std::vector<CurvePoint>> list_curve_points(std::string_view run_id,
                                                      std::string_view curve_name) const;  // by step
    // The same rows and column rules as list_curve_points (a bad wall_time still fails
    // the read), kept as step and value only: the cheap form for long curves.
    Result<std::vector<SeriesPoint>> list_curve_series(std::string_view run_id,
                                                       std::string_view curve_name) const;  // by step
    // Experiments that are no experiment's parent, over the whole store.
    Result<std::int64_t> count_leaf_experiments() const;
    // Leaf experiments strictly below the path.
    Result<std::int64_t> count_descendant_experiments(std::string_view path) const;
    // Runs of the experiment at the path and of every experiment below it.
    Result<std::int64_t> count_runs_for_subtree(std::string_view path) const;
    Result<std::vector<StatusCount>> runs_by_status_for_subtree(std::string_view path) const;
    // One entry per direct child (by name), with the run count of the child's subtree.
    Result<std::vector<ChildRunCount>> run_counts_by_child(std::string_view parent_id) const;
    // Statistics of the final values of the experiment's own runs, by metric name.
    Result<std::vector<MetricAggregate>> aggregate_final_metrics(std::string_view experiment_id) const;
    // Per direct child (pooled by child name) and metric: the smallest and largest final
    // value in the child's subtree. By metric name, then child name.
    Result<std::vector<ChildBest>> child_best_metrics(std::string_view parent_id) const;
    Result<std::int64_t> count_unique_configs(std::string_view experiment_id) const;

    // ---- edits: each opens its own write connection on `db_path` (defined with the edits,
    // src/db/edits.cpp, subtree_edits.cpp, todo_edits.cpp)
    // An edit of a record that no row has the id of (deleted meanwhile) writes nothing and
    // fails with "the run no longer exists", "the experiment no longer exists" or "the TODO
    // item no longer exists", never with success.
    static Status rename_run(const std::filesystem::path& db_path, std::string_view run_id,
                             std::string_view new_name);
    // Stores the text as given; the program's own status edits come through edit_run_status
    // and unarchive_item, which write only the known texts.
    static Status set_status(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                             std::string_view status);
    static Status update_tags(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                              std::string_view tags);
    // Appends under the write lock, so a note another process adds meanwhile stays.
    static Status append_note(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                              std::string_view note);
    static Status replace_notes(const std::filesystem::path& db_path, EditTable table, std::string_view id,
                                std::string_view notes);
    // The run's status becomes "completed", the experiment's "active"; only that one row
    // changes, never an experiment's descendants or runs.
    static Status unarchive_item(const std::filesystem::path& db_path, EditTable table, std::string_view id);
    // The status edits the program makes to a run: set_status with the edit's known text,
    // or unarchive_item for Unarchive.
    static Status edit_run_status(const std::filesystem::path& db_path, std::string_view run_id, RunStatusEdit edit);
    // The record's notes alone ("" for NULL), read on a write connection of its own before
    // the editor hand-off replaces them; no other column is read, so a bad value elsewhere
    // in the row does not matter. A missing record fails as a gone one does ("the run no
    // longer exists", "the experiment no longer exists").
    static Result<std::string> read_notes(const std::filesystem::path& db_path, EditTable table,
                                          std::string_view id);
    // The same edits given the table's text form, which must be exactly "runs" or
    // "experiments": any other text stops the program (edit_table_from_name).
    static Status set_status(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                             std::string_view status);
    static Status update_tags(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                              std::string_view tags);
    static Status append_note(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                              std::string_view note);
    static Status replace_notes(const std::filesystem::path& db_path, std::string_view table, std::string_view id,
                                std::string_view notes);
    static Status unarchive_item(const std::filesystem::path& db_path, std::string_view table, std::string_view id);
    // The three subtree edits run in one transaction that takes the write lock first and
    // reads the ids it acts on inside it; any failure, a gone subtree root among them, rolls
    // the whole edit back.
    // Archives the experiment, its descendants along parent_id, and all their runs.
    static Status archive_experiment(const std::filesystem::path& db_path, std::string_view experiment_id);
    // Deletes the run with its metrics, curves, params, artifact rows and lineage edges;
    // its TODO items and any model naming it stay.
    static Status delete_run(const std::filesystem::path& db_path, std::string_view run_id);
    // Deletes the experiment subtree with its runs as above, plus the TODO items scoped
    // to those runs and experiments. Returns the ids of the deleted runs, breadth first.
    static Result<std::vector<std::string>> delete_experiment(const std::filesystem::path& db_path,
                                                              std::string_view experiment_id);
    // The new item's id is a ULID; created_at comes from the schema's default. An experiment
    // or run scope with an id must name a stored experiment or run when the item is written
    // (one transaction under the write lock); else nothing is written and the add fails with
    // "the experiment no longer exists" or "the run no longer exists". Other scopes are
    // stored unchecked.
    static Status add_todo(const std::filesystem::path& db_path, std::string_view content, std::int64_t priority,
                           const TodoScope& scope_type, std::optional<std::string_view> scope_id);
    // Flips done (0 becomes 1, anything else 0) under the write lock; returns the new
    // state. A missing item fails with "the TODO item no longer exists".
    static Result<bool> toggle_todo(const std::filesystem::path& db_path, std::string_view id);
    static Status set_todo_priority(const std::filesystem::path& db_path, std::string_view id,
                                    std::int64_t priority);
    static Status delete_todo(const std::filesystem::path& db_path, std::string_view id);

    // The read-only connection, for the store layer's own helpers and tests.
    sqlite::Connection& read_connection() const { return *connection_; }
    // The file the connections read, as it was once opened; nothing for a URI path.
    const std::optional<StoreFileStamp>& opened_file() const { return opened_file_; }

private:
    Db(sqlite::Connection connection, std::optional<StoreFileStamp> opened_file);

    std::unique_ptr<sqlite::Connection> connection_;
    std::optional<StoreFileStamp> opened_file_;
    struct RunningCache {
        std::int64_t data_version = 0;
        bool running = false;
        bool valid = false;
    };
    mutable RunningCache running_cache_;
};

}  // namespace quillet
