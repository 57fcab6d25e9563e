// Display helpers of the compare data: JSON value texts, dotted config keys and
// label disambiguation.
#include "app/compare.h"

#include <fmt/format.h>

#include <map>

#include "app/json_text.h"

namespace quillet {

std::string CompareRunData::display_label() const {
    if (run.name) return fmt::format("{}/{}", label, *run.name);
    return label;
}

std::string format_json_value(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return json_number_text(value);
        case nlohmann::json::value_t::string: return value.get<std::string>();
        case nlohmann::json::value_t::array: return fmt::format("[{}]", value.size());
        case nlohmann::json::value_t::object: return fmt::format("{{{}}}", value.size());
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded: break;
    }
    return "null";
}

void collect_dotted_keys(const nlohmann::json& value, const std::string& prefix,
                         std::vector<std::string>& keys, std::unordered_set<std::string>& seen) {
    if (!value.is_object()) return;
    // nlohmann's object is a std::map, so members come in ascending byte-wise order.
    for (const auto& [name, member] : value.items()) {
        std::string full = prefix.empty() ? name : fmt::format("{}.{}", prefix, name);
        if (member.is_object()) {
            collect_dotted_keys(member, full, keys, seen);
        } else if (seen.insert(full).second) {
            keys.push_back(std::move(full));
        }
    }
}

void collect_dotted_keys(const nlohmann::json& value, const std::string& prefix,
                         std::vector<std::string>& keys) {
    std::unordered_set<std::string> seen(keys.begin(), keys.end());
    collect_dotted_keys(value, prefix, keys, seen);
}

std::vector<std::string> disambiguate_labels(const std::vector<std::vector<std::string>>& paths,
                                             const std::vector<std::string>& labels) {
    std::vector<std::string> result = labels;
    static const std::vector<std::string> kNoPath;
    auto equals_another = [&](std::size_t j) {
        for (std::size_t k = 0; k < result.size(); ++k) {
            if (k != j && result[k] == result[j]) return true;
        }
        return false;
    };
    for (std::size_t j = 0; j < result.size(); ++j) {
        const std::vector<std::string>& components = j < paths.size() ? paths[j] : kNoPath;
        for (std::size_t d = 0; d < components.size() && equals_another(j); ++d) {
            const std::size_t first = components.size() - (d + 1);
            std::string prefix;
            for (std::size_t c = first; c < components.size(); ++c) {
                if (c != first) prefix += '/';
                prefix += components[c];
            }
            result[j] = fmt::format("{}/{}", prefix, labels[j]);
        }
    }
    return result;
}

void number_repeated_labels(std::vector<std::string>& labels) {
    std::map<std::string, std::size_t> occurrences;
    for (const std::string& label : labels) ++occurrences[label];
    std::map<std::string, std::size_t> numbered;
    std::vector<std::string> result;
    result.reserve(labels.size());
    for (const std::string& label : labels) {
        if (occurrences[label] > 1) {
            result.push_back(fmt::format("{} #{}", label, ++numbered[label]));
        } else {
            result.push_back(label);
        }
    }
    labels = std::move(result);
}

}  // namespace quillet
