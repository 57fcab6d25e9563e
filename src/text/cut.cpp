#include "text/cut.h"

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
    if (label.keep_last_from > label.keep_from && label.keep_last_from < s.size()) {
        stays = label.keep_last_from;
        before = CutLabel{s.substr(0, stays), label.keep_from};
    }
    if (stays == 0 || stays >= s.size()) return cut_end(s, columns);
    const std::string_view kept = s.substr(stays);
    const std::size_t kept_width = display_width(kept);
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
