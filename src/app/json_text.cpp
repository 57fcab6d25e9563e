#include "app/json_text.h"

#include "text/number.h"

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

namespace {

void append_compact(std::string& out, const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                out += ':';
                append_compact(out, member);
            }
            out += '}';
            return;
        }
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                append_compact(out, element);
            }
            out += ']';
            return;
        }
        case Type::number_float: out += text::json_float_text(value.get<double>()); return;
        default: out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); return;
    }
}

}  // namespace

std::string compact_json_text(const nlohmann::json& value) {
    std::string out;
    append_compact(out, value);
    return out;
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
