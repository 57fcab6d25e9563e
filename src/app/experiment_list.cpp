/*
 * Builds the id index behind the list's lookups on the first question after a change, and hands
 * out generations from one process-wide counter.
 */
#include "app/experiment_list.h"

#include <atomic>

namespace quillet {

std::uint64_t ExperimentList::next_generation() {
    // One atomic counter shared by every list, so no two lists or contents draw the same
    // generation; the first one handed out is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

const ExperimentList::Index& ExperimentList::index() const {
    if (!index_) {
        Index index;
        index.first_with_id.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            index.first_with_id.emplace(items_[i].id, i);  // a repeated id keeps its first
            // A child is filed under its parent's id whether or not that parent is in the list,
            // and its places go in list order.
            if (items_[i].parent_id) index.children[*items_[i].parent_id].push_back(i);
        }
        index_ = std::move(index);
    }
    return *index_;
}

std::optional<std::size_t> ExperimentList::index_of(std::string_view id) const {
    const Index& i = index();
    const auto found = i.first_with_id.find(id);
    if (found == i.first_with_id.end()) return std::nullopt;
    return found->second;
}

bool ExperimentList::has_children(std::string_view id) const { return index().children.count(id) > 0; }

std::span<const std::size_t> ExperimentList::children_of(std::string_view id) const {
    const Index& i = index();
    const auto found = i.children.find(id);
    if (found == i.children.end()) return {};
    return found->second;
}

}  // namespace quillet
