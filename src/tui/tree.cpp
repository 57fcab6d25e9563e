#include "tui/tree.h"

#include <algorithm>
#include <unordered_set>

#include "text/width.h"

namespace tui {

namespace {
bool unique_ids(const std::vector<TreeItem>& items) {
    std::unordered_set<std::string_view> seen;
    for (const TreeItem& item : items) {
        if (!seen.insert(item.identifier()).second) return false;
    }
    return true;
}
}  // namespace

TreeItem TreeItem::leaf(std::string identifier, Line text) { return TreeItem(std::move(identifier), std::move(text), {}); }

std::optional<TreeItem> TreeItem::with_children(std::string identifier, Line text, std::vector<TreeItem> children) {
    if (!unique_ids(children)) return std::nullopt;
    return TreeItem(std::move(identifier), std::move(text), std::move(children));
}

bool TreeState::select(TreePath path) {
    ensure_visible_ = true;
    const bool changed = path != selected_;
    selected_ = std::move(path);
    return changed;
}

bool TreeState::open(TreePath path) {
    if (path.empty()) return false;
    return opened_.insert(std::move(path)).second;
}

bool TreeState::close(const TreePath& path) { return opened_.erase(path) > 0; }

bool TreeState::toggle(TreePath path) {
    if (path.empty()) return false;
    if (opened_.erase(path) == 0) opened_.insert(std::move(path));
    return true;
}

bool TreeState::toggle_selected() {
    ensure_visible_ = true;
    return toggle(selected_);
}

bool TreeState::key_up() {
    if (rows_.empty()) return select({});
    const auto it = std::find(rows_.begin(), rows_.end(), selected_);
    if (it == rows_.end()) return select(rows_.back());
    return select(it == rows_.begin() ? *it : *(it - 1));
}

bool TreeState::key_down() {
    if (rows_.empty()) return select({});
    const auto it = std::find(rows_.begin(), rows_.end(), selected_);
    if (it == rows_.end()) return select(rows_.front());
    return select(it + 1 == rows_.end() ? *it : *(it + 1));
}

bool TreeState::key_left() {
    ensure_visible_ = true;
    if (close(selected_)) return true;
    if (selected_.empty()) return false;
    selected_.pop_back();
    return true;
}

bool TreeState::select_first() { return select(rows_.empty() ? TreePath{} : rows_.front()); }
bool TreeState::select_last() { return select(rows_.empty() ? TreePath{} : rows_.back()); }

std::optional<Tree> Tree::create(std::vector<TreeItem> items) {
    if (!unique_ids(items)) return std::nullopt;
    return Tree(std::move(items));
}

std::vector<Tree::FlatRow> Tree::flat_rows(const std::set<TreePath>& opened) const {
    std::vector<FlatRow> out;
    TreePath path;
    const auto walk = [&](const auto& self, const std::vector<TreeItem>& items) -> void {
        for (const TreeItem& item : items) {
            path.push_back(item.identifier());
            out.push_back(FlatRow{path, &item});
            if (!item.children().empty() && opened.count(path) > 0) self(self, item.children());
            path.pop_back();
        }
    };
    walk(walk, items_);
    return out;
}

std::vector<TreePath> Tree::flatten(const std::set<TreePath>& opened) const {
    std::vector<TreePath> out;
    for (FlatRow& r : flat_rows(opened)) out.push_back(std::move(r.path));
    return out;
}

void Tree::render(Rect area, Buffer& buf, TreeState& state) const {
    area = area.intersection(buf.area());
    std::vector<FlatRow> rows = flat_rows(state.opened_);
    state.rows_.clear();
    state.rows_.reserve(rows.size());
    for (const FlatRow& r : rows) state.rows_.push_back(r.path);

    area = render_block(block_, area, buf);
    if (area.empty()) return;
    buf.set_style(area, style_);

    const std::size_t height = area.height;
    if (state.ensure_visible_) {
        const auto it = std::find(state.rows_.begin(), state.rows_.end(), state.selected_);
        if (it != state.rows_.end()) {
            const auto index = static_cast<std::size_t>(it - state.rows_.begin());
            if (index < state.offset_) state.offset_ = index;
            else if (index >= state.offset_ + height) state.offset_ = index + 1 - height;
        }
        state.ensure_visible_ = false;
    }
    state.offset_ = std::min(state.offset_, rows.size() > height ? rows.size() - height : std::size_t{0});

    const bool has_selection = !state.selected_.empty();
    const std::uint16_t symbol_width = clamp_u16(text::display_width(highlight_symbol_));
    const std::string blank_symbol(symbol_width, ' ');
    std::uint16_t y = area.y;
    for (std::size_t i = state.offset_; i < rows.size() && y < area.bottom(); ++i, ++y) {
        const FlatRow& row = rows[i];
        const bool selected = has_selection && row.path == state.selected_;
        std::uint16_t x = area.x;
        const auto put = [&](std::string_view s) {
            x = buf.set_string(x, y, s, Style{}, sat_sub(area.right(), x));
        };
        if (has_selection) put(selected ? std::string_view(highlight_symbol_) : std::string_view(blank_symbol));
        const std::size_t depth = row.path.size() - 1;
        put(std::string(std::min<std::size_t>(depth * 2, area.width), ' '));
        const std::string& marker = row.item->children().empty() ? leaf_symbol_
                                    : state.opened_.count(row.path) > 0 ? open_symbol_
                                                                        : closed_symbol_;
        put(marker);
        if (x < area.right()) buf.set_line(x, y, row.item->text(), sat_sub(area.right(), x));
        if (selected) buf.set_style(Rect{area.x, y, area.width, 1}, highlight_style_);
    }
}

}  // namespace tui
