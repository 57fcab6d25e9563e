#pragma once
// Trees for the per-child reads, generated from a seed: chains, a wide parent, names that
// begin with one another, siblings named alike, children whose paths are not below their
// parent's, a path twice, paths ending in "/", archived experiments and runs, experiments
// without runs; runs that log some of the metrics, several rows at one step, NULL steps and
// NULL (NaN) values. Ids are "e0", "e1", ... in the order made; the roots come first.
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_store.h"

namespace test_support {

// The names a tree's paths are made of: names that begin with one another, and the bytes on
// either side of "/" ("-" and "." below it, "0" the byte after it) right after a name; the
// first two are roots too.
extern const std::vector<std::string> kPlainNames;
// The same with "a_b", which a LIKE pattern reads as "a", any character, "b".
extern const std::vector<std::string> kPrefixNames;
// The same with what a LIKE pattern reads otherwise: wildcards and letter case.
extern const std::vector<std::string> kPatternNames;

struct ChildTreeShape {
    const char* name;
    std::uint64_t seed;
    int experiments;
    int chain;  // the first experiments after the roots make a chain this deep
    int wide;   // then one parent is given this many direct children
    const std::vector<std::string>* names;
    bool like_agrees;  // no "_", "%" or letter-case twins: the LIKE forms read these paths the same
};

// A few shapes: names that begin with one another, a deep chain, a wide parent, wildcards and
// letter case.
extern const std::vector<ChildTreeShape> kChildTreeShapes;

// Fills `store` with a tree of `shape`; the ids of its experiments.
std::vector<std::string> add_child_tree(const TempStore& store, const ChildTreeShape& shape);

}  // namespace test_support
