#include "ui/common/name_column.h"

#include <algorithm>

#include "text/number.h"
#include "text/width.h"

namespace quillet {

NameColumn::NameColumn(std::span<const text::CutLabel> names, std::span<const std::size_t> values, std::size_t field,
                       NameRoom room, FieldPadding padding, const CutNames& cut)
    : padding_(padding) {
    field = std::max<std::size_t>(1, field);
    const auto value_of = [&](std::size_t i) { return i < values.size() ? values[i] : 0; };
    std::vector<std::size_t> widths;
    widths.reserve(names.size());
    std::size_t widest = 0;
    for (const text::CutLabel& name : names) {
        widths.push_back(text::display_width(name.text));
        widest = std::max(widest, widths.back());
    }
    // Short names need no more than their own width: their values stay beside them.
    // widest + 1 cannot wrap: a text is never as long as the largest size.
    const std::size_t least = std::min(kLeastNameColumn, widest + 1);
    std::size_t most = room.line;  // what the values of the rows beside their names leave
    bool fills = false;            // a name beside its values fills the field
    std::size_t widest_beside = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t value = value_of(i);
        if (value > 0 && (value > room.line || room.line - value < least)) {
            below_.push_back(i);
            continue;
        }
        most = std::min(most, room.line - value);
        widest_beside = std::max(widest_beside, widths[i]);
        // Padded by scalar values, a name of combining marks fills the field before its columns do.
        fills = fills || widths[i] >= field ||
                (padding == FieldPadding::Scalars && text::scalar_count(names[i].text) >= field);
    }
    const bool any_beside = below_.size() < names.size();
    width_ = field;
    if (fills) width_ = std::max(field, std::min(std::max(field, room.widen), widest_beside + 1));
    width_ = any_beside ? std::min(width_, most) : 0;
    by_scalars_ = !fills && width_ == field && padding == FieldPadding::Scalars;

    // The names beside their values in the column less its blank, those above their values
    // in the whole line; each list cut apart only when one of its names is wider.
    const std::size_t room_beside = width_ > 0 ? width_ - 1 : 0;
    const auto cut_listed = [&](std::size_t columns) { return cut ? cut(columns) : text::cut_apart(names, columns); };
    std::vector<std::string> cut_beside, cut_alone;
    for (std::size_t i = 0, b = 0; i < names.size(); ++i) {
        const bool alone = b < below_.size() && below_[b] == i;
        b += alone ? 1 : 0;
        if (alone && widths[i] > room.line && cut_alone.empty()) cut_alone = cut_listed(room.line);
        if (!alone && widths[i] > room_beside && cut_beside.empty()) cut_beside = cut_listed(room_beside);
    }
    shown_.reserve(names.size());
    for (std::size_t i = 0, b = 0; i < names.size(); ++i) {
        const bool alone = b < below_.size() && below_[b] == i;
        b += alone ? 1 : 0;
        const std::size_t fit = alone ? room.line : room_beside;
        if (widths[i] <= fit) {
            shown_.emplace_back(names[i].text);
        } else {
            shown_.push_back(std::move(alone ? cut_alone[i] : cut_beside[i]));
        }
        // Padded to the field's scalar values, a name of wide characters takes a column more
        // for each of them: only while its values still end inside the line.
        if (by_scalars_ && !alone) {
            const std::size_t scalars = text::scalar_count(shown_.back());
            const std::size_t padded = widths[i] + (width_ > scalars ? width_ - scalars : 0);
            if (padded > room.line || room.line - padded < value_of(i)) by_columns_.push_back(i);
        }
    }
}

std::string NameColumn::cell(std::size_t i) const {
    const std::string& shown = shown_[i];
    if (by_scalars_ && !std::binary_search(by_columns_.begin(), by_columns_.end(), i)) {
        return text::pad_right(shown, width_);
    }
    return text::pad_to_width(shown, width_);
}

NameRoom name_room(std::size_t panel_width, std::size_t indent) {
    return {panel_width > indent ? panel_width - indent : 0, panel_width / 2};
}

}  // namespace quillet
