/*
 * Maps a parsed TOML table onto Config. read_config gives read_record a list of FieldReaders for
 * the eight top-level keys, and each one calls a section reader. Each section reader starts a
 * local record from its member defaults and gives read_record its own keys. Every key has an
 * absence policy and a lambda that reads the node and stores the result into a member by
 * reference. Lists go through read_sequence with a per-element reader and enum texts through
 * read_variant. QTRY and QTRY_STATUS pass the first error up the chain.
 */
#include "config/section_readers.h"

#include <limits>

#include "config/toml_reader.h"

namespace quillet::config_detail {
namespace {

using WhenAbsent = FieldReader::WhenAbsent;
using Path = std::string;

// Upper bounds handed to read_unsigned, one for each target width: 255, 65535 and the full 64-bit
// range.
constexpr std::uint64_t kMaxU8 = std::numeric_limits<std::uint8_t>::max();
constexpr std::uint64_t kMaxU16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

Result<std::uint8_t> read_u8(const toml::node& n, const Path& p) {
    // Any value accepted under the 255 bound fits the narrowing cast below.
    QTRY(std::uint64_t v, read_unsigned(n, p, kMaxU8, "u8"));
    return static_cast<std::uint8_t>(v);
}
Result<std::uint16_t> read_u16(const toml::node& n, const Path& p) {
    // The same pattern with the 65535 bound, used for row counts such as curve_height.
    QTRY(std::uint64_t v, read_unsigned(n, p, kMaxU16, "u16"));
    return static_cast<std::uint16_t>(v);
}

Result<SummarySection> read_summary_section(const toml::node& n, const Path& p) {
    // The accepted texts are the ones to_text gives for each enumerator.
    return read_variant<SummarySection>(n, p, "SummarySection",
                                        {{"runs", SummarySection::Runs},
                                         {"metrics", SummarySection::Metrics},
                                         {"curves", SummarySection::Curves},
                                         {"tables", SummarySection::Tables}});
}

Result<CompareSection> read_compare_section(const toml::node& n, const Path& p) {
    return read_variant<CompareSection>(n, p, "CompareSection",
                                        {{"pivot", CompareSection::Pivot},
                                         {"config", CompareSection::Config},
                                         {"tables", CompareSection::Tables},
                                         {"curves", CompareSection::Curves}});
}

// Reads a TOML array through read_sequence, with read_string for each element.
Result<std::vector<std::string>> read_string_list(const toml::node& n, const Path& p) {
    return read_sequence<std::string>(n, p, read_string);
}

Result<SummaryConfig> read_summary(const toml::node& node, const Path& path) {
    // out starts from the struct's member initializers, so a key whose lambda is never called
    // keeps that default.
    SummaryConfig out;
    // Every lambda captures out by reference, so the reader list must not outlive this call;
    // read_record runs before out is returned.
    QTRY_STATUS(read_record(
        node, path, "SummaryConfig",
        {
            {"sections", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) {
                 return store(out.sections, read_sequence<SummarySection>(n, p, read_summary_section));
             }},
            {"curve_width", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.curve_width, read_u8(n, p)); }},
            {"curve_height", WhenAbsent::NeededByPosition,
             [&](const toml::node& n, const Path& p) { return store(out.curve_height, read_u16(n, p)); }},
            {"curve_smooth", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.curve_smooth, read_bool(n, p)); }},
        }));
    return out;
}

Result<CompareConfig> read_compare(const toml::node& node, const Path& path) {
    // Takes the summary keys except curve_smooth and reads them into CompareConfig, using the
    // compare enum's texts.
    CompareConfig out;
    QTRY_STATUS(read_record(
        node, path, "CompareConfig",
        {
            {"sections", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) {
                 return store(out.sections, read_sequence<CompareSection>(n, p, read_compare_section));
             }},
            {"curve_width", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.curve_width, read_u8(n, p)); }},
            {"curve_height", WhenAbsent::NeededByPosition,
             [&](const toml::node& n, const Path& p) { return store(out.curve_height, read_u16(n, p)); }},
        }));
    return out;
}

Result<NotificationsConfig> read_notifications(const toml::node& node, const Path& path) {
    NotificationsConfig out;
    QTRY_STATUS(read_record(node, path, "NotificationsConfig",
                            {
                                {"timeout", WhenAbsent::Default,
                                 [&](const toml::node& n, const Path& p) {
                                     // With the full u64 bound, no accepted value is cut.
                                     return store(out.timeout, read_unsigned(n, p, kMaxU64, "u64"));
                                 }},
                            }));
    return out;
}

Result<HighlightRule> read_highlight_rule(const toml::node& node, const Path& path) {
    HighlightRule out;
    // Only color is Required. eq, min, max and pattern fill optional members, and which of them
    // are set decides how highlight.cpp matches the rule.
    QTRY_STATUS(read_record(
        node, path, "HighlightRule",
        {
            {"eq", WhenAbsent::NeededByPosition,
             [&](const toml::node& n, const Path& p) { return store(out.eq, read_f64(n, p)); }},
            {"min", WhenAbsent::NeededByPosition,
             [&](const toml::node& n, const Path& p) { return store(out.min, read_f64(n, p)); }},
            {"max", WhenAbsent::NeededByPosition,
             [&](const toml::node& n, const Path& p) { return store(out.max, read_f64(n, p)); }},
            {"pattern", WhenAbsent::NeededByPosition,
             [&](const toml::node& n, const Path& p) { return store(out.pattern, read_string(n, p)); }},
            {"color", WhenAbsent::Required,
             [&](const toml::node& n, const Path& p) { return store(out.color, read_string(n, p)); }},
        }));
    return out;
}

Result<TablesConfig> read_tables(const toml::node& node, const Path& path) {
    TablesConfig out;
    // The rules keep the order read_sequence gives them, and matching takes the first rule that
    // fits.
    QTRY_STATUS(read_record(node, path, "TablesConfig",
                            {
                                {"highlight", WhenAbsent::Default,
                                 [&](const toml::node& n, const Path& p) {
                                     return store(out.highlight,
                                                  read_sequence<HighlightRule>(n, p, read_highlight_rule));
                                 }},
                            }));
    return out;
}

Result<TagDef> read_tag_def(const toml::node& node, const Path& path) {
    TagDef out;
    // name is Required. color falls back to default_tag_color() through the member initializer.
    QTRY_STATUS(read_record(
        node, path, "TagDef",
        {
            {"name", WhenAbsent::Required,
             [&](const toml::node& n, const Path& p) { return store(out.name, read_string(n, p)); }},
            {"color", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.color, read_string(n, p)); }},
        }));
    return out;
}

Result<TagsConfig> read_tags(const toml::node& node, const Path& path) {
    TagsConfig out;
    QTRY_STATUS(read_record(node, path, "TagsConfig",
                            {
                                {"definitions", WhenAbsent::Default,
                                 [&](const toml::node& n, const Path& p) {
                                     return store(out.definitions, read_sequence<TagDef>(n, p, read_tag_def));
                                 }},
                            }));
    return out;
}

Result<MetricOrder> read_metric_order(const toml::node& n, const Path& p) {
    // Only a non-string value can fail here: from_text accepts any text and turns one with no name
    // into Alpha.
    QTRY(std::string text, read_string(n, p));
    return MetricOrder::from_text(text);
}

Result<MetricsConfig> read_metrics(const toml::node& node, const Path& path) {
    MetricsConfig out;
    QTRY_STATUS(read_record(
        node, path, "MetricsConfig",
        {
            {"minimize", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.minimize, read_string_list(n, p)); }},
            {"maximize", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.maximize, read_string_list(n, p)); }},
            {"order", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.order, read_metric_order(n, p)); }},
        }));
    return out;
}

Result<ThemeConfig> read_theme(const toml::node& node, const Path& path) {
    ThemeConfig out;
    // Builds one FieldReader per theme key. The inner lambda captures the member by reference,
    // which stays valid because out outlives the read_record call.
    auto text_field = [](std::string_view key, std::optional<std::string>& field) {
        return FieldReader{key, WhenAbsent::NeededByPosition, [&field](const toml::node& n, const Path& p) {
                               return store(field, read_string(n, p));
                           }};
    };
    // The nine keys match ThemeConfig's nine members. The texts are kept as written and are not
    // checked as colours here.
    QTRY_STATUS(read_record(node, path, "ThemeConfig",
                            {
                                text_field("fg", out.fg),
                                text_field("bg", out.bg),
                                text_field("accent", out.accent),
                                text_field("accent_dim", out.accent_dim),
                                text_field("success", out.success),
                                text_field("warning", out.warning),
                                text_field("error", out.error),
                                text_field("border", out.border),
                                text_field("border_focused", out.border_focused),
                            }));
    return out;
}

Result<InfoConfig> read_info(const toml::node& node, const Path& path) {
    InfoConfig out;
    // When absent, fields and time_format keep their defaults: every key passes and
    // kDefaultTimeFormat is used.
    QTRY_STATUS(read_record(
        node, path, "InfoConfig",
        {
            {"fields", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.fields, read_string_list(n, p)); }},
            {"time_format", WhenAbsent::Default,
             [&](const toml::node& n, const Path& p) { return store(out.time_format, read_string(n, p)); }},
        }));
    return out;
}

}  // namespace

Result<Config> read_config(const toml::table& root) {
    Config out;
    // A generic helper that pairs a top-level key with a member and its section reader. The member
    // is captured by reference and the reader by value, and every section uses the Default policy.
    auto section = [](std::string_view key, auto& field, auto reader) {
        return FieldReader{key, WhenAbsent::Default, [&field, reader](const toml::node& n, const Path& p) {
                               return store(field, reader(n, p));
                           }};
    };
    QTRY_STATUS(read_record(root, "", "Config",
                            {
                                section("summary", out.summary, read_summary),
                                section("tables", out.tables, read_tables),
                                section("compare", out.compare, read_compare),
                                section("notifications", out.notifications, read_notifications),
                                section("theme", out.theme, read_theme),
                                section("metrics", out.metrics, read_metrics),
                                section("info", out.info, read_info),
                                section("tags", out.tags, read_tags),
                            }));
    // Any section error has already returned to parse_config; here out holds every section, either
    // read or left at its defaults.
    return out;
}

}  // namespace quillet::config_detail
