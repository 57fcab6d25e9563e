// Views drawn into a main area only two rows tall: the block's border is all that fits, and
// nothing is drawn over its bottom edge.
#include <gtest/gtest.h>

#include <functional>

#include "ui/compare/compare_fixture.h"
#include "ui/compare/compare.h"
#include "ui/compare/diff.h"
#include "ui/lineage/lineage.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

TEST(SmallFrames, AnInnerAreaOfNoRowsGetsNothingDrawnIntoIt) {
    struct Case {
        const char* view;
        std::function<void(tui::Frame&, tui::Rect, AppState&)> render;
    };
    const std::vector<Case> cases = {
        {"compare", [](tui::Frame& f, tui::Rect a, AppState& s) { ui_test::render_measured(CompareView{Theme{}}, f, a, s); }},
        {"diff", [](tui::Frame& f, tui::Rect a, AppState& s) { ui_test::render_measured(DiffView{Theme{}}, f, a, s); }},
        {"lineage without data",
         [](tui::Frame& f, tui::Rect a, AppState& s) { ui_test::render_measured(LineageView{Theme{}}, f, a, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ui_test::UiFixture fx;
        AppState& state = fx.start();
        state.compare = CompareData{};
        state.compare->runs = {ui_test::run_data("a"), ui_test::run_data("b")};
        ui_test::Screen screen(40, 2);
        c.render(screen.frame, screen.buf.area(), state);
        std::string bottom = "\u2570";
        for (int i = 0; i < 38; ++i) bottom += "\u2500";
        bottom += "\u256f";
        EXPECT_EQ(screen.buf.row_text(1), bottom);
    }
}

}  // namespace
}  // namespace quillet
