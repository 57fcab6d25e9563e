#include "app/list_labels.h"

#include <unordered_map>

#include "app/run_order.h"

namespace quillet {

namespace {

// Members of one group of alike labels: in rounds, each puts one more component of its path
// in front, the first round every member another record shares the label with, the later
// ones every member another record still reads as, as disambiguate_labels grows a label;
// until none grows. Each round is decided on the labels as they stood before it, so records
// alike in the same way grow alike ("a/x/seed" beside "b/x/seed").
void grow_paths(std::span<const ListRecord> records, const std::vector<std::size_t>& group,
                std::vector<ListLabel>& out) {
    const auto alike = [&](std::size_t j) {
        for (std::size_t k : group) {
            if (records[k].id != records[j].id && out[k].text == out[j].text) return true;
        }
        return false;
    };
    const auto shares_label = [&](std::size_t j) {
        for (std::size_t k : group) {
            if (records[k].id != records[j].id) return true;
        }
        return false;
    };
    std::vector<std::size_t> in_front(group.size(), 0);
    std::vector<bool> grows(group.size(), false);
    for (bool first = true;; first = false) {
        bool any = false;
        for (std::size_t m = 0; m < group.size(); ++m) {
            const std::size_t j = group[m];
            grows[m] = in_front[m] < records[j].path.size() && (first ? shares_label(j) : alike(j));
            any = any || grows[m];
        }
        if (!any) break;
        for (std::size_t m = 0; m < group.size(); ++m) {
            if (!grows[m]) continue;
            const std::size_t j = group[m];
            const std::vector<std::string>& path = records[j].path;
            ++in_front[m];
            std::string front;
            for (std::size_t c = path.size() - in_front[m]; c < path.size(); ++c) front.append(path[c]).append("/");
            out[j] = ListLabel{front + records[j].label, front.size() - 1};
        }
    }
    // Alike still: the short form of the id tells them apart, or the whole id where the
    // short forms are alike too.
    std::vector<std::size_t> still;
    for (std::size_t j : group) {
        if (alike(j)) still.push_back(j);
    }
    std::vector<std::string> grown;
    for (std::size_t j : still) {
        grown.push_back(out[j].text);
        out[j].text += " " + short_id(records[j].id);
    }
    std::vector<bool> whole(still.size(), false);
    for (std::size_t s = 0; s < still.size(); ++s) whole[s] = alike(still[s]);
    for (std::size_t s = 0; s < still.size(); ++s) {
        if (whole[s]) out[still[s]].text = grown[s] + " " + records[still[s]].id;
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

std::string run_list_name(const Run& run) { return run.name ? *run.name : short_id(run.id); }

}  // namespace quillet
