// The preview of one run: its curves, params, artifacts and first matrix table.
// Everything is read into local values first and stored only when every read
// succeeded, so a failed reload keeps the previous preview whole instead of
// mixing two runs.
#include <algorithm>

#include "app/app_state.h"
#include "app/curve_reads.h"
#include "app/json_text.h"
#include "app/read_snapshot.h"
#include "app/store_cache.h"
#include "app/table_files.h"

namespace quillet {
namespace {

const Artifact* first_matrix(const std::vector<Artifact>& list) {
    auto it = std::find_if(list.begin(), list.end(),
                           [](const Artifact& a) { return a.kind.is_matrix(); });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

Status AppState::load_all_metric_histories(const std::string& run_id) {
    QTRY(std::vector<CurveSeries> series, read_curve_series(db, run_id));
    metric_histories = std::move(series);
    return {};
}

Status AppState::reload_run_preview_data(std::size_t index) {
    if (index >= runs.size()) return {};
    const std::string run_id = runs[index].id;
    ReadSnapshot snapshot(db);
    store_cache_.sync(db);
    auto read = store_cache_.get(store_cache_.previews, run_id, [&]() -> Result<RunPreviewReads> {
        RunPreviewReads reads;
        QTRY(reads.curves, read_curve_series(db, run_id));
        QTRY(reads.params, db.list_run_params(run_id));
        QTRY(reads.artifacts, db.list_artifacts(run_id));
        return reads;
    });
    if (!read.ok()) {
        // A reload of the same run keeps what it showed; another run's data must not stay
        // under this run's title.
        if (preview_run != run_id) clear_preview();
        return std::move(read).error();
    }
    RunPreviewReads preview = std::move(read).value();
    metric_histories = std::move(preview.curves);
    run_params = std::move(preview.params);
    artifacts = std::move(preview.artifacts);
    preview_run = run_id;
    load_first_table();
    return {};
}

void AppState::clear_preview() {
    metric_histories.clear();
    run_params.clear();
    artifacts.clear();
    preview_run.reset();
    preview_table.reset();
    preview_table_key.reset();
    preview_axes.reset();
    preview_table_name.reset();
}

Status AppState::reload_leaf_preview_data() {
    if (runs.empty()) {
        clear_preview();
        return {};
    }
    std::size_t chosen = 0;
    for (std::size_t i = runs.size(); i-- > 0;) {
        if (runs[i].status.is_completed()) {
            chosen = i;
            break;
        }
    }
    return reload_run_preview_data(chosen);
}

void AppState::load_first_table() {
    const Artifact* matrix = first_matrix(artifacts);
    if (!matrix) {
        preview_table.reset();
        preview_table_key.reset();
        preview_axes.reset();
        preview_table_name.reset();
        return;
    }
    if (preview_table_key && *preview_table_key == matrix->id) return;  // already loaded
    auto table = load_store_table(store_dir, matrix->rel_path);
    if (!table.ok()) {
        preview_table.reset();
        preview_table_key.reset();
        return;
    }
    preview_table = std::move(table).value();
    preview_table_key = matrix->id;
    preview_axes = axis_labels_from_metadata(matrix->metadata);
    preview_table_name = matrix->name;
}

}  // namespace quillet
