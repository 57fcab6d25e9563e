// The curve charts: points as the store holds them, through smoothing, bounds, reduction
// and the Braille chart, as the summary and the compare view draw them.
#include <cmath>
#include <limits>
#include <vector>

#include "support.h"
#include "targets.h"
#include "ui/summary/curve_cache.h"
#include "ui/summary/summary_chart.h"
#include "ui/common/theme.h"

namespace quillet::fuzz {

namespace {

constexpr std::size_t kMaxCurves = 12;

// Values that break arithmetic: the ends of the float range, their halves, infinities,
// NaN, the smallest magnitudes.
double edge_value(std::uint8_t b) {
    static constexpr double kEdge[16] = {
        0.0,
        1.0,
        0.5,
        0.1,
        8.5e307,
        1e-3,
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max() / 2,
        1e15,
        9007199254740992.0,  // 2^53
        1e-300,
        std::numeric_limits<double>::denorm_min(),
        123.456,
        std::numeric_limits<double>::max(),
    };
    const double magnitude = kEdge[b & 0x0f];
    return (b & 0x10) != 0 ? -magnitude : magnitude;
}

// A value byte: below 0x80 an edge value (bit 4 its sign), else (low nibble − 8) times a
// power of two chosen by bits 4-6.
double value_of(std::uint8_t b) {
    if (b < 0x80) return edge_value(b);
    return std::ldexp(static_cast<double>((b & 0x0f) - 8), ((b >> 4) & 7) * 64 - 256);
}

std::int64_t far_step(std::uint8_t b) {
    static constexpr std::int64_t kFar[5] = {std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max(), std::int64_t{1} << 53,
                                             -(std::int64_t{1} << 53), 0};
    return kFar[b % 5];
}

}  // namespace

// Input: width = byte0 × 32 + (byte1 mod 32) columns, height = byte1 / 4 rows; a flags
// byte (2: a reference total steps follows as 2 bytes; 4: a byte follows giving the first
// row shown; 8: smooth); then points of (step byte, value byte): the step moves by
// the signed step byte, 0x80 starts the next curve instead, 0x7F jumps to a far step
// chosen by the next byte.
int chart(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint8_t w0 = in.byte(), w1 = in.byte();
    const auto width = static_cast<std::uint16_t>(w0 * 32 + (w1 & 31));
    const auto height = static_cast<std::uint16_t>(w1 / 4);
    const std::uint8_t flags = in.byte();
    const bool smooth = (flags & 8) != 0;
    std::optional<std::int64_t> reference;
    if ((flags & 2) != 0) reference = in.u16();
    std::size_t first_row = 0;
    if ((flags & 4) != 0) first_row = height == 0 ? 0 : in.byte() % height;

    std::vector<std::vector<SeriesPoint>> series(1);
    std::int64_t step = 0;
    while (in.left() >= 2) {
        const std::uint8_t move = in.byte();
        if (move == 0x80) {
            if (series.size() == kMaxCurves) break;
            series.emplace_back();
            step = 0;
            continue;
        }
        if (move == 0x7F) {
            step = far_step(in.byte());
        } else {
            // Wrapping at the ends of the range, as a corrupt store could hold any step.
            step = static_cast<std::int64_t>(static_cast<std::uint64_t>(step) +
                                             static_cast<std::uint64_t>(static_cast<std::int8_t>(move)));
        }
        series.back().push_back(SeriesPoint{step, value_of(in.byte())});
    }

    const Theme theme;
    std::vector<ChartCurve> curves;
    for (std::size_t k = 0; k < series.size(); ++k) {
        if (!series[k].empty()) curves.push_back({series[k], run_palette_color(k)});
    }
    CurveCache cache;
    // Twice, as a frame after a frame: the second draws from what the cache kept.
    for (int frame = 0; frame < 2; ++frame) {
        LineSink sink(first_row, 40);
        push_curve_chart(sink, theme, cache, curves, reference, width, height, smooth);
        fuzz_check(sink.total() == height);
    }
    return 0;
}

}  // namespace quillet::fuzz
