#pragma once
// Cutting text to fewer columns than it takes. Every cut of the program goes through here,
// so that cut text reads as cut and never as something else:
//   - where text is left out, "…" (U+2026, one column) stands: a number, version, date or
//     key hint cut at an edge never reads as a whole one;
//   - a label made of a part that may go and a part that should stay (an experiment's name
//     before its run's, a run's label before a curve's name) gives up the first part before
//     it cuts into the second;
//   - the names of one list are cut apart: a cut name reads as its own name and as no other
//     of the list, each "…" read as any text, wherever such a cut fits; and two different
//     names never read the same when the part that tells them apart fits. The cut gives up
//     first what they share: it keeps a name's start and its end from the word where it
//     differs ("val/accur…top1"), or drops the shared start and shows the words where it
//     differs ("…003_cosine_s…").
// Widths are display columns (text/width.h); cuts fall between grapheme clusters, and a
// wide cluster that would straddle the edge is left out with what follows it.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// The mark of left-out text.
inline constexpr std::string_view kEllipsis = "\u2026";

// `s` when it fits in `columns`; else its longest start that leaves room for "…", followed by
// "…". Never wider than `columns` (nothing for 0).
std::string cut_end(std::string_view s, std::size_t columns);

// A text to cut: the bytes from `keep_from` on are the part that should stay; the part before
// them goes first. keep_from 0 (or past the end) is a plain name, cut at its end.
// A label of three parts (a run's label and a curve's name: "{experiment}/{run}: {curve}")
// also sets `keep_last_from`, past keep_from: the bytes from it on stay longest, and the part
// from keep_from up to it goes second. Left 0 (or not past keep_from, or past the end), the
// label has no third part.
struct CutLabel {
    std::string_view text;
    std::size_t keep_from = 0;
    std::size_t keep_last_from = 0;
};

// `label` in at most `columns`, alone: whole when it fits; else the part that may go is cut at
// its end, down to "…" alone, before the part that stays; when that part does not fit beside
// the one "…", it follows the "…" cut at its end ("…/temperature_val…"). Of three parts, the
// first two are cut so in the room the last leaves them, before the last is cut at its end.
std::string cut_label(CutLabel label, std::size_t columns);

// Each label of one list in at most `columns`, its text whole when it fits (such a text never
// moves), else cut so that it reads as its own text, each "…" read as any text. A cut text
// reads as no other text of the list wherever a cut of it that does fits the room, in one of
// these forms, each piece kept taking a column or more and the texts compared as they read
// (in Unicode NFC):
//   - its own start "S…" (no other text starts with S) or its own end "…E";
//   - a start and an end "S…E" that no other text both starts and ends with;
//   - a part of its own "…M…" that no other text holds (a counter or a seed in names that
//     share their start and end: "…_0017…").
// Of the cuts that tell it so, it shows the best: where it parts from the texts that share the
// longest start and end with it, on word edges where the room allows, a label keeping its last
// parts first ("pretraining/…linear…/…_0001"); else the narrowest of those forms, widened to
// its words. (A cut may tell its text apart only by its pieces together, "…003…0001" among a
// sweep's, which no form above promises; then the cut may still find it.) In a list long in
// bytes, a cut its sorted texts show to tell it apart goes before a better one only a part of
// its own would. Texts equal as they read (in NFC, not in bytes) read alike whatever the cut:
// no reading tells them apart, so they are not promised apart; labels with the same text read
// the same (the parts of the first of them count).
// A text no such cut tells apart in the room is cut as cut_label does unless that makes it read
// the same as another text: then it takes a cut that shows where it parts from the texts
// sharing the longest start and end with it, or what it shares with its neighbours given up
// ("…003_cosine_s…"), which no other text reads the same. Two different texts read differently
// whenever what tells them apart fits between two "…" (a pair of texts always does); texts no
// cut in the width tells apart (one column, say) still read alike. Last, such a cut that still
// reads as another text gives way to a start, a piece or two where the text parts from the
// others and an end that together read as no other text ("distill/s…170…", "…二…linear…"),
// where one fits (text/cut_composite.h; within a budget of passes over the list).
// It costs O(n log n) in the labels, repeated texts included, times their length; a list whose
// texts need parts of their own also takes one suffix array of their bytes, built in linear
// time (text/cut_apart.cpp, text/cut_index.h).
std::vector<std::string> cut_apart(std::span<const CutLabel> labels, std::size_t columns);
std::vector<std::string> cut_apart(std::span<const std::string> names, std::size_t columns);

}  // namespace text
