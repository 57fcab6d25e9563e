// What the views keep over whole lists from frame to frame (their cuts, their columns'
// widths, the rows that wrap, the curves' chart points) and what the state keeps of the
// store (the marked experiments, the records it looked up) is made again whenever what it was
// made from changes: after a resize, a rename, a new compare, a change of baseline or a write
// by another process (to a marked run too), the screen reads as the screen of a fresh start
// on the same store, at the same size, driven by keys to the same view. Each row of the table
// names a kept value, the view it serves and one change its value depends on.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/sweep_store.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using test_support::TempStore;
using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;
using Keys = std::vector<tui::KeyEvent>;

struct Size {
    std::uint16_t width, height;
};

// One start of the program on a store: a new AppState and a new AppLayout, driven key by key
// through the whole dispatch at a screen size.
class Start {
public:
    Start(const TempStore& store, Size size, const std::function<void(AppState&)>& configure) {
        auto created = AppState::create(store.open_db(), store.dir());
        if (!created) ADD_FAILURE() << created.error().report();
        state_.emplace(std::move(created.value()));
        if (configure) configure(*state_);
        road_.resize(size.width, size.height);
        road_.tick(*state_);
    }
    AppState& state() { return *state_; }
    void press(const Keys& keys) { road_.press_all(*state_, keys); }
    void resize(Size size) { road_.resize(size.width, size.height); }
    void tick() { road_.tick(*state_); }
    std::vector<std::string> screen() { return road_.screen(*state_); }

private:
    std::optional<AppState> state_;
    ui_test::KeyRoad road_;
};

// What a case changes while the view is shown.
enum class Change {
    Width,       // the terminal is resized
    Rename,      // a record the list shows by its name is renamed
    Generation,  // a record the list looks up by its id changes in the store
    Load,        // the compare data is loaded again (another compare, or a reload)
    Baseline,    // the diff's baseline moves to another run
    Values,      // numbers beside the names change in the store
    Marks,       // the marked runs change
    Expansion,   // the tree opens or closes a row
    Moved,       // a marked run moves to another experiment in the store
    Archived,    // a marked run is archived in the store
    Deleted,     // a marked run is deleted from the store
    Points,      // a curve's points change in the store, as many as before
    Added,       // a record is added to the list in the store
    Kind,        // a record the list shows changes its status or node type in the store
};

const char* change_name(Change c) {
    switch (c) {
        case Change::Width: return "width";
        case Change::Rename: return "rename";
        case Change::Generation: return "generation";
        case Change::Load: return "load";
        case Change::Baseline: return "baseline";
        case Change::Values: return "values";
        case Change::Marks: return "marks";
        case Change::Expansion: return "expansion";
        case Change::Moved: return "moved";
        case Change::Archived: return "archived";
        case Change::Deleted: return "deleted";
        case Change::Points: return "points";
        case Change::Added: return "added";
        case Change::Kind: return "kind";
    }
    return "?";
}

struct FreshCase {
    const char* memo;  // the kept value
    const char* view;  // where it shows
    Change change;
    Keys open;  // from a start, onto the view
    // The change, in this order: the terminal resized, SQL another process commits (seen at
    // the next tick), keys pressed.
    std::optional<Size> resize = {};
    std::string written = {};
    Keys pressed = {};
    // From a fresh start onto the view as the change left it; `open` then `pressed` when
    // empty.
    Keys reopen = {};
    Size size = {80, 24};    // at the start
    std::string store = {};  // SQL run on the sweep's store before the start
    std::function<void(AppState&)> configure = {};  // on every start
};

// ---------------------------------------------------------------------------------------
// Keys and changes the cases share

const tui::KeyEvent kRight = key(KeyCode::Right);
const tui::KeyEvent kLeft = key(KeyCode::Left);
const tui::KeyEvent kEnter = key(KeyCode::Enter);
const tui::KeyEvent kEsc = key(KeyCode::Esc);

// Onto the sweep's leaf in the tree, from a start.
const Keys kLeaf = {ch('j'), kRight};

// Marks runs through the run picker of the sweep's leaf (newest first: seeds 12, 11, ...):
// the picker's rows `ticked` (0 the newest), from the tree on the leaf, back to the tree.
Keys tick_rows(const std::vector<int>& ticked) {
    Keys keys = {ch(' ')};
    int at = 0;
    for (int row : ticked) {
        for (; at < row; ++at) keys.push_back(ch('j'));
        keys.push_back(ch(' '));
    }
    keys.push_back(kEnter);
    return keys;
}

Keys join(std::vector<Keys> parts) {
    Keys all;
    for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string join_sql(const std::vector<std::string>& statements) {
    return fmt::format("{}", fmt::join(statements, ";"));
}

std::string rename_run(int seed, const std::string& name) {
    return "UPDATE runs SET name = '" + name + "' WHERE id = '" + test_support::sweep_run_id(seed) + "'";
}
// The runs of the sweep's leaf named longer than an 80-column compare column holds, with 31
// more config keys, the first of which seeds 10 and 11 give a value longer than that column
// too: at 200 columns each cell fits its column whole, at 80 the value wraps under a cut label,
// in a body that scrolls past it. Any two runs compare the same keys in columns of one width.
std::string long_runs_and_values() {
    std::string keys = ", '$.a_schedule', 'cosine'";
    for (int k = 0; k < 30; ++k) keys += fmt::format(", '$.key_{:02}', {}", k, k);
    return "UPDATE runs SET name = name || '_with_the_longer_warmup_schedule_of_the_second_sweep', "
           "config = json_set(config" + keys + ") WHERE experiment_id = 'e-003';"
           "UPDATE runs SET config = json_set(config, '$.a_schedule', "
           "'cosine_decay_with_linear_warmup_over_the_first_thousand_steps_v2') WHERE id IN ('r003-s10', 'r003-s11')";
}
// Seeds 9 and 10 of the sweep's leaf with a config key far longer than the others'.
const std::string kLongConfigKeys =
    "UPDATE runs SET config = json_set(config, '$.warmup_steps_of_the_first_linear_stage_of_the_schedule', 100) "
    "WHERE id IN ('r003-s09', 'r003-s10')";

// Seed `seed`'s run deleted as the tracker's own delete does, with what hangs on it.
std::string delete_run(int seed) {
    const std::string id = test_support::sweep_run_id(seed);
    std::string sql;
    for (const char* table : {"scalar_metrics", "curve_points", "run_params"}) {
        sql += fmt::format("DELETE FROM {} WHERE run_id = '{}';", table, id);
    }
    return sql + fmt::format("DELETE FROM runs WHERE id = '{}'", id);
}
// Seed 11 moved to the root leaf cls, as another process moves a marked run.
const std::string kSeed11ToCls = "UPDATE runs SET experiment_id = 'e-cls' WHERE id = 'r003-s11'";
// The runs of the sweep's leaf with 30 more parameters, "extra.param_00" .. "_29", listed
// before the others, so that the pivot's body scrolls far past its first rows.
std::string extra_params() {
    return "INSERT INTO run_params (run_id, name, value) "
           "WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 29) "
           "SELECT runs.id, printf('extra.param_%02d', n), '0.5' FROM runs, k WHERE runs.experiment_id = 'e-003'";
}
// A latest value of seed `seed` wider than a compare column at 80 columns, at 200 narrower:
// the pivot's first row.
std::string wide_latest_metric(int seed) {
    return fmt::format("UPDATE scalar_metrics SET value = 1e60 WHERE run_id = '{}' AND step = 3 AND name = '{}'",
                       test_support::sweep_run_id(seed), test_support::kSweepMetrics[0]);
}
// A value of seed `seed`'s first parameter (extra_params) wider than a compare column at 80
// columns, at 200 narrower.
std::string wide_param(int seed) {
    return fmt::format("UPDATE run_params SET value = 'dropout_probability_scheduled_by_the_cosine_warmup_rule' "
                       "WHERE run_id = '{}' AND name = 'extra.param_00'",
                       test_support::sweep_run_id(seed));
}
// The first metric's curve of seed `seed`: 1,500 points that zigzag, more than a chart has
// dot columns, so that what a chart draws is a reduction of them.
std::string many_curve_points(int seed) {
    return fmt::format("DELETE FROM curve_points WHERE run_id = '{0}' AND name = '{1}';"
                       "INSERT INTO curve_points (run_id, name, step, value) "
                       "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 1500) "
                       "SELECT '{0}', '{1}', k, 0.5 + (k % 37) * 0.01 + (k % 11) * 0.003 FROM s",
                       test_support::sweep_run_id(seed), test_support::kSweepMetrics[0]);
}
// Seed `seed`'s curves, their values changed and their number the same.
std::string scaled_curves(int seed) {
    return fmt::format("UPDATE curve_points SET value = value * 3 WHERE run_id = '{}'",
                       test_support::sweep_run_id(seed));
}
// The first metric renamed in every run, to a name wider than a ranking's line at 80 columns.
const std::string kLongRankedMetric =
    "UPDATE scalar_metrics SET name = 'validation/accuracy_top1_exponential_moving_avg_over_the_last_thousand_steps' "
    "WHERE name = 'validation/accuracy_top1_exponential_moving_avg'";

std::vector<FreshCase> fresh_cases() {
    using C = Change;
    // The detail panel on seed 11, named, beside its alike siblings.
    const Keys detail = join({kLeaf, {kEnter, kLeft}});
    // Seeds 11 and 10 marked (the picker's rows 1 and 2), from the tree on the sweep's leaf.
    const Keys two_marked = join({kLeaf, tick_rows({1, 2})});
    const Keys compare = join({two_marked, {ch('c')}});
    const Keys diff = join({two_marked, {ch('d')}});
    // Seeds 11 and 7 marked then compared, back to the tree, and seeds 10 and 9 marked in
    // their place (the picker shows the marks ticked: rows 1 and 5 untick, 2 and 3 tick).
    const Keys compare_first = join({kLeaf, tick_rows({1, 5}), {ch('c')}});
    const Keys compare_next = join({{kEsc}, tick_rows({1, 2, 3, 5}), {ch('c')}});
    const Keys compare_second = join({kLeaf, tick_rows({2, 3}), {ch('c')}});
    // The compare body scrolled past its first rows (those that wrap), which are then counted,
    // not drawn.
    const Keys past_first_rows(8, ch('j'));
    const Keys past_pivot_first_rows(12, ch('j'));
    const auto sections = [](std::vector<CompareSection> shown) {
        return [shown](AppState& s) { s.config.compare.sections = shown; };
    };
    const Keys run_picker = join({kLeaf, {ch(' ')}});
    const Keys run_browser = join({kLeaf, {ch('r')}});
    const Keys registry = {shift('M')};
    const Keys todo = {shift('T')};
    const Keys scope_picker = {shift('T'), shift('R'), ch('a')};
    const Keys lineage = {shift('L')};
    const Keys parent_page = {ch('j')};
    const std::string renamed_seed_1 = rename_run(1, "baseline_after_the_warmup_fix");
    // From the sweep's leaf down to cls, past its closed siblings, and back.
    const Keys leaf_to_cls(5, ch('j'));
    const Keys cls_to_leaf(5, ch('k'));
    // Seed 11 marked (the picker's row 1), from the tree on the sweep's leaf.
    const Keys seed_11_marked = join({kLeaf, tick_rows({1})});
    // A body scrolled to its last page.
    const Keys to_the_end(60, ch('j'));
    return {
        // A marked run that another process moves, deletes, renames or archives: the tree marks
        // the experiments that hold the marked runs now, the window and compare read them as
        // they are stored now.
        {.memo = "tree: the marked experiments", .view = "tree", .change = C::Moved, .open = seed_11_marked,
         .written = kSeed11ToCls, .reopen = join({kLeaf, leaf_to_cls, tick_rows({0}), cls_to_leaf})},
        {.memo = "tree: the marked experiments", .view = "tree", .change = C::Deleted, .open = seed_11_marked,
         .written = delete_run(11), .reopen = kLeaf},
        {.memo = "store reads: the marked runs' records", .view = "selection window", .change = C::Rename,
         .open = two_marked, .written = rename_run(11, "rerun_of_seed_0011_after_the_fix")},
        {.memo = "store reads: the runs of an experiment", .view = "leaf summary", .change = C::Archived,
         .open = two_marked, .written = "UPDATE runs SET status = 'archived' WHERE id = 'r003-s11'"},
        {.memo = "compare: the runs' labels", .view = "compare", .change = C::Moved, .open = compare,
         .written = kSeed11ToCls,
         .reopen = join({kLeaf, leaf_to_cls, tick_rows({0}), cls_to_leaf, tick_rows({1}), {ch('c')}})},

        // The detail panel's title.
        {.memo = "detail title: the runs' labels cut apart", .view = "detail panel", .change = C::Width,
         .open = detail, .resize = Size{60, 20}},
        {.memo = "detail title: the runs' labels cut apart", .view = "detail panel", .change = C::Rename,
         .open = detail, .written = rename_run(11, "temperature_value_003_cosine_seed_0011_rerun_after_fix")},

        // Compare.
        {.memo = "compare: the rows that wrap", .view = "compare config", .change = C::Width, .open = compare,
         .resize = Size{80, 24}, .pressed = past_first_rows, .size = {200, 50}, .store = long_runs_and_values(),
         .configure = sections({CompareSection::Config})},
        {.memo = "compare: the rows that wrap", .view = "compare config", .change = C::Load,
         .open = join({kLeaf, tick_rows({5, 7}), {ch('c')}}),
         .pressed = join({{kEsc}, tick_rows({1, 2, 5, 7}), {ch('c')}, past_first_rows}),
         .reopen = join({compare, past_first_rows}), .store = long_runs_and_values(),
         .configure = sections({CompareSection::Config})},
        {.memo = "compare: the config keys' width", .view = "compare config", .change = C::Load,
         .open = compare_first, .pressed = compare_next, .reopen = compare_second, .store = kLongConfigKeys,
         .configure = sections({CompareSection::Config})},
        {.memo = "compare: the config keys' width", .view = "compare config", .change = C::Load, .open = compare,
         .written = "UPDATE runs SET config = json_set(config, '$.warmup_steps_of_the_first_linear_stage', 100) "
                    "WHERE id = 'r003-s10'",
         .configure = sections({CompareSection::Config})},
        // Seed 11's values of the first metric and parameter wider than their column at 80
        // columns, scrolled past: the rows of each list that wrap, found apart.
        {.memo = "compare: the pivot's metric and parameter rows that wrap", .view = "compare pivot",
         .change = C::Width, .open = compare, .resize = Size{80, 24}, .pressed = past_pivot_first_rows,
         .size = {200, 50},
         .store = join_sql({long_runs_and_values(), extra_params(), wide_latest_metric(11), wide_param(11)}),
         .configure = sections({CompareSection::Pivot})},
        {.memo = "compare: the pivot's metric rows that wrap", .view = "compare pivot", .change = C::Load,
         .open = compare, .written = wide_latest_metric(11), .pressed = past_pivot_first_rows,
         .store = join_sql({long_runs_and_values(), extra_params()}), .configure = sections({CompareSection::Pivot})},
        {.memo = "compare: the pivot's parameter rows that wrap", .view = "compare pivot", .change = C::Load,
         .open = compare, .written = wide_param(11), .pressed = past_pivot_first_rows,
         .store = join_sql({long_runs_and_values(), extra_params()}), .configure = sections({CompareSection::Pivot})},
        {.memo = "compare: the pivot's name column", .view = "compare pivot", .change = C::Width, .open = compare,
         .resize = Size{60, 20}, .configure = sections({CompareSection::Pivot})},
        {.memo = "compare: the pivot's name column", .view = "compare pivot", .change = C::Load, .open = compare,
         .written = "INSERT INTO run_params (run_id, name, value) VALUES "
                    "('r003-s10', 'model.decoder.layers.000.attention.head_00.dropout_probability', '0.5')",
         .configure = sections({CompareSection::Pivot})},
        // Seed 10's curves in the overlay with seed 11's.
        {.memo = "compare: the curves' chart points", .view = "compare curves", .change = C::Points, .open = compare,
         .written = scaled_curves(10), .configure = sections({CompareSection::Curves})},

        // Diff.
        {.memo = "diff: the metric deltas' name column", .view = "diff", .change = C::Width, .open = diff,
         .resize = Size{60, 20}},
        // Seeds 11 and 9 marked, seed 9's metric far wider than seed 11's: the other run's cells
        // hold its value and the delta, and the names widen into what they leave. The fresh
        // start chooses the baseline in the selection window before it opens the diff.
        {.memo = "diff: the metric deltas' name column", .view = "diff", .change = C::Baseline,
         .open = join({kLeaf, tick_rows({1, 3}), {ch('d')}}), .pressed = {ch('3'), ch('j'), ch('b')},
         .reopen = join({kLeaf, tick_rows({1, 3}), {ch('3'), ch('j'), ch('b'), ch('1'), ch('d'), ch('3')}}),
         .size = {120, 40},
         .store = "INSERT INTO scalar_metrics (id, run_id, step, name, value) VALUES "
                  "(100000, 'r003-s09', 4, 'validation/accuracy_top1_exponential_moving_avg', 1e16)"},
        {.memo = "diff: the metric deltas' name column", .view = "diff", .change = C::Load, .open = diff,
         .written = "INSERT INTO scalar_metrics (id, run_id, step, name, value) VALUES "
                    "(100000, 'r003-s10', 4, 'validation/cross_entropy_loss_per_token', 12345678.5)"},
        // Seed 10's long config key beside its label, on a screen tall enough for every change.
        {.memo = "diff: the config changes' lines", .view = "diff", .change = C::Width, .open = diff,
         .resize = Size{60, 40}, .size = {120, 40}, .store = kLongConfigKeys},
        {.memo = "diff: the config changes' lines", .view = "diff", .change = C::Baseline,
         .open = join({kLeaf, tick_rows({1, 2}), {ch('d')}}), .pressed = {ch('3'), ch('j'), ch('b')},
         .reopen = join({kLeaf, tick_rows({1, 2}), {ch('3'), ch('j'), ch('b'), ch('1'), ch('d'), ch('3')}}),
         .size = {120, 40}, .store = kLongConfigKeys},
        {.memo = "diff: the config changes' lines", .view = "diff", .change = C::Load, .open = diff,
         .written = "UPDATE runs SET config = json_set(config, "
                    "'$.warmup_steps_of_the_first_linear_stage_of_the_schedule', 100) WHERE id = 'r003-s10'",
         .size = {120, 40}},

        // Seeds 11 and 10 with long names and config values that differ: each change's line
        // names the other run and the key, cut to what the values leave (at 60 columns, on
        // the diff's last page).
        {.memo = "diff: the config changes' column", .view = "diff config", .change = C::Width, .open = diff,
         .resize = Size{60, 20}, .pressed = to_the_end, .store = long_runs_and_values()},
        {.memo = "diff: the config changes' column", .view = "diff config", .change = C::Baseline, .open = diff,
         .pressed = {ch('3'), ch('j'), ch('b')},
         .reopen = join({two_marked, {ch('3'), ch('j'), ch('b'), ch('1'), ch('d'), ch('3')}}),
         .store = long_runs_and_values()},
        {.memo = "diff: the config changes' column", .view = "diff config", .change = C::Load, .open = diff,
         .written = "UPDATE runs SET config = json_set(config, '$.seed', 'the_seed_of_the_second_sweep_rerun') "
                    "WHERE id = 'r003-s10'",
         .store = long_runs_and_values()},

        // The registry.
        {.memo = "registry: its cells", .view = "registry", .change = C::Width, .open = registry,
         .resize = Size{60, 20}},
        {.memo = "registry: its cells", .view = "registry", .change = C::Generation, .open = registry,
         .written = renamed_seed_1},
        // The registry lists the models it read when it opened.
        {.memo = "registry: its cells", .view = "registry", .change = C::Rename, .open = registry,
         .written = "UPDATE models SET name = 'contrastive_encoder_temperature_003_best' WHERE id = 'm2'",
         .pressed = {kEsc, shift('M')}, .reopen = registry},

        // The TODO view.
        {.memo = "TODO rows: contents and scopes", .view = "TODO list", .change = C::Width, .open = todo,
         .resize = Size{60, 20}},
        {.memo = "TODO rows: contents and scopes", .view = "TODO list", .change = C::Generation, .open = todo,
         .written = renamed_seed_1},
        {.memo = "TODO rows: contents and scopes", .view = "TODO list", .change = C::Generation, .open = todo,
         .written = "UPDATE experiments SET name = 'lr_0.1_warmup_steps_1000_cosine_decay_rerun' "
                    "WHERE id = 'e-005-1000'"},
        // Renamed here, in the detail panel, while the TODO view keeps its rows.
        {.memo = "TODO rows: contents and scopes", .view = "TODO list", .change = C::Generation, .open = todo,
         .pressed = join({{kEsc}, kLeaf, {kEnter, shift('R')}, ui_test::keys_of("rerun_of_seed_0012"),
                          {kEnter, shift('T')}}),
         .reopen = join({kLeaf, {kEnter, shift('T')}})},
        {.memo = "TODO scope picker: its labels", .view = "TODO scope picker", .change = C::Width,
         .open = scope_picker, .resize = Size{50, 20}},

        // The run picker and the run browser, which list the runs they read when they opened.
        {.memo = "run list labels", .view = "run picker", .change = C::Width, .open = run_picker,
         .resize = Size{80, 24}, .size = {120, 40}, .store = long_runs_and_values()},
        {.memo = "run list labels", .view = "run picker", .change = C::Rename, .open = run_picker,
         .written = rename_run(11, "temperature_value_003_cosine_seed_0011_rerun"), .pressed = {kEsc, ch(' ')},
         .reopen = run_picker, .size = {60, 20}},
        {.memo = "run list labels", .view = "run browser", .change = C::Width, .open = run_browser,
         .resize = Size{80, 24}, .size = {120, 40}, .store = long_runs_and_values()},

        // The lineage, which shows the graph it read when it opened.
        {.memo = "lineage labels", .view = "lineage", .change = C::Width, .open = lineage, .resize = Size{60, 20}},
        {.memo = "lineage labels", .view = "lineage", .change = C::Rename, .open = lineage,
         .written = renamed_seed_1, .pressed = {kEsc, shift('L')}, .reopen = lineage},

        // The tree.
        {.memo = "tree: siblings cut apart", .view = "tree", .change = C::Width, .open = kLeaf,
         .resize = Size{60, 20}},
        {.memo = "tree: siblings cut apart", .view = "tree", .change = C::Rename, .open = kLeaf,
         .written = "UPDATE experiments SET name = 'temperature_value_005_cosine_warmup_linear_rerun' "
                    "WHERE id = 'e-005'"},
        // A mark taken back: the fresh start never drew it.
        {.memo = "tree: siblings cut apart", .view = "tree", .change = C::Marks, .open = join({kLeaf, tick_rows({1})}),
         .pressed = tick_rows({1}), .reopen = kLeaf},
        // A child opened, then closed again (Left from its first child, then from it).
        {.memo = "tree: siblings cut apart", .view = "tree", .change = C::Expansion,
         .open = {ch('j'), kRight, ch('j'), kRight}, .pressed = {kLeft, kLeft}, .reopen = {ch('j'), kRight, ch('k')}},

        // The dashboard.
        {.memo = "dashboard: recent activity", .view = "overview", .change = C::Width, .open = {},
         .resize = Size{60, 20}},
        {.memo = "dashboard: recent activity", .view = "overview", .change = C::Rename, .open = {},
         .written = rename_run(11, "rerun_of_seed_0011")},
        {.memo = "dashboard: children and rankings", .view = "parent page", .change = C::Width, .open = parent_page,
         .resize = Size{60, 20}},
        {.memo = "dashboard: children and rankings", .view = "parent page", .change = C::Rename,
         .open = parent_page, .written = "UPDATE experiments SET name = 'sim-child-18-rerun' WHERE id = 'e-sim-18'"},
        {.memo = "dashboard: children's run counts", .view = "parent page", .change = C::Values, .open = parent_page,
         .written = "INSERT INTO runs (id, experiment_id, name, started_at, status) SELECT 'r-sim-18-' || value, "
                    "'e-sim-18', 'extra', '2024-02-10T00:00:00Z', 'completed' "
                    "FROM json_each('[1,2,3,4,5,6,7,8,9,10]')"},
        {.memo = "dashboard: rankings' values", .view = "parent page", .change = C::Values, .open = parent_page,
         .written = "UPDATE scalar_metrics SET value = 1e16 WHERE run_id = 'r-sim-18'"},
        {.memo = "dashboard: ranking metrics", .view = "parent page", .change = C::Width, .open = parent_page,
         .resize = Size{60, 20}, .store = kLongRankedMetric},
        {.memo = "dashboard: ranking metrics", .view = "parent page", .change = C::Rename, .open = parent_page,
         .written = kLongRankedMetric},
        // Each field of the page's lines, beside the names and numbers above: its title, its
        // counts, the status of its runs and its children's node type.
        {.memo = "dashboard: the parent page's lines", .view = "parent page", .change = C::Rename, .open = parent_page,
         .written = "UPDATE experiments SET path = 'contrastive_temperature_sweep_cosine_long_rerun' "
                    "WHERE id = 'e-root'"},
        {.memo = "dashboard: the parent page's lines", .view = "parent page", .change = C::Added, .open = parent_page,
         .written = "INSERT INTO experiments (id, path, name, parent_id, created_at, status) VALUES ('e-sim-2', "
                    "'contrastive_temperature_sweep_cosine_long/sim-child-2', 'sim-child-2', 'e-root', "
                    "'2024-01-30T00:00:00Z', 'active')"},
        {.memo = "dashboard: the parent page's lines", .view = "parent page", .change = C::Kind, .open = parent_page,
         .written = "UPDATE runs SET status = 'failed' WHERE id = 'r-sim-18'"},
        {.memo = "dashboard: the parent page's lines", .view = "parent page", .change = C::Kind, .open = parent_page,
         .written = "UPDATE experiments SET node_type = 'method' WHERE id = 'e-003'"},

        // A leaf's summary.
        {.memo = "summary: run rows and metric names", .view = "leaf summary", .change = C::Width, .open = kLeaf,
         .resize = Size{60, 20}},
        {.memo = "summary: run rows and metric names", .view = "leaf summary", .change = C::Rename, .open = kLeaf,
         .written = rename_run(2, "rerun_of_seed_0002")},
        {.memo = "summary: run rows and metric names", .view = "leaf summary", .change = C::Values, .open = kLeaf,
         .written = "INSERT INTO scalar_metrics (id, run_id, step, name, value) VALUES "
                    "(100000, 'r003-s11', 4, 'validation/accuracy_top1_exponential_moving_avg', 1e16)"},

        // A run's summary, on its last page: its curves.
        {.memo = "summary: the curves' chart points", .view = "run summary", .change = C::Points,
         .open = join({detail, to_the_end}), .written = scaled_curves(11)},
        {.memo = "summary: the curves' chart points", .view = "run summary", .change = C::Width,
         .open = join({detail, to_the_end}), .resize = Size{120, 40}, .size = {60, 20}, .store = many_curve_points(11)},
    };
}

std::string numbered(const std::vector<std::string>& rows) {
    std::string all;
    for (std::size_t y = 0; y < rows.size(); ++y) all += fmt::format("{:>3} {}\n", y, rows[y]);
    return all;
}

TEST(FreshStart, AfterEachChangeEveryViewReadsAsAFreshStart) {
    TempStore sweep;
    test_support::add_sweep(sweep);
    for (const FreshCase& c : fresh_cases()) {
        SCOPED_TRACE(testing::Message() << c.memo << " in the " << c.view << ", after a change of "
                                        << change_name(c.change));
        const TempStore store = TempStore::copy_of(sweep);
        if (!c.store.empty()) store.exec(c.store);
        Start running(store, c.size, c.configure);
        running.press(c.open);
        const std::vector<std::string> before = running.screen();
        if (c.resize) running.resize(*c.resize);
        if (!c.written.empty()) {
            store.exec(c.written);
            running.tick();
        }
        running.press(c.pressed);
        // What the change said on the status bar is no part of the view.
        running.state().notification.reset();
        const std::vector<std::string> changed = running.screen();

        Start fresh(store, c.resize.value_or(c.size), c.configure);
        fresh.press(c.reopen.empty() ? join({c.open, c.pressed}) : c.reopen);
        const std::vector<std::string> expected = fresh.screen();
        EXPECT_TRUE(before != expected) << "the change shows nothing on this screen:\n" << numbered(before);
        if (changed == expected) continue;
        std::string rows;
        for (std::size_t y = 0; y < std::max(changed.size(), expected.size()); ++y) {
            const std::string got = y < changed.size() ? changed[y] : "", want = y < expected.size() ? expected[y] : "";
            if (got != want) rows += fmt::format("row {}:\n  shown  {}\n  fresh  {}\n", y, got, want);
        }
        ADD_FAILURE() << "the screen after the change differs from a fresh start's:\n"
                      << rows << "shown:\n" << numbered(changed);
    }
}

}  // namespace
}  // namespace quillet
