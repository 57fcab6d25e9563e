/*
 * Builds the texts the run lists show: a run's date, the configuration keys whose values differ
 * across a list of runs and each run's summary of them, the filter line, the footers and a
 * character-to-byte conversion. differing_config_keys and differing_config_summary share
 * config_object and value_text, so the summary prints exactly the value text that made a key count
 * as differing. Callers pass the keys from the first into the second. Nothing here keeps state
 * between calls.
 */
#include "ui/finders/run_list_text.h"

#include <optional>
#include <unordered_set>

#include "app/json_text.h"
#include "text/width.h"
#include "ui/common/popup_box.h"
#include "ui/summary/summary.h"

namespace quillet {

namespace {

using tui::Span;
using tui::Style;

// The run's configuration when it parses (within the nesting limit) to a JSON object.
std::optional<nlohmann::json> config_object(const Run& run) {
    if (!run.config) return std::nullopt;
    // A malformed or too deeply nested configuration comes back empty and is treated like an
    // absent one.
    auto parsed = parse_json_limited(*run.config);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

std::optional<std::string> value_text(const std::optional<nlohmann::json>& config, const std::string& key) {
    if (!config) return std::nullopt;
    const auto it = config->find(key);
    if (it == config->end()) return std::nullopt;
    // Strings give their content without quotes, so the string "5" and the number 5 both read "5"
    // and do not count as differing.
    if (it->is_string()) return it->get<std::string>();
    // A parsed value always writes (its strings are valid UTF-8).
    return compact_json_text(*it);
}

}  // namespace

// ended_at wins over started_at, so a finished run shows when it ended.
std::string format_date(const Run& run) { return summary_start_time(run.ended_at ? *run.ended_at : run.started_at); }

std::vector<std::string> differing_config_keys(const std::vector<Run>& runs) {
    // A single run has nothing to differ from.
    if (runs.size() < 2) return {};
    std::vector<std::optional<nlohmann::json>> configs;
    configs.reserve(runs.size());
    std::vector<std::string> candidates;
    std::unordered_set<std::string> seen;
    for (const Run& run : runs) {
        configs.push_back(config_object(run));
        // A run without an object keeps its empty slot in configs, so indexes still match runs,
        // but it adds no candidates.
        if (!configs.back()) continue;
        // The object's members come in byte order of their keys.
        for (const auto& member : configs.back()->items()) {
            // seen keeps each key once, at the place of the first run that has it: runs {a,b} and
            // {b,c} give candidates a, b, c.
            if (seen.insert(member.key()).second) candidates.push_back(member.key());
        }
    }
    std::vector<std::string> differing;
    for (const std::string& key : candidates) {
        // Every run is compared against the first, and absent never equals present. For lr values
        // 0.1, 0.1 and absent, the key differs at i = 2 and the loop breaks there.
        const std::optional<std::string> first = value_text(configs.front(), key);
        for (std::size_t i = 1; i < configs.size(); ++i) {
            if (value_text(configs[i], key) != first) {
                differing.push_back(key);
                break;
            }
        }
    }
    return differing;
}

std::string differing_config_summary(const Run& run, const std::vector<std::string>& keys) {
    if (keys.empty()) return {};
    const auto config = config_object(run);
    if (!config) return {};
    std::string out;
    for (const std::string& key : keys) {
        const auto text = value_text(config, key);
        // Keys this run lacks are left out rather than shown as empty.
        if (!text) continue;
        if (!out.empty()) out += ' ';
        out += key;
        out += '=';
        out += *text;
    }
    return out;
}

tui::Line search_input_line(std::string_view filter, tui::Color color, std::size_t width) {
    return prompt_input_line(" / ", filter, color, width);
}

std::vector<tui::Span> footer_spans(std::initializer_list<std::pair<const char*, const char*>> pairs,
                                    tui::Color key_color, tui::Color label_color) {
    std::vector<tui::Span> spans;
    spans.reserve(pairs.size() * 2);
    for (const auto& [key, label] : pairs) {
        spans.emplace_back(key, tui::Style{}.fg_(key_color));
        spans.emplace_back(label, tui::Style{}.fg_(label_color));
    }
    return spans;
}

std::vector<tui::Span> search_footer_spans(tui::Color key_color, tui::Color label_color) {
    return footer_spans({{"Type", " filter  "}, {"Enter", " confirm  "}, {"Esc", " cancel"}}, key_color, label_color);
}

std::size_t char_to_byte_index(std::string_view text, std::size_t position) {
    // Characters as the text inputs count them (text/edit.h): a malformed byte is one.
    return text::prefix_by_scalars(text, position).size();
}

}  // namespace quillet
