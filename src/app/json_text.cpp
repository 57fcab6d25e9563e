/*
 * Checks bracket depth before handing text to nlohmann::json, so text nested past the limit is
 * refused before the parser sees it, and writes values back as compact text with numbers in the
 * interface's form. parse_json_limited runs the depth scan and then a parse that does not throw.
 * compact_json_text recurses through write_compact, which hands numbers to json_number_text and
 * other scalars to the library's dump. axis_labels_from_metadata parses with the limit and picks
 * out two strings.
 */
#include "app/json_text.h"

#include "text/number.h"

namespace quillet {

bool json_nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // Inside a string a backslash makes the next byte inert: in "a\"[" the escaped quote
            // keeps the string open, so the bracket is not counted.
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
                // Fails as soon as the depth passes the limit: with limit 2, "[[[" fails on its
                // third bracket.
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                // A stray closer at depth 0 is ignored rather than taking the depth below zero, so
                // "]][" ends at depth 1.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

std::optional<nlohmann::json> parse_json_limited(std::string_view text) {
    if (!json_nesting_within(text)) return std::nullopt;
    // With exceptions off, malformed text yields a discarded value instead of throwing.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string json_number_text(const nlohmann::json& value) {
    switch (value.type()) {
        // Integers go through std::to_string, so they print exactly, with no exponent.
        case nlohmann::json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float: return text::json_float_text(value.get<double>());
        default: return {};
    }
}

namespace {

bool write_compact(const nlohmann::json& value, std::string& out) {
    switch (value.type()) {
        case nlohmann::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                if (!write_compact(element, out)) return false;
            }
            out += ']';
            return true;
        }
        case nlohmann::json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [name, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                // The member name is wrapped as a JSON string, so it gets the same escaping and
                // UTF-8 check as string values.
                if (!write_compact(nlohmann::json(name), out)) return false;
                out += ':';
                if (!write_compact(member, out)) return false;
            }
            out += '}';
            return true;
        }
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            out += json_number_text(value);
            return true;
        default:
            // Strings (escaped by the library), booleans and null; the library throws on a
            // string that is not valid UTF-8.
            try {
                out += value.dump();
            } catch (const nlohmann::json::exception&) {
                return false;
            }
            return true;
    }
}

}  // namespace

std::optional<std::string> compact_json_text(const nlohmann::json& value) {
    std::string out;
    // A failure anywhere in the value stops the whole write, and the partial text is thrown away.
    if (!write_compact(value, out)) return std::nullopt;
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
    // Both members must be present and must be strings; any other shape, including metadata that
    // is malformed or nests too deep, gives no labels.
    if (rows == axes->end() || cols == axes->end()) return std::nullopt;
    if (!rows->is_string() || !cols->is_string()) return std::nullopt;
    return std::make_pair(rows->get<std::string>(), cols->get<std::string>());
}

}  // namespace quillet
