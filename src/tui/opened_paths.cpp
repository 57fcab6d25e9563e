/*
 * Stores opened tree paths as a prefix tree: open_ holds one open flag per node number, and
 * children_ maps a (parent node, identifier) pair to that child's node. Lookups walk down from
 * kRoot through child(), and inserts create missing nodes in ensure_child(). Closing a path only
 * clears its flag, so nodes are removed only by clear().
 */
#include "tui/opened_paths.h"

#include <functional>

namespace tui {

std::size_t OpenedPaths::KeyHash::operator()(const KeyView& k) const noexcept {
    const std::size_t h = std::hash<std::string_view>{}(k.id);
    // Folds the parent node into the identifier's hash, so the same identifier under different
    // parents usually falls into different buckets.
    return h ^ (k.parent * 0x9E3779B97F4A7C15ull + 0x7F4A7C15ull + (h << 6) + (h >> 2));
}

OpenedPaths::Node OpenedPaths::child(Node parent, std::string_view id) const {
    if (parent == kNone) return kNone;
    const auto it = children_.find(KeyView{parent, id});
    return it == children_.end() ? kNone : it->second;
}

OpenedPaths::Node OpenedPaths::find(const TreePath& path) const {
    Node node = kRoot;
    for (const std::string& id : path) {
        node = child(node, id);
        if (node == kNone) return kNone;
    }
    return node;
}

OpenedPaths::Node OpenedPaths::ensure_child(Node parent, const std::string& id) {
    if (const Node found = child(parent, id); found != kNone) return found;
    // A new node's number is the index of the flag appended next, which keeps node numbers and
    // open_ in step.
    const Node made = open_.size();
    open_.push_back(false);
    children_.emplace(Key{parent, id}, made);
    return made;
}

bool OpenedPaths::insert(const TreePath& path) {
    if (path.empty()) return false;
    Node node = kRoot;
    for (const std::string& id : path) node = ensure_child(node, id);
    if (open_[node]) return false;
    open_[node] = true;
    return true;
}

bool OpenedPaths::insert_ancestors(const TreePath& path) {
    bool changed = false;
    Node node = kRoot;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Node next = ensure_child(node, path[i]);
        changed = changed || !open_[next];
        open_[next] = true;
        node = next;
    }
    return changed;
}

bool OpenedPaths::erase(const TreePath& path) {
    const Node node = find(path);
    if (!is_open(node)) return false;
    open_[node] = false;
    return true;
}

void OpenedPaths::clear() {
    // Keeps one false flag so that node 0, the root, still exists after clearing.
    open_.assign(1, false);
    children_.clear();
}

}  // namespace tui
