// Cutting the names of one list apart (text::cut_apart, text/cut.h).
//
// Every distinct text starts at its plain cut (cut_label); a text that fits is shown whole and
// never moves. Then passes: each takes the readings that two distinct texts or more hold, the
// texts holding one reading being a group, and moves every cut text of those groups once:
//   - a group's context (text/cut_context.h: where each member differs from the others, the
//     words they all share) gives each member its cuts that show what tells it apart, best
//     first;
//   - groups whose members' best cuts read alike (two groups alike in two fields, each alike in
//     one) are joined and looked at as one, so that the cuts show what tells apart every text
//     they could be read as; a few times per pass at most;
//   - in byte order of their texts, the members take their first free cut: one that no other
//     text holds at that moment and that is none of the readings the pass started from (a cut
//     two texts share tells neither); failing those, its start or its end cut narrower. A
//     member with no free cut takes the first of its cuts unlike its reading that no whole
//     text holds, and so reads alike again: the next pass looks at it in its new group.
// Taking only free cuts, a pass never makes a text read like another unless nothing else was
// left to it, and the passes stop when no two texts read alike. A text moves at most once per
// pass and there are at most kPasses, so a pass costs a sort of the texts that read alike (and
// a few cuts per text, O(columns) for one with no free cut): the whole is O(n log n) in the
// names, repeated names included (equal texts are one text).
// Texts that no cut in the width tells apart (one column, say) still read alike at the end;
// each keeps the last cut it took (its plain cut when it found no other).
#include "text/cut.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/cut_context.h"

namespace text {

namespace {

using cut_detail::CutText;

// Each text's budget of moves: the passes at most.
constexpr int kPasses = 8;
// How often within a pass the groups whose best cuts read alike are joined and looked at again.
constexpr int kJoins = 4;

// Groups joined into sets (union-find).
class JoinedGroups {
public:
    explicit JoinedGroups(std::size_t count) : parent_(count) {
        std::iota(parent_.begin(), parent_.end(), std::uint32_t{0});
    }
    std::uint32_t root(std::uint32_t g) {
        while (parent_[g] != g) {
            parent_[g] = parent_[parent_[g]];
            g = parent_[g];
        }
        return g;
    }
    bool join(std::uint32_t a, std::uint32_t b) {
        a = root(a);
        b = root(b);
        if (a == b) return false;
        parent_[std::max(a, b)] = std::min(a, b);
        return true;
    }

private:
    std::vector<std::uint32_t> parent_;
};

class CutApart {
public:
    CutApart(std::span<const CutLabel> labels, std::size_t columns) : columns_(columns) {
        label_text_.reserve(labels.size());
        texts_.reserve(labels.size());
        for (const CutLabel& label : labels) {
            const auto [it, added] = text_id_.try_emplace(label.text, static_cast<std::uint32_t>(texts_.size()));
            if (added) texts_.emplace_back(label);
            label_text_.push_back(it->second);
        }
        reading_.reserve(texts_.size());
        whole_.reserve(texts_.size());
        for (std::uint32_t t = 0; t < texts_.size(); ++t) {
            whole_.push_back(texts_[t].width() <= columns);
            reading_.push_back(whole_[t] ? std::string(texts_[t].text()) : cut_label(texts_[t].label(), columns));
            holders_[reading_[t]].push_back(t);
        }
        group_of_.resize(texts_.size());
        member_at_.resize(texts_.size());
        best_.resize(texts_.size());
    }

    std::vector<std::string> run() && {
        for (int pass = 0; pass < kPasses; ++pass) {
            if (!move_texts_read_alike()) break;
        }
        std::vector<std::string> shown;
        shown.reserve(label_text_.size());
        for (std::uint32_t t : label_text_) shown.push_back(reading_[t]);
        return shown;
    }

private:
    // One pass; false when no two texts read alike.
    bool move_texts_read_alike() {
        std::vector<std::string> alike;
        for (const auto& [reading, ids] : holders_) {
            if (ids.size() >= 2) alike.push_back(reading);
        }
        if (alike.empty()) return false;
        std::sort(alike.begin(), alike.end());
        std::vector<std::vector<std::uint32_t>> groups;
        groups.reserve(alike.size());
        for (const std::string& reading : alike) groups.push_back(holders_.at(reading));

        const Sets sets = joined_sets(groups);

        // The cut texts leave their readings (whole ones never move), then take new ones.
        std::vector<std::uint32_t> movers;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::vector<std::uint32_t>& ids = holders_.at(alike[g]);
            std::erase_if(ids, [&](std::uint32_t t) { return !whole_[t]; });
            if (ids.empty()) holders_.erase(alike[g]);
            for (std::uint32_t t : groups[g]) {
                if (!whole_[t]) movers.push_back(t);
            }
        }
        std::sort(movers.begin(), movers.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return texts_[a].text() < texts_[b].text(); });
        for (std::uint32_t t : movers) {
            if (best_[t] && free(*best_[t], alike)) {
                reading_[t] = std::move(*best_[t]);
            } else {
                const cut_detail::GroupContext& context = sets.context[sets.root_of_group[group_of_[t]]];
                reading_[t] =
                    chosen_reading(t, cut_detail::readings_apart(texts_[t], context, member_at_[t], columns_), alike);
            }
            holders_[reading_[t]].push_back(t);
        }
        return true;
    }

    // The groups of one pass joined into sets, and the context of each set.
    struct Sets {
        std::vector<std::uint32_t> root_of_group;       // per group, its set's first group
        std::vector<cut_detail::GroupContext> context;  // per set's first group
    };

    // Joins the groups whose members' best cuts read alike (and so tell neither apart from the
    // other group), a few times at most, looking at each set of joined groups as one group.
    Sets joined_sets(const std::vector<std::vector<std::uint32_t>>& groups) {
        const auto count = static_cast<std::uint32_t>(groups.size());
        for (std::uint32_t g = 0; g < count; ++g) {
            for (std::uint32_t t : groups[g]) group_of_[t] = g;
        }
        JoinedGroups joined(count);
        Sets sets{{}, std::vector<cut_detail::GroupContext>(count)};
        std::vector<bool> changed(count, true);  // per set's root: its context is to be found
        for (int round = 0;; ++round) {
            std::vector<std::vector<std::uint32_t>> members(count);
            for (std::uint32_t g = 0; g < count; ++g) {
                std::vector<std::uint32_t>& set = members[joined.root(g)];
                set.insert(set.end(), groups[g].begin(), groups[g].end());
            }
            for (std::uint32_t root = 0; root < count; ++root) {
                if (changed[root] && !members[root].empty()) sets.context[root] = context_of_set(members[root]);
            }
            if (round == kJoins) break;
            std::vector<std::uint32_t> root_before(count);
            for (std::uint32_t g = 0; g < count; ++g) root_before[g] = joined.root(g);
            std::unordered_map<std::string_view, std::uint32_t> group_of_best;
            bool any = false;
            for (std::uint32_t g = 0; g < count; ++g) {
                for (std::uint32_t t : groups[g]) {
                    if (!best_[t]) continue;
                    const auto [it, added] = group_of_best.try_emplace(*best_[t], g);
                    if (!added && joined.join(it->second, g)) any = true;
                }
            }
            if (!any) break;
            // A set is looked at again when it joined two sets or more.
            std::vector<std::uint32_t> first_before(count, count);
            std::fill(changed.begin(), changed.end(), false);
            for (std::uint32_t g = 0; g < count; ++g) {
                const std::uint32_t root = joined.root(g);
                if (first_before[root] == count) {
                    first_before[root] = root_before[g];
                } else if (first_before[root] != root_before[g]) {
                    changed[root] = true;
                }
            }
        }
        sets.root_of_group.resize(count);
        for (std::uint32_t g = 0; g < count; ++g) sets.root_of_group[g] = joined.root(g);
        return sets;
    }

    // The context of one set of texts; notes each member's place in it and its best cut.
    cut_detail::GroupContext context_of_set(const std::vector<std::uint32_t>& members) {
        cut_detail::GroupContext context = cut_detail::group_context(texts_, members);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::uint32_t t = members[k];
            member_at_[t] = static_cast<std::uint32_t>(k);
            best_[t].reset();
            if (whole_[t]) continue;
            std::vector<std::string> best = cut_detail::readings_apart(texts_[t], context, k, columns_, 1);
            if (!best.empty()) best_[t] = std::move(best.front());
        }
        return context;
    }

    bool held(const std::string& reading) const {
        const auto it = holders_.find(reading);
        return it != holders_.end() && !it->second.empty();
    }

    // Whether `reading` is free for a text to take in this pass: no other text holds it, and
    // it is none of the readings that read alike (sorted), a cut of two texts or more.
    bool free(const std::string& reading, const std::vector<std::string>& alike) const {
        return !held(reading) && !std::binary_search(alike.begin(), alike.end(), reading);
    }

    bool held_by_a_whole_text(const std::string& reading) const {
        const auto it = text_id_.find(reading);
        return it != text_id_.end() && whole_[it->second];
    }

    // Of `apart`, the cuts of text `t` best first, the one it takes (see the top of the file).
    std::string chosen_reading(std::uint32_t t, const std::vector<std::string>& apart,
                               const std::vector<std::string>& alike) const {
        for (const std::string& reading : apart) {
            if (free(reading, alike)) return reading;
        }
        for (std::string& reading : cut_detail::last_resort_readings(texts_[t], columns_)) {
            if (free(reading, alike)) return std::move(reading);
        }
        for (const std::string& reading : apart) {
            if (reading != reading_[t] && !held_by_a_whole_text(reading)) return reading;
        }
        return reading_[t];
    }

    std::size_t columns_;
    std::vector<CutText> texts_;                                  // the distinct texts
    std::unordered_map<std::string_view, std::uint32_t> text_id_;  // text -> its index
    std::vector<std::uint32_t> label_text_;                       // per label, its text's index
    std::vector<bool> whole_;                                     // per text: it fits whole
    std::vector<std::string> reading_;                            // per text: how it reads now
    std::unordered_map<std::string, std::vector<std::uint32_t>> holders_;  // reading -> texts
    // Per text, for the pass under way: its group, its place in its set and its best cut.
    std::vector<std::uint32_t> group_of_;
    std::vector<std::uint32_t> member_at_;
    std::vector<std::optional<std::string>> best_;
};

}  // namespace

std::vector<std::string> cut_apart(std::span<const CutLabel> labels, std::size_t columns) {
    return CutApart(labels, columns).run();
}

}  // namespace text
