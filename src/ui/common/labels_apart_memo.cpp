#include "ui/common/labels_apart_memo.h"

namespace quillet {

const std::vector<ListLabel>& LabelsApartMemo::get(std::span<const ListRecord> records) {
    // A NUL closes each component, so {"a/b"} and {"a", "b"} are two paths.
    paths_.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        paths_[i].clear();
        for (const std::string& component : records[i].path) paths_[i].append(component).push_back('\0');
    }
    // Four texts a record: its id, label, path and front.
    constexpr std::size_t kTexts = 4;
    return memo_.get(
        records.size() * kTexts,
        [&](std::size_t k) -> text::CutLabel {
            const ListRecord& record = records[k / kTexts];
            switch (k % kTexts) {
                case 0: return {record.id};
                case 1: return {record.label};
                case 2: return {paths_[k / kTexts]};
                default: return {record.front};
            }
        },
        {}, [&](std::span<const text::CutLabel>) { return labels_apart(records); });
}

}  // namespace quillet
