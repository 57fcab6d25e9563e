/*
 * Builds the whole store in memory before anything is written: a tree of project roots, models
 * under each root and method leaves under each model, then the runs of each leaf, all derived from
 * a StoreSize and a seed. Separate derived Rng streams are used, one for the tree, one per leaf
 * and one per run, so a change in the draws of one leaf or run does not shift the others. Every id
 * is a ULID of the node's creation or start time, so ids sort like those times. make_plan builds
 * the tree, marks archived leaves, divides runs with runs_per_leaf, then fills each run's config,
 * quality, times and status.
 */
#include "plan.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ids_and_times.h"
#include "rng.h"

namespace quillet::demo {
namespace {

using nlohmann::json;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kStoreEpoch = 1736150400000;  // 2025-01-06T08:00:00Z

// The number of roots is capped by the length of this list.
const std::vector<std::string> kRoots = {"vision", "nlp",    "speech",     "rl",         "tabular",
                                         "graphs", "recsys", "timeseries", "multimodal", "generative"};
const std::vector<std::string> kVisionModels = {"resnet50", "vit_small", "convnext_tiny", "efficientnet_b0"};
const std::vector<std::string> kLanguageModels = {"bert_base", "gpt_tiny", "t5_small", "distilroberta"};
const std::vector<std::string> kOtherModels = {"transformer", "mlp", "lstm", "gru", "cnn",
                                               "gbdt",        "gnn", "unet", "linear"};
// "sweep_1" and "sweepX1" side by side: a path pattern that treats "_" as a
// wildcard mixes them up, so a reader that does so shows wrong figures here.
const std::vector<std::string> kMethods = {"baseline", "sweep_1", "sweepX1", "adamw",  "sgd-cosine",
                                           "mixup",    "distill", "lr_sweep", "warmup", "label-smoothing"};
const std::vector<std::string> kHosts = {"gpu-node-01", "gpu-node-02", "gpu-node-07", "dgx-a100-3", "laptop-mara"};
const std::vector<std::vector<std::string>> kRunTags = {
    {"baseline"}, {"best"}, {"debug"}, {"paper", "best"}, {"ablation"}, {"needs-review"}, {"größer-batch"}};
const std::vector<std::vector<std::string>> kExperimentTags = {{"active"}, {"paper"}, {"deprecated"}, {"sota", "paper"}};
// The notes mix line breaks, TeX-style markup and non-ASCII characters.
const std::vector<std::string> kRunNotes = {
    "Loss plateaus after warm-up; try a longer schedule.",
    "Diverged once lr > 3e-3.\nRestarted with gradient clipping at 1.0.",
    "Uses the $\\alpha$-scaled residual: $y = x + \\alpha f(x)$ with $\\alpha = 0.5$.",
    "Best so far on val. Δ vs baseline ≈ +1.2 points.",
    "Checkpoint copied to the shared bucket.\nSee the confusion matrix: classes 3 and 5 get mixed up.",
};

// Root 0 starts from the vision models and root 1 from the language models. The list is then
// topped up from kOtherModels without duplicates, then with model_N names, and trimmed to count.
// Root 0 with 9 gives the four vision models plus transformer, mlp, lstm, gru and cnn; root 0 with
// 2 gives resnet50 and vit_small.
std::vector<std::string> models_for(std::size_t root, std::size_t count) {
    const auto& own = root == 0 ? kVisionModels : root == 1 ? kLanguageModels : std::vector<std::string>{};
    std::vector<std::string> out(own.begin(), own.end());
    for (const auto& m : kOtherModels) {
        if (out.size() >= count) break;
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    for (std::size_t i = out.size(); i < count; ++i) out.push_back(fmt::format("model_{}", i));
    out.resize(count);
    return out;
}

// The tags are stored as JSON array text.
std::string json_tags(const std::vector<std::string>& tags) { return json(tags).dump(); }

// adamw and sgd-cosine fix the optimizer; other methods flip a coin. The sgd optimizer starts at
// lr 0.1 and the others at 0.001. The data block depends on the domain, and label-smoothing and
// distill add their own keys.
json base_config(const ExperimentPlan& leaf, Rng& rng) {
    const std::string& method = leaf.name;
    std::string optimizer = method == "adamw" ? "adamw" : method == "sgd-cosine" ? "sgd" : rng.chance(0.5) ? "adam" : "sgd";
    json config;
    config["model"] = {{"arch", leaf.model_name}, {"dropout", 0.1}, {"pretrained", rng.chance(0.5)}};
    config["optimizer"] = {{"name", optimizer},
                           {"lr", optimizer == "sgd" ? 0.1 : 0.001},
                           {"weight_decay", 0.0005},
                           {"schedule", {{"type", method == "warmup" ? "linear-warmup" : "cosine"}, {"warmup_steps", 500}}}};
    switch (leaf.domain) {
        case Domain::Vision:
            config["data"] = {{"dataset", "imagenet-1k"}, {"batch_size", 256}, {"image_size", 224},
                              {"augment", method == "mixup" ? json{"random_crop", "flip", "mixup"} : json{"random_crop", "flip"}}};
            break;
        case Domain::Language:
            config["data"] = {{"dataset", "wikitext-103"}, {"batch_size", 64}, {"seq_len", 512}, {"tokenizer", "bpe-32k"}};
            break;
        case Domain::Other:
            config["data"] = {{"dataset", "synthetic-v2"}, {"batch_size", 128}, {"features", 64}};
            break;
    }
    config["trainer"] = {{"epochs", 30}, {"precision", "bf16"}, {"seed", 0}, {"grad_clip", nullptr}};
    if (method == "label-smoothing") config["loss"] = {{"label_smoothing", 0.1}};
    if (method == "distill") config["teacher"] = {{"arch", "big-" + leaf.model_name}, {"temperature", 2.0}};
    return config;
}

// A run's config: the leaf's base with a few keys changed, so that runs of a sweep
// differ by one to three keys and some repeat a configuration exactly.
json run_config(json config, Rng& rng, double& lr_out) {
    double lr = config["optimizer"]["lr"].get<double>();
    int changes = static_cast<int>(rng.range(1, 3));
    for (int i = 0; i < changes; ++i) {
        switch (rng.range(0, 4)) {
            case 0: lr *= std::vector<double>{0.1, 0.3, 3.0, 10.0}[static_cast<std::size_t>(rng.range(0, 3))]; break;
            case 1: config["trainer"]["seed"] = rng.range(0, 2); break;
            case 2: config["model"]["dropout"] = std::vector<double>{0.0, 0.2, 0.3}[static_cast<std::size_t>(rng.range(0, 2))]; break;
            case 3: config["data"]["batch_size"] = config["data"]["batch_size"].get<int>() * 2; break;
            default: config["trainer"]["grad_clip"] = 1.0; break;
        }
    }
    config["optimizer"]["lr"] = lr;
    lr_out = lr;
    return config;
}

// Strings are kept without JSON quotes and other values are kept as JSON text, so the name appears
// as adam and the lr as its number text.
std::string param_text(const json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Every run with a config gets these same six keys, in this order.
std::vector<std::pair<std::string, std::string>> run_params(const json& config) {
    std::vector<std::pair<std::string, std::string>> params = {
        {"lr", param_text(config["optimizer"]["lr"])},
        {"optimizer", param_text(config["optimizer"]["name"])},
        {"batch_size", param_text(config["data"]["batch_size"])},
        {"dropout", param_text(config["model"]["dropout"])},
        {"seed", param_text(config["trainer"]["seed"])},
        {"epochs", param_text(config["trainer"]["epochs"])},
    };
    return params;
}

// How many runs each leaf gets: the bench leaf its fixed number, a few leaves none
// (just created), the rest share what remains evenly.
std::vector<std::size_t> runs_per_leaf(const StoreSize& size, std::size_t leaves) {
    // For example, the small store has 16 leaves: leaf 0 gets 20 runs, and the last leaf gets
    // none. The remaining 80 are split over 14 leaves, 6 each for the first 10 and 5 each for the
    // other 4. In the large store, 9 of 900 leaves stay empty, and 9,900 runs are split 12 each
    // for 110 leaves and 11 each for 780.
    std::vector<std::size_t> counts(leaves, 0);
    if (leaves == 0) return counts;
    counts[0] = std::min(size.bench_leaf_runs, size.runs);
    std::vector<std::size_t> sharing;
    for (std::size_t i = 1; i < leaves; ++i) {
        bool empty = size.name == "small" ? i + 1 == leaves : i % 97 == 96;
        if (!empty) sharing.push_back(i);
    }
    std::size_t rest = size.runs - counts[0];
    if (sharing.empty()) {
        // With no leaf to share, leaf 0 takes every run.
        counts[0] = size.runs;
        return counts;
    }
    for (std::size_t k = 0; k < sharing.size(); ++k)
        counts[sharing[k]] = rest / sharing.size() + (k < rest % sharing.size() ? 1 : 0);
    return counts;
}

}  // namespace

StoreSize small_store() {
    StoreSize s;
    s.name = "small";
    s.roots = 2;
    s.models_per_root = 2;
    s.methods_per_model = 4;
    // 200 scalar rows per run divided by 4 or 5 metric names gives 50 or 40 logged steps.
    s.runs = 100;
    s.bench_leaf_runs = 20;
    s.scalar_rows_per_run = 200;
    s.train_curve_points = 60;
    s.val_curve_points = 40;
    s.long_curve_points = 2000;
    s.todos = 24;
    return s;
}

StoreSize large_store() {
    StoreSize s;
    s.name = "large";
    s.roots = 10;
    s.models_per_root = 9;
    s.methods_per_model = 10;
    s.runs = 10'000;
    s.bench_leaf_runs = 100;
    // 1000 rows per run gives 250 or 200 logged steps.
    s.scalar_rows_per_run = 1000;
    s.train_curve_points = 150;
    s.val_curve_points = 100;
    s.long_curve_points = 50'000;
    s.todos = 400;
    return s;
}

StorePlan make_plan(const StoreSize& size, std::uint64_t seed) {
    StorePlan plan;
    std::vector<std::size_t> leaves;
    Rng tree_rng = Rng::derived(seed, "tree", 0);

    // Returns an index, not a reference, because push_back may reallocate. Later code therefore
    // reaches parents through plan.experiments[index].
    auto add = [&](ExperimentPlan e) {
        plan.experiments.push_back(std::move(e));
        return plan.experiments.size() - 1;
    };
    for (std::size_t r = 0; r < size.roots && r < kRoots.size(); ++r) {
        ExperimentPlan root;
        // Roots are created 7 minutes apart, models a day later at 11-minute intervals, and leaves
        // two days later at 2-hour intervals.
        root.created_ms = kStoreEpoch + static_cast<std::int64_t>(r) * 7 * kMinute;
        root.id = make_ulid(root.created_ms, tree_rng);
        root.name = kRoots[r];
        root.path = root.name;
        root.status = "active";
        root.node_type = "project";
        root.domain = r == 0 ? Domain::Vision : r == 1 ? Domain::Language : Domain::Other;
        root.metadata = json{{"description", fmt::format("All {} work", root.name)}, {"owner", "ml-team"}}.dump();
        if (r == 0) {
            root.tags = json_tags({"paper"});
            root.notes = "Main project for the 2025 paper.\nTargets: top-1 ≥ 80% on ImageNet.";
        }
        std::size_t root_index = add(root);
        auto models = models_for(r, size.models_per_root);
        for (std::size_t m = 0; m < models.size(); ++m) {
            ExperimentPlan model;
            // r·models_per_root + m numbers the models across all roots, so no two share a
            // creation time.
            model.created_ms = kStoreEpoch + kDay + static_cast<std::int64_t>(r * size.models_per_root + m) * 11 * kMinute;
            model.id = make_ulid(model.created_ms, tree_rng);
            model.name = models[m];
            model.path = plan.experiments[root_index].path + "/" + model.name;
            model.parent_id = plan.experiments[root_index].id;
            model.status = "active";
            model.node_type = "model";
            model.depth = 1;
            model.domain = plan.experiments[root_index].domain;
            model.model_name = model.name;
            if (tree_rng.chance(0.3)) model.tags = json_tags(tree_rng.pick(kExperimentTags));
            std::size_t model_index = add(model);
            for (std::size_t k = 0; k < size.methods_per_model && k < kMethods.size(); ++k) {
                ExperimentPlan leaf;
                std::size_t leaf_number = leaves.size();
                leaf.created_ms = kStoreEpoch + 2 * kDay + static_cast<std::int64_t>(leaf_number) * 2 * kHour;
                leaf.id = make_ulid(leaf.created_ms, tree_rng);
                leaf.name = kMethods[k];
                leaf.path = plan.experiments[model_index].path + "/" + leaf.name;
                leaf.parent_id = plan.experiments[model_index].id;
                leaf.status = "active";
                // Most leaves are methods; a few were logged by an older tracker without a kind.
                if (!tree_rng.chance(0.1) || leaf_number == 0) leaf.node_type = "method";
                leaf.depth = 2;
                leaf.domain = model.domain;
                leaf.model_name = model.name;
                leaf.metadata = json{{"hypothesis", fmt::format("{} improves {}", leaf.name, model.name)}}.dump();
                if (tree_rng.chance(0.25)) leaf.tags = json_tags(tree_rng.pick(kExperimentTags));
                if (tree_rng.chance(0.2)) leaf.notes = "Sweep over lr and seed.\nKeep the best two for the ablation table.";
                // leaves holds the plan indices of the leaves in creation order.
                leaves.push_back(add(leaf));
            }
        }
    }
    // One leaf archived with its runs (the second to last in the small store).
    std::vector<bool> archived(leaves.size(), false);
    // The loop starts at 1, so the bench leaf is never archived. In the large store, each other
    // leaf is archived with probability 0.02.
    for (std::size_t i = 1; i < leaves.size(); ++i) {
        bool pick = size.name == "small" ? i + 2 == leaves.size() : tree_rng.chance(0.02);
        if (pick) {
            archived[i] = true;
            plan.experiments[leaves[i]].status = "archived";
        }
    }
    plan.bench_leaf = leaves.empty() ? 0 : leaves[0];

    auto counts = runs_per_leaf(size, leaves.size());
    for (std::size_t li = 0; li < leaves.size(); ++li) {
        const ExperimentPlan& leaf = plan.experiments[leaves[li]];
        // The leaf's base config and quality depend only on its own index, not on how many runs
        // came before it.
        Rng leaf_rng = Rng::derived(seed, "leaf", li);
        json base = base_config(leaf, leaf_rng);
        double leaf_quality = leaf_rng.uniform(0.55, 0.9);
        for (std::size_t j = 0; j < counts[li]; ++j) {
            RunPlan run;
            run.index = plan.runs.size();
            Rng rng = Rng::derived(seed, "run", run.index);
            run.experiment = leaves[li];
            // Runs start 30 minutes after the leaf and 50 minutes apart, plus under a minute of
            // jitter. For example, the third run starts 130 minutes after the leaf plus the
            // jitter.
            run.started_ms = leaf.created_ms + 30 * kMinute + static_cast<std::int64_t>(j) * 50 * kMinute +
                             rng.range(0, 59'999);
            run.id = make_ulid(run.started_ms, rng);
            // About 4% of runs get no name; the others are numbered from 1, as in adamw-007.
            if (!rng.chance(0.04)) run.name = fmt::format("{}-{:03}", leaf.name, j + 1);
            double lr = 1e-3;
            // About 3% of runs get neither a config nor params, and their lr stays at 1e-3.
            if (!rng.chance(0.03)) {
                json config = run_config(base, rng, lr);
                run.config = config.dump();
                run.params = run_params(config);
            }
            run.lr = lr;
            double ideal = leaf.domain == Domain::Vision ? 0.1 : 1e-3;
            // Each decade between lr and the domain's ideal costs 0.06 quality. For example, a
            // vision run at lr 0.001 is two decades from 0.1 and loses 0.12, before noise and
            // clamping to [0.05, 0.99].
            run.quality = std::clamp(leaf_quality - 0.06 * std::abs(std::log10(lr / ideal)) + 0.02 * rng.normal(), 0.05, 0.99);
            run.hostname = rng.pick(kHosts);
            run.git_sha = make_git_sha(rng);
            run.metric_names = rng.chance(0.5) ? 5 : 4;
            run.steps = static_cast<std::int64_t>(size.scalar_rows_per_run / run.metric_names);
            run.log_every = std::vector<std::int64_t>{10, 50, 100}[static_cast<std::size_t>(rng.range(0, 2))];
            std::int64_t last_step = run.steps * run.log_every;
            // Each step takes 150 to 400 ms: a last step of 5000 gives 750 to 2000 seconds.
            std::int64_t duration = last_step * rng.range(150, 400);  // ms per step

            bool last_of_leaf = j + 1 == counts[li];
            // The last two runs of the bench leaf always run. Another leaf's last run runs with
            // probability 0.15, and that draw is taken only for a leaf's last run.
            bool running = (li == 0 && j + 2 >= counts[li]) || (last_of_leaf && rng.chance(0.15));
            // An archived leaf overrides every other status. The checks draw one after another, so
            // failed is about 8% and archived is about 2% of what remains.
            if (archived[li]) {
                run.status = "archived";
            } else if (running) {
                run.status = "running";
            } else if (rng.chance(0.08)) {
                run.status = "failed";
                run.diverged = rng.chance(0.6);
                // diverge_at is drawn for every failed run, even one that did not diverge.
                run.diverge_at = rng.uniform(0.3, 0.8);
            } else if (rng.chance(0.02)) {
                run.status = "archived";
            } else {
                run.status = "completed";
            }
            if (run.status == "running") {
                // A running run has no end time, and its total is twice its last logged step. A
                // finished run has an end time, and about 10% of finished runs lack a total.
                run.total_steps = last_step * 2;
            } else {
                run.ended_ms = run.started_ms + duration;
                if (!rng.chance(0.1)) run.total_steps = last_step;
            }
            // Only completed runs can be resumed; write_metrics then logs their last loss twice.
            run.resumed = run.status == "completed" && rng.chance(0.01);
            if (rng.chance(0.3)) run.tags = json_tags(rng.pick(kRunTags));
            // Run 0 always has notes.
            if (rng.chance(0.15) || run.index == 0) run.notes = rng.pick(kRunNotes);
            plan.runs.push_back(std::move(run));
        }
    }
    return plan;
}

}  // namespace quillet::demo
