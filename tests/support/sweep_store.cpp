#include "support/sweep_store.h"

#include <fmt/format.h>

namespace test_support {

namespace {

// Seeds 8 and 12 also get ULID ids from sweep_run_id, while seed 4 keeps the formatted id
// r003-s04, 8 bytes long.
bool is_nameless(int seed) { return seed == 4 || seed == 8 || seed == 12; }

void add_model(const TempStore& store, const std::string& id, const std::string& name, const std::string& version,
               const std::string& run_id, const std::string& framework, const std::string& created_at) {
    // The artifact path is built from the version, so alike versions give alike paths.
    store.exec(fmt::format(
        "INSERT INTO models (id, name, version, run_id, artifact_path, framework, created_at) VALUES "
        "('{}', '{}', '{}', '{}', 'artifacts/models/contrastive_encoder/{}/model.safetensors', '{}', '{}')",
        id, name, version, run_id, version, framework, created_at));
}

void add_todo(const TempStore& store, const std::string& id, const std::string& scope_type, const std::string& scope_id) {
    store.exec(fmt::format(
        "INSERT INTO todos (id, scope_type, scope_id, content, created_at) VALUES "
        "('{}', '{}', '{}', 'rerun with the longer warmup schedule', '2024-04-01T00:00:{}Z')",
        id, scope_type, scope_id, id.substr(1)));
}

void add_edge(const TempStore& store, int id, const std::string& parent_type, const std::string& parent_id,
              const std::string& child_type, const std::string& child_id, const std::string& relation) {
    // The lineage id is an integer written unquoted, unlike the text columns.
    store.exec(fmt::format(
        "INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
        "({}, '{}', '{}', '{}', '{}', '{}', '2024-04-02T00:00:00Z')",
        id, parent_type, parent_id, child_type, child_id, relation));
}

}  // namespace

std::string sweep_run_id(int seed) {
    if (seed == 8) return kNamelessRuns[0];
    if (seed == 12) return kNamelessRuns[1];
    // Seed 4 gives "r003-s04", seed 11 "r003-s11".
    return fmt::format("r003-s{:02}", seed);
}

// Seed 12 gives "temperature_value_003_cosine_seed_0012"; the four-digit padding keeps every
// seed's name the same length.
std::string sweep_run_name(int seed) { return fmt::format("temperature_value_003_cosine_seed_{:04}", seed); }

void add_sweep(const TempStore& store) {
    const std::string root = kSweepRoot;
    // Creation days follow insertion order, day 1 for the root, so the list order is fixed.
    const auto created = [](int k) { return fmt::format("2024-01-{:02}T00:00:00Z", k); };
    store.add_experiment("e-root", root, std::nullopt, created(1));
    store.add_experiment("e-003", root + "/" + kSweepLeaf, "e-root", created(2));
    store.add_experiment("e-005", root + "/" + kSweepParents[0], "e-root", created(3));
    store.add_experiment("e-007", root + "/" + kSweepParents[1], "e-root", created(4));
    int day = 5;
    for (const char* parent : {"005", "007"}) {
        // The third character of "005" or "007" picks the parent's path, so both parents get
        // children whose last segments are equal.
        const std::string parent_path = root + "/" + kSweepParents[parent[2] == '5' ? 0 : 1];
        for (const char* steps : {"1000", "2000"}) {
            const std::string id = fmt::format("e-{}-{}", parent, steps);
            store.add_experiment(id, fmt::format("{}/lr_0.1_warmup_steps_{}_cosine_decay", parent_path, steps),
                                 fmt::format("e-{}", parent), created(day++));
        }
    }
    // The counters 18 and 118 make one name's digits the end of the other's.
    store.add_experiment("e-sim-18", root + "/sim-child-18-long-horizon-rollout", "e-root", created(day++));
    store.add_experiment("e-sim-118", root + "/sim-child-118-long-horizon-rollout", "e-root", created(day++));
    store.add_experiment("e-cls", "cls", std::nullopt, created(day++));
    store.add_experiment("e-det", "d\u00e9tection", std::nullopt, created(day++));

    // One run in each of the other leaves, before the sweep's.
    int started = 1;
    for (const char* leaf : {"e-005-1000", "e-005-2000", "e-007-1000", "e-007-2000", "e-sim-18", "e-sim-118"}) {
        // Skipping "e-" turns leaf "e-005-1000" into run id "r-005-1000".
        const std::string id = fmt::format("r-{}", leaf + 2);
        store.add_run(id, leaf, "completed", fmt::format("2024-02-{:02}T00:00:00Z", started), "final_checkpoint");
        // The counter makes step-1 values 0.41 to 0.46 and February days 1 to 6, in the order of
        // the list.
        store.add_metric(id, kSweepMetrics[0], 1, 0.4 + 0.01 * started);
        ++started;
    }
    store.add_run("r-cls-1", "e-cls", "completed", "2024-02-20T00:00:00Z", "seed_0001_final");
    store.add_run("r-det-1", "e-det", "completed", "2024-02-21T00:00:00Z", "seed_0001_final");

    for (int seed = 1; seed <= kSweepRuns; ++seed) {
        const std::string id = sweep_run_id(seed);
        const std::optional<std::string> name = is_nameless(seed) ? std::nullopt : std::optional(sweep_run_name(seed));
        store.add_run(id, "e-003", "completed", fmt::format("2024-03-{:02}T00:00:00Z", seed), name);
        // Doubled braces are fmt's escape for literal ones, so seed 4 gets the config {"lr": 0.1,
        // "seed": 4}.
        store.exec(fmt::format("UPDATE runs SET config = '{{\"lr\": 0.1, \"seed\": {}}}', total_steps = 3 WHERE id = '{}'",
                               seed, id));
        for (std::size_t m = 0; m < kSweepMetrics.size(); ++m) {
            for (int step = 1; step <= 3; ++step) {
                // Example: seed 2, metric 1, step 3 gives 0.5 + 0.02 + 0.1 + 0.003 = 0.623; the
                // seed's hundredths make each run's latest values differ.
                const double value = 0.5 + 0.01 * seed + 0.1 * static_cast<double>(m) + 0.001 * step;
                store.add_metric(id, kSweepMetrics[m], step, value);
                // Only the first two metrics get curve points.
                if (m < 2) store.add_curve_point(id, kSweepMetrics[m], step, value);
            }
        }
        for (const char* param : kSweepParams) {
            // The value is "0." followed by the seed's digits, so seed 1 gives "0.1" and seed 12
            // "0.12".
            store.exec(fmt::format("INSERT INTO run_params (run_id, name, value) VALUES ('{}', '{}', '0.{}')", id, param,
                                   seed));
        }
    }

    // m1 to m4 point at seeds 1, 2, 8 and 12, the last two the ULID runs, by way of sweep_run_id.
    add_model(store, "m1", "contrastive_encoder_temperature_003_seed_0001", kSweepVersions[0], sweep_run_id(1),
              "pytorch-2.3.1+cu121-linux-x86_64", "2025-02-03T01:00:00Z");
    add_model(store, "m2", "contrastive_encoder_temperature_003_seed_0002", kSweepVersions[1], sweep_run_id(2),
              "pytorch-2.3.1+cu118-linux-x86_64", "2025-02-04T01:00:00Z");
    add_model(store, "m3", "contrastive_encoder_temperature_003_seed_0008", "2025.02.03-rc.1+build.20250203.0008",
              sweep_run_id(8), "jax-0.4.30+cuda12-linux-x86_64", "2025-02-05T01:00:00Z");
    add_model(store, "m4", "contrastive_encoder_temperature_003_seed_0012", "2025.02.03-rc.1+build.20250203.0012",
              sweep_run_id(12), "jax-0.4.30+cuda11-linux-x86_64", "2025-02-06T01:00:00Z");
    add_model(store, "m5", "final_classifier_cls", "2025.02.03-rc.1+build.20250203.0101", "r-cls-1",
              "onnx-1.16.0+opset17-linux-x86_64", "2025-02-07T01:00:00Z");
    add_model(store, "m6", "final_classifier_detection", "2025.02.03-rc.1+build.20250203.0102", "r-det-1",
              "onnx-1.16.0+opset18-linux-x86_64", "2025-02-08T01:00:00Z");

    add_todo(store, "t1", "run", sweep_run_id(1));
    add_todo(store, "t2", "run", sweep_run_id(2));
    add_todo(store, "t3", "run", sweep_run_id(8));
    add_todo(store, "t4", "run", sweep_run_id(12));
    add_todo(store, "t5", "experiment", "e-005-1000");
    add_todo(store, "t6", "experiment", "e-007-1000");
    add_todo(store, "t7", "run", "r-cls-1");
    add_todo(store, "t8", "run", "r-det-1");

    // Edges 1 to 3 join sweep runs with alike names or ids, 4 and 5 the seed_0001_final runs to
    // their models, and 6 the two alike-named children of different parents.
    add_edge(store, 1, "run", sweep_run_id(1), "run", sweep_run_id(2), "fine_tuned");
    add_edge(store, 2, "run", sweep_run_id(1), "run", sweep_run_id(3), "fine_tuned");
    add_edge(store, 3, "run", sweep_run_id(8), "run", sweep_run_id(12), "branched");
    add_edge(store, 4, "run", "r-cls-1", "model", "m5", "registered");
    add_edge(store, 5, "run", "r-det-1", "model", "m6", "registered");
    add_edge(store, 6, "experiment", "e-005-1000", "experiment", "e-007-1000", "forked");
}

}  // namespace test_support
