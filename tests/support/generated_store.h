#pragma once
// A store made from a seed, for the walks over every screen: the same seed makes the same
// store. Its names are what makes lists hard to tell apart:
//   - names alike at their start, in their middle or at their end, long and short, with CJK
//     and combining marks, among sibling experiments (now and then all of wide characters but
//     for a word), among a leaf's runs, among models and versions, among metric, parameter
//     and config keys;
//   - two parents whose children are named alike, so that one path's end stands twice;
//   - nameless runs, one and several in an experiment (several of them with ids alike in
//     their first 8 bytes, some with an id of 8 bytes or fewer, some named ""), and one run
//     name in several experiments;
//   - reruns: one name two or three times in one experiment; two names equal as they read
//     (in NFC), one precomposed and one with combining marks;
//   - a sweep two levels deep: children alike but for a word in their middles, each with a
//     leaf of one name whose runs have the same names, and a child with runs of those names;
//   - counters of varying length, each the start or end of another's digits ("x-7", "x-17",
//     "x-170"), at the end and in the middle of names;
//   - long metric, parameter and config keys (nested configs, several long keys a run alike
//     but for a word), notes long enough to scroll, matrix tables (the same names and shapes
//     across a leaf's runs, now and then missing);
//   - lineage edges between runs alike, to models and between experiments; models and
//     versions alike; TODOs of every scope (global, experiments, runs, nameless runs and runs
//     named alike too), some longer than the widest row.
// Names hold no blank, no "/" and no quote: a label's parts stay where the views put them.
// Built on a TempStore in one transaction, the tables' files beside it.
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_store.h"

namespace test_support {

struct GeneratedStore {
    std::uint64_t seed = 0;
    // Runs worth comparing together, two to six of them: a nameless run, reruns of one name
    // in one experiment, one name in the deep sweep's alike experiments, runs named alike in
    // two experiments, nameless runs of one experiment, runs whose configs differ under long
    // keys.
    std::vector<std::string> marks;
    // Texts that several names or notes hold, to search for.
    std::vector<std::string> queries;
};

// Fills `store` (made by TempStore()) with the store of `seed`.
GeneratedStore add_generated_store(const TempStore& store, std::uint64_t seed);

}  // namespace test_support
