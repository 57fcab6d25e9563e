// A list with a cursor keeps the cursor's row on screen in the very frame drawn after the
// terminal shrinks, with no key pressed in between: the tree, the full-screen lists and
// every popup list. Each road is taken key by key through the whole dispatch, at 80 x 40,
// with the cursor on the list's last row.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/common/theme.h"
#include "ui/screen/scroll_road.h"

namespace {

using namespace quillet;
using namespace quillet::ui_test;
using tui::KeyCode;

constexpr int kItems = 30;  // TODO items, models and lineage children

// The row whose cells drawn on the highlight's background hold `text`.
std::optional<std::uint16_t> highlighted_row(const tui::Buffer& buf, const std::string& text) {
    const tui::Color background = *Theme{}.highlight_style.bg;
    for (std::uint16_t y = buf.area().y; y < buf.area().bottom(); ++y) {
        std::string lit;
        for (std::uint16_t x = buf.area().x; x < buf.area().right(); ++x) {
            if (buf.cell(x, y)->bg == background) lit += buf.cell(x, y)->symbol;
        }
        if (lit.find(text) != std::string::npos) return y;
    }
    return std::nullopt;
}

void add_todos(const ScrollRoad& t) {
    std::string sql = "INSERT INTO todos (id, scope_type, content, created_at) VALUES ";
    for (int i = 1; i <= kItems; ++i) {
        sql += fmt::format("{}('t{:02}', 'global', 'todo {:02}', '2024-03-01T00:00:{:02}Z')", i > 1 ? ", " : "", i, i, i);
    }
    t.store.exec(sql);
}

void add_models(const ScrollRoad& t) {
    std::string sql = "INSERT INTO models (id, name, version, artifact_path, created_at) VALUES ";
    for (int i = 1; i <= kItems; ++i) {
        sql += fmt::format("{}('m{:02}', 'model-{:02}', '1', 'a/{:02}', '2024-03-01')", i > 1 ? ", " : "", i, i, i);
    }
    t.store.exec(sql);
}

// A dataset that led to runs c01 .. c30.
void add_lineage(const ScrollRoad& t) {
    std::string sql = "INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES ";
    for (int i = 1; i <= kItems; ++i) {
        sql += fmt::format("{}('dataset', 'data', 'run', 'c{:02}', 'fed', '2024-03-01T00:00:{:02}Z')", i > 1 ? ", " : "",
                           i, i);
    }
    t.store.exec(sql);
}

struct ShrinkCase {
    const char* name;
    std::function<void(ScrollRoad&)> to_last_row;  // at 80 x 40
    std::string cursor;                            // a text of the cursor's row
    // The screen it shrinks to, low enough that the cursor's row lay below its last row:
    // 60 x 20, or lower for the popups that keep their size there.
    std::uint16_t width = 60, height = 20;
};

TEST(CursorRow, TheFrameAfterTheTerminalShrinksShowsTheCursorRow) {
    const std::vector<ShrinkCase> cases = {
        {"tree", [](ScrollRoad& t) { t.press(shift('G')); }, fmt::format("z{:02}", kOtherRoots - 1)},
        {"TODO list",
         [](ScrollRoad& t) {
             add_todos(t);
             t.press(shift('T'));
             t.press_times(ch('j'), kItems);
         },
         fmt::format("todo {:02}", kItems)},
        {"model registry",
         [](ScrollRoad& t) {
             add_models(t);
             t.press_all({shift('M'), shift('G')});
         },
         fmt::format("model-{:02}", kItems)},
        {"lineage",
         [](ScrollRoad& t) {
             add_lineage(t);
             t.press_all({shift('L'), shift('G')});
         },
         fmt::format("c{:02}", kItems)},
        {"search hits",
         [](ScrollRoad& t) {
             t.press_all({ch('/'), ch('z')});
             ASSERT_EQ(t.state().search->results.size(), 20u);  // the first 20 of z00 .. z29
             t.press_times(key(KeyCode::Down), 20);
         },
         "z19"},
        {"tag picker",
         [](ScrollRoad& t) {
             for (int i = 1; i <= 12; ++i) t.state().config.tags.definitions.push_back(TagDef{fmt::format("tag-{:02}", i), "blue"});
             t.onto_newest_run();
             t.press(ch('t'));
             ASSERT_TRUE(t.state().tag_picker.has_value());
             t.press_times(key(KeyCode::Down), 12);
         },
         "tag-12", 60, 10},
        {"TODO scope picker",
         [](ScrollRoad& t) {
             t.press_all({shift('T'), shift('E'), ch('a')});
             ASSERT_TRUE(t.state().todo_scope_picker.has_value());
             t.press(shift('G'));
         },
         fmt::format("z{:02}", kOtherRoots - 1), 60, 10},
        {"run picker",
         [](ScrollRoad& t) {
             t.press_all({ch('j'), ch(' ')});
             ASSERT_TRUE(t.state().run_picker.has_value());
             t.press(shift('G'));
         },
         "run-00"},
        {"run browser",
         [](ScrollRoad& t) {
             t.press_all({ch('j'), ch('r')});
             ASSERT_TRUE(t.state().run_browser.has_value());
             t.press(shift('G'));
         },
         "run-00"},
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollRoad t;
        t.road.resize(80, 40);
        c.to_last_row(t);
        if (::testing::Test::HasFatalFailure()) return;
        t.road.frame(t.state());
        const std::optional<std::uint16_t> before = highlighted_row(t.road.last_frame(), c.cursor);
        if (!before) {
            ADD_FAILURE() << c.cursor << " not highlighted\n" << t.drawn();
            continue;
        }
        EXPECT_GE(*before, c.height) << "the cursor's row fits the small screen where it was";

        t.road.resize(c.width, c.height);
        t.road.frame(t.state());
        EXPECT_TRUE(highlighted_row(t.road.last_frame(), c.cursor).has_value())
            << c.cursor << " not highlighted\n" << t.drawn();
    }
}

}  // namespace
