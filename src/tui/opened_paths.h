#pragma once
// The opened paths of an expandable tree, kept as a prefix tree of identifiers: every
// distinct prefix is one node, found from its parent's node by one hash lookup of its
// last identifier.
//
// Contract:
//   - memory grows with the number of distinct prefixes ever opened, not with the sum of
//     the path lengths: a chain opened down to depth n holds n nodes;
//   - a walk down the tree looks each child up from its parent's node, so it never compares
//     whole paths; a lookup by path costs the path's length;
//   - closing a path keeps its node (its descendants may still be open), so a path that is
//     reopened finds its node again.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tui {

using TreePath = std::vector<std::string>;

class OpenedPaths {
public:
    using Node = std::size_t;
    static constexpr Node kRoot = 0;  // the empty path: never open itself
    static constexpr Node kNone = static_cast<Node>(-1);

    // The node of `parent`'s path extended by `id`; kNone when nothing was ever opened there.
    Node child(Node parent, std::string_view id) const;
    // The node of a path; kNone when it has none.
    Node find(const TreePath& path) const;
    bool is_open(Node node) const { return node != kNone && node < open_.size() && open_[node]; }
    bool contains(const TreePath& path) const { return is_open(find(path)); }

    // Each returns whether the set changed.
    bool insert(const TreePath& path);
    // Opens every proper prefix of the path (the ancestors of its last identifier).
    bool insert_ancestors(const TreePath& path);
    bool erase(const TreePath& path);
    void clear();

private:
    struct Key {
        Node parent;
        std::string id;
    };
    struct KeyView {
        Node parent;
        std::string_view id;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const noexcept;
        std::size_t operator()(const Key& k) const noexcept { return (*this)(KeyView{k.parent, k.id}); }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.parent == b.parent && std::string_view(a.id) == std::string_view(b.id);
        }
    };
    // The node of `parent`'s path extended by `id`, made when missing.
    Node ensure_child(Node parent, const std::string& id);

    std::vector<bool> open_{false};  // per node; node 0 is the root
    std::unordered_map<Key, Node, KeyHash, KeyEqual> children_;
};

}  // namespace tui
