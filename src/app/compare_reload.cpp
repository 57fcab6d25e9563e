// Building the compare data from the marked runs. Nothing of a partial build is
// kept: the new data replaces `compare` only when every read succeeded.
#include <algorithm>
#include <set>
#include <unordered_set>

#include "app/app_state.h"
#include "app/read_snapshot.h"
#include "app/curve_reads.h"
#include "app/json_text.h"
#include "app/list_labels.h"
#include "app/table_files.h"
#include "config/info.h"

namespace quillet {
namespace {

// A mark names a run, or an experiment whose latest completed run (else its last
// run) stands for it. Nothing when it names neither.
Result<std::optional<Run>> resolve_mark(const Db& db, const std::string& id) {
    QTRY(std::optional<Run> run, db.get_run(id));
    if (run) return run;
    QTRY(std::vector<Run> of_experiment, db.list_runs(id));
    if (of_experiment.empty()) return std::optional<Run>{};
    for (auto it = of_experiment.rbegin(); it != of_experiment.rend(); ++it) {
        if (it->status.is_completed()) return std::optional<Run>{std::move(*it)};
    }
    return std::optional<Run>{std::move(of_experiment.back())};
}

// A compared run as a list record: its label (run_label) after its experiment's name, which
// its experiment's whole path replaces where the list asks for it (labels_apart), or the run's
// label alone when its experiment is gone.
ListRecord compared_record(const Run& run, const std::optional<Experiment>& experiment) {
    if (!experiment) return ListRecord{run.id, run_label(run), {}};
    return ListRecord{run.id, run_label(run), path_components(experiment->path), experiment->name};
}

Result<CompareRunData> load_compared_run(const Db& db, const std::filesystem::path& store_dir, Run run,
                                         std::vector<ListRecord>& records) {
    CompareRunData data;
    QTRY(std::optional<Experiment> experiment, db.get_experiment(run.experiment_id));
    records.push_back(compared_record(run, experiment));
    QTRY(data.latest_metrics, db.get_latest_metrics(run.id));
    QTRY(data.params, db.list_run_params(run.id));
    if (run.config) data.config = parse_json_limited(*run.config);
    QTRY(std::vector<Artifact> artifacts, db.list_artifacts(run.id));
    QTRY(data.curve_series, read_curve_series(db, run.id));
    for (const Artifact& artifact : artifacts) {
        if (!artifact.kind.is_matrix()) continue;
        auto table = load_store_table(store_dir, artifact.rel_path);
        if (!table.ok()) continue;  // an unreadable table is left out
        data.matrix_tables.push_back(MatrixTable{artifact.name, std::move(table).value(),
                                                 axis_labels_from_metadata(artifact.metadata)});
    }
    data.run = std::move(run);
    return data;
}

// Each text once, in first-seen order, then sorted byte-wise.
class NameUnion {
public:
    void add(const std::string& name) {
        if (seen_.insert(name).second) names_.push_back(name);
    }
    std::vector<std::string> sorted() && {
        std::sort(names_.begin(), names_.end());
        return std::move(names_);
    }
    std::vector<std::string> take() && { return std::move(names_); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> names_;
};

}  // namespace

Status AppState::reload_compare_data() {
    const std::vector<std::string> marks = marked_runs;
    CompareData built;
    std::vector<ListRecord> records;
    {
        ReadSnapshot snapshot(db);
        std::unordered_set<std::string> seen_runs;
        for (const std::string& id : marks) {
            QTRY(std::optional<Run> run, resolve_mark(db, id));
            if (!run) continue;
            if (!seen_runs.insert(run->id).second) continue;  // a run is compared once
            QTRY(CompareRunData data, load_compared_run(db, store_dir, std::move(*run), records));
            built.runs.push_back(std::move(data));
        }
    }

    std::vector<ListLabel> labels = labels_apart(records);
    for (std::size_t i = 0; i < built.runs.size(); ++i) {
        built.runs[i].label = std::move(labels[i].text);
        built.runs[i].run_from = labels[i].own_from;
    }

    NameUnion metrics, params, tables, curves;
    std::vector<ConfigKey> config_keys;
    std::set<std::vector<std::string>> config_seen;
    for (const CompareRunData& r : built.runs) {
        for (const ScalarMetric& m : r.latest_metrics) metrics.add(m.name);
        for (const RunParam& p : r.params) params.add(p.name);
        if (r.config) collect_config_keys(*r.config, config_keys, config_seen);
        for (const MatrixTable& t : r.matrix_tables) tables.add(t.name);
        for (const CurveSeries& c : r.curve_series) curves.add(c.first);
    }
    built.metric_keys = std::move(metrics).take();
    sort_metrics(built.metric_keys, config.metrics.order);
    built.param_keys = std::move(params).sorted();
    std::erase_if(config_keys,
                  [&](const ConfigKey& key) { return !key_passes_filters(key.text, config.info.fields); });
    std::sort(config_keys.begin(), config_keys.end());
    built.config_keys = std::move(config_keys);
    built.table_names = std::move(tables).sorted();
    built.curve_names = std::move(curves).sorted();
    index_compare_rows(built);

    if (compare) {
        built.viewport_height = compare->viewport_height;
        built.scroll = compare->scroll;
    }
    compare = std::move(built);
    return {};
}

}  // namespace quillet
