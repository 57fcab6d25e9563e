// scalar_metrics and curve_points: training-shaped numbers, loss falling and
// accuracy rising with the run's quality; a diverged run's loss turns NaN.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "metric_batch.h"
#include "table_writers.h"

namespace quillet::demo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Maps uniform() around its midpoint: with scale 0.03, a draw of 0.75 gives +0.015.
double noise(Rng& rng, double scale) { return (rng.uniform() - 0.5) * 2.0 * scale; }

// Decays exponentially from start toward a floor set by quality, and the noise halves over the
// run. With quality 0.9 and lr 1e-3, the floor is 0.23 and start is about 2.308, so at t 1 the
// loss is about 0.254 plus noise.
double train_loss(const RunPlan& r, double t, Rng& rng) {
    if (r.diverged && t >= r.diverge_at) return kNaN;
    double floor = 0.12 + (1.0 - r.quality) * 1.1;
    double start = 2.3 + 0.2 * std::log10(1.0 + r.lr * 100.0);
    return floor + (start - floor) * std::exp(-4.5 * t) + noise(rng, 0.03 * (1.0 - 0.5 * t));
}

// Rises toward top = 0.3 + 0.68·quality (0.912 at quality 0.9). After divergence it hovers near
// 0.1. The result is clamped to [0, 1].
double train_accuracy(const RunPlan& r, double t, Rng& rng) {
    if (r.diverged && t >= r.diverge_at) return std::clamp(0.1 + noise(rng, 0.02), 0.0, 1.0);
    double top = 0.3 + 0.68 * r.quality;
    return std::clamp(top * (1.0 - std::exp(-5.0 * t)) + noise(rng, 0.01), 0.0, 1.0);
}

// One value of the named metric at fraction t of the run.
double metric_value(const RunPlan& r, std::string_view name, double t, Rng& rng) {
    if (name == "loss") return train_loss(r, t, rng);
    if (name == "val_loss") return train_loss(r, t, rng) * 1.07 + 0.04;
    if (name == "accuracy") return train_accuracy(r, t, rng);
    if (name == "val_accuracy") return std::max(0.0, train_accuracy(r, t, rng) - 0.025);
    if (name == "lr") return r.lr * 0.5 * (1.0 + std::cos(std::numbers::pi * t));
    if (name == "val_perplexity") return std::exp(train_loss(r, t, rng) * 1.07 + 0.04);
    // grad_norm
    if (r.diverged && t >= r.diverge_at) return kNaN;
    return 0.2 + 1.5 * std::exp(-2.0 * t) + std::abs(noise(rng, 0.15));
}

double curve_value(const RunPlan& r, std::string_view curve, double t, Rng& rng) {
    if (curve == "train/loss") return train_loss(r, t, rng);
    if (curve == "val/loss") return train_loss(r, t, rng) * 1.07 + 0.04;
    if (curve == "train/accuracy") return train_accuracy(r, t, rng);
    return std::max(0.0, train_accuracy(r, t, rng) - 0.025);  // val/accuracy
}

// A run without an end time gets 250 ms per step. Otherwise its duration is spread over the last
// logged step, and the max of 1 prevents division by zero.
double ms_per_step(const RunPlan& r) {
    std::int64_t last = std::max<std::int64_t>(1, last_step(r));
    if (!r.ended_ms) return 250.0;
    return static_cast<double>(*r.ended_ms - r.started_ms) / static_cast<double>(last);
}

}  // namespace

// The last logged step: for example, 40 steps logged every 50 gives 2000.
std::int64_t last_step(const RunPlan& run) { return run.steps * run.log_every; }

// Always returns the four base names. A fifth, chosen by the experiment's domain, is added only
// when run.metric_names exceeds 4.
std::vector<std::string_view> metric_names(const StorePlan& plan, const RunPlan& run) {
    // Views of literals: the batch writer binds them without copies.
    std::vector<std::string_view> names = {"loss", "val_loss", "accuracy", "val_accuracy"};
    if (run.metric_names > 4) {
        switch (plan.experiments[run.experiment].domain) {
            case Domain::Vision: names.emplace_back("lr"); break;
            case Domain::Language: names.emplace_back("val_perplexity"); break;
            case Domain::Other: names.emplace_back("grad_norm"); break;
        }
    }
    return names;
}

// The val_accuracy plateau, rounded to four decimals: quality 0.9 gives 0.3 + 0.612 - 0.025 =
// 0.887.
double final_accuracy(const RunPlan& run) { return std::round((0.3 + 0.68 * run.quality - 0.025) * 1e4) / 1e4; }

Status write_metrics(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                     WrittenCounts& counts) {
    QTRY(auto scalar, MetricBatch::open(db, "scalar_metrics"));
    QTRY(auto point, MetricBatch::open(db, "curve_points"));
    // Sorted, like the scalars, to follow the index order.
    static const std::vector<std::string_view> curves = {"train/accuracy", "train/loss", "val/accuracy", "val/loss"};
    // In id order, so that the index on (run_id, name, step) grows at its end.
    std::vector<const RunPlan*> by_id;
    for (const auto& r : plan.runs) by_id.push_back(&r);
    std::sort(by_id.begin(), by_id.end(), [](const RunPlan* a, const RunPlan* b) { return a->id < b->id; });
    // Each run draws from its own Rng derived from its index, so its numbers do not depend on the
    // runs written before it.
    for (const RunPlan* rp : by_id) {
        const RunPlan& r = *rp;
        Rng rng = Rng::derived(seed, "metrics", r.index);
        double start_s = static_cast<double>(r.started_ms) / 1000.0;
        double step_s = ms_per_step(r) / 1000.0;
        auto names = metric_names(plan, r);

        // Written name by name in step order: the order of the (run_id, name, step)
        // index, which then only ever grows at its end.
        std::sort(names.begin(), names.end());
        for (std::string_view name : names) {
            for (std::int64_t i = 1; i <= r.steps; ++i) {
                std::int64_t step = i * r.log_every;
                // t runs from 1/steps up to exactly 1 at the last logged step.
                double t = static_cast<double>(i) / static_cast<double>(r.steps);
                double wall = start_s + static_cast<double>(step) * step_s;
                // A resumed run logged its loss at the last step a second time.
                int repeats = r.resumed && i == r.steps && name == "loss" ? 2 : 1;
                for (int k = 0; k < repeats; ++k) {
                    QTRY_STATUS(scalar.add(r.id, name, step, metric_value(r, name, t, rng), wall + k * 30.0));
                    ++counts.scalar_metrics;
                }
            }
        }

        // Only the first run of the bench leaf in plan order qualifies; make_plan appends each
        // leaf's runs contiguously. Its train/loss curve gets long_curve_points points at every
        // step from 1.
        bool long_run = r.experiment == plan.bench_leaf &&
                        (r.index == 0 || plan.runs[r.index - 1].experiment != plan.bench_leaf);
        for (std::string_view curve : curves) {
            bool train = curve.starts_with("train/");
            std::size_t n = train ? size.train_curve_points : size.val_curve_points;
            if (long_run && curve == "train/loss") n = size.long_curve_points;
            // For example, a last step of 2000 with 60 points gives spacing 33, so the steps are
            // 33, 66 and so on up to 1980.
            std::int64_t spacing = std::max<std::int64_t>(1, last_step(r) / static_cast<std::int64_t>(std::max<std::size_t>(n, 1)));
            if (long_run && curve == "train/loss") spacing = 1;
            for (std::size_t i = 1; i <= n; ++i) {
                std::int64_t step = static_cast<std::int64_t>(i) * spacing;
                double t = static_cast<double>(i) / static_cast<double>(n);
                QTRY_STATUS(point.add(r.id, curve, step, curve_value(r, curve, t, rng),
                                      start_s + static_cast<double>(step) * step_s));
                ++counts.curve_points;
            }
        }
    }
    // Batches span runs, so the rows still pending after the last run are written here.
    QTRY_STATUS(scalar.flush());
    QTRY_STATUS(point.flush());
    return {};
}

}  // namespace quillet::demo
