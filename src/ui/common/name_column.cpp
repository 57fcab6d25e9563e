#include "ui/common/name_column.h"

#include <algorithm>

#include "text/number.h"
#include "text/width.h"

namespace quillet {

NameColumn::NameColumn(std::span<const text::CutLabel> names, std::size_t field, std::size_t limit,
                       FieldPadding padding)
    : padding_(padding) {
    field = std::max<std::size_t>(1, field);
    limit = std::max(field, limit);
    width_ = field;
    std::vector<std::size_t> widths;
    widths.reserve(names.size());
    std::size_t widest = 0;
    for (const text::CutLabel& name : names) {
        const std::size_t w = text::display_width(name.text);
        widths.push_back(w);
        widest = std::max(widest, w);
        // Padded by scalar values, a name of combining marks fills the field before its columns do.
        const bool fills = w >= field || (padding == FieldPadding::Scalars && text::scalar_count(name.text) >= field);
        if (!fills) continue;
        widened_ = true;
        // w + 1 cannot wrap: a text is never as long as the largest size.
        width_ = std::max(width_, std::min(limit, w + 1));
    }
    const std::size_t room = width_ - 1;
    shown_.reserve(names.size());
    if (widest <= room) {
        for (const text::CutLabel& name : names) shown_.emplace_back(name.text);
        return;
    }
    std::vector<std::string> cut = text::cut_apart(names, room);
    for (std::size_t i = 0; i < names.size(); ++i) {
        shown_.push_back(widths[i] <= room ? std::string(names[i].text) : std::move(cut[i]));
    }
}

std::string NameColumn::cell(std::size_t i) const {
    const std::string& shown = shown_[i];
    if (!widened_ && padding_ == FieldPadding::Scalars) return text::pad_right(shown, width_);
    return text::pad_to_width(shown, width_);
}

std::size_t name_column_limit(std::size_t panel_width, std::size_t beside) {
    const std::size_t room = panel_width > beside ? panel_width - beside : 0;
    return std::min(panel_width / 2, room);
}

}  // namespace quillet
