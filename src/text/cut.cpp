#include "text/cut.h"

#include <algorithm>

#include "text/cut_text.h"
#include "text/width.h"

namespace text {

using cut_detail::joined;

std::string cut_end(std::string_view s, std::size_t columns) {
    if (display_width(s) <= columns) return std::string(s);
    if (columns == 0) return {};
    return joined(prefix_by_width(s, columns - 1), kEllipsis);
}

std::string cut_label(CutLabel label, std::size_t columns) {
    label = cut_detail::with_parts_at_cluster_starts(label);
    const std::string_view s = label.text;
    if (display_width(s) <= columns) return std::string(s);
    // The part that stays longest, and what goes before it, cut as a label of its own.
    std::size_t stays = label.keep_from;
    CutLabel before{s.substr(0, stays)};
    const bool three_parts = label.keep_last_from > label.keep_from && label.keep_last_from < s.size();
    if (three_parts) {
        stays = label.keep_last_from;
        before = CutLabel{s.substr(0, stays), label.keep_from};
    }
    if (stays == 0 || stays >= s.size()) return cut_end(s, columns);
    const std::string_view kept = s.substr(stays);
    const std::size_t kept_width = display_width(kept);
    // Of three parts, a last one that would leave the middle one less than half of a room of
    // 20 columns or more (or less than it and one "…") is cut at its end to leave it that, so
    // that the label still says whose it is: "…/run7: optimizer.sche…". In less room, half
    // would show too little of either.
    if (three_parts && columns >= 20) {
        const std::size_t middle = display_width(s.substr(label.keep_from, stays - label.keep_from));
        const std::size_t middle_room = std::min(columns / 2, middle + 1);
        if (kept_width + middle_room > columns) {
            const std::string first = cut_label(before, middle_room);
            const std::size_t left = columns - std::min(columns, display_width(first));
            const std::string_view start = left >= 2 ? prefix_by_width(kept, left - 1) : std::string_view{};
            if (!start.empty()) return joined(first, start, kEllipsis);
        }
    }
    if (kept_width + 1 <= columns) return joined(cut_label(before, columns - kept_width), kept);
    if (columns == 0) return {};
    // The part that stays, cut at its end after the "…"; one "…" alone when none of it fits.
    const std::string_view start = columns >= 2 ? prefix_by_width(kept, columns - 2) : std::string_view{};
    if (start.empty()) return std::string(kEllipsis);
    return joined(kEllipsis, start, kEllipsis);
}

std::vector<std::string> cut_apart(std::span<const std::string> names, std::size_t columns) {
    std::vector<CutLabel> labels;
    labels.reserve(names.size());
    for (const std::string& name : names) labels.push_back(CutLabel{name, 0});
    return cut_apart(labels, columns);
}

}  // namespace text
