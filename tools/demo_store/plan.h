#pragma once
// The shape of a demo store: its experiment tree and its runs, decided up front so
// that the writer only turns the plan into rows and files.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::demo {

struct StoreSize {
    std::string name;  // "small" or "large"
    std::size_t roots = 0;
    std::size_t models_per_root = 0;
    std::size_t methods_per_model = 0;
    std::size_t runs = 0;
    std::size_t bench_leaf_runs = 0;        // runs of the first leaf, the one benchmarks use
    std::size_t scalar_rows_per_run = 0;    // spread over 4 or 5 metric names
    std::size_t train_curve_points = 0;     // per "train/" curve
    std::size_t val_curve_points = 0;       // per "val/" curve
    std::size_t long_curve_points = 0;      // "train/loss" of the bench leaf's first run
    std::size_t todos = 0;
};

StoreSize small_store();
StoreSize large_store();

enum class Domain { Vision, Language, Other };

struct ExperimentPlan {
    std::string id;
    std::string path;
    std::string name;
    std::optional<std::string> parent_id;
    std::int64_t created_ms = 0;
    std::optional<std::string> metadata;
    std::string status;
    std::optional<std::string> node_type;
    std::optional<std::string> tags;
    std::optional<std::string> notes;
    int depth = 0;  // 0 root, 1 model, 2 method (a leaf)
    Domain domain = Domain::Other;
    std::string model_name;  // the model segment of the path (empty for a root)
};

struct RunPlan {
    std::string id;
    std::size_t experiment = 0;  // index into StorePlan::experiments
    std::optional<std::string> name;
    std::optional<std::string> config;
    std::int64_t started_ms = 0;
    std::optional<std::int64_t> ended_ms;
    std::string status;
    std::string hostname;
    std::string git_sha;
    std::optional<std::string> tags;
    std::optional<std::string> notes;
    std::optional<std::int64_t> total_steps;
    std::vector<std::pair<std::string, std::string>> params;

    // How its numbers are drawn.
    std::size_t index = 0;          // position in StorePlan::runs
    std::size_t metric_names = 4;   // 4 or 5
    std::int64_t steps = 0;         // logged steps per metric name
    std::int64_t log_every = 10;    // step spacing
    double quality = 0.5;           // 0..1, how well it trains
    double lr = 1e-3;
    bool diverged = false;          // its loss turns NaN part-way
    double diverge_at = 1.0;        // fraction of the steps
    bool resumed = false;           // logs its last step twice
};

struct StorePlan {
    std::vector<ExperimentPlan> experiments;
    std::vector<RunPlan> runs;
    std::size_t bench_leaf = 0;  // index of the leaf with bench_leaf_runs runs
};

StorePlan make_plan(const StoreSize& size, std::uint64_t seed);

}  // namespace quillet::demo
