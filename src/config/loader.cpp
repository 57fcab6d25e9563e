/*
 * Loads config.toml. load_config reads the file, drops non-UTF-8 text and hands the rest to
 * parse_config. parse_config checks the nesting depth, parses with toml++ and maps the table to a
 * Config through read_config. Every failure gives a default Config, but only a parse or read error
 * is reported, as one warning line.
 */
#include <fmt/format.h>
#include <toml++/toml.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "config/config.h"
#include "config/section_readers.h"
#include "config/toml_depth.h"
#include "config/toml_reader.h"
#include "text/unicode.h"

namespace quillet {
namespace {

// The whole file as text, or none when it cannot be read (a directory, no permission).
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::error_code ec;
    // A directory is refused before it is opened as a stream.
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // bad() catches a read error partway through the copy.
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
}

}  // namespace

Result<Config> parse_config(std::string_view toml_text, std::string_view source_name) {
    // The TOML library recurses once per level; a deeper text is refused before it.
    if (const auto at = config_detail::toml_nesting_beyond(toml_text)) {
        // The error names the limit and the first place past it, in the same "at line, column"
        // form as a parse error.
        return Error(fmt::format("nesting deeper than {} levels at line {}, column {}",
                                 config_detail::TOML_NESTING_LIMIT, at->line, at->column));
    }
    toml::table root;
    try {
        root = toml::parse(toml_text, source_name);
    } catch (const toml::parse_error& e) {
        const auto& at = e.source().begin;
        // toml::parse reports failure by throwing parse_error. Its description may span lines, so
        // it is folded to one line and joined with the place where the error starts.
        return Error(fmt::format("{} at line {}, column {}", config_detail::one_line(e.description()), at.line,
                                 at.column));
    }
    return config_detail::read_config(root);
}

Config load_config(const std::filesystem::path& store_dir, std::ostream& warnings) {
    std::filesystem::path path = store_dir / "config.toml";
    std::error_code ec;
    // A path that does not exist or cannot be examined: the defaults, silently.
    auto file_status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(file_status)) return Config{};
    std::optional<std::string> text = read_whole_file(path);
    // validate_utf8 returns a value when it finds invalid UTF-8; such a file gives the defaults
    // without a warning.
    if (!text || text::validate_utf8(*text).has_value()) return Config{};
    Result<Config> parsed = parse_config(*text, path.string());
    if (!parsed) {
        warnings << fmt::format("Warning: failed to parse {}: {}\n", path.string(),
                                config_detail::one_line(parsed.error().message()));
        warnings.flush();
        return Config{};
    }
    return std::move(parsed).value();
}

Config load_config(const std::filesystem::path& store_dir) { return load_config(store_dir, std::cerr); }

}  // namespace quillet
