// Cutting the names of one list apart (text::cut_apart, text/cut.h).
//
// Every distinct text starts at its plain cut (cut_label); a text that fits is shown whole and
// never moves, and so does a cut text whose plain cut the list's index (text/cut_index.h) shows
// to identify it: to read as no other text. The other cut texts look for a cut that does:
//   - each text's parting points (text/cut_context.h) come from its neighbours in byte order
//     and in reversed byte order, over the whole list; its cuts that show them come best first
//     (text/cut_readings.h), and it takes the first the index shows to identify it, else the
//     first around the narrowest cuts of each form that identify it (the index's cores). A
//     text so settled never moves: no other text can read the same. In a long list those the
//     sorted texts show go first, and the suffix array is built only for the texts they leave.
// A text none of those fits, whose plain cut reads the same as another's, is a mover:
//   - some of its cuts are sure: no other text's cut of their kind reads the same; each mover
//     sets aside its best sure cut, which no other text may take;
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
// repeated names included (equal texts are one text), and the suffix array linear in bytes.
#include "text/cut.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cut_composite.h"
#include "text/cut_context.h"
#include "text/cut_index.h"
#include "text/cut_readings.h"
#include "text/cut_text.h"
#include "text/reading_map.h"

namespace text {

namespace {

using cut_detail::CutText;
using cut_detail::Reading;

// Who holds a reading: a text's index, none, or none of the movers (a whole text, a text that
// stays, a plain cut that two texts share).
constexpr std::uint32_t kNobody = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kFixed = kNobody - 1;

// What the list knows of one reading.
struct Held {
    std::uint32_t holder = kNobody;
    std::uint32_t readers = 0;         // of a plain cut: the texts that read as it now
    std::uint32_t kept_for = kNobody;  // of a sure cut: the mover it is set aside for
};
// How many holders a mover left without a cut asks to move before it keeps its plain cut: one,
// and up to kAsks in all while the list's further asks last (kFurtherAsks, and one for every
// sixteenth mover), so that a long list in too narrow a room, whose names mostly cannot read
// apart, does not spend kAsks on each of them.
constexpr std::size_t kAsks = 16;
constexpr std::size_t kFurtherAsks = 256;

class CutApart {
public:
    CutApart(std::span<const CutLabel> labels, std::size_t columns) : columns_(columns) {
        label_text_.reserve(labels.size());
        texts_.reserve(labels.size());
        cut_detail::ReadingMap<std::uint32_t> text_id(labels.size());
        for (const CutLabel& label : labels) {
            const auto [id, added] = text_id.try_emplace(label.text, static_cast<std::uint32_t>(texts_.size()));
            if (added) texts_.emplace_back(label);
            label_text_.push_back(*id);
        }
        plain_.reserve(texts_.size());
        for (const CutText& t : texts_) {
            plain_.push_back(t.width() <= columns ? std::string(t.text()) : cut_label(t.label(), columns));
        }
        reading_.assign(plain_.begin(), plain_.end());
    }

    std::vector<std::string> run() && {
        if (columns_ > 0) {
            settle();
            check_readings();
        }
        std::vector<std::string> shown;
        shown.reserve(label_text_.size());
        for (std::uint32_t t : label_text_) shown.emplace_back(reading_[t]);
        return shown;
    }

private:
    void settle() {
        // The texts each plain cut is held by (a whole text holds its own text); the movers may
        // take none of them.
        held_ = cut_detail::ReadingMap<Held>(texts_.size() * 3);
        for (std::uint32_t t = 0; t < texts_.size(); ++t) {
            Held& held = held_[plain_[t]];
            held.holder = kFixed;
            ++held.readers;
        }
        // A cut text whose plain cut another text could read as moves: to a cut that tells it
        // apart where one fits, else, where its plain cut reads the same as another's, to one
        // that reads differently.
        std::optional<cut_detail::CutIndex> index;
        std::vector<std::uint32_t>& unsure = unsure_;
        for (std::uint32_t t = 0; t < texts_.size(); ++t) {
            if (texts_[t].width() <= columns_) continue;
            if (!index) index.emplace(texts_, columns_);
            if (!index->identifies(t, plain_[t], false)) unsure.push_back(t);
        }
        if (unsure.empty()) return;

        by_bytes_ = cut_detail::byte_order(texts_);
        const std::vector<std::uint32_t>& by_bytes = by_bytes_;
        points_ = cut_detail::parting_points(texts_, by_bytes);
        const std::vector<cut_detail::PartingPoints>& points = points_;
        settled_.assign(texts_.size(), false);
        std::optional<cut_detail::SharedEnds> ends;
        if (unsure.size() >= 2) ends = cut_detail::shared_ends(texts_, unsure);
        cuts_.resize(texts_.size());
        set_aside_for_.resize(texts_.size());
        std::vector<bool> is_mover(texts_.size(), false);
        std::size_t movers = 0;
        for (std::uint32_t t : unsure) {
            cuts_[t] = cut_detail::readings_apart(texts_[t], points[t], ends, columns_);
            if (take_first_identifying(t, *index)) continue;
            if (held_[plain_[t]].readers >= 2) {
                is_mover[t] = true;
                ++movers;
            }
        }
        if (movers == 0) return;
        further_asks_ = kFurtherAsks + movers / 16;

        // Each mover's best sure cut is set aside for it (in byte order of the texts, so that
        // two texts that would set aside one cut settle it alike every time).
        std::vector<std::uint32_t> order;
        order.reserve(movers);
        for (std::uint32_t t : by_bytes) {
            if (is_mover[t]) order.push_back(t);
        }
        for (std::uint32_t t : order) {
            for (Reading& cut : cuts_[t]) {
                if (!cut.sure) continue;
                const std::string_view text = kept(t, cut);
                Held& held = held_[text];
                if (held.holder == kNobody && held.kept_for == kNobody) {
                    held.kept_for = t;
                    set_aside_for_[t] = text;
                }
                break;
            }
        }
        std::vector<std::uint32_t> left;
        for (std::uint32_t t : order) {
            if (!take_first_free(t, cuts_[t])) left.push_back(t);
        }
        std::vector<Reading> widths;
        for (std::uint32_t t : left) {
            cut_detail::last_resort_readings(texts_[t], columns_, widths);
            // Failing those, it keeps its plain cut, which another text holds too.
            if (!take_first_free(t, widths)) take_from_a_mover(t, widths);
        }
    }

    // Gives `t` its best cut that no other text reads as: of its cuts apart, else of the
    // narrowest that tell it apart, with their words. No other text's reading can be the same:
    // it would read as that text too.
    bool take_first_identifying(std::uint32_t t, cut_detail::CutIndex& index) {
        // In a long list, first what the sorted texts show: the suffix array is built only for
        // what they leave unsure.
        if (index.long_list() && take_first_identifying(t, index, false)) return true;
        return take_first_identifying(t, index, true);
    }

    bool take_first_identifying(std::uint32_t t, cut_detail::CutIndex& index, bool suffixes) {
        for (Reading& cut : cuts_[t]) {
            if (index.identifies(t, looked_up(t, cut), suffixes)) {
                settle_on(t, kept(t, cut));
                return true;
            }
        }
        std::vector<Reading> around;
        for (const cut_detail::CutIndex::Core& core : index.cores(t, suffixes)) {
            cut_detail::Pieces pieces;
            for (std::size_t k = 0; k < core.pieces; ++k) pieces.push(core.piece[k].first, core.piece[k].second);
            cut_detail::core_readings(texts_[t], pieces, columns_, around);
        }
        for (Reading& cut : around) {
            if (index.identifies(t, looked_up(t, cut), suffixes)) {
                settle_on(t, kept(t, cut));
                return true;
            }
        }
        return false;
    }

    // `t` reads as `cut` for good: no mover may ask it to move.
    void settle_on(std::uint32_t t, std::string_view cut) {
        give(t, cut);
        held_[cut].holder = kFixed;
        settled_[t] = true;
    }

    // The texts no form of the index told apart kept a cut that reads differently from every
    // other's; where it still reads as another text, a start, a piece and an end may tell it
    // apart together (text/cut_composite.h). Such a cut reads as no other text, so no other
    // text's cut can be the same.
    void check_readings() {
        if (settled_.empty()) return;
        std::vector<bool> checked(texts_.size(), false);
        for (std::uint32_t t : unsure_) checked[t] = !settled_[t];
        std::optional<cut_detail::CompositeCuts> composite;
        std::string spelled;
        for (std::uint32_t t : by_bytes_) {
            if (!checked[t]) continue;
            if (!composite) composite.emplace(texts_);
            const std::optional<bool> confused = composite->reads_as_another(t, reading_[t]);
            if (!confused) return;  // the budget is spent
            if (!*confused) continue;
            std::vector<std::size_t> spots;
            if (points_[t].from_start < texts_[t].size()) spots.push_back(points_[t].from_start);
            if (points_[t].from_end != cut_detail::kNoPoint) spots.push_back(points_[t].from_end);
            const std::optional<cut_detail::Pieces> pieces = composite->apart(t, spots, columns_);
            if (!pieces) continue;
            spelled.clear();
            cut_detail::spell_into(spelled, texts_[t], *pieces);
            reading_[t] = spelled_.emplace_back(spelled);
        }
    }

    bool free_for(std::uint32_t t, std::string_view cut) const {
        const Held* held = held_.find(cut);
        return held == nullptr || (held->holder == kNobody && (held->kept_for == kNobody || held->kept_for == t));
    }

    // `t` reads as `cut` from now on; the cut set aside for it, if another, is free for others.
    void give(std::uint32_t t, std::string_view cut) {
        if (!set_aside_for_[t].empty()) {
            held_[set_aside_for_[t]].kept_for = kNobody;
            set_aside_for_[t] = {};
        }
        if (reading_[t].data() == plain_[t].data()) --held_[plain_[t]].readers;
        reading_[t] = cut;
        if (cut.data() == plain_[t].data()) {
            ++held_[plain_[t]].readers;
        } else {
            held_[cut].holder = t;
        }
    }

    // The text of `cut` (a cut of text `t`) to look up: as kept, else spelled into a scratch
    // buffer that the next lookup spells over.
    std::string_view looked_up(std::uint32_t t, const Reading& cut) {
        if (!cut.text.empty()) return cut.text;
        scratch_.clear();
        cut_detail::spell_into(scratch_, texts_[t], cut.pieces);
        return scratch_;
    }

    // The text of `cut`, spelled once into storage that stays put.
    std::string_view kept(std::uint32_t t, Reading& cut) {
        if (cut.text.empty()) cut.text = spelled_.emplace_back(looked_up(t, cut));
        return cut.text;
    }

    bool take_first_free(std::uint32_t t, std::vector<Reading>& cuts) {
        for (Reading& cut : cuts) {
            if (free_for(t, looked_up(t, cut))) {
                give(t, kept(t, cut));
                return true;
            }
        }
        return false;
    }

    // Takes one of its cuts from the mover holding it, when that mover can move to another free
    // cut of its own, or back to its plain cut once no other text reads as that any more (all
    // the others it was alike with moved on).
    bool take_from_a_mover(std::uint32_t t, std::vector<Reading>& widths) {
        std::size_t asked = 0;
        for (std::vector<Reading>* cuts : {&cuts_[t], &widths}) {
            for (Reading& cut : *cuts) {
                const Held* held = held_.find(looked_up(t, cut));
                if (held == nullptr || held->holder >= kFixed || held->holder == t) continue;
                if (asked == kAsks || (asked > 0 && further_asks_ == 0)) return false;
                if (asked++ > 0) --further_asks_;
                const std::uint32_t holder = held->holder;
                const std::string_view wanted = kept(t, cut);
                std::optional<std::string_view> other;
                if (held_[plain_[holder]].readers == 0) other = plain_[holder];
                for (Reading& c : cuts_[holder]) {
                    if (other) break;
                    if (looked_up(holder, c) != wanted && free_for(holder, looked_up(holder, c))) other = kept(holder, c);
                }
                if (!other) continue;
                held_[wanted].holder = kNobody;
                give(holder, *other);
                give(t, wanted);
                return true;
            }
        }
        return false;
    }

    std::size_t columns_;
    std::size_t further_asks_ = 0;  // asks past each mover's first that the list has left
    std::vector<CutText> texts_;             // the distinct texts
    std::vector<std::uint32_t> label_text_;  // per label, its text's index
    std::vector<std::string> plain_;         // per text: its plain cut
    std::vector<std::vector<Reading>> cuts_;  // per mover: its cuts, best first
    std::deque<std::string> spelled_;         // the cuts kept spelled out so far
    std::string scratch_;                     // the cut spelled for the last lookup
    // Views into plain_ and spelled_, which stay put once made.
    std::vector<std::string_view> reading_;                      // per text: how it reads now
    cut_detail::ReadingMap<Held> held_;  // reading -> who holds it
    std::vector<std::string_view> set_aside_for_;               // per mover: its cut set aside, if any
    std::vector<std::uint32_t> unsure_;    // the cut texts whose plain cut the index did not show apart
    std::vector<bool> settled_;            // per text: given a cut the index shows apart
    std::vector<std::uint32_t> by_bytes_;  // the texts in byte order
    std::vector<cut_detail::PartingPoints> points_;
};

}  // namespace

std::vector<std::string> cut_apart(std::span<const CutLabel> labels, std::size_t columns) {
    return CutApart(labels, columns).run();
}

}  // namespace text
