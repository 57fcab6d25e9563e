#pragma once
// The checks of the walk, over what one screen shows (shown_lists.h). Each failure is one
// line that starts with the check's name in brackets and names the list and the row.
//
// A record's full label in its list: its label (a run's name, or its short id when it has
// none or an empty one); with its experiment's whole path in front when another record of
// the list has that label in another experiment, else with the experiment's name in front in
// a view that puts it before every run; with its short id after when another record has that
// label in the same experiment (its whole id where their short ids are alike too); labels
// compared as they read, in NFC. A record's kind tag, or a key after it, stands in every form.
//   [apart]    read each "…" of a row's reading as any text: it reads as its record's full
//              label and as no other record's of the list, wherever a cut of the full label
//              that does fits the row's room (support/cut_oracle.h, over the full labels);
//   [truth]    a reading holds no text its record does not: it reads as the record's label
//              with some end of its experiment's path in front, and its ids after or not;
//   [same]     a record reads the same on every row of a list that leaves it the same room;
//   [whole]    a label reads whole where its exact room holds its full label;
//   [room]     a text (a TODO's content) reads whole where its exact room holds it;
//   [value]    a row's value shows whole whenever any of the row's name shows; the Info tab's
//              config values read whole in their column, beside their keys or under them
//              at the keys' indent, a wrapped value going on at the column it started in;
//   [end]      at the bottom of a body its last line reads whole (nothing of it under the
//              selection window), and a list moved to its end shows its last record on a
//              row of its own (whose label may show nothing where a deep row leaves it none);
//   [nameless] a nameless run's label holds its short id, where its row has the room;
//   [drawn]    a body's row reads on the screen as the body drawn off it, where nothing
//              stands over it.
// A row drawn over (hidden) takes part in no check.
#include <string>
#include <vector>

#include "walk/shown_lists.h"

namespace quillet::walk {

struct CheckFailure {
    std::string check;  // "apart", "truth", "same", ... (or "unread": the walk's own)
    std::string list;   // the list or body it is about
    std::string text;   // the whole line
};

std::vector<CheckFailure> check_screen(const ShownScreen& screen);

// The full labels of `records` as one list (above), in their order; records of one id once
// each, at their first place.
std::vector<std::string> full_labels(const std::vector<const ShownRecord*>& records);

}  // namespace quillet::walk
