#include "text/cut_composite.h"

#include <algorithm>
#include <string>

#include "text/cut.h"
#include "text/cut_context.h"
#include "text/normal_form.h"

namespace text::cut_detail {

namespace {

// Whether `full` can be spelled by putting some text in place of each "…" between `pieces`,
// with a "…" before the first unless `at_start` and after the last unless `at_end`.
bool spells(std::string_view full, std::span<const std::string_view> pieces, bool at_start, bool at_end) {
    std::size_t first = 0, last = pieces.size();
    std::size_t lo = 0, hi = full.size();
    if (at_start && first < last) {
        if (!full.starts_with(pieces[first])) return false;
        lo = pieces[first++].size();
    }
    if (at_end && first < last) {
        if (!full.ends_with(pieces[last - 1]) || full.size() - pieces[last - 1].size() < lo) return false;
        hi = full.size() - pieces[--last].size();
    }
    for (std::size_t k = first; k < last; ++k) {
        const std::size_t found = full.find(pieces[k], lo);
        if (found == std::string_view::npos || found + pieces[k].size() > hi) return false;
        lo = found + pieces[k].size();
    }
    return true;
}

// Sixteen passes over the list's bytes, and enough for a short list to try every text.
constexpr std::size_t kPassesOverTheList = 16;
constexpr std::size_t kLeastBudget = std::size_t{1} << 22;
// How many pieces past a parting point a cut tries.
constexpr int kFurtherPieces = 6;

}  // namespace

CompositeCuts::CompositeCuts(std::span<const CutText> texts) : texts_(texts) {
    std::size_t bytes = 0;
    for (const CutText& t : texts) bytes += t.normal().size();
    budget_ = std::max(kLeastBudget, kPassesOverTheList * bytes);
}

bool CompositeCuts::spend(std::size_t bytes) {
    bytes += 1;
    if (budget_ < bytes) {
        budget_ = 0;
        return false;
    }
    budget_ -= bytes;
    return true;
}

bool CompositeCuts::is_twin(std::uint32_t t, std::uint32_t other) const {
    return texts_[t].normal() == texts_[other].normal();
}

std::optional<bool> CompositeCuts::reads_as_another(std::uint32_t t, std::string_view reading) {
    if (reading.find(kEllipsis) == std::string_view::npos) return false;
    const CutText& text = texts_[t];
    const bool in_nfc = text.normal().data() == text.text().data();
    std::vector<std::string> normalized;
    pieces_.clear();
    for (std::size_t from = 0;;) {
        const std::size_t mark = reading.find(kEllipsis, from);
        const std::string_view piece = reading.substr(from, mark == std::string_view::npos ? mark : mark - from);
        if (!piece.empty()) {
            if (in_nfc) {
                pieces_.push_back(piece);
            } else {
                normalized.push_back(to_nfc(piece));
            }
        }
        if (mark == std::string_view::npos) break;
        from = mark + kEllipsis.size();
    }
    if (!in_nfc) {
        for (const std::string& piece : normalized) pieces_.push_back(piece);
    }
    const bool at_start = !reading.starts_with(kEllipsis), at_end = !reading.ends_with(kEllipsis);
    for (std::uint32_t u = 0; u < texts_.size(); ++u) {
        if (u == t) continue;
        if (!spend(texts_[u].normal().size())) return std::nullopt;
        if (!is_twin(t, u) && spells(texts_[u].normal(), pieces_, at_start, at_end)) return true;
    }
    return false;
}

Pieces CompositeCuts::pieces_of(std::uint32_t t, std::size_t s, const Pieces& middle, std::size_t e) const {
    // A start or an end may reach over the middle pieces: in order of their starts, each piece
    // joins the one before it where they meet (Pieces::push), so what they cover they hold.
    std::pair<std::size_t, std::size_t> ranges[4];
    std::size_t count = 0;
    ranges[count++] = {0, s};
    for (const auto& piece : middle) {
        if (count < 3) ranges[count++] = piece;
    }
    ranges[count++] = {e, texts_[t].size()};
    for (std::size_t k = 1; k < count; ++k) {  // a few ranges: sorted in place
        for (std::size_t j = k; j > 0 && ranges[j] < ranges[j - 1]; --j) std::swap(ranges[j], ranges[j - 1]);
    }
    Pieces pieces;
    for (std::size_t k = 0; k < count; ++k) pieces.push(ranges[k].first, ranges[k].second);
    return pieces;
}

std::optional<std::size_t> CompositeCuts::cut_width(std::uint32_t t, const Pieces& pieces) const {
    const CutText& text = texts_[t];
    const bool whole = !pieces.empty() && pieces.front().first == 0 && pieces.front().second == text.size();
    if (whole) return std::nullopt;
    return spelled_width(text, pieces);
}

bool CompositeCuts::identifies(std::uint32_t t, const Pieces& pieces) {
    const CutText& text = texts_[t];
    const std::string_view normal = text.normal();
    pieces_.clear();
    for (const auto& [begin, end] : pieces) {
        const std::size_t b = text.normal_at(begin), e = text.normal_at(end);
        pieces_.push_back(normal.substr(b, e - b));
    }
    if (pieces.empty()) return false;
    const bool at_start = pieces.front().first == 0, at_end = pieces.back().second == text.size();
    for (std::uint32_t u = 0; u < texts_.size(); ++u) {
        if (u == t) continue;
        if (!spend(texts_[u].normal().size())) return false;
        if (!is_twin(t, u) && spells(texts_[u].normal(), pieces_, at_start, at_end)) return false;
    }
    return true;
}

std::optional<CompositeCuts::Choice> CompositeCuts::around(std::uint32_t t, const Pieces& middle, std::size_t columns) {
    const CutText& text = texts_[t];
    const std::string_view normal = text.normal();
    const std::size_t size = text.size();
    std::vector<std::string_view> pieces_read;
    for (const auto& [begin, end] : middle) {
        const std::size_t nb = text.normal_at(begin), ne = text.normal_at(end);
        pieces_read.push_back(normal.substr(nb, ne - nb));
    }
    // Every text holding the pieces in order: a start or an end must tell it from t.
    confusers_.clear();
    for (std::uint32_t u = 0; u < texts_.size(); ++u) {
        if (u == t) continue;
        const std::string_view other = texts_[u].normal();
        if (!spend(other.size())) return std::nullopt;
        if (is_twin(t, u) || !spells(other, pieces_read, false, false)) continue;
        confusers_.push_back({common_prefix(normal, other), common_suffix(normal, other)});
    }
    // Those sharing the longest starts are told apart by the end, the others by the start.
    std::sort(confusers_.begin(), confusers_.end(),
              [](const Confuser& a, const Confuser& b) { return a.start > b.start; });
    std::optional<Choice> best;
    std::size_t end_shared = 0;  // the most of t's end that the first k confusers share
    for (std::size_t k = 0; k <= confusers_.size(); ++k) {
        if (k > 0) end_shared = std::max(end_shared, confusers_[k - 1].end);
        if (k > 0 && end_shared >= normal.size()) break;  // one ends with the whole of t
        std::size_t s = 0;
        if (k < confusers_.size()) {
            const std::size_t shared = confusers_[k].start;
            if (shared >= normal.size()) continue;
            s = text.unit_end_at_normal(shared);
        }
        const std::size_t e = k > 0 ? text.unit_start_at_normal(normal.size() - 1 - end_shared) : size;
        const std::optional<std::size_t> width = cut_width(t, pieces_of(t, s, middle, e));
        if (width && *width <= columns && (!best || *width < best->width)) best = Choice{s, e, *width};
    }
    return best;
}

Pieces CompositeCuts::widened(std::uint32_t t, Choice choice, Pieces middle, std::size_t columns) const {
    const CutText& text = texts_[t];
    const std::size_t size = text.size();
    const auto fits = [&](std::size_t s_, const Pieces& middle_, std::size_t e_) {
        const std::optional<std::size_t> width = cut_width(t, pieces_of(t, s_, middle_, e_));
        return width && *width <= columns;
    };
    // The pieces with their words, where they fit.
    const Pieces words = with_words(text, middle);
    if (fits(choice.s, words, choice.e)) middle = words;
    std::size_t s = choice.s, e = choice.e;
    const auto grow_end = [&] {
        while (e > 0) {
            const std::size_t next = text.cluster_start(e - 1);
            if (!fits(s, middle, next)) break;
            e = next;
        }
    };
    const auto grow_start = [&] {
        while (s < size) {
            const std::size_t next = text.unit_end(s);
            if (!fits(next, middle, e)) break;
            s = next;
        }
    };
    // What the room adds to the end or the start goes back to a word's edge, where that keeps
    // what tells the text apart.
    const auto mid_word = [&](std::size_t at) {
        return at > 0 && at < size && !text.breaks_word_at(at) && !text.breaks_word_at(at - 1);
    };
    const auto grow_end_to_word = [&] {
        grow_end();
        if (mid_word(e) && text.word_end(e) <= choice.e && text.word_end(e) < size) e = text.word_end(e);
    };
    const auto grow_start_to_word = [&] {
        grow_start();
        if (mid_word(s) && text.word_start(s) >= choice.s) s = text.word_start(s);
    };
    // A label keeps the part that stays longest first; a name its start.
    if (text.has_parts()) {
        grow_end_to_word();
        grow_start_to_word();
    } else {
        grow_start_to_word();
        grow_end_to_word();
    }
    return pieces_of(t, s, middle, e);
}

std::optional<Pieces> CompositeCuts::apart(std::uint32_t t, std::span<const std::size_t> spots, std::size_t columns) {
    const CutText& text = texts_[t];
    const std::size_t size = text.size();
    if (columns < 2) return std::nullopt;
    // Per spot, in order, pieces of a few clusters holding it, and its word.
    std::vector<std::size_t> ordered_spots(spots.begin(), spots.end());
    std::sort(ordered_spots.begin(), ordered_spots.end());
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> windows;
    for (const std::size_t spot : ordered_spots) {
        if (spot >= size) continue;
        const std::size_t before1 = spot > 0 ? text.cluster_start(spot - 1) : spot;
        const std::size_t before2 = before1 > 0 ? text.cluster_start(before1 - 1) : before1;
        const std::size_t after1 = text.unit_end(spot);
        const std::size_t after2 = after1 < size ? text.unit_end(after1) : after1;
        const std::size_t after3 = after2 < size ? text.unit_end(after2) : after2;
        windows.push_back({{spot, after1}, {before1, after1}, {spot, after2}, {before1, after2},
                           {before2, after1}, {spot, after3}, {text.word_of(spot), text.word_end(spot)}});
        // Pieces of two clusters a little further on in its word: what no other text holds may
        // lie just past where it parts from its neighbours ("…et…" of "beta" beside "better").
        std::size_t from = after1;
        for (int k = 0; k < kFurtherPieces && from < size && !text.breaks_word_at(from); ++k) {
            const std::size_t next = text.unit_end(from);
            if (next < size && !text.breaks_word_at(next)) windows.back().push_back({from, text.unit_end(next)});
            from = next;
        }
        // Each piece once, in the order above (the first of the narrowest cuts wins).
        auto& at_spot = windows.back();
        for (std::size_t k = at_spot.size(); k-- > 1;) {
            if (std::find(at_spot.begin(), at_spot.begin() + static_cast<std::ptrdiff_t>(k), at_spot[k]) !=
                at_spot.begin() + static_cast<std::ptrdiff_t>(k)) {
                at_spot.erase(at_spot.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    std::optional<Choice> best;
    Pieces best_middle;
    const auto consider = [&](const Pieces& middle) {
        const std::optional<Choice> choice = around(t, middle, columns);
        if (choice && (!best || choice->width < best->width)) {
            best = choice;
            best_middle = middle;
        }
        return budget_ > 0;
    };
    // One piece at a spot, then (where the text parts from the others at two places) one at each.
    for (const auto& at_spot : windows) {
        for (const auto& [b, e] : at_spot) {
            if (b < e && !consider(Pieces{{b, e}})) return std::nullopt;
        }
    }
    if (windows.size() == 2) {
        for (const auto& [b1, e1] : windows[0]) {
            for (const auto& [b2, e2] : windows[1]) {
                const bool ordered = b1 < e1 && b2 < e2 && e1 < b2;
                if (ordered && !consider(Pieces{{b1, e1}, {b2, e2}})) return std::nullopt;
            }
        }
    }
    if (!best) return std::nullopt;
    const Pieces pieces = widened(t, *best, best_middle, columns);
    if (!identifies(t, pieces)) return std::nullopt;
    return pieces;
}

}  // namespace text::cut_detail
