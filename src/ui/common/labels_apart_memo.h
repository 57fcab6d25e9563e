#pragma once
// LabelsApartMemo: a list's records told apart (labels_apart), kept from frame to frame. The
// view builds its records on every frame (from what it draws, through the store cache) and
// asks for their labels; they are made again only when a record's id, label, path or front
// differs from the last frame's, compared by content, so a frame costs one comparison of the
// records, never the labels of the whole list.
#include <span>
#include <string>
#include <vector>

#include "app/list_labels.h"
#include "ui/common/list_memo.h"

namespace quillet {

class LabelsApartMemo {
public:
    // labels_apart(records), or the one kept when the records are those of the last call. The
    // reference returned stays valid until the next get().
    const std::vector<ListLabel>& get(std::span<const ListRecord> records);

    // How many times the labels were made: a key for a memo of what is made from them.
    std::size_t times_computed() const { return memo_.times_computed(); }

private:
    ListMemo<std::vector<ListLabel>> memo_;
    std::vector<std::string> paths_;  // each record's path, its components each closed by a NUL
};

}  // namespace quillet
