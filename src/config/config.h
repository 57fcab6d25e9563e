#pragma once
// The configuration read from config.toml in the store directory: eight sections, each
// a plain record whose every key has a default. Read once at start-up, then read-only.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/metric_order.h"
#include "error.h"

namespace quillet {

// Blocks of the summary, in declaration order (error texts list them in this order).
enum class SummarySection : std::uint8_t { Runs, Metrics, Curves, Tables };
// Blocks of the compare view.
enum class CompareSection : std::uint8_t { Pivot, Config, Tables, Curves };

std::string_view to_text(SummarySection section);  // "runs", "metrics", ...
std::string_view to_text(CompareSection section);  // "pivot", "config", ...

// Runs, Metrics, Tables, Curves.
std::vector<SummarySection> default_sections();
// Pivot, Config, Tables, Curves.
std::vector<CompareSection> default_compare_sections();

// [summary]
struct SummaryConfig {
    std::vector<SummarySection> sections = default_sections();
    std::uint8_t curve_width = 80;              // percent of the available width
    std::optional<std::uint16_t> curve_height;  // rows; absent: the renderer chooses
    bool curve_smooth = false;
    friend bool operator==(const SummaryConfig&, const SummaryConfig&) = default;
};

// [compare]
struct CompareConfig {
    std::vector<CompareSection> sections = default_compare_sections();
    std::uint8_t curve_width = 80;
    std::optional<std::uint16_t> curve_height;
    friend bool operator==(const CompareConfig&, const CompareConfig&) = default;
};

// [notifications]
struct NotificationsConfig {
    std::uint64_t timeout = 3;  // whole seconds
    friend bool operator==(const NotificationsConfig&, const NotificationsConfig&) = default;
};

// One [[tables.highlight]] rule; see config/highlight.h for how a cell is matched.
struct HighlightRule {
    std::optional<double> eq;
    std::optional<double> min;  // inclusive
    std::optional<double> max;  // exclusive
    std::optional<std::string> pattern;
    std::string color;  // required; "transparent" blanks the cell
    friend bool operator==(const HighlightRule&, const HighlightRule&) = default;
};

// [tables]
struct TablesConfig {
    std::vector<HighlightRule> highlight;
    friend bool operator==(const TablesConfig&, const TablesConfig&) = default;
};

// "magenta"
std::string default_tag_color();

// One [[tags.definitions]] entry.
struct TagDef {
    std::string name;  // required
    std::string color = default_tag_color();
    friend bool operator==(const TagDef&, const TagDef&) = default;
};

// [tags]
struct TagsConfig {
    std::vector<TagDef> definitions;
    friend bool operator==(const TagsConfig&, const TagsConfig&) = default;
};

// [metrics]
struct MetricsConfig {
    std::vector<std::string> minimize;
    std::vector<std::string> maximize;
    MetricOrder order;  // Alpha
    friend bool operator==(const MetricsConfig&, const MetricsConfig&) = default;
};

// [theme]: nine optional hex colour texts, as written; see ui/common/theme.h.
struct ThemeConfig {
    std::optional<std::string> fg;
    std::optional<std::string> bg;
    std::optional<std::string> accent;
    std::optional<std::string> accent_dim;
    std::optional<std::string> success;
    std::optional<std::string> warning;
    std::optional<std::string> error;
    std::optional<std::string> border;
    std::optional<std::string> border_focused;
    friend bool operator==(const ThemeConfig&, const ThemeConfig&) = default;
};

inline constexpr std::string_view kDefaultTimeFormat = "%Y-%m-%d %H:%M:%S";

// [info]
struct InfoConfig {
    std::vector<std::string> fields;  // key filter patterns; empty: every key passes
    std::string time_format = std::string(kDefaultTimeFormat);
    friend bool operator==(const InfoConfig&, const InfoConfig&) = default;
};

struct Config {
    SummaryConfig summary;
    TablesConfig tables;
    CompareConfig compare;
    NotificationsConfig notifications;
    ThemeConfig theme;
    MetricsConfig metrics;
    InfoConfig info;
    TagsConfig tags;
    friend bool operator==(const Config&, const Config&) = default;
};

// Reads store_dir/config.toml. Never fails: a missing, unreadable or non-UTF-8 file
// gives the defaults silently; a file that does not parse or read gives the defaults
// after one line "Warning: failed to parse {path}: {reason}" on `warnings`.
Config load_config(const std::filesystem::path& store_dir, std::ostream& warnings);
// The same, warning on standard error.
Config load_config(const std::filesystem::path& store_dir);

// Parses and reads a TOML document. The error's message is the one-line report
// (reason and place in the file) that load_config prints.
Result<Config> parse_config(std::string_view toml_text, std::string_view source_name = {});

}  // namespace quillet
