#pragma once
// A store for the TODO view's tests: a parent "p" with the leaves "p/a" and "p/b", a root
// leaf "solo", three runs (one named, one without a name, one whose experiment is gone) and
// the TODO items a test adds with add_todo.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "ui/todo/todo.h"
#include "ui/ui_fixture.h"

namespace quillet::ui_test {

class TodoFixture : public ::testing::Test, public UiFixture {
public:
    void SetUp() override {
        store.add_experiment("e-p", "p");
        store.add_experiment("e-a", "p/a", "e-p", "2024-01-02T00:00:00Z");
        store.add_experiment("e-b", "p/b", "e-p", "2024-01-03T00:00:00Z");
        store.add_experiment("e-solo", "solo", std::nullopt, "2024-01-04T00:00:00Z");
        store.add_run("r-named", "e-a", "completed", "2024-02-01T00:00:00Z", "first");
        store.add_run("r-nameless", "e-b", "completed", "2024-02-02T00:00:00Z");
        store.add_run("run-orphan-0123456789", "e-gone", "completed", "2024-02-03T00:00:00Z");
    }

    // Items are listed by priority (highest first), then in the order they were added.
    void add_todo(const std::string& id, const std::string& scope_type, const std::optional<std::string>& scope_id,
                  const std::string& content, int priority = 0, bool done = false) {
        store.exec(fmt::format(
            "INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) "
            "VALUES ('{}', '{}', {}, '{}', {}, {}, '2024-03-01T00:00:00.{:04}Z')",
            id, scope_type, scope_id ? "'" + *scope_id + "'" : std::string("NULL"), content, done ? 1 : 0, priority,
            added_++));
    }
    // n global items "t00", "t01", ... with the contents "item 0", "item 1", ...
    void add_global_todos(int n) {
        for (int i = 0; i < n; ++i) add_todo(fmt::format("t{:02}", i), "global", std::nullopt, fmt::format("item {}", i));
    }
    // Starts the state and loads the list, as T does.
    AppState& open_view(TodoFilter filter = TodoFilter::All) {
        AppState& s = start();
        s.todo_filter = filter;
        s.open_full_screen(ViewMode::Todo);
        return s;
    }

    TodoView view{Theme{}};

private:
    int added_ = 0;
};

}  // namespace quillet::ui_test
