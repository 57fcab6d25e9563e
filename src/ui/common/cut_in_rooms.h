#pragma once
// The labels of one list, each cut to the room its own row leaves it: rows of one list whose
// other texts take different widths (a tree's rows at their depths, a TODO's text beside its
// scope) still cut their labels apart from the whole list's.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "text/cut.h"

namespace quillet {

// Each labels[i] in at most rooms[i] columns (rooms has one room a label): whole where it fits;
// the others cut apart from every label of the list (text::cut_apart of the whole list at each
// room they take), so that each reads as its own text and no other wherever a cut that does
// fits its room. Should two different texts cut in different rooms read the same, they are
// all cut in the least of those rooms instead, where one cut tells them apart. A list of one
// label is cut as a label alone is (text::cut_label). It costs one cut_apart of the list for
// each different room a label is cut to: at most as many as the widest room has columns.
std::vector<std::string> cut_apart_in_rooms(std::span<const text::CutLabel> labels,
                                            std::span<const std::size_t> rooms);

}  // namespace quillet
