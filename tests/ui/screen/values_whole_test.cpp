// Every view's rows that hold a name and a value, drawn through the whole dispatch over a
// store of long names (a sweep's runs, long metric, parameter and config keys) at 60 x 20,
// 80 x 24 and 200 x 50 and read off the screen: wherever any of a row's name shows, its value
// shows whole, beside it or on the line under it. A view added later gets its row in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "text/cut.h"
#include "text/number.h"
#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;
using Rows = std::vector<std::string>;

constexpr const char* kRoot = "contrastive_temperature_sweep";
constexpr const char* kLeaves[] = {"temperature_value_003_cosine_warmup_linear", "temperature_value_007_cosine_warmup_linear"};
constexpr const char* kMetrics[] = {"validation/contrastive_loss_temperature_head_a_cosine_final",
                                    "validation/contrastive_loss_temperature_head_b_cosine_final"};
constexpr const char* kParam = "model.encoder.layers.000.attention.head_00.dropout_probability";
constexpr const char* kWarmup = "optimizer.scheduler.warmup_steps_stage_1_linear_decay_value";
constexpr const char* kModel = "infonce_projection_head_checkpoint_final_release";
// Children named in wide characters, which a name field of scalar values pads past its columns.
constexpr const char* kWideRoot = "distill";
constexpr const char* kWideChildren[] = {"\u4e8c-distill_\u5b66\u7fd2\u7387", "\u4e09-distill_\u5b66\u7fd2\u7387"};
constexpr const char* kWideMetric = "val/loss_final";
constexpr double kWideValues[] = {1.9022, 1.9374};
constexpr int kSeeds = 3;

std::string run_name(int seed) { return fmt::format("contrastive_temperature_sweep_run_seed_{:04}", seed); }
// Metric m of seed s in leaf k: apart in every run, leaf and metric.
double metric_value(int leaf, int seed, int m) { return 0.2 + 0.0123 * seed + 0.1 * m + 0.01 * leaf; }

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The rows after the one that starts with `heading` (trimmed) and the rule under it, down to a
// blank row.
Rows section_rows(const Rows& rows, std::string_view heading) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::size_t at = rows[y].find_first_not_of(' ');
        if (at == std::string::npos || rows[y].compare(at, heading.size(), heading) != 0) continue;
        Rows out;
        for (std::size_t k = y + 2; k < rows.size() && !rtrim(rows[k]).empty(); ++k) out.push_back(rows[k]);
        return out;
    }
    return {};
}

// The display columns [from, to) of a row.
std::string columns_of(std::string_view row, std::size_t from, std::size_t to) {
    const std::string_view rest = row.substr(text::prefix_by_width(row, from).size());
    return std::string(text::prefix_by_width(rest, to > from ? to - from : 0));
}

class ValuesWhole : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-root", kRoot);
        for (int k = 0; k < 2; ++k) {
            const std::string leaf = fmt::format("e-{}", k);
            store.add_experiment(leaf, std::string(kRoot) + "/" + kLeaves[k], "e-root", fmt::format("2024-01-0{}T00:00:00Z", k + 2));
            for (int s = 1; s <= kSeeds; ++s) {
                const std::string id = fmt::format("r{}-{}", k, s);
                store.add_run(id, leaf, "completed", fmt::format("2024-03-0{}T10:00:00Z", s + 3 * k), run_name(s));
                store.exec(fmt::format("UPDATE runs SET config = '{{\"optimizer\": {{\"scheduler\": "
                                       "{{\"warmup_steps_stage_1_linear_decay_value\": {}}}}}, \"seed\": {}}}' "
                                       "WHERE id = '{}'",
                                       100 * s, s, id));
                for (int m = 0; m < 2; ++m) store.add_metric(id, kMetrics[m], 10, metric_value(k, s, m));
                store.exec(fmt::format("INSERT INTO run_params (run_id, name, value) VALUES ('{}', '{}', '0.{}5')", id,
                                       kParam, s));
            }
        }
        // Older than the sweep's runs, so that they stay out of the recent activity.
        store.add_experiment("e-wide", kWideRoot, std::nullopt, "2024-06-01T00:00:00Z");
        for (int k = 0; k < 2; ++k) {
            const std::string child = fmt::format("e-wide-{}", k);
            store.add_experiment(child, fmt::format("{}/{}", kWideRoot, kWideChildren[k]), "e-wide",
                                 fmt::format("2024-06-0{}T00:00:00Z", k + 2));
            store.add_run(fmt::format("w{}", k), child, "completed", "2023-01-01T00:00:00Z", "student");
            store.add_metric(fmt::format("w{}", k), kWideMetric, 10, kWideValues[k]);
        }
        store.exec(fmt::format("INSERT INTO models (id, name, version, run_id, artifact_path, created_at) VALUES "
                               "('m1', '{}', '1', 'r0-1', 'models/projection_head.safetensors', "
                               "'2025-02-03T00:00:00Z')",
                               kModel));
    }

    void begin(std::uint16_t w, std::uint16_t h) {
        start();
        road.restart();
        road.resize(w, h);
        width = w;
    }
    void press(const std::vector<tui::KeyEvent>& keys) { road.press_all(state(), keys); }
    // The explorer's right-hand panel, its rows inside (its title row dropped).
    Rows pane() {
        road.frame(state());
        Rows rows = ui_test::right_panel_rows(road.last_frame());
        if (!rows.empty()) rows.erase(rows.begin());
        return rows;
    }
    // A full-screen view's rows inside its borders, down to the selection window's top, whose
    // rows hold the marked runs' labels alone.
    Rows full_screen() {
        const Rows rows = road.screen(state());
        Rows inside;
        for (std::size_t y = 1; y + 2 < rows.size(); ++y) {
            if (rows[y].find("3 Selected") != std::string::npos) break;
            inside.push_back(columns_of(rows[y], 1, width - 1u));
        }
        return inside;
    }
    // The screen's rows between the top border of the popup titled `title` and its bottom one.
    Rows popup(std::string_view title) {
        const Rows rows = road.screen(state());
        Rows inside;
        std::size_t y = 0;
        while (y < rows.size() && rows[y].find(title) == std::string::npos) ++y;
        for (++y; y < rows.size() && rows[y].find("\u2570") == std::string::npos; ++y) inside.push_back(rows[y]);
        return inside;
    }
    // Marks the first leaf's newest two runs through its run picker (seeds 3 and 2).
    void mark_two() { press({ch('j'), key(KeyCode::Enter), ch('j'), ch(' '), ch(' '), ch('j'), ch(' '), key(KeyCode::Enter)}); }
    // Opens the first leaf with its newest run shown in the detail panel.
    void open_leaf() { press({ch('j'), key(KeyCode::Enter), ch('j'), ch('2')}); }

    ui_test::KeyRoad road;
    std::uint16_t width = 0;
};

// The rows of one view that hold names and values, the names they may show (any five bytes of
// one in a row shows some of it) and the values, each of which must show whole.
struct ViewCase {
    const char* what;
    std::function<Rows(ValuesWhole&)> read;
    std::vector<std::string> names;
    std::vector<std::string> values;
    // Sizes besides the table's own, where the view's rows hold narrow values that must still
    // take their room from the names.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> also_at = {};
};

std::vector<std::string> with_decimals(int m, int decimals, int leaf = 0) {
    std::vector<std::string> out;
    for (int s = 1; s <= kSeeds; ++s) out.push_back(text::fixed_text(metric_value(leaf, s, m), decimals));
    return out;
}
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<ViewCase> view_cases() {
    using T = ValuesWhole;
    std::vector<std::string> run_names;
    for (int s = 1; s <= kSeeds; ++s) run_names.push_back(run_name(s));
    std::vector<std::string> first_metrics;
    for (const std::string& v : with_decimals(0, 3)) first_metrics.push_back(": " + v);
    std::vector<std::string> spreads;  // the aggregates' last values, [min, max]
    for (int m = 0; m < 2; ++m) {
        spreads.push_back(fmt::format("[{}, {}]", text::fixed_text(metric_value(0, 1, m), 4),
                                      text::fixed_text(metric_value(0, kSeeds, m), 4)));
    }
    std::vector<std::string> params;
    for (int s = 1; s <= kSeeds; ++s) params.push_back(fmt::format("0.{}5", s));
    std::vector<std::string> warmups, changes;
    for (int s = 1; s <= kSeeds; ++s) warmups.push_back(fmt::format("  {}", 100 * s));
    for (const char* change : {"300 \u2192 200", "200 \u2192 300"}) changes.emplace_back(change);
    const std::vector<std::string> metrics(std::begin(kMetrics), std::end(kMetrics));
    const std::vector<std::string> leaves(std::begin(kLeaves), std::end(kLeaves));
    return {
        {"summary: run rows and their first metric", [](T& t) {
             t.state().config.summary.sections = {SummarySection::Runs};
             t.open_leaf();
             Rows rows;
             for (const std::string& row : section_rows(t.pane(), "Runs")) {
                 if (row.find("more above") == std::string::npos && row.find("more below") == std::string::npos) {
                     rows.push_back(row);
                 }
             }
             return rows;
         }, joined(run_names, metrics), first_metrics},
        {"summary: metrics and parameters", [](T& t) {
             t.state().config.summary.sections = {SummarySection::Metrics};
             t.open_leaf();
             return section_rows(t.pane(), "Summary");
         }, joined(metrics, {kParam}), joined(spreads, params)},
        // Runs named alike put their experiments' paths in front.
        {"dashboard: recent activity", [](T& t) { return section_rows(t.pane(), "Recent Activity"); },
         joined(run_names, joined(leaves, {kRoot})), {"2024-03-0"}},
        {"dashboard: children", [](T& t) {
             t.press({ch('j')});
             return section_rows(t.pane(), "Children");
         }, leaves, {fmt::format("{} runs", kSeeds)}, {{44, 16}, {50, 20}}},
        {"dashboard: rankings and their directions", [](T& t) {
             t.press({ch('j')});
             const Rows pane = t.pane();
             std::size_t y = 0;
             while (y < pane.size() && pane[y].find("Rankings") == std::string::npos) ++y;
             return y + 2 < pane.size() ? Rows(pane.begin() + static_cast<std::ptrdiff_t>(y + 2), pane.end()) : Rows{};
         }, joined(leaves, metrics),
         joined({"\u2193", "\u2191"}, joined(with_decimals(0, 4), joined(with_decimals(0, 4, 1), with_decimals(1, 4, 1))))},
        {"dashboard: rankings of names of wide characters", [](T& t) {
             t.press({ch('j'), ch('j')});
             const Rows pane = t.pane();
             std::size_t y = 0;
             while (y < pane.size() && pane[y].find("Rankings") == std::string::npos) ++y;
             return y + 2 < pane.size() ? Rows(pane.begin() + static_cast<std::ptrdiff_t>(y + 2), pane.end()) : Rows{};
         }, {kWideChildren[0], kWideChildren[1], kWideMetric},
         {"\u2193", text::fixed_text(kWideValues[0], 4), text::fixed_text(kWideValues[1], 4)}},
        {"compare: pivot", [](T& t) {
             t.state().config.compare.sections = {CompareSection::Pivot};
             t.mark_two();
             t.press({ch('c')});
             return section_rows(t.full_screen(), "Pivot Table");
         }, joined(metrics, {kParam}), joined(with_decimals(0, 4), joined(with_decimals(1, 4), params))},
        {"compare: config", [](T& t) {
             t.state().config.compare.sections = {CompareSection::Config};
             t.mark_two();
             t.press({ch('c')});
             return section_rows(t.full_screen(), "Config");
         }, {kWarmup}, warmups},
        {"diff: metric deltas", [](T& t) {
             t.mark_two();
             t.press({ch('d')});
             return section_rows(t.full_screen(), "Metric Deltas");
         }, metrics, {"\u0394 -0.0123 \u2193", "\u0394 +0.0123 \u2191"}},
        {"diff: config changes", [](T& t) {
             t.mark_two();
             t.press({ch('d')});
             return section_rows(t.full_screen(), "Config Changes");
         }, {kWarmup}, changes},
        {"info tab: config", [](T& t) {
             t.open_leaf();
             t.press({shift('I')});
             return t.pane();
         }, {kWarmup}, warmups},
        {"run picker: runs and their dates", [](T& t) {
             t.press({ch('j'), key(KeyCode::Enter), ch('j'), ch(' ')});
             return t.popup("\u2014 select");
         }, run_names, {":00:00"}},
        {"run browser: runs and their dates", [](T& t) {
             t.press({ch('j'), key(KeyCode::Enter), ch('j'), ch('r')});
             return t.popup("\u2014 runs");
         }, run_names, {":00:00"}},
        {"registry: a model and its date", [](T& t) {
             t.press({shift('M')});
             return t.full_screen();
         }, {kModel}, {"2025-02-03"}},
    };
}

// Whether `row` shows some of a name: any five bytes of one that no other text of the store
// holds (the runs' and experiments' names and labels, when they hold none of the case's names).
class NameParts {
public:
    NameParts(const std::vector<std::string>& names, const std::vector<std::string>& others) {
        for (const std::string& name : names) {
            for (std::size_t at = 0; at + kPart <= name.size(); ++at) parts_.insert(name.substr(at, kPart));
        }
        for (const std::string& other : others) {
            // A text made of one of the names (a path of the experiment and the run) is one of them.
            const auto part_of = [&](const std::string& name) {
                return other.find(name) != std::string::npos || name.find(other) != std::string::npos;
            };
            if (std::any_of(names.begin(), names.end(), part_of)) continue;
            for (std::size_t at = 0; at + kPart <= other.size(); ++at) parts_.erase(other.substr(at, kPart));
        }
    }
    bool shown_in(const std::string& row) const { return first_in(row) != std::string::npos; }
    // Where the first part of a name in `row` starts (npos when none shows), in bytes.
    std::size_t first_in(const std::string& row) const {
        for (std::size_t at = 0; at + kPart <= row.size(); ++at) {
            if (parts_.count(row.substr(at, kPart)) != 0) return at;
        }
        return std::string::npos;
    }

private:
    static constexpr std::size_t kPart = 5;
    std::set<std::string> parts_;
};

// The display column of the first text of `row` that is not a blank.
std::size_t indent_of(const std::string& row) {
    const std::size_t at = row.find_first_not_of(' ');
    return at == std::string::npos ? text::display_width(row) : text::display_width(row.substr(0, at));
}

// Where a row's name starts: its first part, or the "…" that stands for its start.
std::size_t name_column(const std::string& row, const NameParts& names) {
    std::size_t at = names.first_in(row);
    const std::string_view before = std::string_view(row).substr(0, at);
    if (before.ends_with(text::kEllipsis)) at -= text::kEllipsis.size();
    return text::display_width(row.substr(0, at));
}

bool holds_a_value(const std::string& row, const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        if (row.find(value) != std::string::npos) return true;
    }
    return false;
}

TEST_F(ValuesWhole, WhereAnyOfARowsNameShowsItsValueShowsWhole) {
    // The store's other texts, and the labels its runs take where alike runs are told apart.
    std::vector<std::string> others = {kRoot, kLeaves[0], kLeaves[1], kModel, kWideRoot, "student"};
    for (int s = 1; s <= kSeeds; ++s) {
        others.push_back(run_name(s));
        for (const char* leaf : kLeaves) others.push_back(std::string(leaf) + "/" + run_name(s));
        for (int i = 1; i <= kSeeds; ++i) others.push_back(fmt::format("#{}/{}", i, run_name(s)));
    }
    for (const ViewCase& c : view_cases()) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> sizes = {{60, 20}, {80, 24}, {200, 50}};
        sizes.insert(sizes.end(), c.also_at.begin(), c.also_at.end());
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << w << " x " << h);
            begin(w, h);
            const Rows rows = c.read(*this);
            const NameParts names(c.names, others);
            std::string all;
            for (const std::string& row : rows) all += "\n  |" + rtrim(row);
            // A row that shows a name but no value has it on the next row, which is not another
            // such row.
            std::size_t named = 0;
            bool waiting = false;  // the row before showed a name and no value
            std::string name_row;
            for (const std::string& row : rows) {
                const bool name = names.shown_in(row), value = holds_a_value(row, c.values);
                named += name ? 1 : 0;
                if (value) {
                    // Under its row, at the row's indent, at its name's start or just past it (a
                    // run's metrics), never left of where the row starts.
                    if (waiting) {
                        const std::size_t indent = indent_of(row);
                        EXPECT_TRUE(indent >= indent_of(name_row) && indent <= name_column(name_row, names) + 2)
                            << "a value under its name, out of line with it:\n  |" << name_row << "\n  |" << row;
                    }
                    waiting = false;
                    continue;
                }
                name_row = row;
                EXPECT_FALSE(waiting) << "a name whose value does not show whole:" << all;
                waiting = name;
            }
            EXPECT_FALSE(waiting) << "the last name's value does not show whole:" << all;
            EXPECT_GE(named, 1u) << "no name of the list shows:" << all;
        }
    }
}

}  // namespace
}  // namespace quillet
