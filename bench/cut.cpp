// Cutting the names of one list apart (text::cut_apart) alone, over lists that tell their
// names apart by a counter somewhere in a long shared text: between dots, glued between words,
// padded by letters, and two fields at once; plus one name held by nearly every row. Each at
// 3, 6, 12, 30 and 40 columns, over 2,000 and 20,000 names.
//
// Counters: readings = how many different readings the list shows (as many as its names when
// every name reads apart).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "text/cut.h"

namespace {

// model.encoder.layers.{i}.attention.head_07.dropout_probability
std::string dotted_name(std::size_t i) {
    return fmt::format("model.encoder.layers.{}.attention.head_07.dropout_probability", i);
}

// 40 "a", the counter, 40 "b".
std::string padded_name(std::size_t i) { return fmt::format("{:a>40}{}{:b>40}", "", i, ""); }

// modelencoderlayersattention{i}headdropoutprobabilitysuffix
std::string glued_name(std::size_t i) { return fmt::format("modelencoderlayersattention{}headdropoutprobabilitysuffix", i); }

// model.encoder.layers.{000..}.attention.head_{00..99}.dropout_probability
std::string layer_head_name(std::size_t i) {
    return fmt::format("model.encoder.layers.{:03}.attention.head_{:02}.dropout_probability", i / 100, i % 100);
}

// All but the last the same long text.
std::string repeated_name(std::size_t i) {
    return i == 0 ? "model.encoder.layers.000.attention.head_01.dropout_probability"
                  : "model.encoder.layers.000.attention.head_00.dropout_probability";
}

void run_cut_apart(benchmark::State& state, const std::function<std::string(std::size_t)>& name) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto columns = static_cast<std::size_t>(state.range(1));
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back(name(i));
    std::vector<std::string> shown;
    for (auto _ : state) {
        shown = text::cut_apart(names, columns);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["readings"] = static_cast<double>(std::set<std::string>(shown.begin(), shown.end()).size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void lists_and_widths(benchmark::internal::Benchmark* bench) {
    for (std::int64_t count : {2000, 20000}) {
        for (std::int64_t columns : {3, 6, 12, 30, 40}) bench->Args({count, columns});
    }
    bench->ArgNames({"names", "columns"})->Unit(benchmark::kMillisecond);
}

void BM_CutApartDottedCounter(benchmark::State& state) { run_cut_apart(state, dotted_name); }
BENCHMARK(BM_CutApartDottedCounter)->Apply(lists_and_widths);

void BM_CutApartPaddedCounter(benchmark::State& state) { run_cut_apart(state, padded_name); }
BENCHMARK(BM_CutApartPaddedCounter)->Apply(lists_and_widths);

void BM_CutApartGluedCounter(benchmark::State& state) { run_cut_apart(state, glued_name); }
BENCHMARK(BM_CutApartGluedCounter)->Apply(lists_and_widths);

void BM_CutApartLayerHeadNames(benchmark::State& state) { run_cut_apart(state, layer_head_name); }
BENCHMARK(BM_CutApartLayerHeadNames)->Apply(lists_and_widths);

void BM_CutApartOneNameRepeated(benchmark::State& state) { run_cut_apart(state, repeated_name); }
BENCHMARK(BM_CutApartOneNameRepeated)->Args({100, 40})->Args({20000, 40})->ArgNames({"names", "columns"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
