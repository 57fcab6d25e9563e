// Display helpers of the compare data: JSON value texts, dotted config keys and
// label disambiguation.
#include "app/compare.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "app/json_text.h"

namespace quillet {

// Binary and discarded values fall through to the same "null" a JSON null shows.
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
        // "{{" and "}}" are fmt's escapes for literal braces, so {"a":1,"b":2} shows as "{2}".
        case nlohmann::json::value_t::object: return fmt::format("{{{}}}", value.size());
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded: break;
    }
    return "null";
}

// Members are joined in order, e.g. {"a","b"} gives "a.b"; an empty path gives empty text.
ConfigKey::ConfigKey(std::vector<std::string> members) : path(std::move(members)) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) text += '.';
        text += path[i];
    }
}

namespace {

// Depth-first walk with `path` as a shared stack: each member is pushed before and popped after
// its visit, so `path` names the current position throughout. An empty object, or a top value that
// is no object, adds no key.
void collect_below(const nlohmann::json& value, std::vector<std::string>& path, std::vector<ConfigKey>& keys,
                   std::set<std::vector<std::string>>& seen) {
    if (!value.is_object()) return;
    // nlohmann's object is a std::map, so members come in ascending byte-wise order.
    for (const auto& [name, member] : value.items()) {
        path.push_back(name);
        if (member.is_object()) {
            collect_below(member, path, keys, seen);
        } else if (seen.insert(path).second) {
            keys.emplace_back(path);
        }
        path.pop_back();
    }
}

}  // namespace

void collect_config_keys(const nlohmann::json& value, std::vector<ConfigKey>& keys,
                         std::set<std::vector<std::string>>& seen) {
    std::vector<std::string> path;
    collect_below(value, path, keys, seen);
}

void collect_config_keys(const nlohmann::json& value, std::vector<ConfigKey>& keys) {
    std::set<std::vector<std::string>> seen;
    // Seeds `seen` from the keys already present, so those paths are skipped rather than appended
    // again.
    for (const ConfigKey& key : keys) seen.insert(key.path);
    collect_config_keys(value, keys, seen);
}

const nlohmann::json* config_value_at(const CompareRunData& run, const std::vector<std::string>& path) {
    if (!run.config) return nullptr;
    const nlohmann::json* at = &*run.config;
    // An empty path selects the whole config itself.
    for (const std::string& member : path) {
        // Arrays are never indexed, so a path running into one yields null.
        if (!at->is_object()) return nullptr;
        const auto it = at->find(member);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

std::optional<std::string> config_value_text(const CompareRunData& run, const ConfigKey& key) {
    const nlohmann::json* value = config_value_at(run, key.path);
    // A stored JSON null still gives the text "null"; only a missing path is absent.
    if (value == nullptr) return std::nullopt;
    return format_json_value(*value);
}

}  // namespace quillet
