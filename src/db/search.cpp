// The search popup's query over experiment paths and names and run names, tags and notes.
#include <fmt/format.h>

#include "db/db.h"
#include "db/rows.h"
#include "text/unicode.h"

namespace quillet {

Result<std::vector<SearchResult>> Db::search(std::string_view query) const {
    // LIKE decides which rows match (ASCII case ignored, "%" and "_" are wildcards, as
    // typed); the matched field is then named by a full Unicode case-insensitive test.
    const std::string pattern = fmt::format("%{}%", query);
    const std::string lowered_query = text::to_lower(query);
    auto contains = [&](const std::optional<std::string>& field) {
        return text::to_lower(field.value_or("")).find(lowered_query) != std::string::npos;
    };

    std::vector<SearchResult> hits;
    {
        QTRY(auto st, connection_->prepare_cached(
                          "SELECT id, path, name FROM experiments WHERE path LIKE ?1 OR name LIKE ?1 LIMIT 20"));
        QTRY_STATUS(st.bind(1, pattern));
        for (;;) {
            QTRY(bool has_row, st.step());
            if (!has_row) break;
            SearchResult hit;
            hit.kind = SearchHitKind::Experiment;
            QTRY(hit.id, st.text(0));
            QTRY(hit.label, st.text(1));
            QTRY(std::string name, st.text(2));
            hit.matched_field = contains(name) ? "name" : "path";
            hits.push_back(std::move(hit));
        }
    }
    QTRY(auto st, connection_->prepare_cached(
                      "SELECT r.id, r.experiment_id, r.name, r.tags, r.notes, e.path FROM runs r "
                      "JOIN experiments e ON r.experiment_id = e.id "
                      "WHERE r.name LIKE ?1 OR r.tags LIKE ?1 OR r.notes LIKE ?1 LIMIT 20"));
    QTRY_STATUS(st.bind(1, pattern));
    for (;;) {
        QTRY(bool has_row, st.step());
        if (!has_row) break;
        SearchResult hit;
        hit.kind = SearchHitKind::Run;
        QTRY(hit.id, st.text(0));
        QTRY(hit.experiment_id, st.text(1));
        QTRY(std::optional<std::string> name, st.optional_text(2));
        QTRY(std::optional<std::string> tags, st.optional_text(3));
        QTRY(std::optional<std::string> notes, st.optional_text(4));
        QTRY(std::string path, st.text(5));
        (void)notes;  // read for its column rule; never tested (it is the fallback)
        hit.label = name ? *name : fmt::format("{} (run)", path);
        hit.nameless = !name;
        hit.experiment_path = std::move(path);
        hit.matched_field = contains(name) ? "name" : contains(tags) ? "tags" : "notes";
        hits.push_back(std::move(hit));
    }
    return hits;
}

}  // namespace quillet
