#pragma once
// The entry points of the fuzz targets: each takes one input of arbitrary bytes and drives
// one surface that reads outside data. libFuzzer calls them through fuzz_main.cpp (a
// clang build with -DQUILLET_FUZZ=ON); the test suite replays every file of the corpus
// through the same functions, so an input that once found a fault keeps being run.
//
// A target returns 0; a fault is a crash, a sanitizer report, a hang, or a trap where an
// invariant of the surface does not hold (see fuzz_check).
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet::fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the corpus directory's name
    Entry run;
};

int keys(const std::uint8_t* data, std::size_t size);
int input_reader(const std::uint8_t* data, std::size_t size);
int config(const std::uint8_t* data, std::size_t size);
int session(const std::uint8_t* data, std::size_t size);
int json_cells(const std::uint8_t* data, std::size_t size);
int npy(const std::uint8_t* data, std::size_t size);
int chart(const std::uint8_t* data, std::size_t size);
int lineage(const std::uint8_t* data, std::size_t size);
int interface(const std::uint8_t* data, std::size_t size);
int cut(const std::uint8_t* data, std::size_t size);

// Every target, by name.
std::span<const Target> all_targets();

}  // namespace quillet::fuzz
