#include "app/list_labels.h"

#include <unordered_map>
#include <unordered_set>

#include "app/run_order.h"
#include "text/normal_form.h"

namespace quillet {

namespace {

std::string joined(const std::vector<std::string>& path) {
    std::string out;
    for (std::size_t c = 0; c < path.size(); ++c) {
        if (c > 0) out += '/';
        out += path[c];
    }
    return out;
}

// What a group of records of one name (as it reads) asks of each member's label: its
// container's path in front when a record of another id has the name in another container,
// its short id after when one has it in the same container.
struct Needs {
    bool path = false;
    bool id = false;
};

void needs_in(std::span<const ListRecord> records, const std::vector<std::size_t>& group,
              const std::vector<std::string>& where, std::vector<Needs>& needs) {
    // Each container's ids of the name: a member needs its path when the group has ids of
    // other containers, its short id when its own container holds another id.
    std::unordered_map<std::string_view, std::unordered_set<std::string_view>> ids_in;
    std::unordered_set<std::string_view> ids;
    for (std::size_t j : group) {
        ids_in[where[j]].insert(records[j].id);
        ids.insert(records[j].id);
    }
    for (std::size_t j : group) {
        const std::size_t here = ids_in[where[j]].size();
        needs[j].path = ids.size() > here;
        needs[j].id = here > 1;
    }
}

// The members of `group` (indices of texts that read alike) whose text a record of another
// id reads as too.
std::vector<std::size_t> shared_texts(std::span<const ListRecord> records, const std::vector<ListLabel>& out,
                                      const std::vector<std::size_t>& members) {
    std::unordered_map<std::string, std::unordered_set<std::string_view>> ids_of;
    std::vector<std::string> read(members.size());
    for (std::size_t m = 0; m < members.size(); ++m) {
        read[m] = text::to_nfc(out[members[m]].text);
        ids_of[read[m]].insert(records[members[m]].id);
    }
    std::vector<std::size_t> shared;
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (ids_of[read[m]].size() > 1) shared.push_back(members[m]);
    }
    return shared;
}

}  // namespace

std::vector<ListLabel> labels_apart(std::span<const ListRecord> records) {
    const std::size_t n = records.size();
    std::vector<std::string> name(n), where(n);
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
    for (std::size_t i = 0; i < n; ++i) {
        name[i] = text::to_nfc(records[i].label);
        where[i] = text::to_nfc(joined(records[i].path));
    }
    for (std::size_t i = 0; i < n; ++i) by_name[name[i]].push_back(i);
    std::vector<Needs> needs(n);
    for (const auto& entry : by_name) {
        if (entry.second.size() > 1) needs_in(records, entry.second, where, needs);
    }

    std::vector<ListLabel> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ListRecord& record = records[i];
        const std::string front =
            needs[i].path && !record.path.empty() ? joined(record.path) : record.front;
        ListLabel& label = out[i];
        if (!front.empty()) {
            label.text = front + "/";
            label.own_from = front.size();
            label.label_from = front.size() + 1;
        }
        label.text += record.label;
        if (needs[i].id) label.text += " " + short_id(record.id);
    }

    // Full labels that still read alike for two ids (short ids alike, a name holding a "/"
    // that reads as a path): the short id after, else the whole id.
    std::vector<std::size_t> everyone(n);
    for (std::size_t i = 0; i < n; ++i) everyone[i] = i;
    std::vector<std::size_t> shared = shared_texts(records, out, everyone);
    if (shared.empty()) return out;
    for (const std::size_t i : shared) {
        if (!needs[i].id) out[i].text += " " + short_id(records[i].id);
    }
    for (const std::size_t i : shared_texts(records, out, shared)) {
        std::string& text = out[i].text;
        text.resize(text.size() - short_id(records[i].id).size());
        text += records[i].id;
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
