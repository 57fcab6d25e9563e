// scalar_metrics and curve_points: training-shaped numbers, loss falling and
// accuracy rising with the run's quality; a diverged run's loss turns NaN.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "table_writers.h"

namespace quillet::demo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double noise(Rng& rng, double scale) { return (rng.uniform() - 0.5) * 2.0 * scale; }

double train_loss(const RunPlan& r, double t, Rng& rng) {
    if (r.diverged && t >= r.diverge_at) return kNaN;
    double floor = 0.12 + (1.0 - r.quality) * 1.1;
    double start = 2.3 + 0.2 * std::log10(1.0 + r.lr * 100.0);
    return floor + (start - floor) * std::exp(-4.5 * t) + noise(rng, 0.03 * (1.0 - 0.5 * t));
}

double train_accuracy(const RunPlan& r, double t, Rng& rng) {
    if (r.diverged && t >= r.diverge_at) return std::clamp(0.1 + noise(rng, 0.02), 0.0, 1.0);
    double top = 0.3 + 0.68 * r.quality;
    return std::clamp(top * (1.0 - std::exp(-5.0 * t)) + noise(rng, 0.01), 0.0, 1.0);
}

// One value of the named metric at fraction t of the run.
double metric_value(const RunPlan& r, const std::string& name, double t, Rng& rng) {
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

double curve_value(const RunPlan& r, const std::string& curve, double t, Rng& rng) {
    if (curve == "train/loss") return train_loss(r, t, rng);
    if (curve == "val/loss") return train_loss(r, t, rng) * 1.07 + 0.04;
    if (curve == "train/accuracy") return train_accuracy(r, t, rng);
    return std::max(0.0, train_accuracy(r, t, rng) - 0.025);  // val/accuracy
}

double ms_per_step(const RunPlan& r) {
    std::int64_t last = std::max<std::int64_t>(1, last_step(r));
    if (!r.ended_ms) return 250.0;
    return static_cast<double>(*r.ended_ms - r.started_ms) / static_cast<double>(last);
}

}  // namespace

std::int64_t last_step(const RunPlan& run) { return run.steps * run.log_every; }

std::vector<std::string> metric_names(const StorePlan& plan, const RunPlan& run) {
    std::vector<std::string> names = {"loss", "val_loss", "accuracy", "val_accuracy"};
    if (run.metric_names > 4) {
        switch (plan.experiments[run.experiment].domain) {
            case Domain::Vision: names.emplace_back("lr"); break;
            case Domain::Language: names.emplace_back("val_perplexity"); break;
            case Domain::Other: names.emplace_back("grad_norm"); break;
        }
    }
    return names;
}

double final_accuracy(const RunPlan& run) { return std::round((0.3 + 0.68 * run.quality - 0.025) * 1e4) / 1e4; }

Status write_metrics(Connection& db, const StorePlan& plan, const StoreSize& size, std::uint64_t seed,
                     WrittenCounts& counts) {
    QTRY(auto scalar, Statement::prepare(db, "INSERT INTO scalar_metrics (run_id, step, name, value, wall_time) "
                                             "VALUES (?, ?, ?, ?, ?)"));
    QTRY(auto point, Statement::prepare(db, "INSERT INTO curve_points (run_id, name, step, value, wall_time) "
                                            "VALUES (?, ?, ?, ?, ?)"));
    // Sorted, like the scalars, to follow the index order.
    const std::vector<std::string> curves = {"train/accuracy", "train/loss", "val/accuracy", "val/loss"};
    // In id order, so that the index on (run_id, name, step) grows at its end.
    std::vector<const RunPlan*> by_id;
    for (const auto& r : plan.runs) by_id.push_back(&r);
    std::sort(by_id.begin(), by_id.end(), [](const RunPlan* a, const RunPlan* b) { return a->id < b->id; });
    for (const RunPlan* rp : by_id) {
        const RunPlan& r = *rp;
        Rng rng = Rng::derived(seed, "metrics", r.index);
        double start_s = static_cast<double>(r.started_ms) / 1000.0;
        double step_s = ms_per_step(r) / 1000.0;
        auto names = metric_names(plan, r);

        // Written name by name in step order: the order of the (run_id, name, step)
        // index, which then only ever grows at its end.
        std::sort(names.begin(), names.end());
        scalar.bind(1, std::string_view(r.id));
        for (const auto& name : names) {
            scalar.bind(3, std::string_view(name));
            for (std::int64_t i = 1; i <= r.steps; ++i) {
                std::int64_t step = i * r.log_every;
                double t = static_cast<double>(i) / static_cast<double>(r.steps);
                double wall = start_s + static_cast<double>(step) * step_s;
                // A resumed run logged its loss at the last step a second time.
                int repeats = r.resumed && i == r.steps && name == "loss" ? 2 : 1;
                for (int k = 0; k < repeats; ++k) {
                    scalar.bind(2, step);
                    scalar.bind(4, metric_value(r, name, t, rng));
                    scalar.bind(5, wall + k * 30.0);
                    QTRY_STATUS(scalar.run());
                    ++counts.scalar_metrics;
                }
            }
        }

        bool long_run = r.experiment == plan.bench_leaf &&
                        (r.index == 0 || plan.runs[r.index - 1].experiment != plan.bench_leaf);
        point.bind(1, std::string_view(r.id));
        for (const auto& curve : curves) {
            bool train = curve.starts_with("train/");
            std::size_t n = train ? size.train_curve_points : size.val_curve_points;
            if (long_run && curve == "train/loss") n = size.long_curve_points;
            std::int64_t spacing = std::max<std::int64_t>(1, last_step(r) / static_cast<std::int64_t>(std::max<std::size_t>(n, 1)));
            if (long_run && curve == "train/loss") spacing = 1;
            point.bind(2, std::string_view(curve));
            for (std::size_t i = 1; i <= n; ++i) {
                std::int64_t step = static_cast<std::int64_t>(i) * spacing;
                double t = static_cast<double>(i) / static_cast<double>(n);
                point.bind(3, step);
                point.bind(4, curve_value(r, curve, t, rng));
                point.bind(5, start_s + static_cast<double>(step) * step_s);
                QTRY_STATUS(point.run());
                ++counts.curve_points;
            }
        }
    }
    return {};
}

}  // namespace quillet::demo
