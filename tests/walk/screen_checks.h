#pragma once
// The checks of the walk, over what one screen shows (shown_lists.h). Each failure is one
// line that starts with the check's name in brackets and names the list and the row:
//   [apart]    two rows of one list that show different records never read the same, where
//              what tells their records apart fits the room the rows read in (text/cut.h:
//              "two different texts read differently whenever what tells them apart fits
//              between two …"); rows that read whole and alike are alike in their labels;
//   [value]    a row's value shows whole whenever any of the row's name shows;
//   [end]      at the bottom of a body its last line reads whole (nothing of it under the
//              selection window), and a list moved to its end shows its last record;
//   [nameless] a nameless run's label holds its short id, where its row has the room;
//   [whole]    a name shows whole where the room its row leaves it holds it.
// A row drawn over (hidden) takes part in no check.
#include <string>
#include <vector>

#include "walk/shown_lists.h"

namespace quillet::walk {

struct CheckFailure {
    std::string check;  // "apart", "value", "end", "nameless", "whole" (or "unread": the walk's own)
    std::string list;   // the list or body it is about
    std::string text;   // the whole line
};

std::vector<CheckFailure> check_screen(const ShownScreen& screen);

}  // namespace quillet::walk
