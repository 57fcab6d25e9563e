#pragma once
// The cuts of one text of a list that show where it parts from the others (text/cut_context.h),
// best first, for cut_apart (text/cut.h). A cut keeps some pieces of the text, in order, and
// shows one "…" for each run it leaves out.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text/cut_context.h"
#include "text/cut_text.h"

namespace text::cut_detail {

struct Reading {
    std::string text;
    // Whether no other text of the list can read the same in a cut of the same kind: a cut
    // with one "…" that keeps the text's start through where it parts from every other start,
    // or its end from where its end is its own; or the own part of a text among texts that
    // share their start and their end (those differ as the texts do).
    bool sure = false;
};

// The cuts of `t` in `columns`, best first: those that show more of its parting points (and
// more of the words holding them, then the one from its start) before the others, and among
// those: of a plain name, its start and its end from where it differs, that keeps most of its
// start; the text with what does not show its points given up (first, for a label, which so
// gives up its first part first); its end alone; "…", a piece of its middle and "…"; last, its
// own part among the texts sharing `ends` (when given), with the words around it and alone.
// No cut is "…" alone or the whole text, and no two are alike.
std::vector<Reading> readings_apart(const CutText& t, const PartingPoints& points, const std::optional<SharedEnds>& ends,
                                    std::size_t columns);

// Cuts of `t` in `columns` to try when none of readings_apart is free, widest first: its end
// after "…" and its start before "…", at every width. "…" alone, which shows nothing, is none.
std::vector<std::string> last_resort_readings(const CutText& t, std::size_t columns);

}  // namespace text::cut_detail
