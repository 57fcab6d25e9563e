/*
 * Drives TreePanel against the small store built in TreeTest::SetUp. It covers drawn rows with
 * their highlight column, indentation, marks, icons and child counts, and how counts and names are
 * cut at narrow widths. It also covers archived and model rows, duplicate ids, cycles, a
 * 12,000-deep chain, scrolling with j and k, and a parameterised table of keys. Most tests call
 * start(), adjust the state or tree_state, then draw or press. press always draws first, because
 * the panel's key handling works on the rows of its last draw.
 */
#include "ui/explorer/tree.h"

#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>

#include "ui/common/theme.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::TreePath;

// Icon prefixes as drawn before a name, each with its trailing blank: kBranch on a parent row with
// shown children, kLeaf on a row without them, kModel on a model-type parent, as the tests below
// check.
const char* const kBranch = "\uE706 ";
const char* const kLeaf = "\U000F0668 ";
const char* const kModel = "\U000F0295 ";

// vision (e1) with mnist (e2: runs r1 finished, r2 running), cifar (e3: run r3) and an
// archived old (e4); nlp (e5) without runs; ghost (e6) whose parent is not in the store.
class TreeTest : public ::testing::Test, public UiFixture {
public:
    // The timestamps set creation order, and the rows below come in that order: vision before nlp,
    // mnist before cifar. ghost is loaded but never drawn, since its parent id names no stored
    // experiment. old is loaded only when archived experiments are shown.
    void SetUp() override {
        store.add_experiment("e1", "vision", std::nullopt, "2024-01-01T00:00:01Z");
        store.add_experiment("e2", "vision/mnist", "e1", "2024-01-01T00:00:02Z");
        store.add_experiment("e3", "vision/cifar", "e1", "2024-01-01T00:00:03Z");
        store.add_experiment("e4", "vision/old", "e1", "2024-01-01T00:00:04Z");
        store.add_experiment("e5", "nlp", std::nullopt, "2024-01-01T00:00:05Z");
        store.add_experiment("e6", "ghost", "missing", "2024-01-01T00:00:06Z");
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e4'");
        store.add_run("r1", "e2", "completed", "2024-02-01T00:00:00Z", "first");
        // r1's end date is later than r2's start, which puts r1 first in the run picker case
        // below.
        store.exec("UPDATE runs SET ended_at = '2024-02-05T00:00:00Z' WHERE id = 'r1'");
        store.add_run("r2", "e2", "running", "2024-02-03T00:00:00Z", "second");
        store.add_run("r3", "e3", "completed", "2024-02-02T00:00:00Z");
    }

    // Draws the panel into a w by h screen, border rows included, and keeps the rows as text in
    // last; the default 40x8 leaves six inner rows.
    std::vector<std::string> draw(std::uint16_t w = 40, std::uint16_t h = 8) {
        last = draw_view(panel, w, h).rows();
        return last;
    }
    // Keys act on the rows of the last draw, as in the program: draw, then handle.
    AppAction press(const tui::KeyEvent& k) {
        draw();
        return panel.handle_key(k, state());
    }

    TreePanel panel{Theme{}};
    std::vector<std::string> last;
};

TEST_F(TreeTest, RowsShowIconsMarksCountsAndSelection) {
    start();
    state().marked_runs = {"r3"};
    // Marking r3 marks its experiment, cifar, once the marked experiments are derived again from
    // the marked runs.
    state().refresh_marked_experiments();
    state().pending_select = "e2";
    // Opens vision and selects mnist, then clears the request.
    panel.apply_pending_select(state());
    EXPECT_FALSE(state().pending_select);
    const auto rows = draw();
    EXPECT_EQ(rows[0].rfind("\u256d 1 Experiments \u2500", 0), 0u) << rows[0];
    // Once any row is selected, every row starts with a three-column highlight column: blanks
    // here, ">> " on the selected row. vision's count of 2 covers mnist and cifar only, since old
    // is archived and hidden.
    EXPECT_EQ(rows[1].rfind(std::string("\u2502   ") + kBranch + "vision [2]", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind(std::string("\u2502>>   ") + kLeaf + "mnist", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3].rfind(std::string("\u2502     \u25cf ") + kLeaf + "cifar", 0), 0u) << rows[3];
    EXPECT_EQ(rows[4].rfind(std::string("\u2502   ") + kLeaf + "nlp", 0), 0u) << rows[4];
    // The orphan is nowhere; the archived child is hidden.
    for (const auto& r : rows) {
        EXPECT_EQ(r.find("ghost"), std::string::npos);
        EXPECT_EQ(r.find("old"), std::string::npos);
    }
    // "[2]" is dim; the selected row is highlighted.
    const auto count_col = static_cast<std::uint16_t>(1 + 3 + 2 + 7);
    EXPECT_EQ(buffer.cell(count_col, 1)->symbol, "[");
    EXPECT_EQ(buffer.cell_style(count_col, 1).fg, Theme{}.accent_dim);
    // Column 2 lies inside the highlight column of mnist's row.
    EXPECT_EQ(buffer.cell_style(2, 2).bg, Theme{}.highlight_style.bg);
}

TEST_F(TreeTest, NothingSelectedHasNoHighlightColumn) {
    start();
    const auto rows = draw();
    // With no selection there is no highlight column, so the icon follows the border directly.
    EXPECT_EQ(rows[1].rfind(std::string("\u2502") + kBranch + "vision [2]", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind(std::string("\u2502") + kLeaf + "nlp", 0), 0u) << rows[2];
}

// A row too narrow for its name and its child count gives up the count before it cuts the
// name; a name is cut to the room its own row leaves at its depth after its mark and icon,
// which stay whole. mnist is selected (the highlight column on every row), vision open,
// cifar marked.
TEST_F(TreeTest, ACountGivesWayBeforeANameIsCutAndTheMarkStays) {
    // One panel width and the expected text of two rows, vision's and cifar's.
    struct Case {
        std::uint16_t width;
        std::string vision, cifar;  // the rows, from the left border to the text's end
    };
    const std::string marked_leaf = std::string("\u25cf ") + kLeaf;
    // Width 17 leaves 15 inner columns: 3 highlight, 2 icon and the 10 of "vision [2]" exactly. At
    // 16 one column is missing, so the count goes and the name stays whole. At 14, cifar's row
    // spends 3 highlight, 2 indent, 2 mark and 2 icon, leaving 3 columns: two letters and the
    // ellipsis. At 10 the 8 inner columns end right after cifar's icon, whose trailing blank is
    // trimmed.
    const std::vector<Case> cases = {
        {17, std::string("   ") + kBranch + "vision [2]", "     " + marked_leaf + "cifar"},
        {16, std::string("   ") + kBranch + "vision", "     " + marked_leaf + "cifar"},
        {14, std::string("   ") + kBranch + "vision", "     " + marked_leaf + "ci\u2026"},
        {10, std::string("   ") + kBranch + "vi\u2026", "     \u25cf \U000F0668"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        start();
        state().marked_runs = {"r3"};
        state().refresh_marked_experiments();
        state().pending_select = "e2";
        panel.apply_pending_select(state());
        const auto rows = draw(c.width, 6);
        // Cuts the row before its right border, drops the left border (three bytes in UTF-8) and
        // trims trailing blanks.
        const auto inside = [&](std::size_t y) {
            std::string row(text::prefix_by_width(rows[y], static_cast<std::size_t>(c.width - 1)).substr(3));
            while (!row.empty() && row.back() == ' ') row.pop_back();
            return row;
        };
        EXPECT_EQ(inside(1), c.vision);
        EXPECT_EQ(inside(3), c.cifar);
    }
}

TEST_F(TreeTest, ArchivedRowsAndModelIcons) {
    // vision becomes an archived model renamed v; cifar becomes a model as well.
    store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e1'");
    store.exec("UPDATE experiments SET node_type = 'model' WHERE id IN ('e1', 'e3')");
    store.exec("UPDATE experiments SET name = 'v' WHERE id = 'e1'");
    start();
    state().show_archived = true;
    (void)state().refresh_experiments();
    state().marked_runs = {"r3"};
    state().refresh_marked_experiments();
    // Nothing is selected, so no row has a highlight column; vision is opened by hand to show its
    // children.
    panel.tree_state.open({"e1"});
    const auto rows = draw(50, 8);
    // An archived parent: one dim span, no child count; its children still show.
    EXPECT_EQ(rows[1].rfind(std::string("\u2502") + kModel + "v (archived)", 0), 0u) << rows[1];
    // Column 1, the first cell after the border, lies inside the dim span.
    EXPECT_EQ(buffer.cell_style(1, 1).fg, Theme{}.accent_dim);
    // A model without children keeps the leaf icon.
    EXPECT_EQ(rows[3].rfind(std::string("\u2502  \u25cf ") + kLeaf + "cifar", 0), 0u) << rows[3];
    EXPECT_EQ(rows[4].rfind(std::string("\u2502  ") + kLeaf + "old (archived)", 0), 0u) << rows[4];
}

TEST_F(TreeTest, DuplicateIdsDropSubtreesOrTheWholePanel) {
    start();
    // Another process stored a second child with mnist's id under vision.
    Experiment dup = state().experiments[1];
    dup.name = "twin";
    state().experiments.push_back(dup);
    auto rows = draw();
    // Row 1 is nlp: vision's row and everything under it are gone, because two of its children
    // share an id.
    EXPECT_EQ(rows[1].rfind(std::string("\u2502") + kLeaf + "nlp", 0), 0u) << rows[1];

    Experiment root_dup = state().experiments[0];
    root_dup.parent_id.reset();
    // Two roots with the same id leave nothing drawn at all, not even the border.
    state().experiments = {state().experiments[0], root_dup};
    rows = draw();
    for (const auto& r : rows) EXPECT_EQ(r, std::string(40, ' '));
}

TEST_F(TreeTest, BorderFollowsFocus) {
    start();
    for (auto [focus, color] : {std::pair{Focus::Tree, Theme{}.border_focused}, std::pair{Focus::Detail, Theme{}.border},
                                std::pair{Focus::Selection, Theme{}.border}}) {
        // back_to_explorer sets the focus. Only tree focus gives the focused border colour, read
        // from the top-left corner cell.
        state().back_to_explorer(focus);
        draw();
        EXPECT_EQ(buffer.cell_style(0, 0).fg, color);
    }
}

TEST_F(TreeTest, EmptyListDrawsTheBlockOnly) {
    // A store with no experiments, rendered through render directly instead of draw.
    test_support::TempStore empty;
    auto created = AppState::create(empty.open_db(), empty.dir());
    ASSERT_TRUE(created);
    Screen s(30, 4);
    panel.render(s.frame, s.buf.area(), *created);
    EXPECT_EQ(s.buf.row_text(0).rfind("\u256d 1 Experiments \u2500", 0), 0u);
    // The inner row is blank between the two border cells: 30 columns minus 2.
    EXPECT_EQ(s.buf.row_text(1), "\u2502" + std::string(28, ' ') + "\u2502");
}

TEST_F(TreeTest, PendingSelectThreeLevelsDeep) {
    // e7 sits two levels under vision, so reaching it must open two rows.
    store.add_experiment("e7", "vision/mnist/deep", "e2", "2024-01-01T00:00:07Z");
    start();
    state().pending_select = "e7";
    panel.apply_pending_select(state());
    EXPECT_EQ(panel.tree_state.selected(), (TreePath{"e1", "e2", "e7"}));
    EXPECT_TRUE(panel.tree_state.is_open({"e1"}));
    EXPECT_TRUE(panel.tree_state.is_open({"e1", "e2"}));
    EXPECT_FALSE(state().pending_select);
    EXPECT_FALSE(state().selected_experiment());  // the requester sets the selection itself
}

// 12,000 experiments, each the child of the one before, under the root nlp (as another
// process might have stored them), the deepest a leaf.
constexpr std::size_t kChainDepth = 12'000;
std::string chain_id(std::size_t i) { return "c" + std::to_string(i); }

// Adds the chain to the loaded experiments only. Each link is active, so none is hidden, and c0
// hangs under nlp.
void add_chain_under_nlp(AppState& state) {
    for (std::size_t i = 0; i < kChainDepth; ++i) {
        Experiment e;
        e.id = chain_id(i);
        e.name = "step" + std::to_string(i);
        e.path = e.name;
        e.parent_id = i == 0 ? "e5" : chain_id(i - 1);
        e.status = ExperimentStatus(ExperimentStatusKind::Active);
        state.experiments.push_back(std::move(e));
    }
}

TEST_F(TreeTest, AChainTwelveThousandDeepDrawsOpensAndMoves) {
    start();
    add_chain_under_nlp(state());
    auto rows = draw(60, 8);
    // Closed, nlp counts its one direct child, not the 12,000 below it.
    EXPECT_EQ(rows[2].rfind(std::string("\u2502") + kBranch + "nlp [1]", 0), 0u) << rows[2];

    const std::string deepest = chain_id(kChainDepth - 1);
    state().pending_select = deepest;
    panel.apply_pending_select(state());
    const TreePath bottom = panel.tree_state.selected();
    // The path holds nlp and every link of the chain: 12,001 ids.
    ASSERT_EQ(bottom.size(), kChainDepth + 1);
    EXPECT_EQ(bottom.front(), "e5");
    EXPECT_EQ(bottom.back(), deepest);
    // Scrolled to the bottom: the selected leaf is on the last row, cut by its indentation.
    rows = draw(60, 8);
    EXPECT_EQ(rows[6].rfind("\u2502>>  ", 0), 0u) << rows[6];
    EXPECT_EQ(rows[5].rfind("\u2502    ", 0), 0u) << rows[5];

    // k moves up one row, to the leaf's parent, and syncs the state's selected experiment.
    press(tui::KeyEvent::character(U'k'));
    EXPECT_EQ(panel.tree_state.selected(), TreePath(bottom.begin(), bottom.end() - 1));
    ASSERT_TRUE(state().selected_experiment());
    EXPECT_EQ(state().experiments[*state().selected_experiment()].id, chain_id(kChainDepth - 2));
    // After this one Left the selection is one level higher and the row it left is closed, so the
    // next j lands back on that closed row, now the last one.
    press(tui::KeyEvent::key(KeyCode::Left));
    EXPECT_EQ(panel.tree_state.selected().size(), kChainDepth - 1);
    EXPECT_FALSE(panel.tree_state.is_open(TreePath(bottom.begin(), bottom.end() - 1)));
    press(tui::KeyEvent::character(U'j'));
    EXPECT_EQ(panel.tree_state.selected().size(), kChainDepth) << "the closed row is the last one now";
}

// j from the last row drawn scrolls at once, k from the first likewise: the highlighted row
// (">> " and the selected experiment's name) is on screen after every key, in panels down
// to one row inside the borders.
TEST_F(TreeTest, JAndKPastTheEdgesKeepTheHighlightedRowDrawn) {
    // Ten more roots created after nlp, so the root rows are vision (closed), nlp, and row00 to
    // row09.
    for (int i = 0; i < 10; ++i) {
        store.add_experiment(fmt::format("x{}", i), fmt::format("row{:02}", i), std::nullopt,
                             fmt::format("2024-01-02T00:00:{:02}Z", i));
    }
    start();
    for (const std::uint16_t inner : {1, 2, 3, 6}) {
        SCOPED_TRACE(fmt::format("{} rows inside", inner));
        // Each height starts from a fresh tree state: vision closed, nothing selected.
        panel.tree_state = tui::TreeState{};
        // The two extra rows are the borders; at one inner row only a single experiment is visible
        // at a time.
        const auto h = static_cast<std::uint16_t>(inner + 2);
        // Draws at this height and calls handle_key directly, because press would draw at the
        // default height and the key would scroll for that one instead.
        const auto step = [&](char32_t k) {
            draw(40, h);
            panel.handle_key(ch(k), state());
            const auto rows = draw(40, h);
            ASSERT_TRUE(state().selected_experiment());
            const std::string& name = state().experiments[*state().selected_experiment()].name;
            std::vector<std::string> highlighted;
            for (const auto& r : rows) {
                if (r.find(">> ") != std::string::npos) highlighted.push_back(r);
            }
            // Exactly one row carries the highlight, and it shows the selected experiment's name.
            ASSERT_EQ(highlighted.size(), 1u) << name << ": " << testing::PrintToString(rows);
            EXPECT_NE(highlighted[0].find(name), std::string::npos) << highlighted[0];
        };
        // vision (closed), nlp, row00 … row09: 12 rows.
        for (int i = 0; i < 12; ++i) step(U'j');
        // The first j selects vision; the other eleven walk down to row09.
        EXPECT_EQ(state().experiments[*state().selected_experiment()].name, "row09");
        for (int i = 0; i < 11; ++i) step(U'k');
        EXPECT_EQ(state().experiments[*state().selected_experiment()].name, "vision");
    }
}

TEST_F(TreeTest, RepeatedIdsNeitherLoopNorMultiply) {
    start();
    // A store without unique ids: a root z with a child also called z (whose children are
    // z's children again), and a second child of vision named like mnist's child.
    const auto add = [&](const char* id, const char* name, std::optional<std::string> parent) {
        // Pushes an active experiment straight into the loaded list, so ids need not be unique.
        Experiment e;
        e.id = id;
        e.name = name;
        e.parent_id = std::move(parent);
        e.status = ExperimentStatus(ExperimentStatusKind::Active);
        state().experiments.push_back(std::move(e));
    };
    add("z", "outer", std::nullopt);
    add("z", "inner", "z");
    add("k", "kid", "e2");
    add("e2", "mnist again", "e3");
    // Opens both z rows and vision, mnist and cifar, so any repeated id's children would be drawn
    // if the walk expanded them again.
    panel.tree_state.open({"z"});
    panel.tree_state.open({"z", "z"});
    panel.tree_state.open({"e1"});
    panel.tree_state.open({"e1", "e2"});
    panel.tree_state.open({"e1", "e3"});
    // Rows: vision, mnist, kid, cifar, mnist again, nlp, outer, inner. mnist again has id e2, but
    // kid is not repeated under it. inner has z's id but is drawn as a leaf, so the walk neither
    // loops nor multiplies.
    const auto rows = draw(50, 12);
    std::vector<std::string> names;
    for (const auto& r : rows) {
        for (const char* name : {"outer", "inner", "kid", "mnist again"}) {
            if (r.find(name) != std::string::npos) names.emplace_back(name);
        }
    }
    // The children of an id show under its first row only.
    EXPECT_EQ(names, (std::vector<std::string>{"kid", "mnist again", "outer", "inner"}));
    EXPECT_NE(rows[8].find(std::string(kLeaf) + "inner"), std::string::npos) << rows[8];
}

TEST_F(TreeTest, PendingSelectOnACycleEnds) {
    start();
    // x → y → x: never reachable from a root, so it is not drawn; the walk up still ends.
    for (auto [id, parent] : {std::pair{"x", "y"}, std::pair{"y", "x"}}) {
        Experiment e;
        e.id = id;
        e.name = id;
        e.parent_id = parent;
        e.status = ExperimentStatus(ExperimentStatusKind::Active);
        state().experiments.push_back(e);
    }
    state().pending_select = "x";
    panel.apply_pending_select(state());
    // Walking up from x finds y, then x again, and stops: the path is y then x.
    EXPECT_EQ(panel.tree_state.selected(), (TreePath{"y", "x"}));
    // That path is no drawn row, so no row carries the highlight.
    for (const auto& r : draw()) EXPECT_EQ(r.find(">>"), std::string::npos) << r;
}

// (state, key) → state: each case starts from a fresh store, applies the set-up keys and
// then the key under test, drawing before every key.
struct KeyCase {
    const char* what;
    // Runs after start() and before any key; may be null.
    std::function<void(TreeTest&)> setup;
    // Pressed in order, each after a draw.
    std::vector<tui::KeyEvent> keys;
    // Receives the action returned by the last key only.
    std::function<void(TreeTest&, const AppAction&)> check;
};

// Names the case by its description in failure output.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class TreeKeyTest : public TreeTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TreeKeyTest, Applies) {
    start();
    const auto& c = GetParam();
    if (c.setup) c.setup(*this);
    AppAction action;
    for (const auto& k : c.keys) action = press(k);
    c.check(*this, action);
}

// Opens every proper prefix of the path so its row is drawn, then selects it. Only the tree state
// changes; the state's selected experiment is not synced.
void select_path(TreeTest& t, TreePath path) {
    for (std::size_t n = 1; n < path.size(); ++n) t.panel.tree_state.open(TreePath(path.begin(), path.begin() + n));
    t.panel.tree_state.select(std::move(path));
}

// No modifiers, for the key-release case.
const auto kNoMods = tui::KeyModifiers::None;

// Parameter names are the case index, since the descriptions contain blanks.
INSTANTIATE_TEST_SUITE_P(
    KeyTable, TreeKeyTest,
    ::testing::Values(
        KeyCase{"k with nothing selected selects the last row", nullptr, {ch('k')},
                [](TreeTest& t, const AppAction& a) {
                    // With nothing selected, k goes to the last drawn row; vision is closed, so
                    // that is nlp.
                    EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e5"});
                    EXPECT_EQ(t.state().selected_experiment(), 3u);  // e4 is archived and not loaded
                    EXPECT_EQ(a, AppAction::none());
                }},
        KeyCase{"j with nothing selected selects the first row, then syncs", nullptr, {key(KeyCode::Down)},
                [](TreeTest& t, const AppAction&) {
                    EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e1"});
                    // j selects vision, index 0 of the loaded experiments, and as vision has
                    // children the summary takes the parent form.
                    EXPECT_EQ(t.state().selected_experiment(), 0u);
                    EXPECT_NE(t.state().selection_summary.parent(), nullptr);
                }},
        KeyCase{"k on the first row and j on the last change nothing", nullptr, {ch('j'), ch('k'), ch('j'), ch('j'), ch('j')},
                [](TreeTest& t, const AppAction&) { EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e5"}); }},
        KeyCase{"moving onto a leaf loads its summary and preview, resetting the scrolls",
                [](TreeTest& t) {
                    t.panel.tree_state.open({"e1"});
                    t.panel.tree_state.select({"e1"});
                    // A scroll left over, which moving onto mnist must reset.
                    t.state().summary_scroll = 7;
                },
                {ch('j')},
                [](TreeTest& t, const AppAction&) {
                    EXPECT_EQ(t.panel.tree_state.selected(), (TreePath{"e1", "e2"}));
                    // mnist's two runs are loaded, with no run selected yet.
                    EXPECT_EQ(t.state().runs.size(), 2u);
                    EXPECT_FALSE(t.state().selected_run());
                    ASSERT_NE(t.state().selection_summary.leaf(), nullptr);
                    EXPECT_EQ(t.state().summary_scroll, 0);
                }},
        KeyCase{"Esc on an open root closes it", [](TreeTest& t) { select_path(t, {"e1", "e2"}); t.panel.tree_state.select({"e1"}); },
                {key(KeyCode::Esc)},
                [](TreeTest& t, const AppAction&) {
                    // Esc closes the open root and keeps it selected.
                    EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e1"});
                    EXPECT_FALSE(t.panel.tree_state.is_open({"e1"}));
                }},
        KeyCase{"Esc on a closed root selects nothing and shows the overview",
                [](TreeTest& t) { t.panel.tree_state.select({"e5"}); TreePanel::sync_selection({"e5"}, t.state()); },
                {key(KeyCode::Esc)},
                [](TreeTest& t, const AppAction&) {
                    // The set-up synced nlp into the state. Esc on this already closed root clears
                    // the selection and the runs and returns the summary to the overview.
                    EXPECT_TRUE(t.panel.tree_state.selected().empty());
                    EXPECT_FALSE(t.state().selected_experiment());
                    EXPECT_TRUE(t.state().runs.empty());
                    EXPECT_NE(t.state().selection_summary.overview(), nullptr);
                }},
        KeyCase{"Left on a root does nothing", [](TreeTest& t) { t.panel.tree_state.open({"e1"}); t.panel.tree_state.select({"e1"}); },
                {key(KeyCode::Left)},
                [](TreeTest& t, const AppAction&) {
                    // Left on a root keeps it open and selected. No sync follows, since the set-up
                    // changed only the tree state.
                    EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e1"});
                    EXPECT_TRUE(t.panel.tree_state.is_open({"e1"}));
                    EXPECT_FALSE(t.state().selected_experiment());
                }},
        KeyCase{"Left on a child selects its parent", [](TreeTest& t) { select_path(t, {"e1", "e3"}); },
                {key(KeyCode::Left)},
                [](TreeTest& t, const AppAction&) {
                    EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e1"});
                    // Left goes to the parent, vision, synced as index 0.
                    EXPECT_EQ(t.state().selected_experiment(), 0u);
                }},
        KeyCase{"Enter on a parent only opens it", [](TreeTest& t) { t.panel.tree_state.select({"e1"}); },
                {key(KeyCode::Enter)},
                [](TreeTest& t, const AppAction& a) {
                    // Enter only opens a parent: no action, and focus stays on the tree.
                    EXPECT_TRUE(t.panel.tree_state.is_open({"e1"}));
                    EXPECT_EQ(a, AppAction::none());
                    EXPECT_EQ(t.state().focus(), Focus::Tree);
                }},
        KeyCase{"Enter on a leaf without runs opens the detail without a run", nullptr, {ch('k'), key(KeyCode::Enter)},
                [](TreeTest& t, const AppAction& a) {
                    // k selects nlp, the last row and a leaf without runs; Enter then shows the
                    // detail view with no run.
                    EXPECT_EQ(a, AppAction::none());
                    EXPECT_EQ(t.state().view(), ViewMode::Detail);
                    EXPECT_EQ(t.state().focus(), Focus::Detail);
                    EXPECT_FALSE(t.state().selected_run());
                }},
        KeyCase{"Right on a leaf opens its runs with the newest selected", [](TreeTest& t) { select_path(t, {"e1", "e2"}); },
                {key(KeyCode::Right)},
                [](TreeTest& t, const AppAction& a) {
                    EXPECT_EQ(a, AppAction::none());
                    EXPECT_EQ(t.state().view(), ViewMode::Detail);
                    // mnist is experiment 1, and run 1 of its two loaded runs is selected.
                    EXPECT_EQ(t.state().selected_experiment(), 1u);
                    EXPECT_EQ(t.state().selected_run(), 1u);
                    EXPECT_EQ(t.state().focus(), Focus::Detail);
                }},
        KeyCase{"Right on an open parent selects its first child",
                [](TreeTest& t) { t.panel.tree_state.open({"e1"}); t.panel.tree_state.select({"e1"}); },
                {key(KeyCode::Right)},
                [](TreeTest& t, const AppAction&) { EXPECT_EQ(t.panel.tree_state.selected(), (TreePath{"e1", "e2"})); }},
        KeyCase{"Right on a closed parent opens it and selects its first child",
                [](TreeTest& t) { t.panel.tree_state.select({"e1"}); },
                {key(KeyCode::Right)},
                [](TreeTest& t, const AppAction& a) {
                    EXPECT_EQ(t.panel.tree_state.selected(), (TreePath{"e1", "e2"}));
                    EXPECT_TRUE(t.panel.tree_state.is_open({"e1"}));
                    EXPECT_EQ(t.state().selected_experiment(), 1u);  // synced: vision/mnist
                    EXPECT_EQ(t.state().runs.size(), 2u);
                    EXPECT_EQ(a, AppAction::none());
                }},
        KeyCase{"Right on the last closed parent also goes to its first child",
                [](TreeTest& t) {
                    // nlp gains a child in the store and the experiments are reloaded, so the last
                    // row, nlp, is now a closed parent.
                    t.store.add_experiment("e8", "nlp/bert", "e5", "2024-01-01T00:00:08Z");
                    ASSERT_TRUE(t.state().refresh_experiments().ok());
                    t.panel.tree_state.select({"e5"});
                },
                {key(KeyCode::Right)},
                [](TreeTest& t, const AppAction&) { EXPECT_EQ(t.panel.tree_state.selected(), (TreePath{"e5", "e8"})); }},
        KeyCase{"Tab picks the last run and focuses the detail", [](TreeTest& t) { select_path(t, {"e1", "e2"}); },
                {ch('j'), ch('k'), key(KeyCode::Tab)},
                [](TreeTest& t, const AppAction&) {
                    // j and k move off mnist and back, so the state follows the tree before Tab;
                    // Tab then picks run 1, the last of mnist's runs.
                    EXPECT_EQ(t.state().focus(), Focus::Detail);
                    EXPECT_EQ(t.state().selected_run(), 1u);
                }},
        KeyCase{"BackTab with marks focuses the selection window",
                [](TreeTest& t) {
                    // A marked run and a placed selection window give BackTab somewhere to go.
                    t.state().marked_runs = {"r1"};
                    test_support::place_selection_window(t.state());
                },
                {key(KeyCode::BackTab, tui::KeyModifiers::Shift)},
                [](TreeTest& t, const AppAction&) { EXPECT_EQ(t.state().focus(), Focus::Selection); }},
        KeyCase{"Space on a one-run leaf marks and unmarks without a message", [](TreeTest& t) { select_path(t, {"e1", "e3"}); },
                {ch(' ')},
                [](TreeTest& t, const AppAction&) {
                    // cifar's only run is marked, and cifar with it; a second Space unmarks it,
                    // again without a notification.
                    EXPECT_EQ(t.state().marked_runs, std::vector<std::string>{"r3"});
                    EXPECT_TRUE(t.state().marked_experiments.count("e3"));
                    t.press(ch(' '));
                    EXPECT_TRUE(t.state().marked_runs.empty());
                    EXPECT_FALSE(t.state().notification);
                }},
        KeyCase{"Space past the compare limit warns and marks nothing",
                [](TreeTest& t) {
                    select_path(t, {"e1", "e3"});
                    // Six marked ids fill the limit; they need not exist in the store.
                    t.state().marked_runs = {"a", "b", "c", "d", "e", "f"};
                },
                {ch(' ')},
                [](TreeTest& t, const AppAction&) {
                    EXPECT_EQ(t.state().marked_runs.size(), 6u);
                    ASSERT_TRUE(t.state().notification);
                    EXPECT_EQ(t.state().notification->message, "Max 6 runs for compare");
                    EXPECT_EQ(t.state().notification->level, NotificationLevel::Warn);
                }},
        KeyCase{"Space on a leaf with several runs opens the picker, newest first",
                [](TreeTest& t) {
                    // r2 is archived in the store and already marked, so the picker lists both of
                    // mnist's runs with r2 already chosen.
                    t.store.exec("UPDATE runs SET status = 'archived' WHERE id = 'r2'");
                    select_path(t, {"e1", "e2"});
                    t.state().marked_runs = {"r2"};
                },
                {ch(' ')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().run_picker);
                    EXPECT_EQ(t.state().run_picker->title, "mnist");
                    ASSERT_EQ(t.state().run_picker->runs.size(), 2u);
                    // r1 ended on the 5th, r2 (archived, still offered) started on the 3rd.
                    EXPECT_EQ(t.state().run_picker->runs[0].id, "r1");
                    EXPECT_EQ(t.state().run_picker->selected, std::vector<std::string>{"r2"});
                }},
        KeyCase{"Space on a parent does nothing", [](TreeTest& t) { t.panel.tree_state.select({"e1"}); }, {ch(' ')},
                [](TreeTest& t, const AppAction&) {
                    // A parent has no runs: no picker opens and nothing is marked.
                    EXPECT_FALSE(t.state().run_picker);
                    EXPECT_TRUE(t.state().marked_runs.empty());
                }},
        KeyCase{"c with one marked run does nothing", [](TreeTest& t) { t.state().marked_runs = {"r1"}; }, {ch('c')},
                [](TreeTest& t, const AppAction& a) {
                    // One marked run is not enough for c: the view stays the explorer and no
                    // message appears.
                    EXPECT_EQ(a, AppAction::none());
                    EXPECT_FALSE(t.state().notification);
                    EXPECT_EQ(t.state().view(), ViewMode::Explorer);
                }},
        KeyCase{"d with two marked runs opens the diff", [](TreeTest& t) { t.state().marked_runs = {"r1", "r3"}; }, {ch('d')},
                [](TreeTest& t, const AppAction& a) {
                    // Two marked runs open the diff view at scroll 0.
                    EXPECT_EQ(a, AppAction::none());
                    EXPECT_EQ(t.state().view(), ViewMode::Diff);
                    ASSERT_TRUE(t.state().compare);
                    EXPECT_EQ(t.state().compare->scroll, 0);
                }},
        KeyCase{"x asks to delete the selected experiment", [](TreeTest& t) { t.panel.tree_state.select({"e1"}); }, {ch('x')},
                [](TreeTest& t, const AppAction&) {
                    // The confirmation carries the experiment's id and, as its label, its name.
                    ASSERT_TRUE(t.state().delete_confirm);
                    EXPECT_EQ(t.state().delete_confirm->kind, DeleteKind::Experiment);
                    EXPECT_EQ(t.state().delete_confirm->id, "e1");
                    EXPECT_EQ(t.state().delete_confirm->label, "vision");
                }},
        KeyCase{"x on a parent says its descendants go too", [](TreeTest& t) { t.panel.tree_state.select({"e1"}); },
                {ch('x')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().delete_confirm);
                    EXPECT_TRUE(t.state().delete_confirm->with_descendants);
                }},
        KeyCase{"x on a leaf with runs says its descendants go too", [](TreeTest& t) { select_path(t, {"e1", "e2"}); },
                {ch('x')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().delete_confirm);
                    // mnist has no child experiments, but its runs count as descendants.
                    EXPECT_EQ(t.state().delete_confirm->id, "e2");
                    EXPECT_TRUE(t.state().delete_confirm->with_descendants);
                }},
        KeyCase{"x on a leaf without runs asks the short question", [](TreeTest& t) { t.panel.tree_state.select({"e5"}); },
                {ch('x')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().delete_confirm);
                    EXPECT_EQ(t.state().delete_confirm->id, "e5");
                    // nlp has neither child experiments nor runs.
                    EXPECT_FALSE(t.state().delete_confirm->with_descendants);
                }},
        KeyCase{"x on a leaf whose only run is archived says it goes",
                [](TreeTest& t) {
                    // r9 goes into the store after start(); even an archived run counts.
                    t.store.add_run("r9", "e5", "archived", "2024-03-01T00:00:00Z");
                    t.panel.tree_state.select({"e5"});
                },
                {ch('x')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().delete_confirm);
                    EXPECT_TRUE(t.state().delete_confirm->with_descendants);
                }},
        KeyCase{"x on a leaf whose only child is hidden says it goes",
                [](TreeTest& t) {
                    // e7 is archived and never shows in the tree, yet it still counts as a
                    // descendant of nlp.
                    t.store.add_experiment("e7", "nlp/old", "e5", "2024-01-01T00:00:07Z");
                    t.store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e7'");
                    t.panel.tree_state.select({"e5"});
                },
                {ch('x')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().delete_confirm);
                    EXPECT_TRUE(t.state().delete_confirm->with_descendants);
                }},
        KeyCase{"Shift+A asks to archive an active experiment", [](TreeTest& t) { test_support::select_experiment_at(t.state(), 0); },
                {shift('A')},
                [](TreeTest& t, const AppAction&) {
                    // Index 0 is vision, which is active.
                    ASSERT_TRUE(t.state().archive_confirm);
                    EXPECT_EQ(t.state().archive_confirm->name, "vision");
                }},
        KeyCase{"Shift+U on an active experiment does nothing", [](TreeTest& t) { test_support::select_experiment_at(t.state(), 0); },
                {shift('U')}, [](TreeTest& t, const AppAction&) { EXPECT_FALSE(t.state().notification); }},
        KeyCase{"Shift+H shows archived experiments, again hides them", nullptr, {shift('H')},
                [](TreeTest& t, const AppAction&) {
                    // Showing archived loads 6 experiments, counting old and ghost (loaded but
                    // never drawn); hiding goes back to 5.
                    EXPECT_TRUE(t.state().show_archived);
                    EXPECT_EQ(t.state().experiments.size(), 6u);
                    EXPECT_EQ(t.state().notification->message, "Showing archived");
                    t.press(shift('H'));
                    EXPECT_EQ(t.state().notification->message, "Hiding archived");
                    EXPECT_EQ(t.state().experiments.size(), 5u);
                }},
        KeyCase{"after Shift+H the selection still names the highlighted experiment",
                [](TreeTest& t) {
                    // An archived root created first: showing it moves every other row down.
                    t.store.add_experiment("e0", "attic", std::nullopt, "2023-01-01T00:00:00Z");
                    // attic is older than every other experiment, so once shown it is the first
                    // root. j j selects nlp before Shift+H; after the rows move, the selection and
                    // the archive request still name e5.
                    t.store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e0'");
                    (void)t.state().refresh_experiments();
                },
                {ch('j'), ch('j'), shift('H'), shift('A')},
                [](TreeTest& t, const AppAction&) {
                    EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e5"});
                    ASSERT_NE(t.state().current_experiment(), nullptr);
                    EXPECT_EQ(t.state().current_experiment()->id, "e5");
                    ASSERT_TRUE(t.state().archive_confirm);
                    EXPECT_EQ(t.state().archive_confirm->id, "e5");
                }},
        KeyCase{"Shift+U unarchives the selected archived experiment",
                [](TreeTest& t) {
                    t.state().show_archived = true;
                    (void)t.state().refresh_experiments();
                    // With archived experiments loaded, index 3 is old, e4.
                    test_support::select_experiment_at(t.state(), 3);
                },
                {shift('U')},
                [](TreeTest& t, const AppAction&) {
                    EXPECT_EQ(t.state().notification->message, "Experiment unarchived");
                    // The store's row itself goes back to active.
                    EXPECT_EQ(t.store.query_text("SELECT status FROM experiments WHERE id = 'e4'"), "active");
                }},
        KeyCase{"Shift+U whose write fails reports the failure",
                [](TreeTest& t) {
                    t.state().show_archived = true;
                    (void)t.state().refresh_experiments();
                    test_support::select_experiment_at(t.state(), 3);
                    // Updates to the experiments table fail from here on, so the unarchive write
                    // fails.
                    t.make_updates_fail("experiments");
                },
                {shift('U')},
                [](TreeTest& t, const AppAction&) {
                    ASSERT_TRUE(t.state().notification);
                    EXPECT_EQ(t.state().notification->level, NotificationLevel::Error);
                    EXPECT_EQ(t.state().notification->message.rfind("Unarchive failed: ", 0), 0u)
                        << t.state().notification->message;
                }},
        KeyCase{"a key release moves like a press", nullptr,
                {tui::KeyEvent{KeyCode::Char, U'j', 0, kNoMods, tui::KeyEventKind::Release}},
                [](TreeTest& t, const AppAction&) { EXPECT_EQ(t.panel.tree_state.selected(), TreePath{"e1"}); }},
        KeyCase{"q quits; with Ctrl it falls through", nullptr, {ch('q', tui::KeyModifiers::Control)},
                [](TreeTest& t, const AppAction& a) {
                    // Ctrl+q is not the quit key; plain q returns the quit action.
                    EXPECT_EQ(a, AppAction::none());
                    EXPECT_EQ(t.press(ch('q')), AppAction::quit());
                }},
        KeyCase{"a capital binding needs exactly Shift", [](TreeTest& t) { test_support::select_experiment_at(t.state(), 0); },
                {ch('A', tui::KeyModifiers::Shift | tui::KeyModifiers::Control)},
                [](TreeTest& t, const AppAction&) { EXPECT_FALSE(t.state().archive_confirm); }}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillet
