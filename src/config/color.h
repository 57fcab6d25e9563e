#pragma once
// Colour texts of the configuration: names (lenient, for tags and highlight rules) and
// hex colours (strict, the only form the [theme] section accepts).
#include <optional>
#include <string_view>

#include "tui/style.h"

namespace quillet {

// A colour name (after Unicode lower-casing; nothing trimmed) or a hex colour; any
// other text gives the reset colour. Never fails.
tui::Color parse_color(std::string_view text);

// "#rrggbb" or "rrggbb" (hex digits in either case; only one leading '#' is dropped).
std::optional<tui::Color> parse_hex_color(std::string_view text);

}  // namespace quillet
