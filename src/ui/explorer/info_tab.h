#pragma once
// The lines of the detail panel's Info tab: a run's own fields, its configuration flattened
// to dotted keys and filtered by [info] fields, and its notes with inline math ("$…$",
// "$$…$$") shown as Unicode. Rebuilt from the run on every frame; nothing is cached.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "model.h"
#include "tui/text.h"
#include "ui/common/theme.h"

namespace quillet::info_tab {

struct ConfigRow {
    std::string key;    // dotted path of the member
    std::string value;  // its display text
    friend bool operator==(const ConfigRow&, const ConfigRow&) = default;
};

// Appends one row per leaf below `prefix`, members in ascending byte-wise order: objects
// recurse with "prefix.name" (the name alone under an empty prefix) and an empty object
// adds nothing; an array is one row of compact JSON (empty when it cannot be written);
// null, booleans, numbers and strings as format_json_value shows them.
void flatten(const std::string& prefix, const nlohmann::json& value, std::vector<ConfigRow>& rows);

// One notes line: two blanks, then its text with each closed math span replaced by
// " {} " of latex_to_unicode in the math style (warning, italic). "$$" pairs are sought
// before single "$" pairs; an unclosed "$$" leaves the rest in the math style, an unclosed
// "$" leaves it plain.
tui::Line note_line(std::string_view line, const Theme& theme);

// Every line of the tab, before wrapping, for a tab `width` columns wide: the field rows, then
// the Config section (when the run has a config) and the Notes section (when it has notes).
// The config's keys give way to their values (ui/common/name_column.h); at no width given,
// every key shows whole. A value that stands under its key starts on the next line, at the
// keys' indent; a field's or a key's value that wraps goes on at the column it started in.
std::vector<tui::Line> lines(const Run& run, const InfoConfig& info, const Theme& theme,
                             std::size_t width = std::numeric_limits<std::size_t>::max());

}  // namespace quillet::info_tab
