// Every body the selection window is drawn over scrolls its last line clear of it: at G its
// last line stands whole above the window, nothing of it is left under the window, and the
// step up from there moves at once. One table over every such body, at several sizes, each
// taken key by key through the whole dispatch with a frame drawn before every key.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using namespace quillet::ui_test;
using tui::KeyCode;

constexpr int kLeafRuns = 8;     // run-1 .. run-8 of cls, run-8 the newest
constexpr int kMetrics = 24;     // m00 .. m23, apart in every run
constexpr int kConfigKeys = 16;  // k01 .. k16, then seed
constexpr int kNoteLines = 40;
constexpr int kChildren = 30;  // child-00 .. child-29 of vision
constexpr int kOtherRoots = 25;  // zz-00 .. zz-24, empty

// Roots vision (a parent of kChildren leaves, one run each with a loss that ranks them in
// order), cls (a leaf of kLeafRuns runs, each with every metric, a config and a param; the
// newest with a note of kNoteLines lines) and the empty zz roots; the six newest runs of cls
// marked, so that the window is eight rows high.
class WindowClearStore : public UiFixture {
public:
    WindowClearStore() {
        // One statement list, one connection: the table builds this store for every case.
        std::string sql =
            "INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES "
            "('e-vision', 'vision', 'vision', NULL, '2024-01-01T00:00:00Z'), "
            "('e-cls', 'cls', 'cls', NULL, '2024-01-03T00:00:00Z')";
        for (int i = 0; i < kChildren; ++i) {
            sql += fmt::format(", ('e-child-{0:02}', 'vision/child-{0:02}', 'child-{0:02}', 'e-vision', "
                               "'2024-01-02T00:00:00Z')",
                               i);
        }
        for (int i = 0; i < kOtherRoots; ++i) {
            sql += fmt::format(", ('e-zz-{0:02}', 'zz-{0:02}', 'zz-{0:02}', NULL, '2024-01-04T00:00:{0:02}Z')", i);
        }
        sql += ";\nINSERT INTO runs (id, experiment_id, name, config, notes, started_at, status) VALUES ";
        for (int i = 0; i < kChildren; ++i) {
            sql += fmt::format("{0}('c{1:02}', 'e-child-{1:02}', 'c-{1:02}', NULL, NULL, '2024-02-01T00:{1:02}:00Z', "
                               "'completed')",
                               i > 0 ? ", " : "", i);
        }
        std::string notes;
        for (int i = 1; i <= kNoteLines; ++i) notes += fmt::format("{}note line {}", i > 1 ? "\n" : "", i);
        for (int r = 1; r <= kLeafRuns; ++r) {
            std::string config = "{";
            for (int k = 1; k <= kConfigKeys; ++k) config += fmt::format("\"k{:02}\": {}, ", k, r);
            config += fmt::format("\"seed\": {}}}", seed(r));
            sql += fmt::format(", ('r{0}', 'e-cls', 'run-{0}', '{1}', {2}, '2024-03-0{0}T00:00:00Z', 'completed')", r,
                               config, r == kLeafRuns ? "'" + notes + "'" : std::string("NULL"));
        }
        sql += ";\nINSERT INTO scalar_metrics (run_id, step, name, value) VALUES ";
        for (int i = 0; i < kChildren; ++i) sql += fmt::format("{}('c{:02}', 1, 'loss', {})", i > 0 ? ", " : "", i, 1.0 + i / 100.0);
        for (int r = 1; r <= kLeafRuns; ++r) {
            for (int m = 0; m < kMetrics; ++m) sql += fmt::format(", ('r{}', 1, 'm{:02}', {})", r, m, r * 100 + m);
        }
        sql += ";\nINSERT INTO run_params (run_id, name, value) VALUES ";
        for (int r = 1; r <= kLeafRuns; ++r) sql += fmt::format("{}('r{}', 'schedule', '{}')", r > 1 ? ", " : "", r, schedule(r));
        store.exec(sql + ";");
    }

    // Run r's seed: apart from every other value the views show.
    static int seed(int r) { return r * 1000 + 7; }
    // Run r's one param, the summary's last line.
    static std::string schedule(int r) { return fmt::format("cosine-{}", r); }
};

// The offset a body keeps; none for the tree, whose offset is the panel's own.
using Offset = std::function<std::uint64_t(const AppState&)>;
const Offset kSummary = [](const AppState& s) { return std::uint64_t{s.summary_scroll}; };
const Offset kInfo = [](const AppState& s) { return std::uint64_t{s.info_scroll}; };
const Offset kCompare = [](const AppState& s) { return std::uint64_t{s.compare->scroll}; };

// The box a body is drawn in: the explorer's right-hand panel, the tree's panel, or the
// whole main area (compare, diff).
enum class Box { RightPanel, Tree, Whole };

// The box's columns [left, right), its side borders included, read off the frame's top row.
std::pair<std::uint16_t, std::uint16_t> box_columns(const tui::Buffer& frame, Box box) {
    const std::uint16_t width = frame.area().width;
    std::uint16_t left = 0;
    std::uint16_t right = width;
    for (std::uint16_t x = 0; x < width; ++x) {
        const std::string& symbol = frame.cell(x, 0)->symbol;
        if (box == Box::RightPanel && symbol == "\u256d") left = x;
        if (box == Box::Tree && symbol == "\u256e" && right == width) right = static_cast<std::uint16_t>(x + 1);
    }
    return {left, right};
}

struct BodyCase {
    const char* name;
    // Store rows a case adds before start-up.
    std::function<void(const test_support::TempStore&)> add;
    // From start-up onto the body, its end not yet shown.
    std::function<void(KeyRoad&, AppState&)> onto;
    // A text the body's last line holds, whole; from the state at the end.
    std::function<std::string(const AppState&)> last;
    Box box;
    std::optional<Offset> offset;
    // A text that shows whole once the body is a step above its end (a marker of the text
    // below); none when the body has none.
    std::optional<std::string> above_end = std::nullopt;
};

void keys(KeyRoad& road, AppState& s, const std::vector<tui::KeyEvent>& k) { road.press_all(s, k); }

// Onto cls in the tree (vision, then cls), nothing of it selected.
void onto_cls(KeyRoad& road, AppState& s) { keys(road, s, {ch('j'), ch('j')}); }

// Whether `text` shows whole in the columns [left, right) of a row, none of it under the
// window.
bool shown_whole(const tui::Buffer& frame, std::pair<std::uint16_t, std::uint16_t> columns, tui::Rect window,
                 const std::string& text) {
    for (std::uint16_t y = 0; y < frame.area().height; ++y) {
        const std::string row = cells_text(frame, y, columns.first, columns.second);
        for (std::size_t found = row.find(text); found != std::string::npos; found = row.find(text, found + 1)) {
            const auto x = static_cast<std::uint16_t>(columns.first + text::display_width(row.substr(0, found)));
            const tui::Rect cells{x, y, static_cast<std::uint16_t>(text::display_width(text)), 1};
            if (cells.intersection(window).empty()) return true;
        }
    }
    return false;
}

std::string drawn(const tui::Buffer& frame) {
    std::string all;
    for (const std::string& row : frame.rows()) all += row + "\n";
    return all;
}

TEST(WindowClear, EveryBodyUnderTheSelectionWindowScrollsItsLastLineClearOfIt) {
    const auto noop = [](const test_support::TempStore&) {};
    const auto fixed = [](std::string text) { return [text](const AppState&) { return text; }; };
    const std::vector<BodyCase> cases = {
        {"detail panel, Summary tab", noop,
         [](KeyRoad& road, AppState& s) {
             onto_cls(road, s);
             keys(road, s, {ch('2'), shift('S')});
         },
         fixed(WindowClearStore::schedule(kLeafRuns)), Box::RightPanel, kSummary, "\u25bc more below"},
        {"detail panel, Info tab ending in notes", noop,
         [](KeyRoad& road, AppState& s) {
             onto_cls(road, s);
             keys(road, s, {ch('2'), shift('I')});
         },
         fixed(fmt::format("note line {}", kNoteLines)), Box::RightPanel, kInfo},
        {"detail panel, Info tab ending in config values", noop,
         [](KeyRoad& road, AppState& s) {
             onto_cls(road, s);
             keys(road, s, {ch('2'), key(KeyCode::Left), shift('I')});
         },
         fixed(fmt::format("seed  {}", WindowClearStore::seed(kLeafRuns - 1))), Box::RightPanel, kInfo},
        {"dashboard, leaf page", noop,
         [](KeyRoad& road, AppState& s) {
             onto_cls(road, s);
             // The leaf selected and no run, the detail panel focused, as a restored session
             // shows it; the Info tab left active does not take the scroll keys from it.
             road.set_detail_tab(DetailTab::Info);
             s.back_to_explorer(Focus::Detail);
             ASSERT_FALSE(s.selected_run().has_value());
         },
         fixed(WindowClearStore::schedule(kLeafRuns)), Box::RightPanel, kSummary, "\u25bc more below"},
        {"dashboard, parent page", noop,
         [](KeyRoad& road, AppState& s) {
             keys(road, s, {ch('j'), ch('2')});
             ASSERT_NE(s.selection_summary.parent(), nullptr);
         },
         fixed(fmt::format("{}. child-{:02}", kChildren, kChildren - 1)), Box::RightPanel, kSummary},
        {"dashboard, overview page", noop,
         [](KeyRoad& road, AppState& s) {
             keys(road, s, {ch('2')});
             ASSERT_NE(s.selection_summary.overview(), nullptr);
         },
         fixed(fmt::format("run-{}", kLeafRuns - 4)), Box::RightPanel, kSummary},
        {"dashboard, a page that could not be read",
         [](const test_support::TempStore& store) {
             store.add_experiment("e-bad", "bad", std::nullopt, "2024-01-01T00:00:01Z");
             store.add_run("bad-1", "e-bad", "completed", "2024-01-01T00:00:00Z", "bad-1");
             store.exec("UPDATE runs SET name = CAST(X'62ff' AS TEXT) WHERE id = 'bad-1'");
         },
         [](KeyRoad& road, AppState& s) {
             keys(road, s, {ch('j'), ch('j'), ch('2')});
             ASSERT_NE(s.selection_summary.unreadable(), nullptr);
         },
         [](const AppState& s) {  // the message's last word
             const std::string& message = s.selection_summary.unreadable()->message;
             return message.substr(message.rfind(' ') + 1);
         },
         Box::RightPanel, kSummary},
        // The seed row of the last group of runs ends in run-8's seed.
        {"compare", noop, [](KeyRoad& road, AppState& s) { keys(road, s, {ch('j'), ch('c')}); },
         fixed(fmt::format("{}", WindowClearStore::seed(kLeafRuns))), Box::Whole, kCompare},
        {"diff", noop, [](KeyRoad& road, AppState& s) { keys(road, s, {ch('j'), ch('d')}); },
         fixed(fmt::format("seed: {} \u2192 {}", WindowClearStore::seed(3), WindowClearStore::seed(kLeafRuns))),
         Box::Whole, kCompare},
        // The last root's number: what of its name a narrow tree keeps ("z…24").
        {"tree", noop, [](KeyRoad&, AppState&) {}, fixed(fmt::format("{}", kOtherRoots - 1)), Box::Tree,
         std::nullopt},
    };
    // 45 columns: the window reaches over the tree; 60 x 16: short enough for a page that
    // could not be read to run under it.
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> sizes = {
        {45, 20}, {60, 16}, {60, 20}, {80, 24}, {200, 50}};
    for (const BodyCase& c : cases) {
        WindowClearStore fx;
        c.add(fx.store);
        bool scrolled = false;  // at one size at least, or the case shows nothing
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(fmt::format("{} at {} x {}", c.name, width, height));
            AppState& state = fx.start();
            state.marked_runs = {"r3", "r4", "r5", "r6", "r7", "r8"};
            state.marks_changed();
            KeyRoad road;
            road.resize(width, height);
            c.onto(road, state);
            if (::testing::Test::HasFatalFailure()) return;
            (void)road.press(state, shift('G'));
            road.frame(state);
            const tui::Buffer at_end = road.last_frame();
            const tui::Rect window = state.selection_window();
            ASSERT_FALSE(window.empty()) << drawn(at_end);
            ASSERT_EQ(cells_text(at_end, window.y, window.x, static_cast<std::uint16_t>(window.x + 13)),
                      "\u256d 3 Selected ");

            // Its last line shows whole in its box, outside the window.
            const auto columns = box_columns(at_end, c.box);
            const auto [left, right] = columns;
            const std::string last = c.last(state);
            EXPECT_TRUE(shown_whole(at_end, columns, window, last)) << last << " not shown whole\n" << drawn(at_end);
            // Where the window reaches over the body's box, nothing of the body beside it from
            // its top row down to the box's bottom border: the body's end stands above it.
            for (std::uint16_t y = window.y; y + 2 < height && window.x + 1 < right; ++y) {
                const std::string beside = cells_text(at_end, y, static_cast<std::uint16_t>(left + 1), window.x);
                EXPECT_EQ(beside.find_first_not_of(' '), std::string::npos) << "row " << y << "\n" << drawn(at_end);
            }

            // The step up moves at once.
            const std::uint64_t before = c.offset ? (*c.offset)(state) : 0;
            if (c.offset && before == 0) continue;  // it all fits above the window
            scrolled = true;
            (void)road.press(state, ch('k'));
            road.frame(state);
            EXPECT_NE(road.last_frame().content(), at_end.content()) << "one step up changed nothing";
            if (c.offset) {
                EXPECT_EQ((*c.offset)(state) + 1, before);
            }
            if (c.above_end) {
                EXPECT_TRUE(shown_whole(road.last_frame(), columns, window, *c.above_end))
                    << *c.above_end << " not shown whole\n" << drawn(road.last_frame());
            }
        }
        EXPECT_TRUE(scrolled) << c.name << " fits above the window at every size";
    }
}

// The pages of the pane share one offset: a page scrolled to its end, then another
// experiment in the tree, whose page opens at its top.
TEST(WindowClear, AnotherSelectionsPageOpensAtItsTop) {
    UiFixture fx;
    for (const char* parent : {"a", "b"}) {
        fx.store.add_experiment(fmt::format("e-{}", parent), parent);
        for (int i = 0; i < kChildren; ++i) {
            fx.store.add_experiment(fmt::format("e-{}-{:02}", parent, i), fmt::format("{}/child-{:02}", parent, i),
                                    fmt::format("e-{}", parent));
        }
    }
    AppState& state = fx.start();
    KeyRoad road;
    road.resize(60, 20);
    road.press_all(state, {ch('j'), ch('2'), shift('G')});
    road.frame(state);
    ASSERT_NE(state.selection_summary.parent(), nullptr);
    ASSERT_GT(state.summary_scroll, 0u) << drawn(road.last_frame());

    road.press_all(state, {key(KeyCode::Esc), ch('j')});
    road.frame(state);
    ASSERT_EQ(state.current_experiment()->name, "b");
    EXPECT_EQ(state.summary_scroll, 0u);
    const std::vector<std::string> rows = right_panel_rows(road.last_frame());
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[2].rfind("  b ", 0), 0u) << drawn(road.last_frame());
}

}  // namespace
