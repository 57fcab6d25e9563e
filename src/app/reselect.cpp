/*
 * Picks the record that replaces a selection a reload dropped, matching records by id between the
 * list before the reload and the list after it. Both functions map each id of the new list to its
 * index and search forward from the lost position in the old list. The map's keys are views into
 * the list's own ids, so the map must not outlive that list.
 */
#include "app/reselect.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quillet {
namespace {

// Each id of a list with its (first) index.
template <typename T>
std::unordered_map<std::string_view, std::size_t> index_by_id(const std::vector<T>& list) {
    std::unordered_map<std::string_view, std::size_t> ids;
    ids.reserve(list.size());
    // emplace keeps the first index when an id repeats in the list.
    for (std::size_t i = 0; i < list.size(); ++i) ids.emplace(list[i].id, i);
    return ids;
}

template <typename T>
std::optional<std::size_t> find_id(const std::unordered_map<std::string_view, std::size_t>& ids, const T& item) {
    const auto found = ids.find(item.id);
    if (found == ids.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<std::size_t> run_in_place_of(const std::vector<Run>& before, std::size_t at,
                                           const std::vector<Run>& after) {
    // Example: before [a, b, c], at 0, after [c]: b is not listed, c is listed, so the result is
    // 0.
    if (after.empty() || at >= before.size()) return std::nullopt;
    const auto listed = index_by_id(after);
    for (std::size_t i = at + 1; i < before.size(); ++i) {
        if (const auto index = find_id(listed, before[i])) return index;
    }
    // No later run survives, as when the last run was deleted: the last remaining run, which
    // exists because after is not empty.
    return after.size() - 1;
}

std::optional<std::size_t> experiment_in_place_of(const std::vector<Experiment>& before, std::size_t at,
                                                  const std::vector<Experiment>& after) {
    if (at >= before.size()) return std::nullopt;
    const auto listed = index_by_id(after);
    const auto was = index_by_id(before);
    std::unordered_set<std::size_t> seen;
    std::size_t gone = at;
    // Each round moves one level up, and a level is visited once: a cycle of parent links
    // ends the walk.
    while (seen.insert(gone).second) {
        const std::optional<std::string>& parent = before[gone].parent_id;
        // A root has no parent_id, so there is nothing to look up.
        const auto parent_listed = parent ? listed.find(*parent) : listed.end();
        // Siblings still have a place when the experiment was a root or its parent is still
        // listed; otherwise the walk climbs.
        if (!parent || parent_listed != listed.end()) {
            for (std::size_t i = gone + 1; i < before.size(); ++i) {
                // Two absent parent_ids compare equal, so roots count as siblings of each other.
                if (before[i].parent_id != parent) continue;
                if (const auto index = find_id(listed, before[i])) return index;
            }
            // No later sibling survives: the last listed sibling, scanning after from its end.
            for (std::size_t i = after.size(); i-- > 0;) {
                if (after[i].parent_id == parent) return i;
            }
            // A root with no listed sibling has no parent to fall back on.
            if (!parent) return std::nullopt;
            return parent_listed->second;
        }
        const auto parent_was = was.find(*parent);
        // A parent id that before never listed ends the search.
        if (parent_was == was.end()) return std::nullopt;
        gone = parent_was->second;
    }
    return std::nullopt;
}

}  // namespace quillet
