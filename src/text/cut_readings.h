#pragma once
// The cuts of one text of a list that show where it parts from the others (text/cut_context.h),
// best first, for cut_apart (text/cut.h). A cut keeps some pieces of the text, in order, and
// shows one "…" for each run it leaves out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cut_context.h"
#include "text/cut_text.h"

namespace text::cut_detail {

// The byte ranges [begin, end) a cut keeps of its text, in order: a few at most.
class Pieces {
public:
    using Piece = std::pair<std::uint32_t, std::uint32_t>;

    Pieces() = default;
    Pieces(std::initializer_list<std::pair<std::size_t, std::size_t>> pieces) {
        for (const auto& [begin, end] : pieces) push(begin, end);
    }
    // Adds [begin, end) after the others; an empty piece is none, and one that touches the
    // last joins it.
    void push(std::size_t begin, std::size_t end);
    const Piece* begin() const { return at_.data(); }
    const Piece* end() const { return at_.data() + count_; }
    bool empty() const { return count_ == 0; }
    const Piece& front() const { return at_[0]; }
    const Piece& back() const { return at_[count_ - 1]; }

private:
    std::array<Piece, 6> at_{};
    std::uint8_t count_ = 0;
};

struct Reading {
    Pieces pieces;
    // Whether no other text of the list can read the same in a cut of the same kind: a cut
    // with one "…" that keeps the text's start through where it parts from every other start,
    // or its end from where its end is its own; or the own part of a text among texts that
    // share their start and their end (those differ as the texts do).
    bool sure = false;
    // The reading spelled out, once it is needed (spell); a view into storage that stays put.
    std::string_view text;
};

// The text of a cut of `t` that keeps `pieces`: "…" for each run left out; appended to `out`.
void spell_into(std::string& out, const CutText& t, const Pieces& pieces);
// The width of that text: what the pieces take, and a column for each "…".
std::size_t spelled_width(const CutText& t, const Pieces& pieces);
// `pieces` of `t` each widened to the words holding its ends (a piece that starts or ends at a
// word break keeps that end).
Pieces with_words(const CutText& t, const Pieces& pieces);

// The cuts of `t` in `columns`, best first: those that show more of its parting points (and
// more of the words holding them, then the one from its start) before the others, and among
// those: of a plain name, its start and its end from where it differs, that keeps most of its
// start; the text with what does not show its points given up (first, for a label, which so
// gives up its first part first); its end alone; "…", a piece of its middle and "…"; last, its
// own part among the texts sharing `ends` (when given), with the words around it and alone.
// No cut is "…" alone or the whole text, and no two are alike.
std::vector<Reading> readings_apart(const CutText& t, const PartingPoints& points, const std::optional<SharedEnds>& ends,
                                    std::size_t columns);

// Cuts of `t` in `columns` that keep `core`, pieces that tell it apart: with the words holding
// each piece, then alone; appended to `out`.
void core_readings(const CutText& t, const Pieces& core, std::size_t columns, std::vector<Reading>& out);

// Cuts of `t` in `columns` to try when none of readings_apart is free, widest first: its end
// after "…" and its start before "…", at every width. "…" alone, which shows nothing, is none.
// They replace what `out` held (so that one vector serves every text of a list).
void last_resort_readings(const CutText& t, std::size_t columns, std::vector<Reading>& out);

}  // namespace text::cut_detail
