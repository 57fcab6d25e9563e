#pragma once
// Where each text of a list parts from the others (what cut_apart, text/cut.h, must show of
// it), found from its neighbours in byte order and in the byte order of the reversed texts:
// the longest start a text shares with another is the one it shares with a neighbour in
// byte order, and so for ends. Sorting costs O(n log n) in the texts.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "text/cut_text.h"

namespace text::cut_detail {

inline constexpr std::size_t kNoPoint = std::numeric_limits<std::size_t>::max();

// The two places of one text where it parts from the others.
struct PartingPoints {
    // The start of the first cluster where it differs from the text sharing the longest start
    // with it: every cut that keeps its start through that cluster reads as no other text's
    // start. Its size when it is that text's start (it ends where another goes on).
    std::size_t from_start = 0;
    // The start of the cluster from which its end is its own: every cut that keeps its end from
    // there on reads as no other text's end. kNoPoint when the whole text is another's end.
    std::size_t from_end = kNoPoint;
};

// The bytes `a` and `b` start with alike, and those they end with alike.
std::size_t common_prefix(std::string_view a, std::string_view b);
std::size_t common_suffix(std::string_view a, std::string_view b);

// The indices of `texts` in the byte order of their texts.
std::vector<std::uint32_t> byte_order(std::span<const CutText> texts);
// The indices of `keys` in their byte order.
std::vector<std::uint32_t> byte_order(std::span<const std::string_view> keys);

// The parting points of each of `texts` (distinct texts), in their order; `by_bytes` is their
// byte_order.
std::vector<PartingPoints> parting_points(std::span<const CutText> texts, std::span<const std::uint32_t> by_bytes);

// What some texts of one list all share: the start and the end, the end no longer than the
// shortest of them leaves beside that start. What lies between is each text's own part: two
// different texts of them have different own parts.
struct SharedEnds {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The start and the end that `members` of `texts` share.
SharedEnds shared_ends(std::span<const CutText> texts, std::span<const std::uint32_t> members);

}  // namespace text::cut_detail
