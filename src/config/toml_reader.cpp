/*
 * Turns parsed TOML nodes into typed values and builds the error texts shown when a value does not
 * fit. Readers extend the key path with child_path and element_path as they descend. Every error
 * goes through read_error, which adds that path and the node's source line and column, and
 * describe names the offending value inside those texts. read_record matches a record's
 * FieldReaders by key in file order, or by position, and read_variant_index maps a string or a
 * single-key table to an index into the given forms.
 */
#include "config/toml_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <sstream>

#include "text/number.h"

namespace quillet::config_detail {

// An empty parent means a top-level key, so no leading dot is written: ("", "a") gives "a", while
// ("a", "b") gives "a.b".
std::string child_path(const std::string& parent, std::string_view key) {
    if (parent.empty()) return std::string(key);
    return fmt::format("{}.{}", parent, key);
}

std::string element_path(const std::string& parent, std::size_t index) {
    return fmt::format("{}[{}]", parent, index);
}

std::string one_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    // The doubled braces are literal braces in fmt syntax; only the middle pair
                    // takes the value.
                    out += fmt::format("\\u{{{:x}}}", c);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

Error read_error(const toml::node& at, const std::string& path, std::string_view reason) {
    const auto& where = at.source().begin;
    // With no path, the message names only the place in the file.
    if (path.empty()) {
        return Error(fmt::format("{} at line {}, column {}", reason, where.line, where.column));
    }
    return Error(fmt::format("{} for key `{}` at line {}, column {}", reason, one_line(path), where.line,
                             where.column));
}

namespace {

// Escapes quotes and backslashes before one_line escapes control characters, so the text a"b shows
// as "a\"b".
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return one_line(out);
}

template <typename T>
std::string streamed(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

}  // namespace

// Containers are named only by their kind, and scalars are shown with their value.
std::string describe(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::table: return "map";
        case toml::node_type::array: return "sequence";
        case toml::node_type::string: return "string " + quoted(node.as_string()->get());
        case toml::node_type::integer: return fmt::format("integer `{}`", node.as_integer()->get());
        case toml::node_type::floating_point:
            return fmt::format("floating point `{}`", text::json_float_text(node.as_floating_point()->get()));
        case toml::node_type::boolean: return fmt::format("boolean `{}`", node.as_boolean()->get());
        case toml::node_type::date: return fmt::format("date `{}`", streamed(node.as_date()->get()));
        case toml::node_type::time: return fmt::format("time `{}`", streamed(node.as_time()->get()));
        case toml::node_type::date_time:
            return fmt::format("date-time `{}`", streamed(node.as_date_time()->get()));
        case toml::node_type::none: break;
    }
    // Reached only for a node of type none.
    return "nothing";
}

Error invalid_type(const toml::node& at, const std::string& path, std::string_view expected) {
    return read_error(at, path, fmt::format("invalid type: {}, expected {}", describe(at), expected));
}

Result<std::uint64_t> read_unsigned(const toml::node& node, const std::string& path, std::uint64_t max,
                                    std::string_view type_name) {
    const auto* integer = node.as_integer();
    if (!integer) return invalid_type(node, path, type_name);
    std::int64_t v = integer->get();
    // Compare before narrowing: negative values and values above the type's range fail.
    if (v < 0 || static_cast<std::uint64_t>(v) > max) {
        return read_error(node, path, fmt::format("invalid value: {}, expected {}", describe(node), type_name));
    }
    return static_cast<std::uint64_t>(v);
}

Result<bool> read_bool(const toml::node& node, const std::string& path) {
    const auto* b = node.as_boolean();
    if (!b) return invalid_type(node, path, "a boolean");
    return b->get();
}

Result<std::string> read_string(const toml::node& node, const std::string& path) {
    const auto* s = node.as_string();
    if (!s) return invalid_type(node, path, "a string");
    return s->get();
}

Result<double> read_f64(const toml::node& node, const std::string& path) {
    if (const auto* f = node.as_floating_point()) return f->get();
    // An integer is accepted too, but above 2^53 the conversion can round: 2^53 + 1 becomes 2^53.
    if (const auto* i = node.as_integer()) return static_cast<double>(i->get());
    return invalid_type(node, path, "f64");
}

// Sorts the entries by the line and column of each key's source place. stable_sort leaves entries
// with equal places in the table's iteration order. The returned views and pointers refer into the
// table, so they are valid only while the table lives unchanged.
std::vector<std::pair<std::string_view, const toml::node*>> entries_in_file_order(const toml::table& table) {
    struct Entry {
        std::uint32_t line, column;
        std::string_view key;
        const toml::node* value;
    };
    std::vector<Entry> entries;
    entries.reserve(table.size());
    for (const auto& [key, value] : table) {
        const auto& at = key.source().begin;
        entries.push_back({at.line, at.column, key.str(), &value});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    std::vector<std::pair<std::string_view, const toml::node*>> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.emplace_back(e.key, e.value);
    return out;
}

Status read_record(const toml::node& node, const std::string& path, std::string_view record_name,
                   const std::vector<FieldReader>& fields) {
    using WhenAbsent = FieldReader::WhenAbsent;
    // Positional form: field i reads element i, and elements past the last field are never read. A
    // missing element is accepted only for a Default field. With fields {Required, Default}, [1]
    // succeeds, but [] fails with "invalid length 0".
    if (const toml::array* array = node.as_array()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < array->size()) {
                QTRY_STATUS(fields[i].read((*array)[i], element_path(path, i)));
            } else if (fields[i].when_absent != WhenAbsent::Default) {
                return read_error(node, path,
                                  fmt::format("invalid length {}, expected struct {} with {} elements", i,
                                              record_name, fields.size()));
            }
        }
        return {};
    }
    // Declared before the table branch because a date-time also reaches the missing-field check
    // with nothing seen, so any Required field fails there.
    std::vector<bool> seen(fields.size(), false);
    if (const toml::table* table = node.as_table()) {
        // Each key is compared with the fields in turn, and the first field with that key takes
        // it. Unknown keys are skipped. The first failing read ends the record, so the error
        // reported is the earliest in the file.
        for (const auto& [key, value] : entries_in_file_order(*table)) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].key == key) {
                    QTRY_STATUS(fields[i].read(*value, child_path(path, key)));
                    seen[i] = true;
                    break;
                }
            }
        }
    } else if (!node.is_date() && !node.is_time() && !node.is_date_time()) {
        // A date-time reads as a table holding none of the keys; every other scalar fails.
        return invalid_type(node, path, fmt::format("struct {}", record_name));
    }
    // Only Required fields fail here; a NeededByPosition field keeps its default in the keyed
    // form.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!seen[i] && fields[i].when_absent == WhenAbsent::Required) {
            return read_error(node, path, fmt::format("missing field `{}`", fields[i].key));
        }
    }
    return {};
}

Result<std::size_t> read_variant_index(const toml::node& node, const std::string& path,
                                       std::string_view enum_name, const std::vector<std::string_view>& forms) {
    // The comparison is exact, byte for byte. When no form matches, the error lists every form, as
    // in "unknown variant `x`, expected one of `a`, `b`".
    auto by_text = [&](std::string_view text) -> Result<std::size_t> {
        for (std::size_t i = 0; i < forms.size(); ++i) {
            if (forms[i] == text) return i;
        }
        std::string expected = "one of ";
        for (std::size_t i = 0; i < forms.size(); ++i) {
            if (i > 0) expected += ", ";
            expected += fmt::format("`{}`", forms[i]);
        }
        return read_error(node, path, fmt::format("unknown variant `{}`, expected {}", one_line(text), expected));
    };
    if (const auto* s = node.as_string()) return by_text(s->get());
    if (const toml::table* table = node.as_table()) {
        // A table must hold exactly one key, so an empty table fails here with "map with 0 keys".
        if (table->size() != 1) {
            return read_error(node, path,
                              fmt::format("invalid value: map with {} keys, expected a map with one key naming "
                                          "a variant of enum {}",
                                          table->size(), enum_name));
        }
        auto only = table->begin();  // its entry lives inside the iterator
        const auto& [key, value] = *only;
        QTRY(std::size_t index, by_text(key.str()));
        // The key's value must be an empty table or an empty array, as in {runs = {}}. Anything
        // else fails as an invalid type at the child path.
        bool empty_table = value.is_table() && value.as_table()->empty();
        bool empty_array = value.is_array() && value.as_array()->empty();
        if (!empty_table && !empty_array) {
            return invalid_type(value, child_path(path, key.str()), "unit variant");
        }
        return index;
    }
    // Integers, floats, booleans, date-times and arrays all fail here.
    return invalid_type(node, path, fmt::format("enum {}", enum_name));
}

}  // namespace quillet::config_detail
