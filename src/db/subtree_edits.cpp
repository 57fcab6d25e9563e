// The transactional edits: archiving an experiment subtree, deleting a run, and
// deleting an experiment subtree with everything that hangs off its runs.
//
// Each takes the write lock first (BEGIN IMMEDIATE) and reads the ids it acts on inside
// the transaction, so that a run or experiment the tracker adds at the same moment is
// either wholly part of the edit or wholly untouched.
#include <algorithm>
#include <unordered_set>

#include "db/db.h"
#include "db/edit_support.h"

namespace quillet {

using edit_support::EditedRecord;
using edit_support::execute;
using edit_support::execute_on_record;
using edit_support::read_ids;

namespace {

Result<sqlite::Transaction> begin_immediate(sqlite::Connection& connection) {
    return sqlite::Transaction::begin(connection, sqlite::Transaction::Kind::Immediate);
}

// The experiment and all its descendants along parent_id, breadth first: every
// experiment after its parent. The given id always comes first, whether or not such an
// experiment exists. An id met a second time (a cycle in the stored links) is not
// walked again, so the walk always ends.
Result<std::vector<std::string>> collect_subtree(sqlite::Connection& connection, std::string_view experiment_id) {
    std::vector<std::string> list{std::string(experiment_id)};
    std::unordered_set<std::string> seen{list.front()};
    for (std::size_t position = 0; position < list.size(); ++position) {
        QTRY(std::vector<std::string> children,
             read_ids(connection, "SELECT id FROM experiments WHERE parent_id = ?", list[position]));
        for (std::string& child : children) {
            if (seen.insert(child).second) list.push_back(std::move(child));
        }
    }
    return list;
}

// Everything that belongs to one run, short of the run row itself.
Status delete_run_dependents(sqlite::Connection& connection, std::string_view run_id) {
    QTRY_STATUS(execute(connection, "DELETE FROM scalar_metrics WHERE run_id = ?", run_id));
    QTRY_STATUS(execute(connection, "DELETE FROM curve_points WHERE run_id = ?", run_id));
    QTRY_STATUS(execute(connection, "DELETE FROM run_params WHERE run_id = ?", run_id));
    QTRY_STATUS(execute(connection, "DELETE FROM artifacts WHERE run_id = ?", run_id));
    return execute(connection,
                   "DELETE FROM lineage WHERE (parent_type = 'run' AND parent_id = ?) OR "
                   "(child_type = 'run' AND child_id = ?)",
                   run_id, run_id);
}

}  // namespace

Status Db::archive_experiment(const std::filesystem::path& db_path, std::string_view experiment_id) {
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    QTRY(sqlite::Transaction transaction, begin_immediate(connection));
    QTRY(std::vector<std::string> experiments, collect_subtree(connection, experiment_id));
    constexpr std::string_view archive_one = "UPDATE experiments SET status = 'archived' WHERE id = ?";
    for (std::size_t i = 0; i < experiments.size(); ++i) {
        const std::string& id = experiments[i];
        // The subtree's root comes first: when it is gone, the edit fails and nothing stays.
        if (i == 0) {
            QTRY_STATUS(execute_on_record(connection, EditedRecord::Experiment, archive_one, id));
        } else {
            QTRY_STATUS(execute(connection, archive_one, id));
        }
        QTRY_STATUS(execute(connection, "UPDATE runs SET status = 'archived' WHERE experiment_id = ?", id));
    }
    return transaction.commit();
}

Status Db::delete_run(const std::filesystem::path& db_path, std::string_view run_id) {
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    QTRY(sqlite::Transaction transaction, begin_immediate(connection));
    QTRY_STATUS(delete_run_dependents(connection, run_id));
    // The run's TODO items stay: they are the user's notes about it, not its data.
    QTRY_STATUS(execute_on_record(connection, EditedRecord::Run, "DELETE FROM runs WHERE id = ?", run_id));
    return transaction.commit();
}

Result<std::vector<std::string>> Db::delete_experiment(const std::filesystem::path& db_path,
                                                       std::string_view experiment_id) {
    QTRY(sqlite::Connection connection, open_write_connection(db_path));
    QTRY(sqlite::Transaction transaction, begin_immediate(connection));
    QTRY(std::vector<std::string> experiments, collect_subtree(connection, experiment_id));

    std::vector<std::string> runs;
    for (const std::string& id : experiments) {
        QTRY(std::vector<std::string> ids, read_ids(connection, "SELECT id FROM runs WHERE experiment_id = ?", id));
        runs.insert(runs.end(), std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end()));
    }

    for (const std::string& run_id : runs) {
        QTRY_STATUS(delete_run_dependents(connection, run_id));
        QTRY_STATUS(execute(connection, "DELETE FROM todos WHERE scope_type = 'run' AND scope_id = ?", run_id));
    }
    // Deepest first, so that every experiment goes after all its descendants.
    for (auto it = experiments.rbegin(); it != experiments.rend(); ++it) {
        const std::string& id = *it;
        QTRY_STATUS(execute(connection, "DELETE FROM runs WHERE experiment_id = ?", id));
        QTRY_STATUS(execute(connection, "DELETE FROM todos WHERE scope_type = 'experiment' AND scope_id = ?", id));
        QTRY_STATUS(execute(connection,
                            "DELETE FROM lineage WHERE (parent_type = 'experiment' AND parent_id = ?) OR "
                            "(child_type = 'experiment' AND child_id = ?)",
                            id, id));
        // The subtree's root goes last; when it was gone already, the whole edit rolls back.
        constexpr std::string_view delete_one = "DELETE FROM experiments WHERE id = ?";
        if (it + 1 == experiments.rend()) {
            QTRY_STATUS(execute_on_record(connection, EditedRecord::Experiment, delete_one, id));
        } else {
            QTRY_STATUS(execute(connection, delete_one, id));
        }
    }
    QTRY_STATUS(transaction.commit());
    return runs;
}

}  // namespace quillet
