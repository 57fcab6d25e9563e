#pragma once
// A sweep's store: names alike but for a few characters in their middles or at their ends,
// as a hyperparameter sweep writes them, in every list the program shows. Built on a
// TempStore; the constants name what a test looks for.
//
// Experiments (in list order):
//   contrastive_temperature_sweep_cosine_long                          root, parent
//     temperature_value_003_cosine_warmup_linear                       leaf, the sweep's runs
//     temperature_value_005_cosine_warmup_linear                       parent
//       lr_0.1_warmup_steps_1000_cosine_decay                          leaf, one run
//       lr_0.1_warmup_steps_2000_cosine_decay                          leaf, one run
//     temperature_value_007_cosine_warmup_linear                       parent, children named
//       lr_0.1_warmup_steps_1000_cosine_decay                          as 005's
//       lr_0.1_warmup_steps_2000_cosine_decay
//     sim-child-18-long-horizon-rollout                                leaf, one run
//     sim-child-118-long-horizon-rollout                               leaf, one run
//   cls                                                                root leaf, seed_0001_final
//   détection                                                          root leaf, seed_0001_final
//
// The leaf temperature_value_003_cosine_warmup_linear holds the runs
// temperature_value_003_cosine_seed_0001 .. _0012, started a day apart in that order, but
// seeds 4, 8 and 12 are nameless: seeds 8 and 12 have ULID ids that share their first 8
// bytes, seed 4 an id of 8 bytes. Each run has the metrics of kMetrics (latest values apart per run), the
// params of kParams, curves of the first two metrics, and a config whose "seed" differs.
// Models (kVersions on runs 1 and 2, others on the nameless runs and on the two
// seed_0001_final runs), TODOs scoped to runs and experiments alike in name, and lineage
// edges among runs alike.
#include <array>
#include <string>

#include "support/temp_store.h"

namespace test_support {

inline constexpr const char* kSweepRoot = "contrastive_temperature_sweep_cosine_long";
inline constexpr const char* kSweepLeaf = "temperature_value_003_cosine_warmup_linear";
inline constexpr std::array<const char*, 2> kSweepParents = {"temperature_value_005_cosine_warmup_linear",
                                                             "temperature_value_007_cosine_warmup_linear"};
inline constexpr std::array<const char*, 3> kSweepMetrics = {"validation/accuracy_top1_exponential_moving_avg",
                                                             "validation/accuracy_top5_exponential_moving_avg",
                                                             "validation/cross_entropy_loss_per_token"};
inline constexpr std::array<const char*, 4> kSweepParams = {
    "model.encoder.layers.000.attention.head_00.dropout_probability",
    "model.encoder.layers.000.attention.head_01.dropout_probability",
    "model.encoder.layers.001.attention.head_00.dropout_probability",
    "model.encoder.layers.001.attention.head_01.dropout_probability"};
inline constexpr std::array<const char*, 2> kSweepVersions = {"2025.02.03-rc.1+build.20250203.0001",
                                                              "2025.02.03-rc.1+build.20250203.0002"};
// The ids of the sweep's nameless runs of seeds 8 and 12: ULIDs alike in their first 8 bytes.
inline constexpr std::array<const char*, 2> kNamelessRuns = {"01HV7Q2M3N4P5Q6R7S8T9V0W1X", "01HV7Q2MZZYYXXWWVVTTSSRRQQ"};
inline constexpr int kSweepRuns = 12;

// The run id of seed `seed` (1 .. kSweepRuns) of the sweep's leaf.
std::string sweep_run_id(int seed);
// The name of seed `seed`'s run, as it would be named ("temperature_value_003_cosine_seed_0004"
// for a nameless one too).
std::string sweep_run_name(int seed);

// Fills `store` with the sweep.
void add_sweep(const TempStore& store);

}  // namespace test_support
