#include "ui/explorer/info_tab.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/compare.h"
#include "app/json_text.h"
#include "config/info.h"
#include "text/number.h"
#include "text/width.h"
#include "tui/geometry.h"
#include "ui/common/name_column.h"
#include "ui/explorer/latex.h"

namespace quillet::info_tab {

namespace {

using tui::Line;
using tui::Span;
using tui::Style;

const Style kBold = Style{}.add(tui::Modifier::Bold);

struct FieldRow {
    std::string_view label;
    std::string value;
    Style style;
};

// The label padded to `width` display columns between two blanks on each side: a key of
// wide characters ends where the others do, so every value starts in one column.
std::string column(std::string_view label, std::size_t width) {
    return "  " + text::pad_to_width(label, width) + "  ";
}

std::vector<FieldRow> field_rows(const Run& run, const InfoConfig& info, const Theme& theme) {
    std::vector<FieldRow> rows;
    rows.push_back({"Run ID", run.id, {}});
    if (run.name) rows.push_back({"Name", *run.name, {}});
    rows.push_back({"Status", run.status.text(), theme.run_status_style(run.status)});
    std::string time = format_timestamp(run.started_at, info.time_format);
    if (run.ended_at) time += " \u2192 " + format_timestamp(*run.ended_at, info.time_format);
    rows.push_back({"Time", std::move(time), {}});
    if (run.hostname) rows.push_back({"Host", *run.hostname, {}});
    if (run.git_sha) rows.push_back({"Git SHA", *run.git_sha, {}});
    return rows;
}

// Where the config's keys start.
constexpr std::size_t kKeyIndent = 2;

void push_config_section(const std::string& config, const InfoConfig& info, const Theme& theme, std::size_t width,
                         std::vector<Line>& out) {
    out.emplace_back();
    out.emplace_back(Span("Config", kBold));
    // Text that is not JSON, nests deeper than the reader's limit, or is not an object
    // shows as stored.
    const std::optional<nlohmann::json> parsed = parse_json_limited(config);
    if (!parsed || !parsed->is_object()) {
        out.emplace_back(Span("  " + config));
        return;
    }
    std::vector<ConfigRow> rows;
    for (const auto& [name, member] : parsed->items()) flatten(name, member, rows);
    std::erase_if(rows, [&](const ConfigRow& row) { return !key_passes_filters(row.key, info.fields); });
    // The keys' column: the widest key and two blanks (at least 4 columns and the blanks),
    // giving way to the values in a tab `width` wide: a key that does not fit beside its value
    // is cut apart from the others, and a value that leaves its key too little stands under it.
    std::vector<text::CutLabel> keys;
    std::vector<std::size_t> values;
    keys.reserve(rows.size());
    values.reserve(rows.size());
    for (const ConfigRow& row : rows) {
        keys.push_back(text::CutLabel{row.key});
        values.push_back(text::display_width(row.value));
    }
    const std::size_t line = tui::sat_sub_size(width, kKeyIndent + 1);
    const NameColumn column(keys, values, 4 + 1, NameRoom{line, line}, FieldPadding::Columns);
    const Style key_style = Style{}.fg_(theme.accent_dim);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (column.below(i)) {
            out.push_back(Line{Span("  " + column.fitted(i), key_style)});
            out.push_back(Line{Span("  "), Span(std::move(rows[i].value))});
            continue;
        }
        // A value that wraps goes on under its own first row, not under the keys.
        out.push_back(Line{Span("  " + column.cell(i) + " ", key_style), Span(std::move(rows[i].value))}
                          .wrapped_at(kKeyIndent + column.width() + 1));
    }
}

// The notes split at line feeds; "\r\n" counts as one, and a final line feed adds no line.
std::vector<std::string_view> note_lines(std::string_view notes) {
    std::vector<std::string_view> lines;
    while (!notes.empty()) {
        const std::size_t end = notes.find('\n');
        std::string_view line = notes.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

void flatten(const std::string& prefix, const nlohmann::json& value, std::vector<ConfigRow>& rows) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items()) {
            flatten(prefix.empty() ? name : prefix + "." + name, member, rows);
        }
    } else if (value.is_array()) {
        rows.push_back({prefix, compact_json_text(value).value_or("")});
    } else {
        rows.push_back({prefix, format_json_value(value)});
    }
}

Line note_line(std::string_view line, const Theme& theme) {
    const Style math = Style{}.fg_(theme.warning).add(tui::Modifier::Italic);
    Line out{Span("  ")};
    std::string_view rest = line;
    auto push_plain = [&](std::string_view text) {
        if (!text.empty()) out.push(Span(text));
    };
    while (!rest.empty()) {
        const bool display = rest.find("$$") != std::string_view::npos;
        const std::string_view marker = display ? "$$" : "$";
        const std::size_t open = rest.find(marker);
        if (open == std::string_view::npos) {
            push_plain(rest);
            break;
        }
        push_plain(rest.substr(0, open));
        const std::size_t inner = open + marker.size();
        const std::size_t close = rest.find(marker, inner);
        if (close == std::string_view::npos) {
            if (display) {
                out.push(Span(rest.substr(open), math));
            } else {
                push_plain(rest.substr(open));
            }
            break;
        }
        out.push(Span(" " + latex_to_unicode(rest.substr(inner, close - inner)) + " ", math));
        rest.remove_prefix(close + marker.size());
    }
    return out;
}

std::vector<Line> lines(const Run& run, const InfoConfig& info, const Theme& theme, std::size_t width) {
    std::vector<Line> out;
    const std::vector<FieldRow> fields = field_rows(run, info, theme);
    // The field labels are ASCII: their bytes are their columns.
    std::size_t labels = 0;
    for (const FieldRow& row : fields) labels = std::max(labels, row.label.size());
    for (const FieldRow& row : fields) {
        // A long time span or host wraps under the value's start.
        out.push_back(Line{Span(column(row.label, labels), kBold), Span(row.value, row.style)}.wrapped_at(2 + labels + 2));
    }
    if (run.config) push_config_section(*run.config, info, theme, width, out);
    if (run.notes) {
        out.emplace_back();
        out.emplace_back(Span("Notes", kBold));
        for (std::string_view line : note_lines(*run.notes)) out.push_back(note_line(line, theme));
    }
    return out;
}

}  // namespace quillet::info_tab
