// The summary as the detail panel and the dashboard draw it every frame: a leaf of 200 runs
// with tags and metrics, and a previewed run with two curves of 100,000 points. The
// renderer keeps the curves' chart points between frames; the FirstDraw cases measure the
// frame that meets them first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "tui/buffer.h"
#include "tui/frame.h"
#include "ui/summary/curve_math.h"
#include "ui/summary/summary.h"

namespace {

using namespace quillet;

struct Leaf {
    std::vector<Run> runs;
    std::vector<std::vector<ScalarMetric>> metrics;
    std::vector<MetricAggregate> aggregates;
    std::vector<CurveSeries> curves;

    Leaf() {
        for (int i = 0; i < 200; ++i) {
            Run r;
            r.id = "01HZX3ABCDEFGHJKMNPQRS" + std::to_string(1000 + i);
            r.name = "run-" + std::to_string(i);
            r.started_at = "2024-05-06T07:08:09Z";
            r.status = RunStatus(i % 3 == 0 ? RunStatusKind::Running : RunStatusKind::Completed);
            r.tags = R"(["baseline","gpu","sweep"])";
            runs.push_back(r);
            std::vector<ScalarMetric> m(3);
            m[0].name = "acc";
            m[1].name = "loss";
            m[2].name = "lr";
            metrics.push_back(m);
        }
        aggregates.push_back({"acc", 0.9, 0.01, 0.8, 0.95, 200});
        std::vector<SeriesPoint> points;
        for (int i = 0; i < 100000; ++i) points.push_back({i, std::sin(i / 500.0) + i * 1e-5});
        curves.push_back({"train/loss", points});
        curves.push_back({"train/acc", points});
    }
};

// `fresh`: a new renderer for every frame, so that each draw meets its curves for the first
// time, as the first frame after the curves changed does.
void render_summary(benchmark::State& st, std::uint16_t scroll, bool smooth, bool fresh = false) {
    static const Leaf leaf;
    SummaryInput input;
    input.title = "mnist";
    input.runs = leaf.runs;
    input.run_metrics = leaf.metrics;
    input.aggregates = leaf.aggregates;
    input.metric_histories = leaf.curves;
    input.selected_run = 100;
    input.width = 140;
    SummaryRenderer renderer{Theme{}};
    tui::Buffer buf(tui::Rect{0, 0, 140, 57});
    for (auto _ : st) {
        if (fresh) renderer = SummaryRenderer{Theme{}};
        tui::Frame frame(buf);
        const auto total = renderer.render(frame, ScrollBody{buf.area()}, input, default_sections(), scroll,
                                           SummaryCurveOptions{80, std::nullopt, smooth}, {});
        benchmark::DoNotOptimize(total);
    }
}

void BM_SummaryTop(benchmark::State& st) { render_summary(st, 0, false); }
void BM_SummaryTopSmoothed(benchmark::State& st) { render_summary(st, 0, true); }
void BM_SummaryTopFirstDraw(benchmark::State& st) { render_summary(st, 0, false, true); }
void BM_SummaryTopSmoothedFirstDraw(benchmark::State& st) { render_summary(st, 0, true, true); }
void BM_SummaryScrolledPastCharts(benchmark::State& st) { render_summary(st, 200, false); }

void BM_SmoothCurve100k(benchmark::State& st) {
    std::vector<ChartPoint> pts;
    for (int i = 0; i < 100000; ++i) pts.emplace_back(i, std::sin(i / 500.0));
    for (auto _ : st) benchmark::DoNotOptimize(smooth_curve(pts));
}

BENCHMARK(BM_SummaryTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryTopSmoothed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryTopFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryTopSmoothedFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryScrolledPastCharts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothCurve100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
