#pragma once
// The one order in which runs are offered for picking or browsing, the compare
// limit, and the short form of an id.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"

namespace quillet {

// At most this many runs can be marked for compare ("Max {} runs for compare").
inline constexpr std::size_t MAX_COMPARE_RUNS = 6;

// Newest first: by ended_at when set, else started_at, compared as byte strings.
// A strict weak ordering; use it with std::stable_sort so ties keep store order.
bool run_sort_newest_first(const Run& a, const Run& b);
// Stable-sorts the runs newest first.
void sort_runs_newest_first(std::vector<Run>& runs);

// The last 8 bytes of an id; the whole id when it has 8 bytes or fewer, or when
// the cut would fall inside a multi-byte UTF-8 character.
std::string short_id(std::string_view id);
// The same, as a view into `id`: a short id is always an end of its id.
std::string_view short_id_view(std::string_view id);

}  // namespace quillet
