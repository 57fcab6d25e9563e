// Toolkit costs: a full redraw of a large screen of styled text, the diff write of an
// unchanged and of a one-row-changed frame, and a wide chart of many points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "tui/block.h"
#include "tui/chart.h"
#include "tui/paragraph.h"
#include "tui/terminal.h"

namespace {

using namespace tui;

// 200 by 60 cells: the size of every in-memory terminal here, and of the scene buffer that
// BM_DiffOnly copies into each frame.
constexpr std::uint16_t kWidth = 200;
constexpr std::uint16_t kHeight = 60;

// A screen of mixed styled text: bordered panes, coloured spans, some wide symbols.
void draw_screen(Frame& f, int highlight_row) {
    const Rect area = f.area();
    // The left pane takes three tenths of the width, 200 * 3 / 10 = 60 columns. The right pane
    // starts at left.right() and takes the remaining 140 columns, so the two panes cover the full
    // width.
    const Rect left{area.x, area.y, static_cast<std::uint16_t>(area.width * 3 / 10), area.height};
    const Rect right{left.right(), area.y, static_cast<std::uint16_t>(area.width - left.width), area.height};
    std::vector<Line> lines;
    // One line per row of the area, 60 here, so each pane is given as many lines as the screen has
    // rows.
    for (int i = 0; i < area.height; ++i) {
        Line l;
        l.push(Span("● ", Style{}.fg_(colors::Green)));
        std::string name = "experiment/";
        name += std::to_string(i);
        name += ' ';
        l.push(Span(name, Style{}));
        std::string count = "[";
        count += std::to_string(i * 7 % 13);
        count += ']';
        l.push(Span(count, Style{}.fg_(colors::DarkGray)));
        // Two double-width characters on every line, so the drawing and the diff both handle wide
        // cells on each row.
        l.push(Span(" 日本 ", Style{}.fg_(Color::rgb(200, 120, 40)).add(Modifier::Bold)));
        lines.push_back(std::move(l));
    }
    Paragraph(Text(lines)).block(Block::bordered().title(Line(" 1 Experiments "))).render(left, f.buffer());
    std::vector<Line> body;
    for (int i = 0; i < area.height; ++i) {
        Line l;
        std::string metric = "  metric_";
        metric += std::to_string(i);
        l.push(Span(metric, Style{}.fg_(colors::Cyan)));
        std::string value = "  ";
        // std::to_string of a double prints six decimals, so for i = 3 this gives "0.375000".
        value += std::to_string(i * 0.125);
        value += "  ";
        l.push(Span(value, Style{}));
        l.push(Span("lorem ipsum dolor sit amet consectetur", Style{}.fg_(colors::Gray).add(Modifier::Italic)));
        body.push_back(std::move(l));
    }
    Paragraph(Text(body)).block(Block::bordered().border_style(Style{}.fg_(colors::Blue)).title(Line(" 2 Detail ")))
        .render(right, f.buffer());
    // A negative row draws no highlight. The styled row is 1 + highlight_row counted from the
    // buffer's top, one row below the pane's top border, and it is not offset by area.y.
    if (highlight_row >= 0) {
        f.buffer().set_style(Rect{left.x, static_cast<std::uint16_t>(1 + highlight_row), left.width, 1},
                             Style{}.bg_(colors::Blue).add(Modifier::Bold));
    }
}

void BM_FullRedraw(benchmark::State& state) {
    Terminal t = Terminal::in_memory(kWidth, kHeight);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The clear before each draw makes every frame start from a cleared terminal, which gives
        // the full redraw the header names. Clearing what was written makes last_write_size count
        // this frame alone.
        t.clear();
        t.clear_written();
        (void)t.draw([](Frame& f) { draw_screen(f, 3); });
        bytes = t.last_write_size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRedraw);

void BM_UnchangedFrame(benchmark::State& state) {
    Terminal t = Terminal::in_memory(kWidth, kHeight);
    (void)t.draw([](Frame& f) { draw_screen(f, 3); });
    std::size_t bytes = 0;
    for (auto _ : state) {
        t.clear_written();
        (void)t.draw([](Frame& f) { draw_screen(f, 3); });
        bytes = t.last_write_size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UnchangedFrame);

void BM_MovedHighlight(benchmark::State& state) {
    Terminal t = Terminal::in_memory(kWidth, kHeight);
    int row = 3;
    (void)t.draw([&](Frame& f) { draw_screen(f, row); });
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Alternating between rows 3 and 4 clears the highlight on one row and sets it on the
        // other, so exactly two rows differ each frame.
        row = row == 3 ? 4 : 3;  // the highlight moves one row each frame: two rows change
        t.clear_written();
        (void)t.draw([&](Frame& f) { draw_screen(f, row); });
        bytes = t.last_write_size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MovedHighlight);

void BM_OneRowChanged(benchmark::State& state) {
    Terminal t = Terminal::in_memory(kWidth, kHeight);
    int n = 0;
    (void)t.draw([&](Frame& f) { draw_screen(f, 3); });
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The letter is 'a' + n % 26, so consecutive frames always differ: n = 1 gives 'b', and n
        // = 26 gives 'a' again.
        ++n;
        t.clear_written();
        (void)t.draw([&](Frame& f) {
            draw_screen(f, 3);
            // Row kHeight - 1 = 59 is the bottom row, and the string spans its full 200 columns.
            f.buffer().set_string(0, kHeight - 1, std::string(kWidth, static_cast<char>('a' + n % 26)), Style{});
        });
        bytes = t.last_write_size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneRowChanged);

// The backend alone: the frame is a copy of a buffer drawn once, so the time is the copy
// plus the comparison and encoding of the difference.
void BM_DiffOnly(benchmark::State& state) {
    // With Arg(0), each frame is diffed against an identical previous one. With Arg(1), the
    // terminal is cleared first, so the whole buffer is compared and encoded.
    const bool full = state.range(0) != 0;
    Buffer scene(Rect{0, 0, kWidth, kHeight});
    {
        Frame f(scene);
        draw_screen(f, 3);
    }
    Terminal t = Terminal::in_memory(kWidth, kHeight);
    (void)t.draw([&](Frame& f) { f.buffer() = scene; });
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (full) t.clear();
        t.clear_written();
        (void)t.draw([&](Frame& f) { f.buffer() = scene; });
        bytes = t.last_write_size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DiffOnly)->Arg(0)->Arg(1)->ArgName("full");

void BM_Chart100k(benchmark::State& state) {
    std::vector<DataPoint> pts;
    pts.reserve(100000);
    // A slow sine plus a small fast ripple gives 100,000 points whose neighbours differ, with
    // values within plus or minus 1.1.
    for (int i = 0; i < 100000; ++i) pts.emplace_back(i, std::sin(i / 500.0) + 0.1 * std::sin(i / 7.0));
    Buffer buf(Rect{0, 0, 300, 40});
    // Built once: the drawing is what is measured, not a copy of the points.
    std::vector<Dataset> sets;
    sets.emplace_back(std::move(pts), Style{}.fg_(colors::Cyan));
    // The axis bounds enclose the data: 0 to 99999 steps, and plus or minus 1.2 against an
    // amplitude of at most 1.1.
    const Chart chart = Chart(std::move(sets))
                            .x_axis(Axis{}.bounds(0, 99999).with_title(Line("step")).with_labels({Span("0"), Span("99999")}))
                            .y_axis(Axis{}.bounds(-1.2, 1.2).with_labels({Span("-1.200"), Span("1.200")}));
    for (auto _ : state) {
        // Resetting the buffer each time makes every render start from empty cells. DoNotOptimize
        // on the cell contents keeps the drawing from being discarded.
        buf.reset();
        chart.render(buf.area(), buf);
        benchmark::DoNotOptimize(buf.content().data());
    }
}
BENCHMARK(BM_Chart100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
