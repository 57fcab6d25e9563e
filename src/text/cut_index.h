#pragma once
// What cut_apart (text/cut.h) knows of a whole list to tell whether a cut of one text
// identifies it: whether any other text of the list reads as it, each "…" standing for any
// text. It is sure of a cut that keeps, compared as the texts read (in NFC):
//   - a start that no other text starts with, or an end that no other text ends with;
//   - a start and an end that no other text both starts and ends with;
//   - a piece, not at either end, holding a part that no other text holds.
// The texts sorted as they read and as they read backwards give the first three, from each
// text's neighbours, in O(n log n). For the last: where the list's texts share a start and an
// end and the last byte of the one and the first of the other stand nowhere between them, a
// text's own part with those bytes around it is held by no other text (a counter between dots,
// "….17.…"), and where every text's part between them is as long, a text's part no other text
// holds across the shared start's or end's edge is its own ("…0.attention.head_07…"): scans
// of the list show those; other parts take a suffix array of all the texts
// (less what they all share beyond the widest piece the room holds), built the first time it
// is asked for, in time linear in their bytes.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/cut_text.h"

namespace text::cut_detail {

class CutIndex {
public:
    // The index of `texts` for cuts in `columns`.
    CutIndex(std::span<const CutText> texts, std::size_t columns);

    // Whether `reading`, a cut of text `t` spelled out, holds one of the parts above: then no
    // other text of the list reads as it. (A reading that tells its text apart only by its
    // parts together, "…003…0001" among a sweep's, is not known to.) Without `suffixes`, a
    // piece in the middle counts only where the scan of the list shows it is its own.
    bool identifies(std::uint32_t t, std::string_view reading, bool suffixes = true);

    // The narrowest cuts of text `t` of each form above that identify it in the room at most,
    // as the pieces they keep ([begin, end) in the text's bytes): its own start, its own end, a
    // start and an end, and where none of those fits, a part of its own (without `suffixes`,
    // only one the scan of the list shows). Narrowest first; none when no form fits.
    struct Core {
        std::size_t width = 0;
        std::size_t pieces = 0;                               // 1 or 2
        std::pair<std::size_t, std::size_t> piece[2] = {};    // in order
    };
    std::vector<Core> cores(std::uint32_t t, bool suffixes = true);

    // Whether the list is long enough in bytes that its suffix array costs more than the rest of
    // the cut: then a cut the sorted texts show to tell its text apart goes before a better one
    // only the suffix array would.
    bool long_list() const { return bytes_ > kShortListBytes; }

private:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t kShortListBytes = 1 << 15;

    // Minima over ranges of an array, each in O(1).
    class RangeMin {
    public:
        RangeMin() = default;
        explicit RangeMin(std::vector<std::uint32_t> values);
        // The least of values [from, to], from <= to.
        std::uint32_t min(std::size_t from, std::size_t to) const;

    private:
        std::vector<std::vector<std::uint32_t>> levels_;
    };

    // One sort of the texts (as they read, or as they read backwards): who stands at each
    // rank, each text's rank, and how much neighbours share.
    struct Order {
        std::vector<std::uint32_t> at;      // text at each rank
        std::vector<std::uint32_t> rank;    // rank of each text
        std::vector<std::uint32_t> shared;  // [r]: bytes ranks r - 1 and r share (0 for r = 0)
        RangeMin shared_min;
        // The most bytes text t shares with another (0 for a list of one).
        std::uint32_t most_shared(std::uint32_t t) const;
        // Ranks [first, last] of the texts sharing at least `bytes` with text t (t among them).
        std::pair<std::size_t, std::size_t> sharing(std::uint32_t t, std::size_t bytes) const;
        // The bytes the texts at ranks a and b share.
        std::uint32_t shared_by(std::size_t a, std::size_t b) const;
    };
    static Order sorted(std::vector<std::string_view> keys);

    // The end a text keeping [0, start_bytes) of its normal form must keep ([normal size -
    // the result, size)) so that no other text shares both; more than its size when none.
    std::size_t end_needed(std::uint32_t t, std::size_t start_bytes);
    // The reverse ranks of the texts at forward ranks [first, last], nearest below and above
    // `rank` (kNone when there is none).
    std::pair<std::uint32_t, std::uint32_t> nearest_reverse_ranks(std::size_t first, std::size_t last,
                                                                  std::uint32_t rank);

    // Whether another text reads as text t whole (equal in NFC).
    bool has_twin(std::uint32_t t) const;
    // The bytes [begin, end) of text t's normal form between the list's shared start and end,
    // when that part is its own for certain (see own_middle in cut_index.cpp); empty else.
    std::pair<std::size_t, std::size_t> own_middle(std::uint32_t t);
    // Whether another text than t starts with `key` (`backwards`: ends with its reversal).
    bool other_starts_with(std::uint32_t t, std::string_view key, bool backwards) const;
    // The bytes [begin, end) of text t's normal form that no other text holds for certain, by
    // the list's shared start and end (see above); empty when there are none such.
    std::pair<std::size_t, std::size_t> delimited_part(std::uint32_t t);
    // The end, in text t's normal form, of the shortest piece from byte `from` that no other
    // text holds, when it fits the room; kNone when none does.
    std::uint32_t own_part_end(std::uint32_t t, std::size_t from);
    void build_suffixes();

    std::span<const CutText> texts_;
    std::size_t columns_;
    std::size_t bytes_ = 0;                           // of all texts as they read
    std::size_t shared_start_ = 0, shared_end_ = 0;  // bytes every text starts and ends with
    bool delimited_ = false;                          // whether their edge bytes stand only there
    std::vector<std::pair<std::uint32_t, std::uint32_t>> delimited_parts_;  // per text, once found
    bool middles_alike_ = false;  // whether every text's part between them is as long
    std::vector<std::pair<std::uint32_t, std::uint32_t>> own_middles_;      // per text, once found
    std::vector<std::string_view> backwards_;  // per text: its normal form reversed
    std::vector<std::string_view> normal_;  // per text: as it reads
    std::string reversed_;                  // every normal form backwards, one after another
    Order starts_;                          // sorted as they read
    Order ends_;                            // sorted as they read backwards
    // The reverse ranks of the texts in forward order, sorted in blocks of 2^k at level k.
    std::vector<std::vector<std::uint32_t>> blocks_;
    bool suffixes_built_ = false;
    // Of the suffix array: the bytes of each text it holds (all but what every text shares
    // beyond the widest piece the room holds), where they start in the array and among all
    // bytes, and per byte held, own_part_end.
    std::size_t widest_piece_ = 0;
    std::vector<std::uint32_t> base_;
    std::vector<std::uint32_t> held_from_;
    std::vector<std::uint32_t> held_to_;
    std::vector<std::uint32_t> own_end_;
    std::string scratch_;
};

}  // namespace text::cut_detail
