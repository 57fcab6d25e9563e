#pragma once
// Labels that tell the records of one list apart. A list calls its records by their names (a
// run's name, the short id of a nameless run, an experiment's name); where two different
// records are called alike, each of them puts the components of a path in front of its label,
// the last one first, until it reads as no other ("cls/seed_0001" beside
// "détection/seed_0001"; "a/x/seed" beside "b/x/seed"), as the selection window's labels grow
// (disambiguate_labels). Records
// still alike once their whole paths stand in front (two runs of one experiment named alike)
// end in the short form of their id, or in their whole id where those are alike too.
//
// Records of one id are one record: they read the same wherever the list shows them twice.
// The work is a pass over the list plus, for each group of alike labels, one map of the texts
// its members read as per component they grow: O(n log n) in the records for paths of a few
// components, meant to run when the list changes, not per frame.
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
    std::vector<std::string> path;  // what may stand in front of the label, outermost first
};

struct ListLabel {
    std::string text;
    // Where the part that stays longest starts in `text`: the "/" before the record's own
    // label, when a path stands in front (the part a cut gives up first, text::CutLabel::
    // keep_from); 0 when none does.
    std::size_t own_from = 0;
    // Where the record's own label starts in `text`: past the path in front, 0 without one.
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
