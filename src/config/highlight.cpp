/*
 * Picks the colour of a numeric table cell. Each rule in turn is tested against the cell's value
 * and its text, and the first match supplies the colour name.
 */
#include "config/highlight.h"

#include <cmath>
#include <limits>

#include "numeric.h"
#include "text/number.h"

namespace quillet {
namespace {


// Whether one rule matches a number whose value is `value` and whose text is `text`.
bool rule_matches(const HighlightRule& rule, double value, const std::string& text) {
    if (std::isnan(value)) {
        // Only the text can match a NaN.
        return rule.pattern && text.find(*rule.pattern) != std::string::npos;
    }
    // An eq rule decides alone: pattern, min and max are then not checked. A value within EPSILON
    // of eq matches.
    if (rule.eq) return std::fabs(value - *rule.eq) < EPSILON;
    if (rule.pattern) return text.find(*rule.pattern) != std::string::npos;
    // With min 0 and max 1, the value 0 matches and 1 does not. A rule with none of the four
    // conditions matches every non-NaN value.
    if (rule.min && !(value >= *rule.min)) return false;
    if (rule.max && !(value < *rule.max)) return false;
    return true;
}

std::string first_match(double value, const std::string& text, const std::vector<HighlightRule>& rules) {
    for (const auto& rule : rules) {
        if (rule_matches(rule, value, text)) return rule.color;
    }
    return "reset";
}

}  // namespace

std::string highlight_cell_text(double cell) { return text::float_text(cell); }
std::string highlight_cell_text(std::int64_t cell) { return std::to_string(cell); }

std::string match_highlight_rule(double cell, const std::vector<HighlightRule>& rules) {
    if (rules.empty()) return "reset";
    return first_match(cell, highlight_cell_text(cell), rules);
}

std::string match_highlight_rule(std::int64_t cell, const std::vector<HighlightRule>& rules) {
    if (rules.empty()) return "reset";
    // The integer is compared as a double, but its pattern is searched in its exact decimal text.
    return first_match(static_cast<double>(cell), highlight_cell_text(cell), rules);
}

}  // namespace quillet
