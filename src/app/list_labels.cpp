#include "app/list_labels.h"

#include <unordered_map>

#include "app/run_order.h"

namespace quillet {

namespace {

// For each member of `group`, whether a record of another id reads as its text too: one map
// of the texts to the ids that read as them, so a group costs its size, not its square.
std::vector<bool> alike_in(std::span<const ListRecord> records, const std::vector<std::size_t>& group,
                           const std::vector<ListLabel>& out) {
    struct Readers {
        std::string_view id;
        bool several = false;
    };
    std::unordered_map<std::string_view, Readers> by_text;
    by_text.reserve(group.size());
    for (std::size_t j : group) {
        const auto [at, added] = by_text.try_emplace(out[j].text, Readers{records[j].id});
        if (!added && at->second.id != records[j].id) at->second.several = true;
    }
    std::vector<bool> alike(group.size());
    for (std::size_t m = 0; m < group.size(); ++m) alike[m] = by_text.find(out[group[m]].text)->second.several;
    return alike;
}

// Members of one group of alike labels: in rounds, each puts one more component of its path
// in front, the first round every member another record shares the label with, the later
// ones every member another record still reads as, as disambiguate_labels grows a label;
// until none grows. Each round is decided on the labels as they stood before it, so records
// alike in the same way grow alike ("a/x/seed" beside "b/x/seed").
void grow_paths(std::span<const ListRecord> records, const std::vector<std::size_t>& group,
                std::vector<ListLabel>& out) {
    // The members share one label: each shares it with a record of another id as soon as
    // the group holds two ids.
    bool two_ids = false;
    for (std::size_t j : group) two_ids = two_ids || records[j].id != records[group.front()].id;
    std::vector<std::size_t> in_front(group.size(), 0);
    for (bool first = true;; first = false) {
        const std::vector<bool> alike =
            first ? std::vector<bool>(group.size(), two_ids) : alike_in(records, group, out);
        bool any = false;
        for (std::size_t m = 0; m < group.size(); ++m) {
            const std::size_t j = group[m];
            const std::vector<std::string>& path = records[j].path;
            if (!alike[m] || in_front[m] >= path.size()) continue;
            any = true;
            ++in_front[m];
            std::string front;
            for (std::size_t c = path.size() - in_front[m]; c < path.size(); ++c) front.append(path[c]).append("/");
            out[j] = ListLabel{front + records[j].label, front.size() - 1, front.size()};
        }
        if (!any) break;
    }
    // Alike still: the short form of the id tells them apart, or the whole id where the
    // short forms are alike too.
    const std::vector<bool> still = alike_in(records, group, out);
    std::vector<std::string> grown(group.size());
    for (std::size_t m = 0; m < group.size(); ++m) {
        if (!still[m]) continue;
        const std::size_t j = group[m];
        grown[m] = out[j].text;
        out[j].text += " " + short_id(records[j].id);
    }
    const std::vector<bool> whole = alike_in(records, group, out);
    for (std::size_t m = 0; m < group.size(); ++m) {
        const std::size_t j = group[m];
        if (still[m] && whole[m]) out[j].text = grown[m] + " " + records[j].id;
    }
}

}  // namespace

std::vector<ListLabel> labels_apart(std::span<const ListRecord> records) {
    std::vector<ListLabel> out;
    out.reserve(records.size());
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_label;
    for (std::size_t i = 0; i < records.size(); ++i) {
        out.push_back(ListLabel{records[i].label, 0});
        by_label[records[i].label].push_back(i);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto group = by_label.find(records[i].label);
        if (group == by_label.end()) continue;
        const std::vector<std::size_t> members = std::move(group->second);
        by_label.erase(group);
        if (members.size() > 1) grow_paths(records, members, out);
    }
    return out;
}

std::vector<std::string> path_components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        parts.emplace_back(path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return parts;
        from = slash + 1;
    }
}

text::CutLabel path_label(std::string_view path) {
    const std::size_t last = path.rfind('/');
    return text::CutLabel{path, last == std::string_view::npos ? 0 : last};
}

std::string_view run_label_view(const Run& run) {
    return run.name && !run.name->empty() ? std::string_view(*run.name) : short_id_view(run.id);
}

std::string run_label(const Run& run) { return std::string(run_label_view(run)); }

}  // namespace quillet
