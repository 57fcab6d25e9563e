// Every view that shows a parent reads the same whether the program finds each child's
// subtree by sorting the store's experiments or by the statements that test the subtree on
// every pair of child and experiment: one store built twice, in UTF-8 (whose paths the
// program sorts) and in UTF-16 (for which it runs the statements), both driven key by key
// through the whole dispatch, row by row down the tree with every parent opened, then with
// archived experiments shown, row by row back up; every frame of the one equals the other's.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/child_tree_store.h"
#include "support/sweep_store.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using test_support::TempStore;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

struct Running {
    explicit Running(const TempStore& store, std::uint16_t width, std::uint16_t height) {
        auto created = AppState::create(store.open_db(), store.dir());
        if (!created) ADD_FAILURE() << created.error().report();
        state.emplace(std::move(created.value()));
        road.resize(width, height);
        road.tick(*state);
    }
    std::optional<AppState> state;
    ui_test::KeyRoad road;
};

struct StoreCase {
    const char* name;
    std::function<void(const TempStore&)> fill;
};

std::string numbered(const std::vector<std::string>& rows) {
    std::string all;
    for (std::size_t y = 0; y < rows.size(); ++y) all += fmt::format("{:>3} {}\n", y, rows[y]);
    return all;
}

TEST(ParentReadsScreens, EveryFrameOfATreeWalkReadsAsWithTheStatements) {
    const std::vector<StoreCase> stores = {
        {"the end-to-end fixture", [](const TempStore& s) { s.exec(test_support::e2e_fixture_sql()); }},
        {"the sweep", [](const TempStore& s) { test_support::add_sweep(s); }},
        {"a generated tree of names that begin with one another",
         [](const TempStore& s) { (void)test_support::add_child_tree(s, test_support::kChildTreeShapes[0]); }},
    };
    struct Size {
        std::uint16_t width, height;
    };
    for (const StoreCase& c : stores) {
        SCOPED_TRACE(c.name);
        const TempStore sorted;
        const TempStore statements = TempStore::utf16();
        c.fill(sorted);
        c.fill(statements);
        ASSERT_EQ(statements.query_text("PRAGMA encoding"), "UTF-16le");
        for (const Size size : {Size{80, 24}, Size{120, 40}}) {
            SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
            Running a(sorted, size.width, size.height);
            Running b(statements, size.width, size.height);
            std::size_t frames = 0, parent_pages = 0;
            std::set<std::string> opened;
            const auto press = [&](const tui::KeyEvent& k) {
                a.road.press_all(*a.state, {k});
                b.road.press_all(*b.state, {k});
            };
            // Compares the two screens; false once they differ (the walk stops there).
            const auto same_screens = [&]() {
                const std::vector<std::string> shown = a.road.screen(*a.state);
                const std::vector<std::string> expected = b.road.screen(*b.state);
                ++frames;
                if (a.state->selection_summary.parent()) ++parent_pages;
                if (shown == expected) return true;
                const Experiment* at = a.state->current_experiment();
                ADD_FAILURE() << "on " << (at ? at->path : std::string("nothing")) << " the screen reads:\n"
                              << numbered(shown) << "and with the statements:\n"
                              << numbered(expected);
                return false;
            };
            // Down the tree, each parent opened onto its first child, until j moves no more.
            const auto walk = [&](const tui::KeyEvent& step, bool open_parents) {
                for (std::size_t guard = 0; guard < 2'000; ++guard) {
                    if (!same_screens()) return false;
                    const Experiment* at = a.state->current_experiment();
                    const std::string id = at ? at->id : "";
                    if (open_parents && at && a.state->has_loaded_children(id) && opened.insert(id).second) {
                        press(key(tui::KeyCode::Right));
                        continue;
                    }
                    press(step);
                    const Experiment* next = a.state->current_experiment();
                    if ((next ? next->id : "") == id) return true;
                }
                ADD_FAILURE() << "the walk did not end";
                return false;
            };
            press(ch('j'));
            if (!walk(ch('j'), true)) continue;
            press(shift('H'));  // archived experiments shown
            if (!walk(ch('k'), false)) continue;
            EXPECT_GE(parent_pages, 2u) << "of " << frames << " frames";
        }
    }
}

}  // namespace
}  // namespace quillet
