/*
 * Finds the children of a parent and the experiments in each child's subtree without testing every
 * pair of child and experiment. First stored_as_utf8 rules out a store whose comparisons would not
 * follow UTF-8 byte order. Then the children are read by name with their paths, and every
 * experiment that has a text path is read and sorted by path. Each child's two ranges are then
 * found by binary search in that sorted list. Any row the byte order cannot stand for makes read
 * return an empty optional, and the caller then runs its statement instead.
 */
#include "db/child_subtrees.h"

#include <algorithm>

#include <sqlite3.h>

namespace quillet::child_subtrees {
namespace {

// The statements' comparisons are byte for byte in the store's own encoding; only in UTF-8
// is that the order of the UTF-8 bytes read here.
Result<bool> stored_as_utf8(sqlite::Connection& connection) {
    QTRY(auto st, connection.prepare_cached("PRAGMA encoding"));
    QTRY(bool has_row, st.step());
    if (!has_row) return false;
    const auto encoding = st.raw_text(0);
    return encoding && *encoding == "UTF-8";
}

struct PathAndId {
    std::string path;
    std::string id;
};

}  // namespace

Result<std::optional<Subtrees>> read(sqlite::Connection& connection, std::string_view parent_id) {
    using Unusual = std::optional<Subtrees>;
    QTRY(bool utf8, stored_as_utf8(connection));
    if (!utf8) return Unusual();

    // The children in the order of the per-child statements: by name, from the parent index.
    Subtrees out;
    // Index i holds the path of out.children[i], so the range loop below can pair them by
    // position.
    std::vector<std::optional<std::string>> child_paths;  // absent: NULL, an empty subtree
    {
        QTRY(auto st, connection.prepare_cached(
                          "SELECT e.name, e.path FROM experiments e WHERE e.parent_id = ?1 ORDER BY e.name"));
        QTRY_STATUS(st.bind(1, parent_id));
        for (;;) {
            QTRY(bool has_row, st.step());
            if (!has_row) break;
            Child child;
            if (const auto name = st.raw_text(0)) child.raw_name.emplace(*name);
            if (auto checked = st.text(0); !checked.ok()) child.name_error.emplace(std::move(checked).error());
            if (const auto path = st.raw_text(1)) {
                child_paths.emplace_back(std::string(*path));
            } else if (st.is_null(1)) {
                child_paths.emplace_back();
            } else {
                return Unusual();
            }
            out.children.push_back(std::move(child));
        }
    }

    std::vector<PathAndId> experiments;
    {
        QTRY(auto st, connection.prepare_cached("SELECT id, path FROM experiments"));
        for (;;) {
            QTRY(bool has_row, st.step());
            if (!has_row) break;
            const auto path = st.raw_text(1);
            if (!path) continue;  // in no text path's subtree
            const auto id = st.raw_text(0);
            // A text path with a non-text id could not be listed in Subtrees::experiments, so the
            // byte order gives up.
            if (!id) return Unusual();
            experiments.push_back({std::string(*path), std::string(*id)});
        }
    }
    // std::string compares chars as unsigned char, the byte order of BINARY; experiments with
    // equal paths end up in no set order.
    std::sort(experiments.begin(), experiments.end(),
              [](const PathAndId& a, const PathAndId& b) { return a.path < b.path; });

    const auto first_at_or_above = [&](const std::string& path) {
        return static_cast<std::size_t>(
            std::lower_bound(experiments.begin(), experiments.end(), path,
                             [](const PathAndId& e, const std::string& p) { return e.path < p; }) -
            experiments.begin());
    };
    const auto first_above = [&](const std::string& path) {
        return static_cast<std::size_t>(
            std::upper_bound(experiments.begin(), experiments.end(), path,
                             [](const std::string& p, const PathAndId& e) { return p < e.path; }) -
            experiments.begin());
    };
    for (std::size_t i = 0; i < out.children.size(); ++i) {
        const std::optional<std::string>& path = child_paths[i];
        if (!path) continue;  // both ranges stay empty
        // Sorted paths "a","a","a/b","a0","ab" with P "a" give exact [0,2) and below
        // [first_at_or_above("a/")=2, first_at_or_above("a0")=3), which holds only "a/b".
        out.children[i].subtree = {Range{first_at_or_above(*path), first_above(*path)},
                                   Range{first_at_or_above(*path + "/"), first_at_or_above(*path + "0")}};
    }
    out.experiments.reserve(experiments.size());
    // The ids are taken in sorted order, so every Range indexes out.experiments.
    for (PathAndId& e : experiments) out.experiments.push_back(std::move(e.id));
    return Unusual(std::move(out));
}

}  // namespace quillet::child_subtrees
