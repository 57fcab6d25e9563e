/*
 * These tests check the lineage view: how it draws the lineage graph as an indented text tree
 * inside a bordered terminal buffer, how it moves a cursor over the graph's nodes, and where Enter
 * on a node leads. LineageViewTest builds graphs straight into the app state through set_graph, or
 * loads them from the store through a KeyRoad that presses shift L. It then draws at chosen sizes
 * and reads the text through inside() and the colours through the fixture's buffer.cell_style.
 * LineageJumpTest seeds the store with experiments, runs, models and lineage rows in SetUp, loads
 * them and opens the view before each test. Each test calls start() before it touches state(), and
 * set_graph only after that.
 */
#include "ui/lineage/lineage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "support/cut_oracle.h"
#include "text/cut.h"
#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;

// One edge as plain text. The pointers are held raw, so the strings they point at must stay alive
// and unmoved until set_graph has copied them into a LineageEdge.
struct EdgeSpec {
    const char* parent_type;
    const char* parent_id;
    const char* child_type;
    const char* child_id;
    // An empty relation draws no relation suffix after the child's label, as the dataset edge in
    // kMixedGraph shows.
    const char* relation;
};

// The graph of `edges`, with nodes one per endpoint as the store load makes them and
// labelled "<id>-label".
void set_graph(AppState& state, const std::vector<EdgeSpec>& edges) {
    std::vector<LineageEdge> list;
    for (const EdgeSpec& e : edges) {
        LineageEdge edge;
        // Kind text is parsed here. The tree draws a short tag, so "model" shows as [mod] and
        // "experiment" as [exp], while the status row shows the full word [experiment].
        edge.parent_type = LineageType::from_text(e.parent_type);
        edge.parent_id = e.parent_id;
        edge.child_type = LineageType::from_text(e.child_type);
        edge.child_id = e.child_id;
        edge.relation = e.relation;
        list.push_back(edge);
    }
    // Nodes come from the edges alone, one per endpoint. The cursor indices the tests use follow
    // each endpoint's first appearance: in kMixedGraph, R is 0, M 1, C 2, E 3, D 4 and Z 5.
    std::vector<LineageNode> nodes = lineage_nodes_of(list);
    // Labels are overwritten so that expected rows can be written from ids alone: node R draws as
    // "R-label".
    for (LineageNode& n : nodes) n.label = n.id + "-label";
    // Edges and nodes are moved in together. The cut test reads s.lineage_tree right after this
    // call, so the layout follows whatever is passed here.
    state.replace_lineage(std::move(list), std::move(nodes));
}

// Rows of the view's inside (the border cut away) with trailing blanks removed.
std::vector<std::string> inside(const tui::Buffer& buf) {
    std::vector<std::string> out;
    const auto rows = buf.rows();
    // Starts at 1 and stops before the last row, which skips the top and bottom border. Inside row
    // r is therefore buffer row r + 1. Writing y + 1 < size instead of y < size - 1 means a buffer
    // with no rows cannot wrap the unsigned subtraction.
    for (std::size_t y = 1; y + 1 < rows.size(); ++y) {
        std::string row = rows[y];
        // Drop the left border (3 bytes) and the right one.
        row = row.substr(3, row.size() - 6);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        // Rows left empty by trimming are still kept, so indices keep lining up with buffer rows.
        out.push_back(row);
    }
    return out;
}

// Fixture for drawing and key tests. UiFixture supplies start(), state(), store, app and the
// buffer that draw_view fills.
class LineageViewTest : public ::testing::Test, public UiFixture {
public:
    // Draws the view at w by h and returns only the trimmed inside rows. The full frame, borders
    // and styles included, stays in the fixture's buffer for the cell_style checks that follow.
    std::vector<std::string> draw(std::uint16_t w, std::uint16_t h) { return inside(draw_view(view, w, h)); }
    // Sends one key to the view as an app event with the current state, and returns the action it
    // asks for.
    AppAction press(const tui::KeyEvent& k) { return view.handle_event(AppEvent::key_event(k), state()); }

    Theme theme;
    // theme is declared above view, so it is constructed before view's initializer reads it.
    LineageView view{theme};
};

// Runs R produced model M and taught run C; experiment E forked C later; dataset D led to Z.
const std::vector<EdgeSpec> kMixedGraph = {
    {"run", "R", "model", "M", "produced"},
    {"run", "R", "run", "C", "teacher"},
    {"experiment", "E", "run", "C", "forked"},
    {"dataset", "D", "dataset", "Z", ""},
};

TEST_F(LineageViewTest, AnEmptyGraphShowsOnlyTheMessage) {
    start();
    const auto rows = draw(100, 6);
    // The top border opens with the title. The 14 bytes are the three-byte corner glyph followed
    // by the 11 bytes of " L Lineage ".
    EXPECT_EQ(buffer.rows()[0].substr(0, 14), "\u256d L Lineage ");
    EXPECT_EQ(rows[0], "No lineage data. Use run.derived_from() or run.branched_from() in the Python SDK.");
    // Cell (1, 1) is the first inside cell, one past the border on each axis. The empty-graph
    // message is drawn in accent_dim.
    EXPECT_EQ(buffer.cell_style(1, 1).fg, theme.accent_dim);
    for (std::size_t y = 1; y < rows.size(); ++y) EXPECT_EQ(rows[y], "") << y;
    // The corner uses border_focused: the view draws itself as focused.
    EXPECT_EQ(buffer.cell_style(0, 0).fg, theme.border_focused);
}

TEST_F(LineageViewTest, TreeLinesWithKindsRelationsAndTheStatusRow) {
    AppState& s = start();
    set_graph(s, kMixedGraph);
    // Index 3 is E under the first-appearance order set_graph produces.
    s.lineage_cursor = 3;  // E
    // Height 13 leaves 11 inside rows: 10 tree rows (blank separators included) and the status
    // row.
    const auto rows = draw(60, 13);
    // Each root is followed by its children, and a blank row follows each root's block. C appears
    // under both R and E, each time with its own relation. The status row is a space, the full
    // kind, the label, two spaces and the id.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "[run] R-label",
                        "\u251c\u2500\u2500 [mod] M-label  (produced)",
                        "\u2514\u2500\u2500 [run] C-label  (teacher)",
                        "",
                        "[exp] E-label",
                        "\u2514\u2500\u2500 [run] C-label  (forked)",
                        "",
                        "[dataset] D-label",
                        "\u2514\u2500\u2500 [dataset] Z-label",
                        "",
                        " [experiment] E-label  E",
                    }));
    const Theme& t = theme;
    struct Probe {
        std::uint16_t x, y;
        tui::Style style;
    };
    const tui::Style bold = tui::Style{}.add(tui::Modifier::Bold);
    // Probe coordinates are buffer cells. The R label starts at x 7 because "[run] " takes 6
    // columns after the border. On the M row, the 4-column connector puts [mod] at x 5. The
    // relation's parenthesis is at x 20: 4 + 6 + 7 for "M-label", plus two spaces, lands on inside
    // column 19.
    const std::vector<Probe> probes = {
        {1, 1, bold.fg_(tui::colors::Green)},                      // [run]
        {7, 1, tui::Style{}.fg_(tui::colors::Green)},              // R-label
        {1, 2, tui::Style{}.fg_(t.accent_dim)},                    // connector
        {5, 2, bold.fg_(tui::colors::Yellow)},                     // [mod]
        {20, 2, tui::Style{}.fg_(t.accent_dim)},                   // (produced)
        {1, 5, t.highlight_style},                                 // E, the cursor node
        {5, 8, bold.fg_(tui::colors::DarkGray)},                   // [dataset]
        {2, 11, bold.fg_(t.accent)},                               // status: kind
        {15, 11, bold.fg_(t.accent)},                              // status: label
        {24, 11, tui::Style{}.fg_(t.accent_dim)},                  // status: id
    };
    // The status row "[experiment] E-label  E" places the label at x 15: the leading space plus
    // "[experiment] " is 14 columns. The id is at x 24, after the 7-column label and two spaces.
    for (const Probe& p : probes) {
        const tui::Style got = buffer.cell_style(p.x, p.y);
        SCOPED_TRACE(fmt::format("cell {},{}", p.x, p.y));
        EXPECT_EQ(got.fg, p.style.fg);
        // An unset background and an explicit Reset count as equal, so probes need not spell out a
        // background.
        EXPECT_EQ(got.bg.value_or(tui::colors::Reset), p.style.bg.value_or(tui::colors::Reset));
        EXPECT_EQ(got.add_modifier, p.style.add_modifier);
    }
}

TEST_F(LineageViewTest, EachLineShowsTheRelationOfItsOwnEdge) {
    struct Case {
        const char* what;
        std::vector<EdgeSpec> edges;
        std::vector<std::string> rows;
    };
    // In the second case the two A-to-C edges collapse into one line, and only the first-listed
    // relation shows. In the fourth case M is drawn under both copies of C, each keeping the
    // relation z.
    const std::vector<Case> cases = {
        {"a model finetuned from a second parent",
         {{"run", "A", "model", "M", "produced"}, {"run", "B", "model", "M", "finetuned"}},
         {"[run] A-label", "\u2514\u2500\u2500 [mod] M-label  (produced)", "", "[run] B-label",
          "\u2514\u2500\u2500 [mod] M-label  (finetuned)"}},
        {"two edges from one parent: the older one's relation",
         {{"run", "A", "run", "C", "teacher"}, {"run", "A", "run", "C", "forked"}},
         {"[run] A-label", "\u2514\u2500\u2500 [run] C-label  (teacher)"}},
        {"an edge without a relation under one parent only",
         {{"run", "A", "run", "C", ""}, {"run", "B", "run", "C", "derived"}},
         {"[run] A-label", "\u2514\u2500\u2500 [run] C-label", "", "[run] B-label",
          "\u2514\u2500\u2500 [run] C-label  (derived)"}},
        {"the subtree below a shared node keeps its own edges",
         {{"run", "A", "run", "C", "x"}, {"run", "B", "run", "C", "y"}, {"run", "C", "model", "M", "z"}},
         {"[run] A-label", "\u2514\u2500\u2500 [run] C-label  (x)", "    \u2514\u2500\u2500 [mod] M-label  (z)", "",
          "[run] B-label", "\u2514\u2500\u2500 [run] C-label  (y)", "    \u2514\u2500\u2500 [mod] M-label  (z)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The app is started once. Later cases reuse it, and set_graph replaces the graph each
        // time.
        AppState& s = app ? state() : start();
        set_graph(s, c.edges);
        // A cursor past every node highlights nothing, and the status row stays blank while still
        // taking its place.
        s.lineage_cursor = 99;  // no node: no highlight, no status row
        // Expected rows plus 3: two border rows and the status row.
        std::vector<std::string> rows = draw(60, static_cast<std::uint16_t>(c.rows.size() + 3));
        // Drops that blank status row, so only the tree rows are compared.
        rows.pop_back();  // the status row
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(LineageViewTest, ANodeUnderTwoParentsIsHighlightedAtEachPlace) {
    AppState& s = start();
    set_graph(s, kMixedGraph);
    // C sits on inside rows 2 (under R) and 5 (under E), which are buffer rows 3 and 6.
    s.lineage_cursor = 2;  // C
    draw(60, 13);
    for (std::uint16_t y : {3, 6}) {
        // The columns cover the connector, the tag, the label and the relation, so the highlight
        // must span the whole line, not just the label.
        for (std::uint16_t x : {1, 5, 12, 20}) {
            EXPECT_EQ(buffer.cell_style(x, y).bg, theme.highlight_style.bg) << x << "," << y;
        }
    }
    // R's own row must stay unlit: only lines standing for the cursor node are highlighted.
    EXPECT_NE(buffer.cell_style(1, 1).bg, theme.highlight_style.bg);
}

TEST_F(LineageViewTest, TheCursorWindow) {
    AppState& s = start();
    // A root and 30 children: node i + 1 is on line i + 1.
    std::vector<std::string> ids;
    std::vector<EdgeSpec> edges;
    // Zero padding gives ids c00 to c29. ids is filled completely before any c_str() is taken
    // below, because a later push_back could reallocate and leave the EdgeSpec pointers dangling.
    for (int i = 0; i < 30; ++i) ids.push_back(fmt::format("c{:02}", i));
    for (const auto& id : ids) edges.push_back({"run", "root", "run", id.c_str(), ""});
    set_graph(s, edges);
    struct Case {
        std::size_t cursor;
        const char* first_row;
        std::size_t highlighted_row;
    };
    // 12 rows: 10 inside, a tree area of 9.
    const std::vector<Case> cases = {
        {0, "[run] root-label", 0},
        {8, "[run] root-label", 8},
        {9, "\u251c\u2500\u2500 [run] c00-label", 8},
        {30, "\u251c\u2500\u2500 [run] c21-label", 8},
        {29, "\u251c\u2500\u2500 [run] c20-label", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        s.lineage_cursor = c.cursor;
        const auto rows = draw(40, 12);
        EXPECT_EQ(rows[0], c.first_row);
        for (std::size_t r = 0; r < 9; ++r) {
            // Inside row r is buffer row r + 1. Column 1 is the first cell of every line, so it
            // alone tells whether the line is lit.
            const bool lit = buffer.cell_style(1, static_cast<std::uint16_t>(r + 1)).bg == theme.highlight_style.bg;
            EXPECT_EQ(lit, r == c.highlighted_row) << r;
        }
    }
}

TEST_F(LineageViewTest, SmallAreas) {
    AppState& s = start();
    // With the default cursor 0, the status row names R. At height 3, the single inside row stays
    // blank: neither the tree nor the status row is drawn. At width 12, the 10 inside columns hold
    // 9 characters and the ellipsis, in both the tree row and the status row.
    set_graph(s, kMixedGraph);
    // Exactly 2 rows inside: one tree line and the status row.
    EXPECT_EQ(draw(40, 4), (std::vector<std::string>{"[run] R-label", " [run] R-label  R"}));
    // One row inside: the block alone.
    EXPECT_EQ(draw(40, 3), (std::vector<std::string>{""}));
    // Long lines are cut at the border, and say so.
    EXPECT_EQ(draw(12, 4), (std::vector<std::string>{"[run] R-l\u2026", " [run] R-\u2026"}));
}

TEST_F(LineageViewTest, ACursorOnARootlessCycleShowsTheTreeFromItsTopAndTheNodeInTheStatusRow) {
    AppState& s = start();
    // A and B only point at each other, so neither is a root and the tree shows only C and D.
    // Cursor 1 is B.
    set_graph(s, {{"run", "A", "run", "B", ""}, {"run", "B", "run", "A", ""}, {"run", "C", "run", "D", ""}});
    s.lineage_cursor = 1;  // B
    // Height 6 gives 4 inside rows: C, D, the blank separator and the status row. B still gets its
    // status row, though no line stands for it.
    EXPECT_EQ(draw(40, 6), (std::vector<std::string>{"[run] C-label", "\u2514\u2500\u2500 [run] D-label", "",
                                                     " [run] B-label  B"}));
    EXPECT_NE(buffer.cell_style(1, 1).bg, theme.highlight_style.bg);
}

TEST_F(LineageViewTest, ACycleIsMarkedWhereItCloses) {
    AppState& s = start();
    // The self-loop A to A is drawn once more under A with its own relation "again", then ends
    // with the cycle mark instead of descending further.
    set_graph(s, {{"run", "R", "run", "A", "derived"}, {"run", "A", "run", "A", "again"}});
    // The line that closes the cycle stands under A through the self-loop: its relation.
    EXPECT_EQ(draw(50, 6)[2], "    \u2514\u2500\u2500 [run] A-label  (again)  \u21ba cycle");
}

TEST_F(LineageViewTest, ACutLayoutEndsWithItsNote) {
    AppState& s = start();
    // 17 doubling diamonds: 2^17 paths, more than the layout holds.
    std::vector<std::string> names;
    // names holds t0 to t17 at indices 0 to 17, then l_i and r_i at 18 + 2i and 19 + 2i. It is
    // filled completely before any c_str() is taken.
    for (int i = 0; i <= 17; ++i) names.push_back(fmt::format("t{}", i));
    for (int i = 0; i < 17; ++i) {
        names.push_back(fmt::format("l{}", i));
        names.push_back(fmt::format("r{}", i));
    }
    std::vector<EdgeSpec> edges;
    for (int i = 0; i < 17; ++i) {
        const char* top = names[static_cast<std::size_t>(i)].c_str();
        const char* bottom = names[static_cast<std::size_t>(i + 1)].c_str();
        // Each level splits top into two sides that meet again at bottom. Every level doubles the
        // paths, so the paths from t0 number 2^17 = 131072.
        for (const std::string* side : {&names[18 + 2 * static_cast<std::size_t>(i)], &names[19 + 2 * static_cast<std::size_t>(i)]}) {
            edges.push_back({"run", top, "run", side->c_str(), ""});
            edges.push_back({"run", side->c_str(), "run", bottom, ""});
        }
    }
    set_graph(s, edges);
    // The layout must report that it stopped early.
    ASSERT_TRUE(s.lineage_tree.cut());
    // A request placed at kMaxLineageLines yields exactly one line: the cut note, drawn in the
    // warning colour.
    const auto last = view.tree_lines(s, kMaxLineageLines, 5, 80);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].plain(), "\u2026 cut here: the lineage tree passes 100000 lines");
    EXPECT_EQ(last[0].spans[0].style.fg, theme.warning);
}

TEST_F(LineageViewTest, Keys) {
    AppState& s = start();
    // The view is opened while the store has no lineage; set_graph then supplies the graph
    // directly.
    s.open_full_screen(ViewMode::Lineage);  // the store has no lineage: the graph comes next
    set_graph(s, kMixedGraph);  // 6 nodes
    struct Case {
        const char* name;
        std::size_t cursor_before;
        tui::KeyEvent key;
        std::size_t cursor_after;
    };
    // Down and j move the cursor forward, Up and k move it back, and it stops at node 5 and at 0.
    // A cursor already past the nodes, such as 9, is left where it is. Shift, Control or any other
    // key moves nothing.
    const std::vector<Case> cases = {
        {"down", 0, key(KeyCode::Down), 1},
        {"j", 2, ch(U'j'), 3},
        {"down at the last node", 5, key(KeyCode::Down), 5},
        {"down past the nodes", 9, ch(U'j'), 9},
        {"up", 3, key(KeyCode::Up), 2},
        {"k at the top", 0, ch(U'k'), 0},
        {"shift+down", 1, key(KeyCode::Down, KeyModifiers::Shift), 1},
        {"ctrl+j", 1, ch(U'j', KeyModifiers::Control), 1},
        {"other key", 1, ch(U'x'), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.lineage_cursor = c.cursor_before;
        // No movement key asks the app for anything; all of them act on the state directly.
        EXPECT_EQ(press(c.key), AppAction::none());
        EXPECT_EQ(s.lineage_cursor, c.cursor_after);
        EXPECT_EQ(s.view(), ViewMode::Lineage);
    }
    // A tick does nothing in this view.
    EXPECT_EQ(view.handle_event(AppEvent::tick(), s), AppAction::none());
    // A plain q asks to quit, while Alt+q is ignored.
    EXPECT_EQ(press(ch(U'q')), AppAction::quit());
    EXPECT_EQ(press(ch(U'q', KeyModifiers::Alt)), AppAction::none());
    // The view is shown again with focus on Selection. Esc then returns to the Explorer with focus
    // on the Tree, not on the earlier Selection.
    ui_test::show(s, ViewMode::Lineage, Focus::Selection);
    EXPECT_EQ(press(key(KeyCode::Esc)), AppAction::none());
    EXPECT_EQ(s.view(), ViewMode::Explorer);
    EXPECT_EQ(s.focus(), Focus::Tree);
}

// Experiment "vision" (e1) with runs base (r1) and child (r2); an archived experiment "old"
// (e2) with run r3. Models m1 and m2. Lineage: r1 produced m2, r1 taught r2, e2 forked r3,
// Two experiments alike but for a digit in their middles, each with runs alike but for their
// ends, and edges between runs alike: a parent's row leaves its label the room beside its tag,
// a child's the room its connector, its tag and its relation leave. At every size the rows
// read apart, and each child's relation shows whole after its label.
TEST_F(LineageViewTest, RowsOfRunsAlikeReadApartAndShowTheirRelationsWhole) {
    // The root experiment and the run names are long and share long prefixes, so narrow rows must
    // shorten labels yet keep them apart.
    const std::string root = "contrastive_temperature_sweep_cosine_long";
    const std::vector<std::string> experiments = {"temperature_value_003_cosine_warmup_linear",
                                                  "temperature_value_007_cosine_warmup_linear"};
    // (parent seed, child seed, relation) in each experiment; relations of two lengths.
    const std::vector<std::tuple<int, int, std::string>> edges = {{1, 2, "derived_from"}, {6, 7, "fine_tuned_from"}};
    // The two experiments sit under e-root, and their names differ only in 003 versus 007.
    store.add_experiment("e-root", root);
    int edge_id = 0, day = 1;
    for (std::size_t e = 0; e < experiments.size(); ++e) {
        const std::string experiment = fmt::format("e{}", e);
        store.add_experiment(experiment, root + "/" + experiments[e], std::string_view("e-root"));
        const auto run = [&](int seed) { return fmt::format("{}-s{}", experiment, seed); };
        for (const auto& [parent, child, relation] : edges) {
            for (const int seed : {parent, child}) {
                // day gives every run its own creation time.
                store.add_run(run(seed), experiment, "completed", fmt::format("2024-03-{:02}T00:00:00Z", day++),
                              fmt::format("contrastive_temperature_sweep_run_seed_{:04}", seed));
            }
            // In each experiment, seed 1 derives seed 2 and seed 6 fine-tunes seed 7. That makes 4
            // edges: 4 root rows and 4 child rows.
            store.exec(fmt::format("INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, "
                                   "created_at) VALUES ({}, 'run', '{}', 'run', '{}', '{}', '2024-04-0{}T00:00:00Z')",
                                   edge_id, run(parent), run(child), relation, edge_id + 1));
            ++edge_id;
        }
    }
    const std::string child_mark = "\u2514\u2500\u2500 ";
    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{80, 24}, {60, 20}, {200, 50}}) {
        SCOPED_TRACE(fmt::format("{} x {}", w, h));
        // A fresh app for each size, loaded again from the store.
        app.reset();
        start();
        KeyRoad road;
        road.resize(w, h);
        // Shift L opens the lineage view, and the next line asserts it.
        road.press_all(state(), {shift('L')});
        ASSERT_EQ(state().view(), ViewMode::Lineage);
        road.frame(state());
        std::vector<std::string> labels;
        std::multiset<std::string> relations;
        for (const std::string& row : inside(road.last_frame())) {
            const std::size_t tag = row.find("[run] ");
            // Skips rows without a run tag, and the status row, which alone starts with a space
            // before its tag.
            if (tag == std::string::npos || row.rfind(" [run] ", 0) == 0) continue;  // not the status row
            // 6 is the length of "[run] ", so label is everything after the tag.
            std::string label = row.substr(tag + 6);
            // Child rows start with the connector at column 0 and must end in "  (relation)".
            if (row.rfind(child_mark, 0) == 0) {
                const std::size_t open = label.rfind("  (");
                ASSERT_NE(open, std::string::npos) << "no relation: " << row;
                ASSERT_EQ(label.back(), ')') << "a relation cut: " << row;
                // In "x  (derived_from)", open points at the two spaces: +3 skips "  (", and the
                // length drops those 3 characters and the ")".
                relations.insert(label.substr(open + 3, label.size() - open - 4));
                label.resize(open);
            }
            labels.push_back(label);
        }
        // 4 parents and 4 children.
        ASSERT_EQ(labels.size(), 8u);
        EXPECT_EQ(relations, (std::multiset<std::string>{"derived_from", "derived_from", "fine_tuned_from",
                                                         "fine_tuned_from"}));
        std::string all;
        for (const std::string& l : labels) all += "\n  " + l;
        // Each pair is compared, so any two rows shortened to the same text fail and are reported
        // by index.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                EXPECT_NE(labels[i], labels[j]) << "rows " << i << " and " << j << " read the same:" << all;
            }
        }
    }
}

// Runs of one name in two experiments alike but for their ends: each label puts its
// experiment in front, and a row too narrow for the whole label gives up the experiment's part
// before the run's. At every width from 20 to 70 columns, a root's label shows whole where it
// fits its room beside its tag, else keeps the run's part whole wherever that fits beside a
// "…" and the word that tells the experiments apart, and reads as its own node's label and no
// other's.
TEST_F(LineageViewTest, ALabelGivesUpItsExperimentsPartBeforeItsRuns) {
    // The two experiments differ only in their last word, and the runs differ only in their seed.
    const std::vector<std::string> experiments = {"temperature_sweep_alpha", "temperature_sweep_bravo"};
    int edge_id = 0;
    for (std::size_t e = 0; e < experiments.size(); ++e) {
        const std::string experiment = fmt::format("e{}", e);
        store.add_experiment(experiment, experiments[e]);
        // Seed 1 and seed 2 in each experiment, with display names seed_0001 and seed_0002.
        for (int seed = 1; seed <= 2; ++seed) {
            store.add_run(fmt::format("{}-s{}", experiment, seed), experiment, "completed",
                          fmt::format("2024-03-0{}T00:00:00Z", 2 * e + seed), fmt::format("seed_{:04}", seed));
        }
        store.exec(fmt::format("INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, "
                               "created_at) VALUES ({}, 'run', '{}-s1', 'run', '{}-s2', 'derived_from', '2024-04-01')",
                               edge_id++, experiment, experiment));
    }
    start();
    KeyRoad road;
    road.press_all(state(), {shift('L')});
    ASSERT_EQ(state().view(), ViewMode::Lineage);
    // Whole labels of all nodes, each the experiment name, "/", and the run name.
    std::vector<std::string> full;  // every node's whole label
    for (const LineageNode& node : state().lineage_nodes) full.push_back(node.label);
    // The two seed-1 runs are the only roots, each the parent of its experiment's seed 2.
    const std::vector<std::string> roots = {experiments[0] + "/seed_0001", experiments[1] + "/seed_0001"};
    for (const std::string& root : roots) ASSERT_NE(std::find(full.begin(), full.end(), root), full.end()) << root;
    const std::string own = "/seed_0001";
    // The two root rows are the only rows that start with the tag.
    for (std::uint16_t width = 20; width <= 70; ++width) {
        SCOPED_TRACE(fmt::format("{} x 8", width));
        road.resize(width, 8);
        road.frame(state());
        // Width 20 gives a room of 12. A root label such as "temperature_sweep_alpha/seed_0001" is
        // 33 columns, so it fits whole only from width 41.
        const std::size_t room = width - 2u - 6u;  // inside the borders, beside "[run] "
        std::vector<std::string> shown;
        for (const std::string& row : inside(road.last_frame())) {
            if (row.rfind("[run] ", 0) == 0) shown.push_back(row.substr(6));
        }
        ASSERT_EQ(shown.size(), roots.size());
        for (std::size_t k = 0; k < roots.size(); ++k) {
            const std::string& label = shown[k];
            // Whole labels are expected whenever they fit the room.
            if (text::display_width(roots[k]) <= room) {
                EXPECT_EQ(label, roots[k]) << "fits its room of " << room;
                continue;
            }
            // Where "…alpha/seed_0001" fits, the run's part stays beside what tells the
            // experiments apart.
            if (room >= 1 + 5 + own.size()) {
                // Runs only when the room reaches 1 + 5 + 10 = 16, from width 24 on: enough for
                // "…alpha/seed_0001".
                EXPECT_TRUE(label.ends_with(own)) << "the run's part lost: " << label;
            }
            // The shortened label must still read as its own node's label.
            EXPECT_TRUE(test_support::reads_as(label, roots[k])) << label;
            const auto i = static_cast<std::size_t>(std::find(full.begin(), full.end(), roots[k]) - full.begin());
            // The node's index in full is taken so that, once the room reaches the narrowest width
            // that identifies it among all labels, the label is also checked against every other
            // node's label.
            if (room < test_support::narrowest_identifying_width(full, i)) continue;
            for (const std::string& other : full) {
                if (other == roots[k]) continue;
                EXPECT_FALSE(test_support::reads_as(label, other)) << label << " reads as " << other;
            }
        }
    }
}

// r1 led to a model and a run the store no longer has.
class LineageJumpTest : public ::testing::Test, public UiFixture {
public:
    // Seeds the store before start(), so the app loads these rows. m1 is a model with no edge,
    // ghost and gone are lineage endpoints with no store rows, and e2 is archived.
    void SetUp() override {
        store.add_experiment("e1", "vision");
        store.add_experiment("e2", "old");
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e2'");
        store.add_run("r1", "e1", "completed", "2024-01-01T00:00:00Z", "base");
        store.add_run("r2", "e1", "completed", "2024-01-02T00:00:00Z", "child");
        store.add_run("r3", "e2", "completed", "2024-01-03T00:00:00Z", "relic");
        store.exec("INSERT INTO models (id, name, version, artifact_path, created_at) VALUES "
                   "('m1', 'alpha', '1', 'models/a', '2024-01-01'), ('m2', 'beta', '2', 'models/b', '2024-01-02')");
        store.exec("INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
                   "('run', 'r1', 'model', 'm2', 'produced', '1'), ('run', 'r1', 'run', 'r2', 'teacher', '2'), "
                   "('experiment', 'e2', 'run', 'r3', 'forked', '3'), ('run', 'r1', 'model', 'ghost', 'produced', '4'), "
                   "('run', 'r1', 'run', 'gone', 'teacher', '5')");
        AppState& s = start();
        // Lineage is loaded explicitly, and the load must succeed before the view opens on it.
        ASSERT_TRUE(s.load_lineage_data().ok());
        s.open_full_screen(ViewMode::Lineage);
    }
    // Finds a node's index by kind text and id. On a miss it records a failure and returns 0, so
    // the test goes on.
    std::size_t node(const std::string& kind, const std::string& id) {
        const auto& nodes = state().lineage_nodes;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].kind.text() == kind && nodes[i].id == id) return i;
        }
        ADD_FAILURE() << kind << ":" << id;
        return 0;
    }
    // Sets the cursor, then presses Enter.
    AppAction enter(std::size_t cursor) {
        state().lineage_cursor = cursor;
        return view.handle_event(AppEvent::key_event(key(KeyCode::Enter)), state());
    }

    LineageView view{Theme{}};
};

TEST_F(LineageJumpTest, AModelOpensTheRegistryOnIt) {
    AppState& s = state();
    // A stale registry cursor must be replaced by m2's row.
    s.registry_cursor = 7;
    EXPECT_EQ(enter(node("model", "m2")), AppAction::none());
    EXPECT_EQ(s.view(), ViewMode::Registry);
    ASSERT_LT(s.registry_cursor, s.models.size());
    EXPECT_EQ(s.models[s.registry_cursor].id, "m2");

    // A model the registry does not list: the registry on its first row.
    s.open_full_screen(ViewMode::Lineage);
    // A nonzero cursor, so the reset to row 0 is visible.
    s.registry_cursor = 1;
    enter(node("model", "ghost"));
    EXPECT_EQ(s.view(), ViewMode::Registry);
    EXPECT_EQ(s.registry_cursor, 0u);
}

TEST_F(LineageJumpTest, ARunIsSelectedInTheExplorer) {
    AppState& s = state();
    // Nonzero scrolls must be reset by the jump.
    s.summary_scroll = 4;
    s.info_scroll = 5;
    enter(node("run", "r2"));
    EXPECT_EQ(s.view(), ViewMode::Explorer);
    EXPECT_EQ(s.focus(), Focus::Detail);
    ASSERT_NE(s.current_experiment(), nullptr);
    EXPECT_EQ(s.current_experiment()->id, "e1");
    ASSERT_NE(s.current_run(), nullptr);
    EXPECT_EQ(s.current_run()->id, "r2");
    EXPECT_EQ(s.summary_scroll, 0);
    EXPECT_EQ(s.info_scroll, 0);
    // The tree follows on the next frame, and the summary is the new experiment's.
    EXPECT_EQ(s.pending_select, std::optional<std::string>("e1"));
    // The summary already names e1's experiment "vision", while pending_select defers the tree's
    // own move to the next frame.
    ASSERT_NE(s.selection_summary.leaf(), nullptr);
    EXPECT_EQ(s.selection_summary.leaf()->name, "vision");
}

TEST_F(LineageJumpTest, ARunOfAHiddenExperimentSwitchesWithoutChangingTheSelection) {
    AppState& s = state();
    // r3 belongs to e2, archived in SetUp. The jump still switches view and focus but selects
    // nothing.
    enter(node("run", "r3"));
    EXPECT_EQ(s.view(), ViewMode::Explorer);
    EXPECT_EQ(s.focus(), Focus::Detail);
    EXPECT_EQ(s.current_experiment(), nullptr);
    EXPECT_EQ(s.current_run(), nullptr);
}

TEST_F(LineageJumpTest, NodesThatLeadNowhereChangeNothing) {
    AppState& s = state();
    struct Case {
        const char* name;
        std::size_t cursor;
    };
    // node() runs here, before the loop, while the view is still open on the lineage.
    const std::vector<Case> cases = {
        {"a run the store no longer has", node("run", "gone")},
        {"an experiment", node("experiment", "e2")},
        {"a cursor past the nodes", s.lineage_nodes.size()},
        {"a cursor far past the nodes", static_cast<std::size_t>(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enter(c.cursor), AppAction::none());
        EXPECT_EQ(s.view(), ViewMode::Lineage);
        EXPECT_EQ(s.focus(), Focus::Tree);
        EXPECT_EQ(s.current_experiment(), nullptr);
        // The cursor is kept as it was, even when it is far past the nodes.
        EXPECT_EQ(s.lineage_cursor, c.cursor);
    }
}

}  // namespace
}  // namespace quillet
