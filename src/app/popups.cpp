#include "app/popups.h"

#include <numeric>

#include "text/unicode.h"

namespace quillet {
namespace {

std::vector<std::size_t> all_indices(std::size_t n) {
    std::vector<std::size_t> out(n);
    std::iota(out.begin(), out.end(), std::size_t{0});
    return out;
}

bool lowered_contains(const std::optional<std::string>& text, const std::string& needle) {
    if (!text) return needle.empty();
    return text::to_lower(*text).find(needle) != std::string::npos;
}

std::vector<std::size_t> filter_runs(const std::vector<Run>& runs,
                                     const std::optional<std::string>& filter) {
    if (!filter || filter->empty()) return all_indices(runs.size());
    const std::string needle = text::to_lower(*filter);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (run_matches_filter(runs[i], needle)) out.push_back(i);
    }
    return out;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool run_matches_filter(const Run& run, const std::string& lowered_filter) {
    return lowered_contains(run.name, lowered_filter) || lowered_contains(run.tags, lowered_filter) ||
           lowered_contains(run.notes, lowered_filter) ||
           text::to_lower(run.status).find(lowered_filter) != std::string::npos ||
           lowered_contains(run.config, lowered_filter);
}

RunPickerState::RunPickerState(std::string title_in, std::vector<Run> runs_in,
                               std::vector<std::string> selected_in)
    : title(std::move(title_in)), runs(std::move(runs_in)), selected(std::move(selected_in)),
      filtered(all_indices(runs.size())) {}

void RunPickerState::apply_filter() {
    filtered = filter_runs(runs, filter);
    cursor = 0;
    scroll = 0;
}

RunBrowserState::RunBrowserState(std::string title_in, std::vector<Run> runs_in)
    : title(std::move(title_in)), runs(std::move(runs_in)), filtered(all_indices(runs.size())) {}

RunBrowserState::RunBrowserState(std::string title_in, const std::string& /*experiment_id*/,
                                 std::vector<Run> runs_in)
    : RunBrowserState(std::move(title_in), std::move(runs_in)) {}

void RunBrowserState::apply_filter() {
    filtered = filter_runs(runs, filter);
    cursor = 0;
    scroll = 0;
}

void TagPickerState::apply_filter() {
    const std::string needle = text::to_lower(query);
    if (needle.empty()) {
        filtered = all_indices(candidates.size());
    } else {
        filtered.clear();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (text::to_lower(candidates[i].name).find(needle) != std::string::npos) {
                filtered.push_back(i);
            }
        }
    }
    if (cursor >= filtered.size()) cursor = 0;
}

bool TagPickerState::query_is_new_tag() const {
    const std::string_view trimmed = text::trim(query);
    if (trimmed.empty()) return false;
    for (const TagCandidate& c : candidates) {
        if (equal_ignoring_ascii_case(trimmed, c.name)) return false;
    }
    return true;
}

}  // namespace quillet
