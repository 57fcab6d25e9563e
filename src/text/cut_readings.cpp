#include "text/cut_readings.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "text/width.h"

namespace text::cut_detail {

namespace {

using Piece = std::pair<std::size_t, std::size_t>;

// At most N values kept in place: the few ranges, runs and points of one text's cuts.
template <class T, std::size_t N>
class Few {
public:
    void push_back(const T& value) {
        if (count_ < N) at_[count_++] = value;
    }
    T* begin() { return at_.data(); }
    T* end() { return at_.data() + count_; }
    const T* begin() const { return at_.data(); }
    const T* end() const { return at_.data() + count_; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& operator[](std::size_t i) { return at_[i]; }
    const T& operator[](std::size_t i) const { return at_[i]; }
    const T& front() const { return at_[0]; }
    const T& back() const { return at_[count_ - 1]; }

private:
    std::array<T, N> at_{};
    std::size_t count_ = 0;
};

// A parting point's cluster and the word holding it.
struct Spot {
    Piece cluster;
    Piece word;
};

// How a cut ranks among the cuts of one text: how many parting points it shows, then the order
// in which it was made.
struct Ranked {
    Reading reading;
    int shown = 0;        // parting points it shows
    int words = 0;        // of those, the ones whose words it shows whole
    bool start = false;   // it shows the point where the text parts from the others' starts
    int order = 0;
};

class Readings {
public:
    Readings(const CutText& t, const PartingPoints& points, std::size_t columns) : t_(t), columns_(columns) {
        ranked_.reserve(16);
        // A word break where it parts is a word of its own.
        const auto spot_at = [&](std::size_t begin) {
            const std::size_t end = t.cluster_end(begin);
            if (t.breaks_word_at(begin)) return Spot{{begin, end}, {begin, end}};
            return Spot{{begin, end}, {t.word_start(begin), std::max(t.word_end(begin), end)}};
        };
        if (points.from_start < t.size()) {
            start_spot_ = spot_at(points.from_start);
            spots_.push_back(*start_spot_);
        }
        if (points.from_end != kNoPoint) {
            end_spot_ = points.from_end;
            if (!start_spot_ || points.from_end != points.from_start) spots_.push_back(spot_at(points.from_end));
        }
        if (spots_.size() == 2 && spots_[1].cluster.first < spots_[0].cluster.first) std::swap(spots_[0], spots_[1]);
    }

    bool has_spots() const { return !spots_.empty(); }
    std::size_t first_spot() const { return spots_.front().cluster.first; }
    std::size_t last_spot() const { return spots_.back().cluster.first; }

    // The cut keeping `merged` (in order, cluster starts), unless it is none: nothing left out,
    // nothing kept, or wider than the room.
    void add(const Pieces& merged, bool sure = false) {
        if (merged.empty()) return;
        std::size_t width = 0, at = 0, gaps = 0;
        for (const auto& [begin, end] : merged) {
            if (begin > at) ++gaps;
            width += t_.width_of(begin, end);
            at = end;
        }
        if (at < t_.size()) ++gaps;
        if (gaps == 0 || width + gaps > columns_) return;
        const auto same = [&](const Ranked& r) {
            return std::equal(r.reading.pieces.begin(), r.reading.pieces.end(), merged.begin(), merged.end());
        };
        if (std::any_of(ranked_.begin(), ranked_.end(), same)) return;
        const auto kept = [&](std::size_t begin, std::size_t end) {
            return std::any_of(merged.begin(), merged.end(), [&](const auto& p) { return p.first <= begin && end <= p.second; });
        };
        Ranked ranked{{merged, sure || one_gap_is_sure(merged, gaps), {}}, 0, 0, false, static_cast<int>(ranked_.size())};
        for (const Spot& spot : spots_) {
            if (!kept(spot.cluster.first, spot.cluster.second)) continue;
            ++ranked.shown;
            if (kept(spot.word.first, spot.word.second)) ++ranked.words;
            if (start_spot_ && spot.cluster.first == start_spot_->cluster.first) ranked.start = true;
        }
        ranked_.push_back(ranked);
    }

    // The text's start in the room its end from `from` leaves, "…", and that end.
    void add_start_and_end(std::size_t from) {
        if (from == 0 || from > t_.size()) return;
        const std::size_t end_width = t_.width_of(from, t_.size());
        if (end_width + 1 > columns_) return;
        const std::size_t start = t_.end_within(0, columns_ - 1 - end_width);
        // A label gives up its first part before it cuts into the next.
        if (t_.has_parts() && start > 0 && from > t_.label().keep_from) return;
        if (start >= from) return;
        add({{0, start}, {from, t_.size()}});
    }

    // "…", the text from `from` on as far as the room goes, and "…" where more follows.
    void add_middle(std::size_t from) {
        if (from == 0 || from >= t_.size() || columns_ < 2) return;
        if (t_.width_of(from, t_.size()) + 1 <= columns_) return add({{from, t_.size()}});
        add({{from, t_.end_within(from, columns_ - 2)}});
    }

    // The text with what does not show its parting points given up, each run for one "…" (a
    // run that gives more than needed keeps its start), until it fits: of a label, the runs
    // of its part that goes first before those of the parts after it (a run across two parts
    // counts as two); within a part, the widest first. The words holding the points show whole.
    void add_without_shared() {
        if (spots_.empty()) return;
        Few<Piece, 3> shared;
        std::size_t at = 0;
        for (const Spot& spot : spots_) {
            if (spot.word.first > at) shared.push_back({at, spot.word.first});
            at = std::max(at, spot.word.second);
        }
        if (at < t_.size()) shared.push_back({at, t_.size()});
        // Split at the part starts.
        const CutLabel& label = t_.label();
        Few<std::size_t, 2> part_starts;
        if (t_.has_parts()) part_starts.push_back(label.keep_from);
        if (label.keep_last_from > label.keep_from && label.keep_last_from < t_.size()) {
            part_starts.push_back(label.keep_last_from);
        }
        struct Run {
            std::size_t begin, end, width, part;
            std::size_t kept;  // bytes it keeps of its start before its "…"; its size: whole
        };
        Few<Run, 9> runs;
        const std::string_view s = t_.text();
        for (auto [begin, end] : shared) {
            for (std::size_t part = 0; part <= part_starts.size(); ++part) {
                const std::size_t part_end = part < part_starts.size() ? part_starts[part] : s.size();
                const std::size_t part_begin = part == 0 ? 0 : part_starts[part - 1];
                const std::size_t b = std::max(begin, part_begin), e = std::min(end, part_end);
                if (b < e) runs.push_back({b, e, t_.width_of(b, e), part, e - b});
            }
        }
        std::size_t excess = t_.width() > columns_ ? t_.width() - columns_ : 0;
        Few<Run*, 9> order;
        for (Run& run : runs) order.push_back(&run);
        std::stable_sort(order.begin(), order.end(), [](const Run* a, const Run* b) {
            return a->part != b->part ? a->part < b->part : a->width > b->width;
        });
        for (Run* run : order) {
            if (excess == 0) break;
            if (run->width < 2) continue;  // one column for one "…" gives nothing
            const std::size_t keep = run->width - 1 > excess ? run->width - 1 - excess : 0;
            run->kept = std::min(t_.end_within(run->begin, keep), run->end) - run->begin;
            const std::size_t given = run->width - t_.width_of(run->begin, run->begin + run->kept) - 1;
            excess -= std::min(excess, given);
        }
        if (excess > 0) return;
        Pieces pieces;
        at = 0;
        for (const Run& run : runs) {
            if (run.kept == run.end - run.begin) continue;
            pieces.push(at, run.begin + run.kept);
            at = run.end;
        }
        pieces.push(at, s.size());
        add(pieces);
    }

    std::vector<Reading> best_first() && {
        std::stable_sort(ranked_.begin(), ranked_.end(), [](const Ranked& a, const Ranked& b) {
            if (a.shown != b.shown) return a.shown > b.shown;
            if (a.words != b.words) return a.words > b.words;
            if (a.start != b.start) return a.start;
            return a.order < b.order;
        });
        std::vector<Reading> out;
        out.reserve(ranked_.size());
        for (const Ranked& r : ranked_) out.push_back(r.reading);
        return out;
    }

private:
    // A cut with one "…" is sure when its start reaches past the parting point from the start,
    // or its end starts at or before the point from which the end is its own.
    bool one_gap_is_sure(const Pieces& pieces, std::size_t gaps) const {
        if (gaps != 1) return false;
        const bool keeps_start = pieces.front().first == 0;
        const bool keeps_end = pieces.back().second == t_.size();
        if (keeps_start && start_spot_ && pieces.front().second >= start_spot_->cluster.second) return true;
        return keeps_end && end_spot_ != kNoPoint && pieces.back().first <= end_spot_;
    }

    const CutText& t_;
    std::size_t columns_;
    Few<Spot, 2> spots_;  // at the parting points, in order
    std::optional<Spot> start_spot_;
    std::size_t end_spot_ = kNoPoint;
    std::vector<Ranked> ranked_;
};

}  // namespace

std::vector<Reading> readings_apart(const CutText& t, const PartingPoints& points, const std::optional<SharedEnds>& ends,
                                    std::size_t columns) {
    Readings readings(t, points, columns);
    const std::size_t size = t.size();
    if (readings.has_spots()) {
        const std::size_t lo = readings.first_spot(), hi = readings.last_spot();
        if (t.has_parts()) readings.add_without_shared();
        for (std::size_t from : {t.word_of(hi), hi, t.word_of(lo), lo}) readings.add_start_and_end(from);
        if (!t.has_parts()) readings.add_without_shared();
        if (columns >= 2) readings.add({{t.start_of_end_within(columns - 1), size}});
        for (std::size_t from : {t.word_of(lo), lo, t.word_of(hi), hi}) readings.add_middle(from);
    }
    // Its own part among texts that share their start and end: with the words around it, and
    // alone. The words reach as far in every such text, so these differ as the own parts do.
    if (ends && ends->start + ends->end < size) {
        const std::size_t own_begin = t.cluster_start(ends->start);
        const std::size_t own_end = t.cluster_end(size - ends->end - 1);
        if (own_begin < own_end) {
            const std::size_t words_end = own_end < size && !t.breaks_word_at(own_end) ? t.word_end(own_end) : own_end;
            readings.add({{t.word_start(own_begin), words_end}}, true);
            readings.add({{own_begin, own_end}}, true);
        }
    }
    return std::move(readings).best_first();
}

void core_readings(const CutText& t, const Pieces& core, std::size_t columns, std::vector<Reading>& out) {
    const std::size_t size = t.size();
    for (const Pieces& pieces : {with_words(t, core), core}) {
        const bool left_out = pieces.empty() || pieces.front().first > 0 || pieces.back().second < size ||
                              std::distance(pieces.begin(), pieces.end()) > 1;
        if (left_out && spelled_width(t, pieces) <= columns) out.push_back({pieces, true, {}});
    }
}

std::size_t spelled_width(const CutText& t, const Pieces& pieces) {
    std::size_t width = 0, at = 0;
    for (const auto& [begin, end] : pieces) {
        if (begin > at) ++width;
        width += t.width_of(begin, end);
        at = end;
    }
    if (at < t.size()) ++width;
    return width;
}

Pieces with_words(const CutText& t, const Pieces& pieces) {
    const std::size_t size = t.size();
    Pieces words;
    for (const auto& [begin, end] : pieces) {
        const bool starts_word = begin == 0 || t.breaks_word_at(begin) || t.breaks_word_at(begin - 1);
        const bool ends_word = end == size || t.breaks_word_at(end) || t.breaks_word_at(end - 1);
        words.push(starts_word ? begin : t.word_start(begin), ends_word ? end : t.word_end(end));
    }
    return words;
}

void last_resort_readings(const CutText& t, std::size_t columns, std::vector<Reading>& readings) {
    readings.clear();
    // Narrower widths often give the same cut (a wide cluster, marks of no width): each once.
    std::size_t last_end = t.size() + 1, last_start = t.size() + 1;
    for (std::size_t c = std::min(columns, t.width() + 1); c >= 2; --c) {
        const std::size_t end_from = t.start_of_end_within(c - 1);
        if (end_from != last_end && end_from < t.size()) readings.push_back({{{end_from, t.size()}}, false, {}});
        last_end = end_from;
        const std::size_t start_to = t.end_within(0, c - 2);
        if (start_to != last_start && start_to > 0) readings.push_back({{{0, start_to}}, false, {}});
        last_start = start_to;
    }
}

void spell_into(std::string& out, const CutText& t, const Pieces& pieces) {
    const std::string_view s = t.text();
    std::size_t at = 0;
    for (const auto& [begin, end] : pieces) {
        if (begin > at) out.append(kEllipsis);
        out.append(s.substr(begin, end - begin));
        at = end;
    }
    if (at < s.size()) out.append(kEllipsis);
}

void Pieces::push(std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    if (count_ > 0 && at_[count_ - 1].second >= begin) {
        at_[count_ - 1].second = static_cast<std::uint32_t>(std::max<std::size_t>(at_[count_ - 1].second, end));
    } else if (count_ < at_.size()) {
        at_[count_++] = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
    } else {
        at_[count_ - 1].second = static_cast<std::uint32_t>(end);  // never reached: cuts keep a few pieces
    }
}

}  // namespace text::cut_detail
