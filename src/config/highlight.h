#pragma once
// Colours of numeric table cells by the [tables] highlight rules.
#include <cstdint>
#include <string>
#include <vector>

#include "config/config.h"

namespace quillet {

inline constexpr std::string_view kTransparentColor = "transparent";  // blanks the cell

// The colour name of the first rule that matches the cell, or "reset" when none does.
// Callers holding a float-or-integer cell variant call the overload of its kind.
std::string match_highlight_rule(double cell, const std::vector<HighlightRule>& rules);
std::string match_highlight_rule(std::int64_t cell, const std::vector<HighlightRule>& rules);

// The text a rule's `pattern` is searched in: the integer in decimal; a float as its
// shortest round-trip digits without exponent ("1", "0.25", "1000000", "-0", "NaN").
std::string highlight_cell_text(double cell);
std::string highlight_cell_text(std::int64_t cell);

}  // namespace quillet
