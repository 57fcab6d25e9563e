#include "ui/common/name_column.h"

#include <algorithm>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"

namespace quillet {

NameColumn::NameColumn(std::size_t field, std::size_t limit, FieldPadding padding)
    : field_(std::max<std::size_t>(1, field)), limit_(std::max(field_, limit)), width_(field_), padding_(padding) {}

void NameColumn::fit(std::string_view name) {
    names_.emplace_back(name);
    cuts_.reset();
    const std::size_t w = text::display_width(name);
    // Padded by scalar values, a name of combining marks fills the field before its columns do.
    const bool fills = w >= field_ || (padding_ == FieldPadding::Scalars && text::scalar_count(name) >= field_);
    if (!fills) return;
    widened_ = true;
    // w + 1 cannot wrap: a text is never as long as the largest size.
    width_ = std::max(width_, std::min(limit_, w + 1));
}

std::string NameColumn::fitted(std::string_view name) const {
    const std::size_t room = width_ - 1;
    if (text::display_width(name) <= room) return std::string(name);
    if (!cuts_) {
        std::vector<std::string> shown = text::cut_apart(names_, room);
        cuts_.emplace();
        for (std::size_t i = 0; i < names_.size(); ++i) cuts_->emplace(names_[i], std::move(shown[i]));
    }
    const auto found = cuts_->find(std::string(name));
    return found != cuts_->end() ? found->second : text::cut_end(name, room);
}

std::string NameColumn::cell(std::string_view name) const {
    const std::string shown = fitted(name);
    if (!widened_ && padding_ == FieldPadding::Scalars) return text::pad_right(shown, width_);
    return text::pad_to_width(shown, width_);
}

std::size_t name_column_limit(std::size_t panel_width, std::size_t beside) {
    const std::size_t room = panel_width > beside ? panel_width - beside : 0;
    return std::min(panel_width / 2, room);
}

}  // namespace quillet
