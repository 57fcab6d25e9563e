// Cutting the names of one list apart (text::cut_apart, text/cut.h).
//
// Every distinct text starts at its plain cut (cut_label); a text that fits is shown whole and
// never moves, and so does a cut text whose plain cut no other text reads as. The others (the
// movers) take new cuts:
//   - each text's parting points (text/cut_context.h) come from its neighbours in byte order
//     and in reversed byte order, over the whole list; its cuts that show them come best first
//     (text/cut_readings.h), and some of them are sure: no other text's cut of their kind reads
//     the same;
//   - each mover sets aside its best sure cut, which no other text may take;
//   - in byte order of their texts, each mover takes its best cut that no text holds
//     (the readings of the whole texts, of the texts that stay and the plain cuts that two
//     texts share are held from the start) and that is not set aside for another;
//   - a mover left without one tries its cuts at every width, then takes one of its cuts from a
//     mover that can move to another, or back to its plain cut once the texts it read alike
//     with all moved on; failing that it keeps its plain cut, and reads like another text: no
//     cut in the width tells it apart (one column, say).
// So whenever every text of a list has a sure cut in the width (its start or its end up to
// where it parts from the others fits beside one "…", or its own part among texts sharing
// their start and end fits between two), every text reads apart, whatever their count.
// Sorting the texts twice and a bounded number of cuts per text: O(n log n) in the names,
// repeated names included (equal texts are one text).
#include "text/cut.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/cut_context.h"
#include "text/cut_readings.h"
#include "text/cut_text.h"

namespace text {

namespace {

using cut_detail::CutText;
using cut_detail::Reading;

// Who holds a reading: a text's index, or none of the movers (a whole text, a text that
// stays, a plain cut that two texts share).
constexpr std::uint32_t kFixed = std::numeric_limits<std::uint32_t>::max();
// How many holders a mover left without a cut asks to move before it keeps its plain cut.
constexpr std::size_t kAsks = 16;

class CutApart {
public:
    CutApart(std::span<const CutLabel> labels, std::size_t columns) : columns_(columns) {
        label_text_.reserve(labels.size());
        texts_.reserve(labels.size());
        std::unordered_map<std::string_view, std::uint32_t> text_id;
        text_id.reserve(labels.size());
        for (const CutLabel& label : labels) {
            const auto [it, added] = text_id.try_emplace(label.text, static_cast<std::uint32_t>(texts_.size()));
            if (added) texts_.emplace_back(label);
            label_text_.push_back(it->second);
        }
        plain_.reserve(texts_.size());
        for (const CutText& t : texts_) {
            plain_.push_back(t.width() <= columns ? std::string(t.text()) : cut_label(t.label(), columns));
        }
        reading_.assign(plain_.begin(), plain_.end());
    }

    std::vector<std::string> run() && {
        if (columns_ > 0) settle();
        std::vector<std::string> shown;
        shown.reserve(label_text_.size());
        for (std::uint32_t t : label_text_) shown.emplace_back(reading_[t]);
        return shown;
    }

private:
    void settle() {
        // The texts each plain cut is held by (a whole text holds its own text).
        held_.reserve(texts_.size() * 2);
        for (std::uint32_t t = 0; t < texts_.size(); ++t) ++held_[plain_[t]];
        std::vector<std::uint32_t> movers;
        std::vector<bool> is_mover(texts_.size(), false);
        for (std::uint32_t t = 0; t < texts_.size(); ++t) {
            if (texts_[t].width() > columns_ && held_[plain_[t]] >= 2) {
                movers.push_back(t);
                is_mover[t] = true;
            }
        }
        if (movers.empty()) return;
        // From here on a reading maps to who holds it; the plain cuts count their readers.
        readers_ = held_;
        for (auto& [reading, holder] : held_) holder = kFixed;

        const std::vector<std::uint32_t> by_bytes = cut_detail::byte_order(texts_);
        const std::vector<cut_detail::PartingPoints> points = cut_detail::parting_points(texts_, by_bytes);
        std::optional<cut_detail::SharedEnds> ends;
        if (movers.size() >= 2) ends = cut_detail::shared_ends(texts_, movers);
        cuts_.resize(texts_.size());
        for (std::uint32_t t : movers) cuts_[t] = cut_detail::readings_apart(texts_[t], points[t], ends, columns_);

        // Each mover's best sure cut is set aside for it (in byte order of the texts, so that
        // two texts that would set aside one cut settle it alike every time).
        set_aside_for_.resize(texts_.size());
        set_aside_.reserve(movers.size());
        std::vector<std::uint32_t> order;
        order.reserve(movers.size());
        for (std::uint32_t t : by_bytes) {
            if (is_mover[t]) order.push_back(t);
        }
        for (std::uint32_t t : order) {
            for (const Reading& cut : cuts_[t]) {
                if (!cut.sure) continue;
                if (!held_.contains(cut.text) && set_aside_.try_emplace(cut.text, t).second) set_aside_for_[t] = cut.text;
                break;
            }
        }
        std::vector<std::uint32_t> left;
        for (std::uint32_t t : order) {
            if (!take_first_free(t, cuts_[t])) left.push_back(t);
        }
        for (std::uint32_t t : left) {
            // Its cuts at every width are kept with its others, which the readings point into.
            std::vector<Reading>& widths = widths_.emplace_back();
            for (std::string& cut : cut_detail::last_resort_readings(texts_[t], columns_)) widths.push_back({std::move(cut)});
            // Failing those, it keeps its plain cut, which another text holds too.
            if (!take_first_free(t, widths)) take_from_a_mover(t, widths);
        }
    }

    bool free_for(std::uint32_t t, std::string_view cut) const {
        if (held_.contains(cut)) return false;
        const auto it = set_aside_.find(cut);
        return it == set_aside_.end() || it->second == t;
    }

    // `t` reads as `cut` from now on; the cut set aside for it, if another, is free for others.
    void give(std::uint32_t t, std::string_view cut) {
        if (!set_aside_for_[t].empty()) set_aside_.erase(set_aside_for_[t]);
        if (reading_[t].data() == plain_[t].data()) --readers_[plain_[t]];
        reading_[t] = cut;
        if (cut.data() == plain_[t].data()) {
            ++readers_[plain_[t]];
        } else {
            held_[cut] = t;
        }
    }

    bool take_first_free(std::uint32_t t, const std::vector<Reading>& cuts) {
        for (const Reading& cut : cuts) {
            if (free_for(t, cut.text)) {
                give(t, cut.text);
                return true;
            }
        }
        return false;
    }

    // Takes one of its cuts from the mover holding it, when that mover can move to another free
    // cut of its own, or back to its plain cut once no other text reads as that any more (all
    // the others it was alike with moved on).
    bool take_from_a_mover(std::uint32_t t, const std::vector<Reading>& widths) {
        std::size_t asked = 0;
        for (const std::vector<Reading>* cuts : {static_cast<const std::vector<Reading>*>(&cuts_[t]), &widths}) {
            for (const Reading& cut : *cuts) {
                const auto it = held_.find(cut.text);
                if (it == held_.end() || it->second == kFixed || it->second == t) continue;
                if (asked++ == kAsks) return false;
                const std::uint32_t holder = it->second;
                std::optional<std::string_view> other;
                if (readers_[plain_[holder]] == 0) other = plain_[holder];
                for (const Reading& c : cuts_[holder]) {
                    if (other) break;
                    if (c.text != cut.text && free_for(holder, c.text)) other = c.text;
                }
                if (!other) continue;
                held_.erase(it);
                give(holder, *other);
                give(t, cut.text);
                return true;
            }
        }
        return false;
    }

    std::size_t columns_;
    std::vector<CutText> texts_;             // the distinct texts
    std::vector<std::uint32_t> label_text_;  // per label, its text's index
    std::vector<std::string> plain_;         // per text: its plain cut
    std::vector<std::vector<Reading>> cuts_;  // per mover: its cuts, best first
    std::deque<std::vector<Reading>> widths_;  // per mover left without a free cut: its cuts at every width
    // Views into plain_, cuts_ and widths_, which stay put once made.
    std::vector<std::string_view> reading_;                      // per text: how it reads now
    std::unordered_map<std::string_view, std::uint32_t> held_;  // reading -> who holds it
    std::unordered_map<std::string_view, std::uint32_t> readers_;  // plain cut -> how many read as it
    std::unordered_map<std::string_view, std::uint32_t> set_aside_;  // sure cut -> the mover it is kept for
    std::vector<std::string_view> set_aside_for_;               // per mover: its cut set aside, if any
};

}  // namespace

std::vector<std::string> cut_apart(std::span<const CutLabel> labels, std::size_t columns) {
    return CutApart(labels, columns).run();
}

}  // namespace text
