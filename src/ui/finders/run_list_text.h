#pragma once
// The texts of the run picker and the run browser: a run's date, how its configuration
// differs from the other runs of the list, the filter line with its footer, and the
// character-to-byte conversion of the name editor. Pure functions of the runs given; they
// never fail.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model.h"
#include "tui/style.h"
#include "tui/text.h"

namespace quillet {

// ended_at when set, else started_at: in local time as "%Y-%m-%d %H:%M:%S" when it is
// RFC 3339 with an offset, otherwise its first 19 characters as stored: at most
// kRunListDate columns.
std::string format_date(const Run& run);
inline constexpr std::size_t kRunListDate = 19;

// The top-level configuration keys whose value texts are not all equal across the runs, in
// order of first appearance (each run's keys in byte order). A configuration that is not
// a JSON object (absent, malformed, nested deeper than the limit, an array...) has no keys
// and an absent value for every key; absent never equals present. One run or none: no keys.
// A value text is a string's content, or any other value's compact JSON text.
std::vector<std::string> differing_config_keys(const std::vector<Run>& runs);

// "key=value" for each of `keys` the run's configuration has, joined by one blank.
std::string differing_config_summary(const Run& run, const std::vector<std::string>& keys);

// The filter line, `width` columns wide: prompt_input_line (ui/common/popup_box.h) with the prompt " / ".
tui::Line search_input_line(std::string_view filter, tui::Color color, std::size_t width);

// A footer of (key, label) pairs: each key in `key_color`, each label in `label_color`.
std::vector<tui::Span> footer_spans(std::initializer_list<std::pair<const char*, const char*>> pairs,
                                    tui::Color key_color, tui::Color label_color);

// The filter line's footer: "Type" " filter  " "Enter" " confirm  " "Esc" " cancel".
std::vector<tui::Span> search_footer_spans(tui::Color key_color, tui::Color label_color);

// The byte offset where the character at 0-based `position` begins; the text's byte length
// when the position is at or past its last character.
std::size_t char_to_byte_index(std::string_view text, std::size_t position);

}  // namespace quillet
