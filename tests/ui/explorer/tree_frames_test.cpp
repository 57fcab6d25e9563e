// The tree through the whole dispatch and draw, over a sweep's store (names alike but for their
// middles): what a frame shows after each change the tree's rows depend on is what a fresh
// start shows in the same state, and each name takes the room its own row leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/session.h"
#include "shell/startup.h"
#include "support/sweep_store.h"
#include "text/width.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;

const std::string kRoot = test_support::kSweepRoot;
std::string under_root(std::string_view name) { return kRoot + "/" + std::string(name); }
const std::string kLeafPath = under_root(test_support::kSweepLeaf);
const std::string kSim18 = "sim-child-18-long-horizon-rollout";

struct Size {
    std::uint16_t width, height;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class TreeFrames : public ::testing::Test, public UiFixture {
public:
    void SetUp() override { test_support::add_sweep(store); }

    // A start as the program makes it, at `size`: the store's session.json restored.
    void begin(Size size) {
        start();
        restore_selection(state(), Session::load(store.dir()));
        road.emplace();
        road->resize(size.width, size.height);
    }
    // The frame drawn now. The notification is dropped first: a confirmation shows only after
    // the key that posts it, and a fresh start has none.
    tui::Buffer frame() {
        state().notification.reset();
        road->frame(state());
        return road->last_frame();
    }
    void press(const std::vector<tui::KeyEvent>& keys) { road->press_all(state(), keys); }

    std::optional<KeyRoad> road;
};

// Two frames alike, cell by cell (symbols and styles); the screens printed when not.
void expect_same_frame(const tui::Buffer& got, const tui::Buffer& fresh) {
    ASSERT_EQ(got.area(), fresh.area());
    EXPECT_EQ(got.rows(), fresh.rows());
    for (std::uint16_t y = 0; y < got.area().height; ++y) {
        for (std::uint16_t x = 0; x < got.area().width; ++x) {
            if (*got.cell(x, y) == *fresh.cell(x, y)) continue;
            ADD_FAILURE() << "the cell at " << x << "," << y << " differs from a fresh start's";
            return;
        }
    }
}

// A change on a running screen, and the session of a fresh start that shows the same state
// without having drawn the one before.
struct ChangeCase {
    const char* change;
    std::function<void(TreeFrames&)> store_rows;  // in the store before either start
    std::vector<tui::KeyEvent> keys;              // to the state before the change
    std::function<void(TreeFrames&)> make_change;
    Session fresh;
    std::optional<Size> fresh_size = std::nullopt;  // when the change resized the screen
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.change; }

Session session(std::optional<std::string> path, std::vector<std::string> marks = {}, bool archived = false) {
    Session s;
    s.experiment_path = std::move(path);
    s.marked_runs = std::move(marks);
    s.show_archived = archived;
    return s;
}

const tui::KeyEvent kRight = key(KeyCode::Right);
// From nothing selected: the root, opened, and its first child (the sweep's leaf) selected.
const std::vector<tui::KeyEvent> kOntoLeaf = {ch('j'), kRight};
// On to the leaf sim-child-18, below the sweep's leaf and its two parents.
const std::vector<tui::KeyEvent> kOntoSim18 = {ch('j'), kRight, ch('j'), ch('j'), ch('j')};

void press_keys(TreeFrames& t, std::vector<tui::KeyEvent> keys) { t.press(keys); }
void tick(TreeFrames& t) { t.road->tick(t.state()); }

std::vector<ChangeCase> change_cases() {
    const auto resize = [](Size to) { return [to](TreeFrames& t) { t.road->resize(to.width, to.height); }; };
    const auto keys = [](std::vector<tui::KeyEvent> k) { return [k](TreeFrames& t) { press_keys(t, k); }; };
    const auto archived_child = [](TreeFrames& t) {
        t.store.add_experiment("e-001", under_root("temperature_value_001_cosine_warmup_linear"), "e-root",
                               "2024-01-01T12:00:00Z");
        t.store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-001'");
    };
    return {
        {"the screen narrows", nullptr, kOntoLeaf, resize({60, 20}), session(kLeafPath), Size{60, 20}},
        {"the screen widens", nullptr, kOntoLeaf, resize({200, 50}), session(kLeafPath), Size{200, 50}},
        {"a row is selected, and every row takes the highlight column", nullptr, {}, keys({ch('j')}), session(kRoot)},
        {"a row opens", nullptr, {ch('j')}, keys({kRight}), session(kLeafPath)},
        {"a row closes", nullptr, kOntoLeaf, keys({key(KeyCode::Left), key(KeyCode::Esc)}), session(kRoot)},
        {"a run is marked", nullptr, kOntoSim18, keys({ch(' ')}), session(under_root(kSim18), {"r-sim-18"})},
        {"a run is unmarked", nullptr,
         [] {
             auto k = kOntoSim18;
             k.push_back(ch(' '));
             return k;
         }(),
         keys({ch(' ')}), session(under_root(kSim18))},
        {"another process renames an experiment", nullptr, kOntoLeaf,
         [](TreeFrames& t) {
             t.store.exec("UPDATE experiments SET name = 'cls_v2' WHERE id = 'e-cls'");
             tick(t);
         },
         session(kLeafPath)},
        {"another process adds an experiment", nullptr, kOntoLeaf,
         [](TreeFrames& t) {
             t.store.add_experiment("e-009", under_root("temperature_value_009_cosine_warmup_linear"), "e-root",
                                    "2024-03-01T00:00:00Z");
             tick(t);
         },
         session(kLeafPath)},
        {"archived experiments are shown", archived_child, kOntoLeaf, keys({shift('H')}),
         session(kLeafPath, {}, true)},
    };
}

class TreeFramesAfterAChange : public TreeFrames,
                               public ::testing::WithParamInterface<std::tuple<ChangeCase, Size>> {};

TEST_P(TreeFramesAfterAChange, EqualAFreshStartsFrame) {
    const auto& [c, size] = GetParam();
    if (c.store_rows) c.store_rows(*this);
    begin(size);
    press(c.keys);
    frame();
    c.make_change(*this);
    const tui::Buffer changed = frame();

    ASSERT_TRUE(c.fresh.write(store.dir()));
    begin(c.fresh_size.value_or(size));
    expect_same_frame(changed, frame());
}

INSTANTIATE_TEST_SUITE_P(Changes, TreeFramesAfterAChange,
                         ::testing::Combine(::testing::ValuesIn(change_cases()),
                                            ::testing::Values(Size{80, 24}, Size{60, 20}, Size{120, 40})));

// ---------------------------------------------------------------------------------------
// Each name in its own row's room

// A row of the tree as the program lays it out: the highlight column, two blanks per depth,
// the mark and the icon, then the name.
struct TreeRow {
    std::string name;
    std::size_t depth;
    bool marked;
    bool parent;
};

const char* const kBranchIcon = "\uE706 ";
const char* const kLeafIcon = "\U000F0668 ";

// The sweep's rows with its root open; sim-child-18 and cls marked.
std::vector<TreeRow> sweep_rows() {
    return {
        {kRoot, 0, false, true},
        {test_support::kSweepLeaf, 1, false, false},
        {test_support::kSweepParents[0], 1, false, true},
        {test_support::kSweepParents[1], 1, false, true},
        {kSim18, 1, true, false},
        {"sim-child-118-long-horizon-rollout", 1, false, false},
        {"cls", 0, true, false},
        {"d\u00e9tection", 0, false, false},
    };
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// At every width from 60 to 200 columns (a tree panel of 18 to 60), resized one column at a
// time, with two rows marked: a name that fits the room its own row leaves after its depth,
// mark and icon shows whole, whatever its siblings' marks; one that does not is cut to that
// room, and the root's children that are cut read apart wherever each has room for a part
// of its own.
TEST_F(TreeFrames, EachNameTakesTheRoomOfItsOwnRow) {
    ASSERT_TRUE(session(under_root(kSim18), {"r-sim-18", "r-cls-1"}).write(store.dir()));
    const std::vector<TreeRow> expected = sweep_rows();
    begin({60, 30});
    for (std::uint16_t width = 60; width <= 200; ++width) {
        SCOPED_TRACE(fmt::format("{} columns", width));
        road->resize(width, 30);
        const tui::Buffer screen = frame();
        const std::string top = screen.row_text(0);
        const std::size_t right = text::display_width(std::string_view(top).substr(0, top.find("\u256e")));
        ASSERT_LT(right, width);
        const std::size_t inside = right - 1;
        std::vector<std::string> cut_children;
        bool children_have_room = true;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const TreeRow& row = expected[k];
            const auto y = static_cast<std::uint16_t>(k + 1);
            const std::string lead = std::string(row.marked ? "\u25cf " : "") + (row.parent ? kBranchIcon : kLeafIcon);
            const std::size_t name_at = 3 + 2 * row.depth + text::display_width(lead);
            const std::size_t room = inside > name_at ? inside - name_at : 0;
            const std::string drawn = trimmed(cells_text(screen, y, 1, static_cast<std::uint16_t>(right)));
            const std::string head(text::prefix_by_width(drawn, name_at));
            EXPECT_EQ(trimmed(head.substr(text::prefix_by_width(head, name_at - text::display_width(lead)).size())),
                      trimmed(lead))
                << drawn;
            const std::string name = drawn.substr(head.size());
            if (text::display_width(row.name) <= room) {
                EXPECT_EQ(name.substr(0, row.name.size()), row.name) << "fits its room of " << room << ": " << drawn;
                continue;
            }
            EXPECT_LE(text::display_width(name), room) << drawn;
            EXPECT_NE(name.find("\u2026"), std::string::npos) << "cut, and says so: " << drawn;
            if (row.depth == 1) {
                cut_children.push_back(name);
                children_have_room = children_have_room && room >= 8;
            }
        }
        if (!children_have_room) continue;
        for (std::size_t a = 0; a < cut_children.size(); ++a) {
            for (std::size_t b = a + 1; b < cut_children.size(); ++b) {
                EXPECT_NE(cut_children[a], cut_children[b]) << "two children read alike";
            }
        }
    }
}

}  // namespace
}  // namespace quillet
