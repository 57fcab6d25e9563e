/*
 * Gives the text forms and default lists of the summary and compare section enums, and the default
 * tag colour.
 */
#include "config/config.h"

namespace quillet {

std::string_view to_text(SummarySection section) {
    switch (section) {
        case SummarySection::Runs: return "runs";
        case SummarySection::Metrics: return "metrics";
        case SummarySection::Curves: return "curves";
        case SummarySection::Tables: return "tables";
    }
    // Reached only for a value outside the four enumerators; it falls back to the first one's
    // text.
    return "runs";
}

std::string_view to_text(CompareSection section) {
    switch (section) {
        case CompareSection::Pivot: return "pivot";
        case CompareSection::Config: return "config";
        case CompareSection::Tables: return "tables";
        case CompareSection::Curves: return "curves";
    }
    return "pivot";
}

std::vector<SummarySection> default_sections() {
    // Tables come before Curves here, unlike the enum's declaration order.
    return {SummarySection::Runs, SummarySection::Metrics, SummarySection::Tables, SummarySection::Curves};
}

std::vector<CompareSection> default_compare_sections() {
    return {CompareSection::Pivot, CompareSection::Config, CompareSection::Tables, CompareSection::Curves};
}

std::string default_tag_color() { return "magenta"; }

}  // namespace quillet
