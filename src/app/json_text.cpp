#include "app/json_text.h"

namespace quillet {

bool json_nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

std::optional<nlohmann::json> parse_json_limited(std::string_view text) {
    if (!json_nesting_within(text)) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::pair<std::string, std::string>> axis_labels_from_metadata(
    const std::optional<std::string>& metadata) {
    if (!metadata) return std::nullopt;
    auto parsed = parse_json_limited(*metadata);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto axes = parsed->find("axes");
    if (axes == parsed->end() || !axes->is_object()) return std::nullopt;
    auto rows = axes->find("rows");
    auto cols = axes->find("cols");
    if (rows == axes->end() || cols == axes->end()) return std::nullopt;
    if (!rows->is_string() || !cols->is_string()) return std::nullopt;
    return std::make_pair(rows->get<std::string>(), cols->get<std::string>());
}

}  // namespace quillet
