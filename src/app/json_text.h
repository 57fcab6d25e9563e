#pragma once
// JSON texts stored by the tracker (run configs, artifact metadata) are outside
// input: they are parsed with a nesting limit, and anything deeper counts as text
// that does not parse.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace quillet {

inline constexpr std::size_t JSON_NESTING_LIMIT = 128;

// True when no array or object in the text nests deeper than the limit. Brackets
// inside strings do not count. Says nothing about whether the text is valid JSON.
bool json_nesting_within(std::string_view text, std::size_t limit = JSON_NESTING_LIMIT);

// The parsed value, or nothing when the text is not valid JSON or nests too deep.
std::optional<nlohmann::json> parse_json_limited(std::string_view text);

// A JSON number as the interface shows it: an integer as written, a float in the short
// form of text::json_float_text ("1.0", "0.25", "1e16"). Not a number: empty.
std::string json_number_text(const nlohmann::json& value);

// The value written as compact JSON (no blanks between elements, numbers as
// json_number_text writes them); nothing when a string cannot be written (invalid UTF-8).
std::optional<std::string> compact_json_text(const nlohmann::json& value);

// The (rows, cols) axis labels of a matrix artifact from its metadata: a JSON
// object whose member "axes" holds the string members "rows" and "cols".
std::optional<std::pair<std::string, std::string>> axis_labels_from_metadata(
    const std::optional<std::string>& metadata);

}  // namespace quillet
