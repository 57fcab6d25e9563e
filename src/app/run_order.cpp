/*
 * Orders runs newest first by a timestamp string and shortens ids to their last bytes without
 * splitting a UTF-8 character.
 */
#include "app/run_order.h"

#include <algorithm>

namespace quillet {
namespace {

// A finished run sorts by its end, others by their start.
const std::string& sort_key(const Run& run) { return run.ended_at ? *run.ended_at : run.started_at; }

// UTF-8 continuation bytes have the form 10xxxxxx.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool run_sort_newest_first(const Run& a, const Run& b) { return sort_key(b) < sort_key(a); }

void sort_runs_newest_first(std::vector<Run>& runs) {
    std::stable_sort(runs.begin(), runs.end(), run_sort_newest_first);
}

std::string_view short_id_view(std::string_view id) {
    constexpr std::size_t kShort = 8;
    if (id.size() <= kShort) return id;
    const std::size_t cut = id.size() - kShort;
    // Example: for a 10-byte id, cut is 2; if id[2] continues a character, the whole id is
    // returned.
    if (is_continuation_byte(id[cut])) return id;
    return id.substr(cut);
}

std::string short_id(std::string_view id) { return std::string(short_id_view(id)); }

}  // namespace quillet
