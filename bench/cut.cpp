// Cutting the names of one list apart (text::cut_apart) alone, over the lists that made it
// slow: long parameter names alike but for their middles, and one name held by nearly every
// row; each over 20,000 names and over 100 for comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "text/cut.h"

namespace {

constexpr std::size_t kColumns = 40;

// model.encoder.layers.{000..}.attention.head_{00..99}.dropout_probability, `count` of them.
std::vector<std::string> layer_head_names(std::size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back(
            fmt::format("model.encoder.layers.{:03}.attention.head_{:02}.dropout_probability", i / 100, i % 100));
    }
    return names;
}

// `count` names, all but the last the same long text.
std::vector<std::string> one_name_repeated(std::size_t count) {
    std::vector<std::string> names(count, "model.encoder.layers.000.attention.head_00.dropout_probability");
    if (!names.empty()) names.back() = "model.encoder.layers.000.attention.head_01.dropout_probability";
    return names;
}

void run_cut_apart(benchmark::State& state, const std::vector<std::string>& names) {
    for (auto _ : state) {
        std::vector<std::string> shown = text::cut_apart(names, kColumns);
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void BM_CutApartLayerHeadNames(benchmark::State& state) {
    run_cut_apart(state, layer_head_names(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_CutApartLayerHeadNames)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CutApartOneNameRepeated(benchmark::State& state) {
    run_cut_apart(state, one_name_repeated(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_CutApartOneNameRepeated)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
