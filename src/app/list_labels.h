#pragma once
// Labels that tell the records of one list apart. A list calls its records by their names (a
// run's name, the short id of a nameless run, an experiment's name), compared as they read
// (in NFC). A record's full label in a list is:
//   - its name;
//   - with its container's whole path in front (a run's experiment's, an experiment's
//     parent's) when another record of the list has that name in another container
//     ("cls/seed_0001" beside "détection/seed_0001"; "x/a/seed" beside "x/seed");
//   - with its short id after when another record has that name in the same container (a
//     rerun under one name: "baseline 8T9V0W1X" beside "baseline TTSSRRQQ"); both when both.
// A list that always names a record's container in front ("cls/baseline" in compare) gives
// that text as `front`: the whole path stands in its place where the list asks for it, so the
// container is named once, and never one that does not exist. Records whose full labels
// still read alike (short ids alike, a name holding a "/") end in their whole ids.
//
// Records of one id are one record: they read the same wherever the list shows them twice.
// The work is a pass over the list and one map per group of alike names: O(n) in the
// records, meant to run when the list changes, not per frame.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "text/cut.h"

namespace quillet {

struct ListRecord {
    std::string id;                 // who the record is
    std::string label;              // what the list calls it
    std::vector<std::string> path;  // its container's whole path, outermost first; none when unknown
    std::string front = {};         // what the list always puts in front of the label, "/" between
};

struct ListLabel {
    std::string text;
    // Where the part that stays longest starts in `text`: the "/" before the record's own
    // label, when a path or a front stands before it (the part a cut gives up first, text::
    // CutLabel::keep_from); 0 when none does.
    std::size_t own_from = 0;
    // Where the record's own label starts in `text`: past what stands in front, 0 without it.
    std::size_t label_from = 0;
};

std::vector<ListLabel> labels_apart(std::span<const ListRecord> records);

// A path split at every "/" (empty pieces kept).
std::vector<std::string> path_components(std::string_view path);

// A path as a label whose last component (from its last "/") stays longest: a cut gives up
// the leading parts first ("…/temperature_value_005_cosine_warm…"). A name without "/" is
// a plain name.
text::CutLabel path_label(std::string_view path);

// What every view calls a run: its name, or the short form of its id (short_id) when it has
// none. An empty name counts as none: a label that reads as nothing names nothing. The view
// is into `run`.
std::string_view run_label_view(const Run& run);
std::string run_label(const Run& run);

}  // namespace quillet
