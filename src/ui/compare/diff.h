#pragma once
// The diff view: every compared run set against one baseline run, showing only what
// differs from it: metric deltas coloured by whether they improve in the metric's
// direction, changed configuration values, and cell-by-cell deltas of the tables that have
// the baseline's name and shape. Twin of the compare view: it draws the same CompareData,
// shares its scroll offset and its keys (analysis_sections.h), Shift+C goes back to compare.
//
// The baseline is the compared run AppState::baseline_compared() names, the one the
// selection window stars; the others are the remaining runs in CompareData order. A run's colour is the palette entry of its own
// position, the baseline's included. A delta whose magnitude is below 2^-52 is no change.
// Names give way to values (ui/common/name_column.h): the metric names to the deltas, a config
// change's run and key to its two values; values that leave a name too little stand under it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "config/config.h"
#include "event.h"
#include "tui/frame.h"
#include "tui/style.h"
#include "ui/screen/app_action.h"
#include "ui/common/line_sink.h"
#include "ui/common/list_memo.h"
#include "ui/common/name_column.h"
#include "ui/common/theme.h"

namespace quillet {

// What the Metric Deltas section lays out over every metric of one build of the compare data:
// whether any metric differs from the baseline (else the section is left out), and the
// metric names' column.
struct MetricDeltaNames {
    bool any_differs = false;
    NameColumn names;
};

// The lines of the Config Changes section over one build of the compare data, each with the
// run whose colour it takes; none when no value changed.
struct ConfigChangeLines {
    struct Line {
        std::size_t run;
        std::string text;
    };
    std::vector<Line> lines;
};

class DiffView {
public:
    explicit DiffView(const Theme& theme) : theme_(theme) {}

    // Draws the frame and the body, measuring total_lines, viewport_height and scroll. When
    // compare is absent or holds fewer than two runs, the frame and one line saying so.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const;

    AppAction handle_event(const AppEvent& event, AppState& state) const;

    // Appends the body (Metric Deltas, Config Changes, a Delta block per table, and a
    // final empty line) for a body `width` columns wide. `data` holds at least two runs.
    void build_body(LineSink& sink, const CompareData& data, std::size_t baseline, std::size_t width,
                    const MetricsConfig& metrics) const;

private:
    Theme theme_;
    // Made again only for another build of the data, another baseline or another width.
    mutable ListMemo<MetricDeltaNames> metric_deltas_;
    // Made again only for another build of the data, another baseline or another width.
    mutable ListMemo<ConfigChangeLines> config_changes_;
};

// A cell of the diff: its text (not padded) and its foreground (none: the default colour).
struct DiffCell {
    std::string text;
    std::optional<tui::Color> color;
    friend bool operator==(const DiffCell&, const DiffCell&) = default;
};

// The metric cell of another run against the baseline's value:
//   both present: "{o:.4} Δ {sign}{d:.4} {arrow}" with d = o − v, sign "+" for d > 0,
//     arrow " " when |d| < 2^-52 (accent_dim), else "↑"/"↓", success when the change
//     improves (down for a lower-is-better metric, up for any other), else error; the
//     same infinity on both sides is a delta of 0 (no change); a NaN delta (a NaN value)
//     shows "↓" in error;
//   only the baseline's: "-" in error; only the other's: o with 4 decimals in success;
//   neither: "-" in the default colour.
DiffCell metric_delta_cell(std::optional<double> baseline, std::optional<double> other, bool lower_is_better,
                           const Theme& theme);

// A table cell's delta, other − baseline, as "{sign}{d:.2}" right-aligned in 9 columns
// and two blanks: accent_dim when |d| < 2^-52, success when positive, error when negative.
// The same infinity on both sides is a delta of 0. A NaN on either side shows "·" in
// accent_dim.
DiffCell table_delta_cell(double baseline, double other, const Theme& theme);

}  // namespace quillet
