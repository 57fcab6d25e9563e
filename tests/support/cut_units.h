#pragma once
// The units a cut keeps or leaves out of a text: its grapheme clusters, as text/width.h finds
// them, and the control characters between them (of no width). Shared by the cut's measure
// (support/cut_oracle.h) and the cut's fuzz target.

#include <cstddef>
#include <string_view>
#include <vector>

namespace test_support {

struct CutUnit {
    std::size_t begin = 0, end = 0, width = 0;  // bytes [begin, end) of the text, display columns
    bool cluster = false;                       // a cluster, not a control character
};

// The units of `s`, in order, covering every byte of it.
std::vector<CutUnit> cut_units(std::string_view s);

}  // namespace test_support
