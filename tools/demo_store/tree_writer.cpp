// experiments, runs and run_params.
#include "ids_and_times.h"
#include "table_writers.h"

namespace quillet::demo {

// Writes every experiment before any run, so each run's experiment_id refers to a row already
// written. Each statement is prepared once and reset by run() after every row. Each run's params
// are inserted right after their run.
Status write_tree_and_runs(Connection& db, const StorePlan& plan, WrittenCounts& counts) {
    QTRY(auto experiment, Statement::prepare(db, "INSERT INTO experiments (id, path, name, parent_id, created_at, "
                                                 "metadata, status, node_type, tags, notes) VALUES "
                                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& e : plan.experiments) {
        // Held in a loop-scoped variable because bind keeps only a view of the text until run().
        std::string created = iso_time(e.created_ms);
        experiment.bind(1, std::string_view(e.id));
        experiment.bind(2, std::string_view(e.path));
        experiment.bind(3, std::string_view(e.name));
        experiment.bind(4, e.parent_id);
        experiment.bind(5, std::string_view(created));
        experiment.bind(6, e.metadata);
        experiment.bind(7, std::string_view(e.status));
        experiment.bind(8, e.node_type);
        experiment.bind(9, e.tags);
        experiment.bind(10, e.notes);
        QTRY_STATUS(experiment.run());
        ++counts.experiments;
    }

    QTRY(auto run, Statement::prepare(db, "INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, "
                                          "status, hostname, git_sha, tags, notes, total_steps) VALUES "
                                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QTRY(auto param, Statement::prepare(db, "INSERT INTO run_params (run_id, name, value) VALUES (?, ?, ?)"));
    for (const auto& r : plan.runs) {
        std::string started = iso_time(r.started_ms);
        std::optional<std::string> ended;
        // A run without an end time gets a NULL ended_at.
        if (r.ended_ms) ended = iso_time(*r.ended_ms);
        run.bind(1, std::string_view(r.id));
        // The run refers to its experiment by index, so this looks up that experiment's id in the
        // plan.
        run.bind(2, std::string_view(plan.experiments[r.experiment].id));
        run.bind(3, r.name);
        run.bind(4, r.config);
        run.bind(5, std::string_view(started));
        run.bind(6, ended);
        run.bind(7, std::string_view(r.status));
        run.bind(8, std::string_view(r.hostname));
        run.bind(9, std::string_view(r.git_sha));
        run.bind(10, r.tags);
        run.bind(11, r.notes);
        // An unset total_steps is bound as NULL through the optional overload.
        run.bind(12, r.total_steps);
        QTRY_STATUS(run.run());
        ++counts.runs;
        // Params go in the order stored in the plan, each under its run's id; duplicate names are
        // inserted as given.
        for (const auto& [name, value] : r.params) {
            param.bind(1, std::string_view(r.id));
            param.bind(2, std::string_view(name));
            param.bind(3, std::string_view(value));
            QTRY_STATUS(param.run());
            ++counts.run_params;
        }
    }
    return {};
}

}  // namespace quillet::demo
