#pragma once
// Where a selection goes when a reload no longer lists its record (deleted, or archived
// while archived records are hidden): it keeps its place in the list instead of being
// dropped, so the panels, counters and keys go on working on what now stands there.
#include <cstddef>
#include <optional>
#include <vector>

#include "model.h"

namespace quillet {

// The run that takes the place of before[at] in `after`: the first run after it in
// `before` that `after` still lists, else the last of `after`; nothing when `after` is
// empty or `at` is outside `before`.
std::optional<std::size_t> run_in_place_of(const std::vector<Run>& before, std::size_t at,
                                           const std::vector<Run>& after);

// The experiment that takes the place of before[at] in the tree, as an index into `after`:
// the next sibling after it (same parent, in `before` order) that `after` still lists, else
// the last listed sibling, else the parent. A parent that went as well is replaced the same
// way, one level up. Nothing when no candidate is listed, when `at` is outside `before`, or
// when the parent links run in a cycle.
std::optional<std::size_t> experiment_in_place_of(const std::vector<Experiment>& before, std::size_t at,
                                                  const std::vector<Experiment>& after);

}  // namespace quillet
