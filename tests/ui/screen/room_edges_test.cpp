// The room a view gives a text, at its edge: over stores generated from seeds (experiments alike
// but for a word, runs alike but for a counter of varying length, a run again under its name,
// wide characters), each view is drawn through the whole dispatch at every terminal width of a
// sweep, one column at a time, and each text is read with the room its row leaves it (what the
// row's neighbours leave of the line, as the view lays them out). Wherever that room holds the
// whole text, the text shows whole; wherever it is a column short or more, it is cut and says
// so. So a text shows whole at the smallest room it fits, and one column less cuts it: a room
// off by one column in either direction fails, as does a room that shrinks for another row's
// sake (a sibling's mark, a title's other labels).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "support/temp_store.h"
#include "text/cut.h"
#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using ui_test::ch;
using ui_test::key;
using ui_test::shift;
using tui::KeyCode;

// ---- the generated store ----

struct GeneratedRun {
    std::string id;
    std::string name;
};
struct GeneratedExperiment {
    std::string id;
    std::string name;
    std::vector<GeneratedRun> runs;
};

// Experiments alike but for a word, under one root; in each, runs alike but for a counter of
// varying length, one of them sometimes run again under its name.
std::vector<GeneratedExperiment> generate(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& from) -> const std::string& { return from[random() % from.size()]; };
    static const std::vector<std::string> starts = {"pretraining_resnet50_imagenet_", "temperature_", "\u5b66\u7fd2\u7387_", "lr_0.1_"};
    static const std::vector<std::string> ends = {"_schedule_temperature_sweep", "_warmup_linear", "", "_\u8a55\u4fa1"};
    static const std::vector<std::string> words = {"linear", "constant", "cosine", "alpha", "\u4e2d", "\u6587\u5b57"};
    static const std::vector<std::string> run_starts = {"contrastive_sweep_run_seed_", "x-", "seed_", "\u8a66\u884c-"};
    static const std::vector<std::string> run_ends = {"", "_final", "-long-horizon"};
    static const std::vector<std::string> counters = {"7", "17", "170", "0001", "0002"};
    const std::string start = pick(starts), end = pick(ends);
    const std::string run_start = pick(run_starts), run_end = pick(run_ends);
    std::vector<std::string> chosen = words;
    std::shuffle(chosen.begin(), chosen.end(), random);
    std::vector<GeneratedExperiment> out;
    const std::size_t experiments = 2 + random() % 2;
    for (std::size_t e = 0; e < experiments; ++e) {
        GeneratedExperiment exp{fmt::format("e{}", e), start + chosen[e] + end, {}};
        std::vector<std::string> mine = counters;
        std::shuffle(mine.begin(), mine.end(), random);
        const std::size_t runs = 2 + random() % 2;
        for (std::size_t r = 0; r < runs; ++r) {
            exp.runs.push_back({fmt::format("run-{}-{}-{:02}", seed, e, r), run_start + mine[r] + run_end});
        }
        if (random() % 2 == 0) exp.runs.push_back({fmt::format("run-{}-{}-again", seed, e), exp.runs.front().name});
        out.push_back(std::move(exp));
    }
    return out;
}

// A store of the generated experiments under the root "sweeps", each run with a metric, and a
// lineage edge from each experiment's first run to its second.
class World {
public:
    explicit World(unsigned seed) : experiments_(generate(seed)) {
        store_.add_experiment("root", "sweeps");
        int day = 1, edge = 0;
        for (const GeneratedExperiment& e : experiments_) {
            store_.add_experiment(e.id, "sweeps/" + e.name, std::string_view("root"), fmt::format("2024-01-{:02}T00:00:00Z", day));
            for (const GeneratedRun& run : e.runs) {
                store_.add_run(run.id, e.id, "completed", fmt::format("2024-02-{:02}T10:00:00Z", day++ % 28 + 1), run.name);
                store_.add_metric(run.id, "loss", 1, 0.5);
            }
            store_.exec(fmt::format("INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, "
                                    "created_at) VALUES ({}, 'run', '{}', 'run', '{}', 'derived_from', '2024-04-01')",
                                    edge++, e.runs[0].id, e.runs[1].id));
        }
        auto created = AppState::create(store_.open_db(), store_.dir());
        if (!created) ADD_FAILURE() << created.error().report();
        app_.emplace(std::move(created.value()));
    }
    AppState& state() { return *app_; }
    const std::vector<GeneratedExperiment>& experiments() const { return experiments_; }
    // The first run of each experiment, and the second of the first: what compare and diff show.
    std::vector<std::string> compared() const {
        std::vector<std::string> ids;
        for (const GeneratedExperiment& e : experiments_) ids.push_back(e.runs.front().id);
        ids.push_back(experiments_.front().runs[1].id);
        return ids;
    }
    ui_test::KeyRoad road;

private:
    test_support::TempStore store_;
    std::vector<GeneratedExperiment> experiments_;
    std::optional<AppState> app_;
};

// ---- reading a frame ----

// One text as a view showed it: which text (the same at every width), the room its row left
// it, and what showed.
struct Reading {
    std::string which;
    std::size_t room;
    std::string shown;
};

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The display columns [from, to) of a row.
std::string columns_of(std::string_view row, std::size_t from, std::size_t to) {
    const std::string_view rest = row.substr(text::prefix_by_width(row, from).size());
    return std::string(text::prefix_by_width(rest, to > from ? to - from : 0));
}

// The display column where `needle` starts in `row` (npos when absent).
std::size_t column_of(const std::string& row, std::string_view needle, std::size_t from = 0) {
    const std::size_t at = row.find(needle, from);
    return at == std::string::npos ? at : text::display_width(std::string_view(row).substr(0, at));
}

// A full-screen view's title on the top border, between the corner and the border's dashes,
// in the frame's width less its two corners.
std::vector<Reading> title(const tui::Buffer& frame) {
    std::string shown = columns_of(frame.row_text(0), 1, frame.area().width - 1u);
    const std::string dash = "\u2500";
    while (shown.ends_with(dash)) shown.resize(shown.size() - dash.size());
    return {{"title", tui::sat_sub_size(frame.area().width, 2), shown}};
}

// A row's text without the date after its label ("2024-02-03 10:00:00", or as much of it
// as fits, cut).
std::string without_date(const std::string& row) {
    for (std::size_t at = row.find(' '); at != std::string::npos; at = row.find(' ', at + 1)) {
        std::string_view tail = std::string_view(row).substr(at + 1);
        if (tail.ends_with(text::kEllipsis)) tail.remove_suffix(text::kEllipsis.size());
        const bool date = tail.empty() || (tail.front() == '2' && tail.find_first_not_of("0123456789-: ") == std::string_view::npos);
        if (date) return row.substr(0, at);
    }
    return row;
}

// The run browser's rows: two blanks, then the label in what the row leaves beside the date
// and the blank before it (19 columns and a blank), but at least 9 columns, or the row when
// it has less. A row is known by its place: the runs' order is the same at every width.
std::vector<Reading> browser_rows(const tui::Buffer& frame) {
    const std::vector<std::string> rows = frame.rows();
    // The popup's top border: the first below the panels' own.
    std::size_t top = 1;
    while (top < rows.size() && rows[top].find("\u256d") == std::string::npos) ++top;
    if (top == rows.size()) return {};
    const std::size_t left = column_of(rows[top], "\u256d"), right = column_of(rows[top], "\u256e");
    const std::size_t row_room = tui::sat_sub_size(right - left - 1, 2 + 1);
    const std::size_t room = std::max(tui::sat_sub_size(row_room, 19 + 1), std::min<std::size_t>(row_room, 9));
    std::vector<Reading> out;
    for (std::size_t y = top + 2; y < rows.size() && rows[y].find("\u2570") == std::string::npos; ++y) {
        std::string shown = without_date(trimmed(columns_of(rows[y], left + 3, left + 3 + room)));
        if (!shown.empty()) out.push_back({fmt::format("row {}", y - top), room, std::move(shown)});
    }
    return out;
}

// The tree's rows under the root: after the highlight column, two columns of indent, the mark
// of a marked experiment and the icon, the name in what is left inside the panel's border.
std::vector<Reading> tree_children(const tui::Buffer& frame) {
    const std::vector<std::string> rows = frame.rows();
    const std::size_t right = column_of(rows[0], "\u256e");
    const std::string icon = "\U000F0668 ";
    std::vector<Reading> out;
    for (std::size_t y = 1; y < rows.size() && rows[y].find("\u2570") != 0; ++y) {
        const std::string row = columns_of(rows[y], 1, right);
        const std::size_t at = row.find(icon);
        if (at == std::string::npos) continue;  // the root, or an empty row
        const std::size_t name_at = text::display_width(std::string_view(row).substr(0, at)) + text::display_width(icon);
        const std::size_t room = tui::sat_sub_size(right - 1, name_at);
        out.push_back({fmt::format("child {}", out.size()), room, trimmed(columns_of(row, name_at, right - 1))});
    }
    return out;
}

// The lineage's rows: the connector, the kind's tag, the label, and the relation after it
// ("  (derived_from)"), which shows whole; the label takes what the others leave of the row.
std::vector<Reading> lineage_rows(const tui::Buffer& frame) {
    const std::vector<std::string> rows = frame.rows();
    const std::size_t inner = tui::sat_sub_size(frame.area().width, 2);
    const std::string tag = "[run] ", relation = "  (derived_from)";
    std::vector<Reading> out;
    // The last row inside the border is the status row.
    for (std::size_t y = 1; y + 2 < rows.size(); ++y) {
        const std::string row = trimmed(columns_of(rows[y], 1, 1 + inner));
        const std::size_t at = row.find(tag);
        if (at == std::string::npos) continue;
        // A child's row holds a connector, and its relation after the label, whole or cut at the
        // row's edge where even the relation does not fit.
        const bool child = row.find("\u2500\u2500 ") < at;
        std::string label = row.substr(at + tag.size());
        if (child) label.resize(std::min(label.size(), label.rfind("  (")));
        const std::size_t used = text::display_width(std::string_view(row).substr(0, at + tag.size())) +
                                 (child ? relation.size() : 0);
        out.push_back({fmt::format("row {}", y), tui::sat_sub_size(inner, used), trimmed(label)});
    }
    return out;
}

struct EdgeCase {
    const char* what;
    // Through the dispatch to the view, on a screen `height` rows tall.
    std::function<void(World&)> open;
    // The widths to draw at, given the widths of the texts in the widest frame.
    std::function<std::vector<std::uint16_t>(const std::vector<std::size_t>&)> widths;
    std::function<std::vector<Reading>(const tui::Buffer&)> read;
    std::uint16_t widest = 160;
    std::uint16_t height = 30;
};

// Every width of [from, to].
std::vector<std::uint16_t> sweep(std::uint16_t from, std::uint16_t to) {
    std::vector<std::uint16_t> out;
    for (std::uint16_t w = from; w <= to; ++w) out.push_back(w);
    return out;
}
// The widths a title of each width fits on the top border at, and one and two columns less.
std::vector<std::uint16_t> around_titles(const std::vector<std::size_t>& widths) {
    std::vector<std::uint16_t> out;
    for (const std::size_t w : widths) {
        for (std::size_t d = 0; d <= 3; ++d) out.push_back(static_cast<std::uint16_t>(w + 2 + 1 - d));
    }
    return out;
}

// Marks `ids` as the selection window does, and opens the compare view with `c`.
void compare_marked(World& w, const std::vector<std::string>& ids) {
    w.state().marked_runs = ids;
    w.state().marks_changed();
    w.road.press_all(w.state(), {ch('c')});
}

std::vector<EdgeCase> edge_cases() {
    return {
        {"the compare view's title", [](World& w) { compare_marked(w, w.compared()); }, around_titles,
         [](const tui::Buffer& f) { return title(f); }, 600},
        {"the diff's title", [](World& w) {
             compare_marked(w, w.compared());
             w.road.press_all(w.state(), {shift('D')});
         }, around_titles, [](const tui::Buffer& f) { return title(f); }, 600},
        {"the run browser's labels", [](World& w) {
             // The root opened, its first experiment's runs browsed.
             w.road.press_all(w.state(), {ch('j'), key(KeyCode::Enter), ch('j'), ch('r')});
         }, [](const std::vector<std::size_t>&) { return sweep(8, 100); }, browser_rows, 100},
        {"the tree's names beside a sibling's mark", [](World& w) {
             w.state().marked_runs = {w.experiments().front().runs.front().id};
             w.state().marks_changed();
             w.road.press_all(w.state(), {ch('j'), key(KeyCode::Enter)});
         }, [](const std::vector<std::size_t>&) { return sweep(20, 320); }, tree_children, 320},
        {"the lineage's labels beside their tags and relations", [](World& w) {
             w.road.press_all(w.state(), {shift('L')});
         }, [](const std::vector<std::size_t>&) { return sweep(8, 160); }, lineage_rows, 200},
    };
}

// One view's texts at their edges: a test of each case, so that they run side by side.
class RoomEdges : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RoomEdges, ATextShowsWholeWhereItsRoomHoldsItAndIsCutOneColumnShort) {
    const std::vector<EdgeCase> cases = edge_cases();
    ASSERT_LT(GetParam(), cases.size());
    const EdgeCase& c = cases[GetParam()];
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(fmt::format("{}, seed {}", c.what, seed));
        World w(seed);
        w.road.resize(c.widest, c.height);
        c.open(w);
        // The whole texts, from the widest frame, where every text fits.
        w.road.frame(w.state());
        std::map<std::string, std::string> whole;
        std::vector<std::size_t> widths;
        for (const Reading& r : c.read(w.road.last_frame())) {
            ASSERT_EQ(r.shown.find(text::kEllipsis), std::string::npos) << "cut at the widest: " << r.shown;
            whole[r.which] = r.shown;
            widths.push_back(text::display_width(r.shown));
        }
        ASSERT_FALSE(whole.empty());
        std::map<std::string, std::vector<std::size_t>> rooms_seen;
        for (const std::uint16_t width : c.widths(widths)) {
            w.road.resize(width, c.height);
            w.road.frame(w.state());
            for (const Reading& r : c.read(w.road.last_frame())) {
                const auto found = whole.find(r.which);
                ASSERT_NE(found, whole.end()) << r.which;
                const std::string& text = found->second;
                const bool fits = text::display_width(text) <= r.room;
                rooms_seen[r.which].push_back(r.room);
                if (fits) {
                    EXPECT_EQ(r.shown, text) << "fits its room of " << r.room << " at " << width << " columns";
                } else if (r.room == 0) {
                    // Nothing, or the mark of a row cut at its edge after blanks.
                    const std::size_t at = r.shown.find_first_not_of(' ');
                    EXPECT_TRUE(at == std::string::npos || r.shown.substr(at) == text::kEllipsis)
                        << "no room, and yet: " << r.shown;
                } else {
                    EXPECT_NE(r.shown.find(text::kEllipsis), std::string::npos)
                        << text << " in a room of " << r.room << " at " << width << " columns: " << r.shown;
                    EXPECT_LE(text::display_width(r.shown), r.room) << r.shown;
                }
            }
        }
        // The sweep reached each text's edge: the room that holds it and one column less.
        for (const auto& [which, text] : whole) {
            const std::vector<std::size_t>& seen = rooms_seen[which];
            const std::size_t width = text::display_width(text);
            EXPECT_NE(std::find(seen.begin(), seen.end(), width), seen.end()) << "no room of " << width << ": " << text;
            EXPECT_NE(std::find(seen.begin(), seen.end(), width - 1), seen.end()) << "no room of " << width - 1 << ": " << text;
        }
    }
}

std::string view_name(const ::testing::TestParamInfo<std::size_t>& info) {
    static const std::vector<std::string> names = {"CompareTitle", "DiffTitle", "RunBrowser", "Tree", "Lineage"};
    return info.param < names.size() ? names[info.param] : fmt::format("Case{}", info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryView, RoomEdges, ::testing::Range<std::size_t>(0, 5), view_name);

}  // namespace
}  // namespace quillet
