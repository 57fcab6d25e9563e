// The Summary tab at 80 x 24 as the terminal draws it: the name columns of the run rows and
// of the Summary section widen only into the room their values leave, and what they keep
// from frame to frame follows the names and values on screen after a step or a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;

// Trailing blanks dropped.
std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// The rows of the right-hand panel (its title row dropped) that hold `text`, trimmed.
std::vector<std::string> panel_rows_holding(const tui::Buffer& frame, std::string_view text) {
    std::vector<std::string> found;
    const std::vector<std::string> rows = right_panel_rows(frame);
    for (std::size_t y = 1; y < rows.size(); ++y) {
        if (rows[y].find(text) != std::string::npos) found.push_back(trimmed(rows[y]));
    }
    return found;
}

// One leaf "mnist" whose runs are shown in the detail panel at 80 x 24 (a pane of 54).
class SummaryRoom : public ::testing::Test, public UiFixture {
public:
    SummaryRoom() { store.add_experiment("e1", "mnist"); }
    // Opens the leaf on its most recent run, as Enter in the tree does.
    void open() {
        AppState& s = start();
        ASSERT_TRUE(s.open_leaf_runs("e1"));
        road.resize(80, 24);
    }
    const tui::Buffer& frame() {
        road.frame(state());
        return road.last_frame();
    }
    KeyRoad road;
};

// Every run row shows its first metric with its value: a long name is cut to what the row
// leaves beside the dot, the start time and that metric, and the other rows keep it too.
TEST_F(SummaryRoom, EveryRunRowShowsItsFirstMetricBesideALongName) {
    const std::string forty = "contrastive-temperature-sweep-seed-00001";
    ASSERT_EQ(forty.size(), 40u);
    store.add_run("r1", "e1", "completed", "2024-03-03T10:00:00Z", "wide-\u00fcn\u00ef");
    store.add_run("r2", "e1", "completed", "2024-03-04T10:00:00Z", forty);
    store.add_metric("r1", "accuracy", 1, 0.93);
    store.add_metric("r2", "accuracy", 1, 0.91);
    open();
    const std::vector<std::string> rows = panel_rows_holding(frame(), "\u25cf");
    ASSERT_EQ(rows.size(), 2u);
    // The selected (most recent) run's row first; the label column is 14 columns wide.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"contrastive-\u2026", "accuracy: 0.910"},
        {"wide-\u00fcn\u00ef", "accuracy: 0.930"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        const std::string_view head = text::prefix_by_width(rows[i], 2 + 14);
        EXPECT_EQ(head, "  " + text::pad_to_width(shown[i].first, 14));
        EXPECT_EQ(std::string_view(rows[i]).substr(head.size(), 3), "\u25cf");
        EXPECT_EQ(rows[i].substr(rows[i].size() - shown[i].second.size()), shown[i].second);
        EXPECT_EQ(text::display_width(rows[i]), 54u) << "the row fills the pane, its metric whole";
    }
}

// At every width of the terminal from 60 to 130 columns, a run's first metric shows its value
// whole: beside the row where it fits there with its name at its least, else on the line under
// the row; never cut at the pane's edge. And the labels' column is the widest the rows leave
// it: every label shows whole, or the column has reached half the pane, or a row fills the
// pane to its edge (with its metric beside it, whole or cut there with the column at its
// least, or with its start time and the blank after it), so a metric that goes under its
// row takes no room from the labels. Names and metric names of several lengths put the edges
// at many widths: long labels that widen their column, and labels in the field's own 12.
TEST_F(SummaryRoom, AFirstMetricShowsItsValueBesideItsRowOrUnderIt) {
    using Runs = std::vector<std::pair<std::string, std::string>>;
    const std::vector<std::pair<std::string, Runs>> leaves = {
        {"long labels",
         {
             {"contrastive-temperature-sweep-seed-00001", "validation/accuracy_top1_exponential_moving_avg"},
             {"seed-2", "loss"},
             {"temperature_value_003_cosine_seed_0003", "val/acc"},
             {"\u5b66\u7fd2\u7387-warmup", "validation/cross_entropy"},
         }},
        {"labels in the field",
         {
             {"seed-1", "validation/accuracy_top1_exponential_moving_avg"},
             {"seed-2", "val/acc"},
             {"\u5b66\u7fd2\u7387", "validation/cross_entropy_of_the_held_out_split"},
         }},
    };
    std::size_t run = 0;
    for (std::size_t leaf = 0; leaf < leaves.size(); ++leaf) {
        const std::string experiment = fmt::format("e{}", leaf + 2);
        store.add_experiment(experiment, fmt::format("leaf{}", leaf));
        for (std::size_t i = 0; i < leaves[leaf].second.size(); ++i, ++run) {
            const std::string id = fmt::format("r{}", run);
            store.add_run(id, experiment, "completed", fmt::format("2024-03-0{}T10:00:00Z", i + 1),
                          leaves[leaf].second[i].first);
            store.add_metric(id, leaves[leaf].second[i].second, 1, 0.125 * static_cast<double>(i + 1));
        }
    }
    AppState& s = start();
    for (std::size_t leaf = 0; leaf < leaves.size(); ++leaf) {
        SCOPED_TRACE(leaves[leaf].first);
        const Runs& runs = leaves[leaf].second;
        std::vector<std::string> values;
        std::vector<std::string> names, metrics;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            values.push_back(": " + text::fixed_text(0.125 * static_cast<double>(i + 1), 3));
            names.push_back(runs[i].first);
            metrics.push_back(runs[i].second + values.back());
        }
        ASSERT_TRUE(s.open_leaf_runs(fmt::format("e{}", leaf + 2)));
        for (std::uint16_t width = 60; width <= 130; ++width) {
            SCOPED_TRACE(fmt::format("{} x 24", width));
            road.resize(width, 24);
            const std::vector<std::string> rows = right_panel_rows(frame());
            std::size_t found = 0;
            // The labels' column (the least, where a name of wide characters padded by scalar
            // values ends past it), and what tells that it is the widest the rows leave.
            std::size_t column = std::string::npos;
            bool every_label_whole = true, a_row_at_the_edge = false, a_metric_cut_beside = false;
            for (std::size_t y = 0; y < rows.size(); ++y) {
                if (rows[y].find("\u25cf") == std::string::npos) continue;
                const std::string row = trimmed(rows[y]);
                const auto ends_in_a_value = [&](const std::string& text) {
                    return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return text.ends_with(v); });
                };
                ++found;
                const std::size_t dot = text::display_width(std::string_view(row).substr(0, row.find("\u25cf")));
                column = std::min(column, dot - 2);
                const std::string label = trimmed(std::string(text::prefix_by_width(row, dot)).substr(2));
                every_label_whole = every_label_whole && std::find(names.begin(), names.end(), label) != names.end();
                if (ends_in_a_value(row)) {
                    const bool whole = std::any_of(metrics.begin(), metrics.end(),
                                                   [&](const std::string& m) { return row.ends_with(" " + m); });
                    a_metric_cut_beside = a_metric_cut_beside || !whole;
                    a_row_at_the_edge = a_row_at_the_edge || text::display_width(row) == text::display_width(rows[y]);
                    continue;
                }
                // A row whose metric stands under it ends in its start time and a blank.
                a_row_at_the_edge = a_row_at_the_edge || text::display_width(row) + 1 == text::display_width(rows[y]);
                EXPECT_FALSE(row.ends_with(text::kEllipsis)) << "a metric cut at the edge: " << row;
                ASSERT_LT(y + 1, rows.size()) << row;
                const std::string under = trimmed(rows[y + 1]);
                EXPECT_TRUE(ends_in_a_value(under)) << "no metric beside the row or under it:\n  " << row << "\n  " << under;
            }
            EXPECT_EQ(found, runs.size());
            const std::size_t pane = rows.empty() ? 0 : text::display_width(rows.front());
            if (a_metric_cut_beside) {
                EXPECT_EQ(column, 13u) << "a metric cut beside a column wider than its least";
            }
            EXPECT_TRUE(every_label_whole || a_row_at_the_edge || a_metric_cut_beside || column >= pane / 2)
                << "labels cut in a column of " << column << " that the rows leave wider:\n"
                << fmt::format("{}", fmt::join(rows, "|\n"));
        }
    }
}

// The Summary section's names and values as the run shown has them: after Left shows the other
// run, its parameter's name (the same count of names, the same width) is cut anew, and every
// value shows whole beside it; after a reload that widens the mean past what the pane leaves a
// name, the values stand under the name, whole, a blank still before the std.
TEST_F(SummaryRoom, TheSummarySectionFollowsTheRunShownAndItsValues) {
    store.add_run("r1", "e1", "completed", "2024-03-03T10:00:00Z", "first");
    store.add_run("r2", "e1", "completed", "2024-03-04T10:00:00Z", "second");
    store.add_metric("r1", "loss", 1, 0.5);
    store.add_metric("r2", "loss", 1, 0.25);
    store.exec("INSERT INTO run_params (run_id, name, value) VALUES ('r1', 'learning_rate_warmup_steps', '500'), "
               "('r2', 'weight_decay_coefficient', '0.01')");
    open();
    // The aggregate's values take the rest of the pane, whole: the names give way to them.
    // A parameter's row: its name cut (but some of it shown), then its value whole at the end.
    const auto expect_cut_name_then = [&](std::string_view whole, std::string_view value) {
        const std::vector<std::string> rows =
            panel_rows_holding(frame(), std::string(text::kEllipsis) + " " + std::string(value));
        ASSERT_EQ(rows.size(), 1u) << whole;
        EXPECT_GT(rows[0].find(text::kEllipsis), 2u) << rows[0];
        EXPECT_NE(rows[0][2], ' ') << rows[0];
        EXPECT_EQ(rows[0].substr(rows[0].size() - value.size()), value) << rows[0];
    };
    const std::vector<std::string> loss = panel_rows_holding(frame(), "mean:");
    ASSERT_EQ(loss.size(), 1u);
    EXPECT_EQ(loss[0].rfind("  loss "), 0u) << loss[0];
    EXPECT_EQ(loss[0].substr(loss[0].size() - 16), "[0.2500, 0.5000]") << "the values whole: " << loss[0];
    expect_cut_name_then("weight_decay_coefficient", "0.01");
    (void)road.press(state(), ui_test::key(KeyCode::Left));
    expect_cut_name_then("learning_rate_warmup_steps", "500");

    store.add_metric("r2", "loss", 2, 123456.25);
    road.tick(state());
    const std::vector<std::string> rows = right_panel_rows(frame());
    std::size_t at = 0;
    while (at < rows.size() && trimmed(rows[at]).find("mean:") == std::string::npos) ++at;
    ASSERT_LT(at, rows.size());
    EXPECT_EQ(trimmed(rows[at - 1]), "  loss") << "the name on its own line";
    EXPECT_EQ(trimmed(rows[at]), "  mean: 61728.3750 \u00b161727.8750 [0.5000, 123456.2500]") << rows[at];
}

}  // namespace
}  // namespace quillet
