// A number, version, date or key hint cut at the edge of its column or panel ends in "…", so
// that it never reads as a whole one; each is reached key by key at 60 x 20, the size where
// they were cut to texts that read whole ("1.0.1" for 1.0.10-release-candidate). A section's
// rule, which leaves nothing out that reads, is clipped plainly instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

// One leaf "temperature" of two runs whose losses, 0 and 127567.8674, have the std
// 63783.9337, and a model of its first run.
class CutMarks : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-t", "temperature");
        store.add_run("r1", "e-t", "completed", "2024-02-01T00:00:00Z", "cosine");
        store.add_run("r2", "e-t", "completed", "2024-02-02T00:00:00Z", "linear");
        store.add_metric("r1", "loss", 1, 0.0);
        store.add_metric("r2", "loss", 1, 127567.8674);
        store.exec(
            "INSERT INTO models (id, name, version, run_id, artifact_path, created_at) VALUES "
            "('m1', 'resnet', '1.0.10-release-candidate', 'r1', 'models/net.pt', '2024-03-04T00:00:00Z')");
        start();
    }
};

TEST_F(CutMarks, ACutNumberVersionDateOrKeyHintEndsInTheMark) {
    struct Case {
        const char* what;
        std::vector<tui::KeyEvent> keys;
        std::string row_holding;  // a text of the row looked at
        std::string shown;        // what the row shows of the cut text, its mark included
    };
    const std::vector<Case> cases = {
        {"the registry's version", {shift('M')}, "resnet", " 1.0.\u2026 "},
        // The registry's created date is the row's value: the names give way to it.
        {"the registry's created date shows whole", {shift('M')}, "resnet", " 2024-03-04\u2502"},
        {"the run browser's key hints", {ch('j'), key(KeyCode::Enter), ch('r')}, "x delete", "x delete  \u2026\u256f"},
        // The values stand under the name, and are still wider than the pane.
        {"the summary's min and max at the panel's edge", {ch('j')}, "mean:", "[0.0000,\u2026\u2502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ui_test::KeyRoad road;
        road.resize(60, 20);
        road.press_all(state(), c.keys);
        const std::vector<std::string> rows = road.screen(state());
        std::string found;
        for (const std::string& row : rows) {
            if (row.find(c.row_holding) != std::string::npos) found = row;
        }
        ASSERT_FALSE(found.empty()) << c.row_holding;
        EXPECT_NE(found.find(c.shown), std::string::npos) << found;
    }
}

// A section's rule is the exception: cut at the edge of its panel it is clipped plainly, as
// it leaves nothing out that reads.
TEST_F(CutMarks, ARuleCutAtAnEdgeIsClippedPlainly) {
    struct Case {
        const char* what;
        std::vector<tui::KeyEvent> keys;
        std::uint16_t width;
        std::string heading;  // the row above the rule
    };
    const std::vector<Case> cases = {
        {"the dashboard's Runs rule, 33 columns inside its panel", {ch('j')}, 50, "  Runs"},
        {"the compare view's Pivot Table rule, 34 columns inside", {ch('c')}, 36, "  Pivot Table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        state().marked_runs = {"r1", "r2"};
        state().marks_changed();
        ui_test::KeyRoad road;
        road.resize(c.width, 20);
        road.press_all(state(), c.keys);
        road.frame(state());
        const std::vector<std::string> rows = ui_test::right_panel_rows(road.last_frame());
        std::size_t at = 0;
        while (at < rows.size() && rows[at].rfind(c.heading, 0) != 0) ++at;
        ASSERT_LT(at + 1, rows.size()) << c.heading;
        const std::size_t inner = text::display_width(rows[at + 1]);
        ASSERT_LT(inner, 39u) << "the rule is not cut";
        EXPECT_EQ(rows[at + 1], "  " + ui_test::dashes(inner - 2));
    }
}

}  // namespace
}  // namespace quillet
