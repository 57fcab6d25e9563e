#pragma once
// The last check of cut_apart (text/cut.h) on a text that no cut of the forms the list's index
// knows (text/cut_index.h) tells apart in the room: whether the cut it was left with reads as
// another text of the list, each "…" read as any text, and if so a cut of a start, a piece and
// an end that together read as no other text ("distill/s…170…" beside "distill/seed…17…" and
// "distill/resnet…170…"), widened to the room.
//
// Both compare the texts as they read (in NFC) and go over the whole list, so they spend a
// budget of compared bytes that the list's size sets: sixteen passes over its bytes, more for a
// short list. Once it is spent, a text keeps the cut it was left with, as the other steps of
// the cut made it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "text/cut_readings.h"
#include "text/cut_text.h"

namespace text::cut_detail {

class CompositeCuts {
public:
    explicit CompositeCuts(std::span<const CutText> texts);

    // Whether `reading`, a cut of text `t` spelled out, reads as another text of the list
    // (texts equal to t as they read aside: nothing tells those apart); none once the budget
    // is spent.
    std::optional<bool> reads_as_another(std::uint32_t t, std::string_view reading);

    // The cut of text `t` in `columns` of a start, a piece holding one of the `spots` (byte
    // offsets of cluster starts in the text: where it parts from the others), or a piece at
    // each of two, and an end, the start and the end each maybe left out, that reads as no
    // other text ("…二…linear…"): the narrowest such, then widened to the room (the pieces to
    // their words, then a label's end towards the part that stays, a name's start, then the
    // other). None when no such cut fits or the budget is spent.
    std::optional<Pieces> apart(std::uint32_t t, std::span<const std::size_t> spots, std::size_t columns);

private:
    struct Confuser {
        std::size_t start;  // bytes of t's normal form it starts with too
        std::size_t end;    // bytes of t's normal form it ends with too
    };
    bool spend(std::size_t bytes);
    bool is_twin(std::uint32_t t, std::uint32_t other) const;
    // The cut of t keeping a start to `s`, the `middle` pieces and an end from `e` (text bytes,
    // unit bounds; s 0 and e its size: none), merged where they touch.
    Pieces pieces_of(std::uint32_t t, std::size_t s, const Pieces& middle, std::size_t e) const;
    // The width of the cut of t keeping `pieces`; none when they keep the whole text.
    std::optional<std::size_t> cut_width(std::uint32_t t, const Pieces& pieces) const;
    bool identifies(std::uint32_t t, const Pieces& pieces);
    // The narrowest start and end beside the `middle` pieces of t (one or two, in order) that
    // leave no other text reading as the cut, and its width; none when none fits in `columns`.
    struct Choice {
        std::size_t s, e, width;
    };
    std::optional<Choice> around(std::uint32_t t, const Pieces& middle, std::size_t columns);
    // The cut of `choice` and `middle` widened to the room, keeping what tells it apart.
    Pieces widened(std::uint32_t t, Choice choice, Pieces middle, std::size_t columns) const;

    std::span<const CutText> texts_;
    std::size_t budget_ = 0;
    std::vector<Confuser> confusers_;
    std::vector<std::string_view> pieces_;
};

}  // namespace text::cut_detail
