#include "tui/tree.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "text/width.h"

namespace tui {

namespace {
bool unique_ids(const std::vector<TreeItem>& items) {
    if (items.size() < 2) return true;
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

// Copied level by level from a work list, so a chain of any depth copies without recursion.
TreeItem::TreeItem(const TreeItem& other) : identifier_(other.identifier_), text_(other.text_) {
    std::vector<std::pair<const TreeItem*, TreeItem*>> work{{&other, this}};
    while (!work.empty()) {
        const auto [from, to] = work.back();
        work.pop_back();
        to->children_.reserve(from->children_.size());
        for (const TreeItem& child : from->children_) to->children_.push_back(TreeItem(child.identifier_, child.text_, {}));
        // The reserve above keeps these addresses while the work list holds them.
        for (std::size_t i = 0; i < from->children_.size(); ++i) work.emplace_back(&from->children_[i], &to->children_[i]);
    }
}

TreeItem& TreeItem::operator=(const TreeItem& other) {
    if (this != &other) *this = TreeItem(other);
    return *this;
}

// The descendants are taken out level by level before they are destroyed, so each one dies
// childless: destroying a deep chain does not recurse.
TreeItem::~TreeItem() {
    if (children_.empty()) return;
    std::vector<TreeItem> pending = std::move(children_);
    while (!pending.empty()) {
        std::vector<TreeItem> grandchildren = std::move(pending.back().children_);
        pending.pop_back();
        for (TreeItem& g : grandchildren) pending.push_back(std::move(g));
    }
}

void TreeState::set_selected(TreePath path) {
    selected_ = std::move(path);
    selected_row_.reset();
}

bool TreeState::select(TreePath path) {
    if (path == selected_) return false;
    set_selected(std::move(path));
    return true;
}

bool TreeState::open(const TreePath& path) { return opened_change(opened_.insert(path)); }

bool TreeState::open_ancestors(const TreePath& path) { return opened_change(opened_.insert_ancestors(path)); }

bool TreeState::close(const TreePath& path) { return opened_change(opened_.erase(path)); }

bool TreeState::toggle(const TreePath& path) {
    if (path.empty()) return false;
    if (!opened_.erase(path)) opened_.insert(path);
    return opened_change(true);
}

void TreeState::close_all() {
    opened_.clear();
    opened_change(true);
}

bool TreeState::toggle_selected() { return toggle(selected_); }

TreePath TreeState::row_path(std::size_t row) const {
    TreePath path;
    if (row >= rows_.size()) return path;
    path.resize(rows_[row].depth + 1);
    for (std::size_t r = row; r != kNoRow; r = rows_[r].parent) path[rows_[r].depth] = rows_[r].identifier;
    return path;
}

std::optional<std::size_t> TreeState::selected_row() {
    if (!selected_row_) selected_row_ = row_of(selected_);
    return *selected_row_;
}

std::optional<std::size_t> TreeState::row_of(const TreePath& path) const {
    if (path.empty()) return std::nullopt;
    // A row lies on the path when its parent does and its identifier is the path's next
    // one; parents come before their children, so one pass decides every row.
    std::vector<bool> on_path(rows_.size(), false);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.depth >= path.size() || (row.parent != kNoRow && !on_path[row.parent])) continue;
        if (row.identifier != path[row.depth]) continue;
        if (row.depth + 1 == path.size()) return i;
        on_path[i] = true;
    }
    return std::nullopt;
}

bool TreeState::select_row(std::size_t row) {
    if (row >= rows_.size()) return select({});
    const bool changed = select(row_path(row));
    selected_row_ = row;  // no search: sibling identifiers are unique, so no other row has the path
    return changed;
}

bool TreeState::key_up() {
    if (rows_.empty()) return select({});
    const auto row = selected_row();
    if (!row) return select_row(rows_.size() - 1);
    return select_row(*row == 0 ? 0 : *row - 1);
}

bool TreeState::key_down() {
    if (rows_.empty()) return select({});
    const auto row = selected_row();
    if (!row) return select_row(0);
    return select_row(*row + 1 == rows_.size() ? *row : *row + 1);
}

bool TreeState::key_left() {
    if (close(selected_)) return true;
    if (selected_.empty()) return false;
    TreePath parent = std::move(selected_);
    parent.pop_back();
    set_selected(std::move(parent));
    return true;
}

bool TreeState::select_first() { return select_row(0); }
bool TreeState::select_last() { return rows_.empty() ? select({}) : select_row(rows_.size() - 1); }

std::optional<Tree> Tree::create(std::vector<TreeItem> items) {
    if (!unique_ids(items)) return std::nullopt;
    return Tree(std::move(items));
}

const TreeItem* Tree::find(const TreePath& path) const {
    const std::vector<TreeItem>* level = &items_;
    const TreeItem* found = nullptr;
    for (const std::string& id : path) {
        const auto at = std::find_if(level->begin(), level->end(),
                                     [&](const TreeItem& item) { return item.identifier() == id; });
        if (at == level->end()) return nullptr;
        found = &*at;
        level = &found->children();
    }
    return found;
}

bool Tree::set_text(const TreePath& path, Line text) {
    // The rows a state flattened point at the items, which stay where they are.
    auto* item = const_cast<TreeItem*>(find(path));
    if (item == nullptr) return false;
    item->text_ = std::move(text);
    return true;
}

std::uint64_t Tree::Identity::next() noexcept {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void Tree::flatten(TreeState& state) const {
    const OpenedPaths& opened = state.opened_;
    std::vector<TreeState::Row>& out = state.rows_;
    out.clear();
    // One level per open item on the way down: its children, the next one to visit, its row
    // and its node in the opened set (kNone once a prefix was never opened).
    struct Level {
        const std::vector<TreeItem>* items;
        std::size_t next;
        std::size_t row;
        OpenedPaths::Node node;
    };
    std::vector<Level> stack{{&items_, 0, TreeState::kNoRow, OpenedPaths::kRoot}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.items->size()) {
            stack.pop_back();
            continue;
        }
        const TreeItem& item = (*level.items)[level.next++];
        const std::size_t row = out.size();
        const std::size_t depth = stack.size() - 1;
        const OpenedPaths::Node node =
            item.children().empty() ? OpenedPaths::kNone : opened.child(level.node, item.identifier());
        const bool open = opened.is_open(node);
        out.push_back(TreeState::Row{level.row, depth, item.identifier(), &item, open});
        if (open) stack.push_back(Level{&item.children(), 0, row, node});  // `level` is not used past here
    }
    state.rows_tree_ = identity_.value();
    state.rows_opened_changes_ = state.opened_changes_;
    state.selected_row_.reset();
}

void Tree::render(Rect area, Buffer& buf, TreeState& state) const {
    area = area.intersection(buf.area());
    if (state.rows_tree_ != identity_.value() || state.rows_opened_changes_ != state.opened_changes_) flatten(state);
    const std::vector<TreeState::Row>& rows = state.rows_;
    const std::optional<std::size_t> selected_row = state.selected_row();

    area = render_block(block_, area, buf);
    if (area.empty()) return;
    buf.set_style(area, style_);

    // The least scroll that shows the selected row, checked on every render and not only
    // after a move: an area that shrank or rows added above it must not hide it. Then no
    // blank rows under the last row while rows above are hidden. Rows hidden at the bottom
    // show nothing whole, so the rows above them are the ones in view.
    const std::size_t in_view = std::max<std::size_t>(1, sat_sub(area.height, hidden_rows_));
    if (selected_row) {
        const std::size_t index = *selected_row;
        if (index < state.offset_) state.offset_ = index;
        else if (index - state.offset_ >= in_view) state.offset_ = index + 1 - in_view;
    }
    state.offset_ = std::min(state.offset_, rows.size() > in_view ? rows.size() - in_view : std::size_t{0});

    const bool has_selection = !state.selected_.empty();
    const std::uint16_t symbol_width = clamp_u16(text::display_width(highlight_symbol_));
    const std::string blank_symbol(symbol_width, ' ');
    std::uint16_t y = area.y;
    for (std::size_t i = state.offset_; i < rows.size() && y < area.bottom(); ++i, ++y) {
        const TreeState::Row& row = rows[i];
        const bool selected = selected_row == i;
        std::uint16_t x = area.x;
        const auto put = [&](std::string_view s) {
            x = buf.set_string(x, y, s, Style{}, sat_sub(area.right(), x));
        };
        if (has_selection) put(selected ? std::string_view(highlight_symbol_) : std::string_view(blank_symbol));
        put(std::string(std::min<std::size_t>(row.depth * 2, area.width), ' '));
        const std::string& marker = row.item->children().empty() ? leaf_symbol_
                                    : row.open                     ? open_symbol_
                                                                   : closed_symbol_;
        put(marker);
        if (x < area.right()) buf.set_line(x, y, row.item->text(), sat_sub(area.right(), x));
        if (selected) buf.set_style(Rect{area.x, y, area.width, 1}, highlight_style_);
    }
}

}  // namespace tui
