#pragma once
// Typed reading on top of parsed TOML: records by key or by position, sequences, scalar
// values with range checks, and enumerations, with the reasons the warning shows.
#include <toml++/toml.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.h"

namespace quillet::config_detail {

// Where a value sits, as a dotted key path with list positions ("summary.sections[1]").
std::string child_path(const std::string& parent, std::string_view key);
std::string element_path(const std::string& parent, std::size_t index);

// A reading error: the reason followed by the key path and the place in the file.
Error read_error(const toml::node& at, const std::string& path, std::string_view reason);

// "integer `300`", "string \"runs\"", "map", "sequence", ...
std::string describe(const toml::node& node);
Error invalid_type(const toml::node& at, const std::string& path, std::string_view expected);

Result<std::uint64_t> read_unsigned(const toml::node& node, const std::string& path,
                                    std::uint64_t max, std::string_view type_name);
Result<bool> read_bool(const toml::node& node, const std::string& path);
Result<std::string> read_string(const toml::node& node, const std::string& path);
// A float, or an integer converted to the nearest float.
Result<double> read_f64(const toml::node& node, const std::string& path);

// An array of any length whose elements are read in order; the first failure ends it.
template <typename T, typename ElementReader>
Result<std::vector<T>> read_sequence(const toml::node& node, const std::string& path,
                                     ElementReader&& read_element) {
    const toml::array* array = node.as_array();
    if (!array) return invalid_type(node, path, "a sequence");
    std::vector<T> out;
    out.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        Result<T> element = read_element((*array)[i], element_path(path, i));
        if (!element) return std::move(element).error();
        out.push_back(std::move(element).value());
    }
    return out;
}

// One field of a record: its key, what happens when it is absent, and how its value is
// read (the reader stores the value itself).
struct FieldReader {
    enum class WhenAbsent : std::uint8_t {
        Default,         // keeps its default in both forms
        NeededByPosition,  // keeps its default by key, but the positional form must give it
        Required,        // "missing field" by key, and needed by position
    };
    std::string_view key;
    WhenAbsent when_absent;
    std::function<Status(const toml::node&, const std::string&)> read;
};

// Reads a record from a table (by key, unknown keys skipped, in file order), an array
// (by position, extra elements ignored) or a date-time (as a table without any of the
// keys); any other value fails with "invalid type: ..., expected struct <name>".
// A field that is not Default makes a shorter array fail with "invalid length".
Status read_record(const toml::node& node, const std::string& path, std::string_view record_name,
                   const std::vector<FieldReader>& fields);

// An enumeration written as its exact text form, or as a table with that one key whose
// value is an empty table or array.
template <typename E>
struct VariantForm {
    std::string_view text;
    E value;
};
Result<std::size_t> read_variant_index(const toml::node& node, const std::string& path,
                                       std::string_view enum_name,
                                       const std::vector<std::string_view>& forms);
template <typename E>
Result<E> read_variant(const toml::node& node, const std::string& path, std::string_view enum_name,
                       const std::vector<VariantForm<E>>& forms) {
    std::vector<std::string_view> texts;
    for (const auto& f : forms) texts.push_back(f.text);
    Result<std::size_t> index = read_variant_index(node, path, enum_name, texts);
    if (!index) return std::move(index).error();
    return forms[*index].value;
}

// Stores a read value into a field.
template <typename T>
Status store(T& field, Result<T> read) {
    if (!read) return std::move(read).error();
    field = std::move(read).value();
    return {};
}
template <typename T, typename U>
Status store(std::optional<T>& field, Result<U> read) {
    if (!read) return std::move(read).error();
    field = static_cast<T>(std::move(read).value());
    return {};
}

// Entries of a table in the order they stand in the file (the parsed table keeps them
// sorted by name).
std::vector<std::pair<std::string_view, const toml::node*>> entries_in_file_order(const toml::table& table);

// Makes a text safe to show on one line: control characters become escapes.
std::string one_line(std::string_view text);

}  // namespace quillet::config_detail
