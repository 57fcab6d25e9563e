// The scope of a TODO item: the kind each stored text names, and the text kept as it was,
// whatever the tracker wrote.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "model.h"
#include "support/temp_store.h"

namespace {

using quillet::TodoScope;
using quillet::TodoScopeKind;

struct Case {
    std::string text;
    TodoScopeKind kind;
};

const std::vector<Case> kCases = {
    {"global", TodoScopeKind::Global}, {"experiment", TodoScopeKind::Experiment},
    {"run", TodoScopeKind::Run},       {"Global", TodoScopeKind::Other},
    {"run ", TodoScopeKind::Other},    {"exp", TodoScopeKind::Other},
    {"team", TodoScopeKind::Other},    {"", TodoScopeKind::Other},
    {"\u00e9quipe", TodoScopeKind::Other},
};

TEST(TodoScope, TheTextNamesItsKindAndStaysUnchanged) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const TodoScope scope = TodoScope::from_text(c.text);
        EXPECT_EQ(scope.kind(), c.kind);
        EXPECT_EQ(scope.text(), c.text);
        EXPECT_EQ(scope.is_global(), c.kind == TodoScopeKind::Global);
        EXPECT_EQ(scope.is_experiment(), c.kind == TodoScopeKind::Experiment);
        EXPECT_EQ(scope.is_run(), c.kind == TodoScopeKind::Run);
        if (c.kind != TodoScopeKind::Other) {
            EXPECT_EQ(TodoScope(c.kind), scope);
        }
    }
    EXPECT_EQ(TodoScope(TodoScopeKind::Other).text(), "");
    EXPECT_NE(TodoScope::from_text("team"), TodoScope::from_text("Team"));
}

// Every scope comes back from the store byte for byte with its kind, and a scope read and
// written back as a new item's is stored as it was read.
TEST(TodoScope, ReadsAndWritesKeepEveryText) {
    test_support::TempStore store;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        store.exec("INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) VALUES ('t" +
                   std::to_string(i) + "', '" + kCases[i].text + "', NULL, 'c', 0, 0, '2024-01-01T00:00:0" +
                   std::to_string(i) + "Z')");
    }
    const quillet::Db db = store.open_db();
    auto todos = db.list_todos(std::nullopt, std::nullopt);
    ASSERT_TRUE(todos.ok()) << todos.error().message();
    ASSERT_EQ(todos->size(), kCases.size());
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE(kCases[i].text);
        const TodoScope& scope = (*todos)[i].scope_type;
        EXPECT_EQ(scope.text(), kCases[i].text);
        EXPECT_EQ(scope.kind(), kCases[i].kind);
        ASSERT_TRUE(quillet::Db::add_todo(store.db_path(), "copy " + std::to_string(i), 0, scope, std::nullopt).ok());
        EXPECT_EQ(store.query_text("SELECT scope_type FROM todos WHERE content = 'copy " + std::to_string(i) + "'"),
                  kCases[i].text);
    }
}

}  // namespace
