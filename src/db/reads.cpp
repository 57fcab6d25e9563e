// Reads of models, lineage, artifacts, params and TODO items.
#include "db/db.h"
#include "db/rows.h"

namespace quillet {

// Lists every model, ordered by name and then by version within a name. Each row is read by
// rows::model.
Result<std::vector<Model>> Db::list_models() const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, name, version, run_id, artifact_path, framework, metadata, created_at "
                      "FROM models ORDER BY name, version"));
    return rows::collect<Model>(st, rows::model);
}

// Looks up a model by its id. The result is whatever rows::first returns for this statement.
Result<std::optional<Model>> Db::get_model(std::string_view id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, name, version, run_id, artifact_path, framework, metadata, created_at "
                      "FROM models WHERE id = ?"));
    QTRY_STATUS(st.bind(1, id));
    return rows::first<Model>(st, rows::model);
}

// Returns every lineage edge with no filter, oldest created_at first.
Result<std::vector<LineageEdge>> Db::list_all_lineage() const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, parent_type, parent_id, child_type, child_id, relation, metadata, created_at "
                      "FROM lineage ORDER BY created_at"));
    return rows::collect<LineageEdge>(st, rows::lineage_edge);
}

// Returns the artifacts of one run, oldest created_at first.
Result<std::vector<Artifact>> Db::list_artifacts(std::string_view run_id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, run_id, name, kind, step, rel_path, shape, dtype, metadata, created_at "
                      "FROM artifacts WHERE run_id = ? ORDER BY created_at"));
    QTRY_STATUS(st.bind(1, run_id));
    return rows::collect<Artifact>(st, rows::artifact);
}

// Returns the params of one run, ordered by param name.
Result<std::vector<RunParam>> Db::list_run_params(std::string_view run_id) const {
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT run_id, name, value FROM run_params WHERE run_id = ? ORDER BY name"));
    QTRY_STATUS(st.bind(1, run_id));
    return rows::collect<RunParam>(st, rows::run_param);
}

Result<std::vector<Todo>> Db::list_todos(const std::optional<TodoScope>& scope_type,
                                         std::optional<std::string_view> scope_id) const {
    if (!scope_type) {
        QTRY(auto st, connection_->prepare_cached(
                          "SELECT id, scope_type, scope_id, content, done, priority, created_at, completed_at "
                          "FROM todos ORDER BY priority DESC, created_at"));
        return rows::collect<Todo>(st, rows::todo);
    }
    if (!scope_id) {
        QTRY(auto st, connection_->prepare_cached(
                          "SELECT id, scope_type, scope_id, content, done, priority, created_at, completed_at "
                          "FROM todos WHERE scope_type = ? ORDER BY priority DESC, created_at"));
        // The scope type is bound through its text form, so it matches rows by that stored text.
        QTRY_STATUS(st.bind(1, std::string_view(scope_type->text())));
        return rows::collect<Todo>(st, rows::todo);
    }
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT id, scope_type, scope_id, content, done, priority, created_at, completed_at "
                      "FROM todos WHERE scope_type = ? AND scope_id = ? ORDER BY priority DESC, created_at"));
    // The type text and the scope id are bound to ?1 and ?2 in that order.
    QTRY_STATUS(st.bind_all(std::string_view(scope_type->text()), *scope_id));
    return rows::collect<Todo>(st, rows::todo);
}

}  // namespace quillet
