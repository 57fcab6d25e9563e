// The TODO view's keys in its three modes, the scopes a new item can get, and the edits as
// stored in the database.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/todo/todo_fixture.h"
#include "ui/screen/layout.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;

// Builds on the fixture with three ordered items and helpers that send keys straight to the view,
// without the screen's dispatcher. Because of that, keys the dispatcher would take first still
// reach the view's own handling in these tests.
class TodoKeysTest : public TodoFixture {
public:
    // Three global items: "high" (priority 2), "mid" (1), "low" (0), in that order.
    void fill() {
        // The lowest item is added first, so it gets the oldest created_at from the fixture's
        // counter. It therefore wins any tie on priority, and the case tables rely on this when
        // they predict an order after a priority change.
        add_todo("t-low", "global", std::nullopt, "low", 0);
        add_todo("t-mid", "global", std::nullopt, "mid", 1);
        add_todo("t-high", "global", std::nullopt, "high", 2);
    }
    // Each key goes to the view with the state() at that moment. The returned action is whatever
    // the view asks the app to do next.
    AppAction press(const tui::KeyEvent& k) { return view.handle_event(AppEvent::key_event(k), state()); }
    // Only the last key's action is returned and earlier ones are dropped. A case that checks an
    // action is therefore checking its final key.
    AppAction type(const std::vector<tui::KeyEvent>& keys) {
        // With no keys, the default-constructed action is returned.
        AppAction last;
        for (const auto& k : keys) last = press(k);
        return last;
    }
    // Counts the updates of todos, to see a write that changes no value.
    void count_updates() const {
        // A SQLite trigger fires once per updated row, even when the new values equal the old
        // ones. run_cases drops this table and trigger before every case, so a case that wants the
        // count must call this in its own setup.
        store.exec("CREATE TABLE updates (n INTEGER); INSERT INTO updates VALUES (0);"
                   "CREATE TRIGGER count_updates AFTER UPDATE ON todos BEGIN UPDATE updates SET n = n + 1; END");
    }
};

// open_view does not set a notification, so any notification present came from the keys typed.
void expect_no_notification(const AppState& s) { EXPECT_FALSE(s.notification.has_value()); }
// The contents are kept in list order, so comparing these vectors checks the order as well as the
// membership.
std::vector<std::string> contents(const AppState& s) {
    std::vector<std::string> out;
    for (const Todo& t : s.todos) out.push_back(t.content);
    return out;
}

// One key sequence in one mode and what it must leave behind.
struct KeyCase {
    // Passed to SCOPED_TRACE, so a failed expectation names its case.
    const char* name;
    // Changes to the store made here are not in the loaded list until a key makes the view reload.
    // That lag is what lets several cases tell a reload from no reload.
    std::function<void(TodoKeysTest&, AppState&)> setup;  // after the list is loaded
    // Typed in order through type(); only the last key's action reaches check.
    std::vector<tui::KeyEvent> keys;
    // Gets the fixture for store queries, the state as the keys left it, and the last key's
    // action.
    std::function<void(TodoKeysTest&, const AppState&, const AppAction&)> check;
};

// Runs every case in the one test body, resetting the store and state before each so cases cannot
// see one another's edits.
void run_cases(TodoKeysTest& t, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        // Adds the case name to every failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        // Every case starts from the same three items and a fresh state.
        for (const char* action : {"UPDATE", "DELETE", "INSERT"}) t.allow("todos", action);
        // The IF EXISTS forms let this run whether or not an earlier case called count_updates.
        t.store.exec("DROP TRIGGER IF EXISTS count_updates; DROP TABLE IF EXISTS updates; DELETE FROM todos");
        t.fill();
        // Opens the view with the All filter, so each case starts on "high" at row 0.
        AppState& s = t.open_view();
        // A case without setup passes nullptr and starts straight from the three items.
        if (c.setup) c.setup(t, s);
        const AppAction last = t.type(c.keys);
        c.check(t, s, last);
    }
}

// Each case here starts from rows high, mid and low with the cursor on row 0.
TEST_F(TodoKeysTest, ListMode) {
    run_cases(*this, {
        {"j moves down", nullptr, {ch('j')},
         [](TodoKeysTest&, const AppState& s, const AppAction& a) {
             // One j from row 0 lands on row 1. The none action shows the view handled the key
             // itself.
             EXPECT_EQ(s.todo_cursor, 1u);
             EXPECT_EQ(a, AppAction::none());
         }},
        {"Down moves down and stops at the last item", nullptr, {key(KeyCode::Down), ch('j'), ch('j')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) { EXPECT_EQ(s.todo_cursor, 2u); }},
        {"k and Up move up and stop at the first", [](TodoKeysTest&, AppState& s) { s.todo_cursor = 2; },
         {ch('k'), key(KeyCode::Up), ch('k')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) { EXPECT_EQ(s.todo_cursor, 0u); }},
        {"j with Control does nothing", nullptr, {ch('j', KeyModifiers::Control)},
         [](TodoKeysTest&, const AppState& s, const AppAction&) { EXPECT_EQ(s.todo_cursor, 0u); }},
        {"Space toggles the selected item and reloads, silently", [](TodoKeysTest&, AppState& s) { s.todo_cursor = 1; },
         {ch(' ')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // Row 1 is "mid", since the cursor was set to 1 before the key.
             EXPECT_EQ(t.stored("todos", "done", "t-mid"), "1");
             EXPECT_NE(t.stored("todos", "completed_at", "t-mid"), "NULL");
             // This relies on the order staying high, mid, low after the reload, so the toggled
             // item is still at index 1.
             EXPECT_TRUE(s.todos[1].done);
             expect_no_notification(s);
         }},
        {"Space twice toggles back", nullptr, {ch(' '), ch(' ')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // The first Space sets done on "high" and the second clears it. The cursor stays on
             // row 0 between them.
             EXPECT_EQ(t.stored("todos", "done", "t-high"), "0");
             EXPECT_FALSE(s.todos[0].done);
         }},
        {"a failed toggle is reported and the list reloads",
         [](TodoKeysTest& t, AppState&) {
             // This edit is made only in the store. If the list shows it after the refused write,
             // the view must have reread the store.
             t.store.exec("UPDATE todos SET content = 'changed elsewhere' WHERE id = 't-high'");
             t.refuse("todos", "UPDATE");
         },
         {ch(' ')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // The message puts the view's prefix in front of the store's error.
             expect_notification(s, NotificationLevel::Error, "Failed to toggle: refused by test");
             EXPECT_EQ(t.stored("todos", "done", "t-high"), "0");
             EXPECT_EQ(s.todos[0].content, "changed elsewhere") << "the store as it is, after a failure too";
         }},
        {"x deletes, confirms and pulls the cursor back to the new last item",
         [](TodoKeysTest&, AppState& s) { s.todo_cursor = 2; }, {ch('x')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // The cursor was on row 2, "low". After the delete only two rows remain, so the
             // cursor is pulled from 2 back to 1.
             expect_notification(s, NotificationLevel::Ok, "TODO deleted");
             EXPECT_EQ(t.store.query_int("SELECT count(*) FROM todos WHERE id = 't-low'"), 0);
             EXPECT_EQ(contents(s), (std::vector<std::string>{"high", "mid"}));
             EXPECT_EQ(s.todo_cursor, 1u);
         }},
        {"x on the only item leaves an empty list and the cursor where it was",
         [](TodoKeysTest& t, AppState& s) {
             // Only "mid" is left, and load_todo_data rereads it so the list holds one row. Its
             // result is deliberately ignored.
             t.store.exec("DELETE FROM todos WHERE id <> 't-mid'");
             (void)s.load_todo_data();
         },
         {ch('x')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // Deleting row 0 of a one-row list leaves the cursor at 0 rather than moving it below
             // zero.
             EXPECT_TRUE(s.todos.empty());
             EXPECT_EQ(s.todo_cursor, 0u);
         }},
        {"a failed delete is reported", [](TodoKeysTest& t, AppState&) { t.refuse("todos", "DELETE"); }, {ch('x')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             expect_notification(s, NotificationLevel::Error, "Failed to delete: refused by test");
             // Both the store and the loaded list still hold three items.
             EXPECT_EQ(t.store.query_int("SELECT count(*) FROM todos"), 3);
             EXPECT_EQ(s.todos.size(), 3u);
         }},
        {"0, 1 and 2 set that priority exactly, and the list reorders",
         [](TodoKeysTest&, AppState& s) { s.todo_cursor = 2; }, {ch('2')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // "low" goes from priority 0 to 2. It then ties with "high", and since "low" was
             // added first it sorts above it, giving low, high, mid.
             EXPECT_EQ(t.stored("todos", "priority", "t-low"), "2");
             // Ties on priority go by age, and "low" is the oldest.
             EXPECT_EQ(contents(s), (std::vector<std::string>{"low", "high", "mid"}));
             expect_no_notification(s);
         }},
        {"0 on the top item", nullptr, {ch('0')},
         [](TodoKeysTest& t, const AppState&, const AppAction&) { EXPECT_EQ(t.stored("todos", "priority", "t-high"), "0"); }},
        {"2 on an item of priority 2 still writes and reloads",
         [](TodoKeysTest& t, AppState&) {
             // The trigger is created first, so the outside edit counts as 1. The view's write of
             // an unchanged priority then makes the count 2.
             t.count_updates();
             t.store.exec("UPDATE todos SET content = 'high, edited elsewhere' WHERE id = 't-high'");
         },
         {ch('2')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // A count of 1 would mean the view skipped the write because the value was unchanged.
             EXPECT_EQ(t.store.query_int("SELECT n FROM updates"), 2);  // the outside edit and ours
             // The outside edit is visible only if the view reloaded after its write.
             EXPECT_EQ(s.todos[0].content, "high, edited elsewhere");
         }},
        {"a failed priority change is reported", [](TodoKeysTest& t, AppState&) { t.refuse("todos", "UPDATE"); }, {ch('1')},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // The refused update must leave the stored priority at its old value of 2.
             expect_notification(s, NotificationLevel::Error, "Failed to set priority: refused by test");
             EXPECT_EQ(t.stored("todos", "priority", "t-high"), "2");
         }},
        {"Shift+R, Shift+E and Shift+A choose the filter and reload",
         [](TodoKeysTest& t, AppState&) { t.add_todo("t-run", "run", "r-named", "for the run"); }, {shift('R')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // The run's item was added after the list loaded. Shift+R reloads with the Run
             // filter, which drops the three global items and shows only that one.
             EXPECT_EQ(s.todo_filter, TodoFilter::Run);
             EXPECT_EQ(contents(s), (std::vector<std::string>{"for the run"}));
         }},
        {"Shift+E then Shift+A", [](TodoKeysTest& t, AppState&) { t.add_todo("t-exp", "experiment", "e-a", "for a"); },
         {shift('E'), shift('A')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // The filter ends on All after both keys.
             EXPECT_EQ(s.todo_filter, TodoFilter::All);
             // The list has four items: the three global ones plus the experiment item, which is
             // picked up because a reload happened.
             EXPECT_EQ(s.todos.size(), 4u);
         }},
        {"Shift+E on the Experiment filter does not reload",
         [](TodoKeysTest& t, AppState& s) {
             // Setting the filter directly does not reload, so the list still holds the three
             // global items.
             s.todo_filter = TodoFilter::Experiment;
             // The experiment filter would show only this item if the view reloaded.
             t.add_todo("t-exp", "experiment", "e-a", "for a");
         },
         {shift('E')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             EXPECT_EQ(s.todo_filter, TodoFilter::Experiment);
             // Three items means Shift+E on the filter already chosen did not reload.
             EXPECT_EQ(s.todos.size(), 3u) << "still the list loaded before";
         }},
        {"Shift+G given to the view chooses Global", nullptr, {shift('G')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) { EXPECT_EQ(s.todo_filter, TodoFilter::Global); }},
        {"Space, x and digits on an empty list do nothing",
         [](TodoKeysTest& t, AppState& s) {
             // Both the store and the loaded list are emptied, so the view sees an empty list
             // without reloading.
             t.store.exec("DELETE FROM todos");
             s.todos.clear();
         },
         {ch(' '), ch('x'), ch('0'), ch('1'), ch('2'), ch('j'), ch('k')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // No key wrote anything or reported a failure on the empty list.
             expect_no_notification(s);
             // j and k do not move the cursor off 0 when there are no rows.
             EXPECT_EQ(s.todo_cursor, 0u);
         }},
        {"Esc goes back to the explorer, focus unchanged", [](TodoKeysTest&, AppState& s) { ui_test::show(s, ViewMode::Todo, Focus::Detail); },
         {key(KeyCode::Esc)},
         [](TodoKeysTest&, const AppState& s, const AppAction& a) {
             // show set the focus to Detail beforehand. Esc returns to the explorer and keeps that
             // focus.
             EXPECT_EQ(s.view(), ViewMode::Explorer);
             EXPECT_EQ(s.focus(), Focus::Detail);
             EXPECT_EQ(a, AppAction::none());
         }},
        {"q quits", nullptr, {ch('q')},
         [](TodoKeysTest&, const AppState& s, const AppAction& a) {
             // The view only asks for the quit. It leaves its own mode unchanged, as the next
             // check shows.
             EXPECT_EQ(a, AppAction::quit());
             EXPECT_EQ(s.view(), ViewMode::Todo);
         }},
        {"q with Alt does not quit", nullptr, {ch('q', KeyModifiers::Alt)},
         [](TodoKeysTest&, const AppState&, const AppAction& a) { EXPECT_EQ(a, AppAction::none()); }},
    });
}

// A re-sorted list keeps the cursor on the item just changed, not on its old row.
TEST_F(TodoKeysTest, TheCursorFollowsTheChangedItem) {
    // Builds a check that reads the item under the cursor. ASSERT_LT ends the check before
    // indexing past the list's end.
    const auto on = [](const char* content) {
        return [content](TodoKeysTest&, const AppState& s, const AppAction&) {
            ASSERT_LT(s.todo_cursor, s.todos.size());
            EXPECT_EQ(s.todos[s.todo_cursor].content, content);
        };
    };
    // Worked case "a priority change then a toggle": 2 on "low" gives low, high, mid with the
    // cursor at 0. Space marks "low" done. Then 1 lowers it to priority 1, where it ties with
    // "mid" but is older, giving high, low, mid with the cursor at 1.
    run_cases(*this, {
        {"2 raises the last item to the top", [](TodoKeysTest&, AppState& s) { s.todo_cursor = 2; }, {ch('2')},
         on("low")},
        {"0 sinks the top item to the end", nullptr, {ch('0')}, on("high")},
        {"1 on the middle item keeps its row", [](TodoKeysTest&, AppState& s) { s.todo_cursor = 1; }, {ch('1')},
         on("mid")},
        {"a toggle after another process added an item above",
         [](TodoKeysTest& t, AppState& s) {
             // The list still shows high, mid, low with the cursor on "mid".
             s.todo_cursor = 1;
             // "urgent" has priority 2 and is newer than "high". The reload gives high, urgent,
             // mid, low, so "mid" moves to row 2 and the cursor must move with it.
             t.add_todo("t-urgent", "global", std::nullopt, "urgent", 2);
         },
         {ch(' ')}, on("mid")},
        {"a priority change then a toggle stay on the item", [](TodoKeysTest&, AppState& s) { s.todo_cursor = 2; },
         {ch('2'), ch(' '), ch('1')}, on("low")},
        {"a refused priority change after another process added an item above",
         [](TodoKeysTest& t, AppState& s) {
             // The cursor starts on "mid" at row 1.
             s.todo_cursor = 1;
             t.add_todo("t-urgent", "global", std::nullopt, "urgent", 2);
             // The refused write changes nothing, but the reload still brings in "urgent" above,
             // so "mid" is found at row 2.
             t.refuse("todos", "UPDATE");
         },
         {ch('0')}, on("mid")},
        {"a refused delete after another process added an item above",
         [](TodoKeysTest& t, AppState& s) {
             // The cursor starts on "low" at row 2.
             s.todo_cursor = 2;
             t.add_todo("t-urgent", "global", std::nullopt, "urgent", 2);
             // After the refused delete the list reloads as high, urgent, mid, low, and "low" is
             // now at row 3.
             t.refuse("todos", "DELETE");
         },
         {ch('x')}, on("low")},
    });
}

// The picker is opened by hand in the state, so these cases test only its keys and not how a picks
// the scope.
TEST_F(TodoKeysTest, ScopePickerMode) {
    auto open_picker = [](TodoKeysTest&, AppState& s) {
        // Three experiment items, as id and label pairs, with the cursor on the first.
        s.todo_scope_picker = TodoScopePicker{{{"e-a", "p/a"}, {"e-b", "p/b"}, {"e-solo", "solo"}}, TodoScopeKind::Experiment, 0};
    };
    run_cases(*this, {
        {"j, Down and k move with any modifiers, within the items", open_picker,
         {ch('j', KeyModifiers::Control), key(KeyCode::Down, KeyModifiers::Shift), ch('j'), ch('k', KeyModifiers::Alt)},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // Worked example: Ctrl+j goes to 1, Shift+Down to 2, j on the last row stays at 2,
             // and Alt+k returns to 1. Modifiers are ignored and the cursor stays within the
             // items.
             ASSERT_TRUE(s.todo_scope_picker);
             EXPECT_EQ(s.todo_scope_picker->cursor, 1u);
             // The list's own cursor is untouched while the picker is open.
             EXPECT_EQ(s.todo_cursor, 0u) << "the list behind it stays";
         }},
        {"Up at the top stays", open_picker, {key(KeyCode::Up)},
         [](TodoKeysTest&, const AppState& s, const AppAction&) { EXPECT_EQ(s.todo_scope_picker->cursor, 0u); }},
        {"Enter takes the item as the scope and opens the input line empty", open_picker,
         {ch('j'), key(KeyCode::Enter)},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // Enter closes the picker and opens the input.
             EXPECT_FALSE(s.todo_scope_picker);
             // An empty string is an open input line, while nullopt means the line is closed.
             EXPECT_EQ(s.todo_input, std::optional<std::string>(""));
             // j moved to the second item, so the pending scope is the experiment "e-b".
             EXPECT_EQ(s.todo_pending_scope,
                       (std::optional<std::pair<TodoScopeKind, std::optional<std::string>>>({TodoScopeKind::Experiment, "e-b"})));
         }},
        {"Esc closes it and sets no scope", open_picker, {key(KeyCode::Esc)},
         [](TodoKeysTest&, const AppState& s, const AppAction& a) {
             // Esc clears all three of picker, input and pending scope.
             EXPECT_FALSE(s.todo_scope_picker);
             EXPECT_FALSE(s.todo_input);
             EXPECT_FALSE(s.todo_pending_scope);
             EXPECT_EQ(s.view(), ViewMode::Todo) << "Esc closes the picker only";
             EXPECT_EQ(a, AppAction::none());
         }},
        {"q, Space, x and digits do nothing", open_picker, {ch('q'), ch(' '), ch('x'), ch('2'), ch('a')},
         [](TodoKeysTest& t, const AppState& s, const AppAction& a) {
             // None of these keys quits, adds, toggles or changes a priority while the picker is
             // open.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_TRUE(s.todo_scope_picker);
             // All three items are still not done.
             EXPECT_EQ(t.store.query_int("SELECT count(*) FROM todos WHERE done = 0"), 3);
             // The digit 2 on the picker did not write a priority.
             EXPECT_EQ(t.stored("todos", "priority", "t-high"), "2");
         }},
    });
}

TEST_F(TodoKeysTest, InputMode) {
    auto open_input = [](TodoKeysTest&, AppState& s) {
        // Opening the input is just setting the text to empty, with no picker involved.
        s.todo_input = std::string();
        // A global scope carries no id.
        s.todo_pending_scope = std::make_pair(TodoScopeKind::Global, std::nullopt);
    };
    auto open_input_for_experiment = [](TodoKeysTest&, AppState& s) {
        s.todo_input = std::string();
        // The scope names the experiment "e-a", one of the fixture's leaves.
        s.todo_pending_scope = std::make_pair(TodoScopeKind::Experiment, std::optional<std::string>("e-a"));
    };
    run_cases(*this, {
        {"characters with no modifier or Shift are typed; q, j, k and G among them", open_input,
         {ch('q'), ch('j'), ch('k'), shift('G'), ch(' '), ch(U'é')},
         [](TodoKeysTest&, const AppState& s, const AppAction& a) {
             // Keys that act in list mode are typed as text here. Shift+G adds "G" and does not
             // change the filter. The non-ASCII character is appended as well.
             EXPECT_EQ(s.todo_input, std::optional<std::string>("qjkG é"));
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(s.todo_filter, TodoFilter::All);
         }},
        {"Ctrl and Alt characters, arrows and Tab are ignored", open_input,
         {ch('a', KeyModifiers::Control), ch('x', KeyModifiers::Alt), key(KeyCode::Left), key(KeyCode::Tab), ch('b')},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // Only the plain 'b' was typed; every other key in the sequence was ignored.
             EXPECT_EQ(s.todo_input, std::optional<std::string>("b"));
         }},
        {"Backspace removes one whole character, and nothing on an empty line", open_input,
         {ch('a'), ch(U'日'), key(KeyCode::Backspace, KeyModifiers::Control), key(KeyCode::Backspace),
          key(KeyCode::Backspace)},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // Worked example: after "a日", Ctrl+Backspace removes the whole "日" even though it
             // takes several bytes. Backspace then removes "a", and the last Backspace on the
             // empty line leaves "" with the line still open.
             EXPECT_EQ(s.todo_input, std::optional<std::string>(""));
         }},
        {"Enter adds the text as typed, blanks kept, and confirms", open_input,
         {ch(' '), ch('b'), ch('u'), ch('y'), ch(' '), key(KeyCode::Enter)},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // A successful add closes the line and drops the scope.
             EXPECT_FALSE(s.todo_input);
             EXPECT_FALSE(s.todo_pending_scope);
             expect_notification(s, NotificationLevel::Ok, "TODO added (global)");
             // One row is read as content, scope type, scope id (or "none" when NULL), priority
             // and done, joined by "|".
             EXPECT_EQ(t.store.query_text("SELECT content || '|' || scope_type || '|' || IFNULL(scope_id, 'none') || '|' || "
                                          "priority || '|' || done FROM todos WHERE content LIKE '%buy%'"),
                       " buy |global|none|0|0");
             EXPECT_EQ(s.todos.size(), 4u) << "reloaded";
             // The new item, at priority 0 and newest, sorts last, and the cursor stays on row 0.
             EXPECT_EQ(s.todo_cursor, 0u);
         }},
        {"Enter with the scope of an experiment", open_input_for_experiment, {ch('x'), key(KeyCode::Enter)},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // The scope kind appears in the confirmation.
             expect_notification(s, NotificationLevel::Ok, "TODO added (experiment)");
             // The pending experiment id is stored as the item's scope_id.
             EXPECT_EQ(t.store.query_text("SELECT scope_type || ':' || scope_id FROM todos WHERE content = 'x'"),
                       "experiment:e-a");
         }},
        {"Enter without a pending scope adds a global item",
         [](TodoKeysTest&, AppState& s) { s.todo_input = std::string("loose"); }, {key(KeyCode::Enter)},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // With no pending scope, the item is added as global.
             expect_notification(s, NotificationLevel::Ok, "TODO added (global)");
             EXPECT_EQ(t.store.query_text("SELECT scope_type FROM todos WHERE content = 'loose'"), "global");
         }},
        {"Enter on blanks closes silently and writes nothing", open_input_for_experiment,
         {ch(' '), ch(U'\u3000'), key(KeyCode::Enter)},
         [](TodoKeysTest& t, const AppState& s, const AppAction&) {
             // The space and the ideographic space U+3000 both count as blank, so nothing is
             // added.
             EXPECT_FALSE(s.todo_input);
             EXPECT_FALSE(s.todo_pending_scope);
             expect_no_notification(s);
             // The store still holds only the three filled items.
             EXPECT_EQ(t.store.query_int("SELECT count(*) FROM todos"), 3);
         }},
        {"a failed add is reported and the line closes",
         [open_input](TodoKeysTest& t, AppState& s) {
             // Reuses the global input setup before refusing inserts.
             open_input(t, s);
             t.refuse("todos", "INSERT");
         },
         {ch('z'), key(KeyCode::Enter, KeyModifiers::Shift)},
         [](TodoKeysTest&, const AppState& s, const AppAction&) {
             // Even a failed add closes the line and drops the scope.
             expect_notification(s, NotificationLevel::Error, "Failed to add: refused by test");
             EXPECT_FALSE(s.todo_input);
             EXPECT_FALSE(s.todo_pending_scope);
             // The list still has the three items.
             EXPECT_EQ(s.todos.size(), 3u);
         }},
        {"Esc closes the line and drops the scope", open_input_for_experiment, {ch('x'), key(KeyCode::Esc)},
         [](TodoKeysTest& t, const AppState& s, const AppAction& a) {
             // Esc discards the typed "x" along with the scope.
             EXPECT_FALSE(s.todo_input);
             EXPECT_FALSE(s.todo_pending_scope);
             EXPECT_EQ(s.view(), ViewMode::Todo);
             // Esc in the input closes only the line, not the view.
             EXPECT_EQ(a, AppAction::none());
             EXPECT_EQ(t.store.query_int("SELECT count(*) FROM todos"), 3);
         }},
    });
}

// What a starts with, by filter: the scope picker's candidates, or the input line at once.
TEST_F(TodoKeysTest, NewItemScopesByFilter) {
    using Scope = std::optional<std::pair<TodoScopeKind, std::optional<std::string>>>;
    using Items = std::vector<std::pair<std::string, std::string>>;
    // Exactly one of input_scope, picker_items and warning is set in each case. The branches below
    // test them in that order.
    struct Case {
        const char* name;
        TodoFilter filter;
        std::function<void(TodoKeysTest&)> store_setup;  // before the state starts
        Scope input_scope;                               // the input line opened with this scope
        std::optional<Items> picker_items;               // or the picker opened with these
        const char* warning;                             // or this warning
    };
    // Worked run order: "run-orphan-0123456789" (Feb 3), "r-nameless" (Feb 2), "r-named" (Feb 1).
    // An unnamed run is labelled with its id's last eight characters. A run whose experiment is
    // gone is still offered.
    const std::vector<Case> cases = {
        {"All: global at once", TodoFilter::All, nullptr, Scope({TodoScopeKind::Global, std::nullopt}), std::nullopt, nullptr},
        {"Global: global at once", TodoFilter::Global, nullptr, Scope({TodoScopeKind::Global, std::nullopt}), std::nullopt, nullptr},
        {"Experiment: the leaves in list order by path, never a parent", TodoFilter::Experiment, nullptr, std::nullopt,
         Items{{"e-a", "p/a"}, {"e-b", "p/b"}, {"e-solo", "solo"}}, nullptr},
        {"Experiment: one leaf opens the input at once", TodoFilter::Experiment,
         [](TodoKeysTest& t) { t.store.exec("DELETE FROM experiments WHERE id IN ('e-a', 'e-b', 'e-p')"); },
         Scope({TodoScopeKind::Experiment, "e-solo"}), std::nullopt, nullptr},
        {"Experiment: none loaded", TodoFilter::Experiment, [](TodoKeysTest& t) { t.store.exec("DELETE FROM experiments"); },
         std::nullopt, std::nullopt, "No experiments found"},
        {"Run: newest first, by name or short id", TodoFilter::Run, nullptr, std::nullopt,
         Items{{"run-orphan-0123456789", "23456789"}, {"r-nameless", "nameless"}, {"r-named", "first"}}, nullptr},
        {"Run: one run opens the input at once", TodoFilter::Run,
         [](TodoKeysTest& t) { t.store.exec("DELETE FROM runs WHERE id <> 'r-named'"); }, Scope({TodoScopeKind::Run, "r-named"}),
         std::nullopt, nullptr},
        {"Run: none stored", TodoFilter::Run, [](TodoKeysTest& t) { t.store.exec("DELETE FROM runs"); }, std::nullopt,
         std::nullopt, "No runs found"},
    };
    // Each case here sets its filter and store before the state starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying both tables lets SetUp put the same rows back, so each case starts from the
        // full set before store_setup removes some.
        store.exec("DELETE FROM runs; DELETE FROM experiments;");
        SetUp();
        // This runs before open_view, so the view starts on a store that already lacks the removed
        // rows.
        if (c.store_setup) c.store_setup(*this);
        AppState& s = open_view(c.filter);
        // a in list mode starts a new item.
        press(ch('a'));
        if (c.input_scope) {
            EXPECT_EQ(s.todo_input, std::optional<std::string>(""));
            EXPECT_EQ(s.todo_pending_scope, c.input_scope);
            EXPECT_FALSE(s.todo_scope_picker);
        } else if (c.picker_items) {
            ASSERT_TRUE(s.todo_scope_picker);
            EXPECT_EQ(s.todo_scope_picker->items, *c.picker_items);
            // The picker's kind follows the filter: runs for Run, experiments otherwise.
            EXPECT_EQ(s.todo_scope_picker->scope_type, c.filter == TodoFilter::Run ? TodoScopeKind::Run : TodoScopeKind::Experiment);
            // The picker opens on its first item.
            EXPECT_EQ(s.todo_scope_picker->cursor, 0u);
            EXPECT_FALSE(s.todo_input);
            EXPECT_FALSE(s.todo_pending_scope);
        } else {
            // With nothing to pick, only a warning is shown and neither the input nor the picker
            // opens.
            expect_notification(s, NotificationLevel::Warn, c.warning);
            EXPECT_FALSE(s.todo_input);
            EXPECT_FALSE(s.todo_scope_picker);
        }
    }
}

TEST_F(TodoKeysTest, NewRunItemWhenTheRunQueryFails) {
    // The view opens and loads its list before the table goes away.
    AppState& s = open_view(TodoFilter::Run);
    // Renaming the table makes the run query that a issues fail.
    store.exec("ALTER TABLE runs RENAME TO runs_elsewhere");
    press(ch('a'));
    // A failed run query is reported with the same warning as finding no runs.
    expect_notification(s, NotificationLevel::Warn, "No runs found");
    EXPECT_FALSE(s.todo_scope_picker);
    EXPECT_FALSE(s.todo_input);
}

// The same view behind the screen's dispatcher, which takes some keys first.
class TodoDispatchTest : public TodoKeysTest {
public:
    // Sends a key through the layout, which may handle it before the view does.
    AppAction send(const tui::KeyEvent& k) {
        tui::Buffer buffer(tui::Rect{0, 0, 100, 30});
        tui::Frame frame(buffer);
        // Renders a 100 by 30 frame first, as the comment says the main loop does before each
        // event.
        layout.render(frame, state());  // as the main loop does, a frame before every event
        return layout.handle_event(AppEvent::key_event(k), state());
    }
    // The layout holds its own view, separate from the inherited view member. The tests replace
    // the layout per case so nothing kept in it carries over.
    AppLayout layout{Theme{}};
};

TEST_F(TodoDispatchTest, TOpensTheListAndQQuitsIt) {
    fill();
    // The state starts in the explorer, without open_view.
    AppState& s = start();
    send(shift('T'));
    EXPECT_EQ(s.view(), ViewMode::Todo);
    EXPECT_EQ(contents(s), (std::vector<std::string>{"high", "mid", "low"}));
    EXPECT_EQ(send(ch('q')), AppAction::quit());
}

// The list's keys from T on, through the dispatcher: its g g, Shift+G and the scope keys.
TEST_F(TodoDispatchTest, ListKeysPastTheDispatcher) {
    // Each case is a key sequence sent after T, plus a check on the resulting state.
    struct Case {
        const char* name;
        std::vector<tui::KeyEvent> keys;  // after T
        std::function<void(const AppState&)> check;
    };
    using Contents = std::vector<std::string>;
    // Before each case the store holds the three global items and one run item.
    const std::vector<Case> cases = {
        {"Shift+G picks the Global filter: the run's item goes", {shift('G')},
         [](const AppState& s) {
             EXPECT_EQ(s.todo_filter, TodoFilter::Global);
             // Only the run's item is dropped by the Global filter.
             EXPECT_EQ(contents(s), (Contents{"high", "mid", "low"}));
         }},
        {"Shift+G does not move the cursor to the bottom", {ch('j'), shift('G')},
         [](const AppState& s) {
             EXPECT_EQ(s.todo_filter, TodoFilter::Global);
             // The cursor stays on row 1 rather than jumping to the last row.
             EXPECT_EQ(s.todo_cursor, 1u);
         }},
        {"g then Shift+G: the g waits no longer and G still picks Global", {ch('g'), shift('G'), ch('j')},
         [](const AppState& s) {
             // The g that was waiting is cleared by Shift+G, so the later j is a plain move.
             EXPECT_FALSE(s.pending_g);
             EXPECT_EQ(s.todo_filter, TodoFilter::Global);
             // After the Global reload the cursor is at 0, and the j moves it to 1.
             EXPECT_EQ(s.todo_cursor, 1u);
         }},
        {"g g goes to the top", {ch('j'), ch('j'), ch('g'), ch('g')},
         [](const AppState& s) { EXPECT_EQ(s.todo_cursor, 0u); }},
        {"Shift+E then Shift+R", {shift('E'), shift('R')},
         [](const AppState& s) {
             EXPECT_EQ(s.todo_filter, TodoFilter::Run);
             // The Run filter shows only the run's item.
             EXPECT_EQ(contents(s), (Contents{"for the run"}));
         }},
        {"back to All from Global", {shift('G'), shift('A')},
         [](const AppState& s) { EXPECT_EQ(contents(s), (Contents{"high", "mid", "low", "for the run"})); }},
        {"over the scope picker Shift+G moves the picker's cursor, the filter stays",
         {shift('E'), ch('a'), shift('G')},
         [](const AppState& s) {
             ASSERT_TRUE(s.todo_scope_picker);
             // Shift+G goes to the picker and moves its cursor to the last of the three leaves.
             EXPECT_EQ(s.todo_scope_picker->cursor, 2u);  // p/a, p/b, solo
             // The filter is still the one chosen by Shift+E.
             EXPECT_EQ(s.todo_filter, TodoFilter::Experiment);
         }},
    };
    // Each case resets the items, the state and the layout, then opens the view with T.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.exec("DELETE FROM todos");
        fill();
        // The run-scoped item gives the filter cases something to drop or show.
        add_todo("t-run", "run", "r-named", "for the run");
        AppState& s = start();
        // A fresh layout keeps a previous case's layout state out of this one.
        layout = AppLayout{Theme{}};
        send(shift('T'));
        for (const auto& k : c.keys) send(k);
        EXPECT_EQ(s.view(), ViewMode::Todo);
        c.check(s);
    }
}

// The highlighted item deleted by another process while the list shows it: toggling,
// re-prioritising or deleting it fails saying so, writes nothing, and the list reloads
// without it, the cursor on the row that took its place (or on the new last row).
TEST_F(TodoDispatchTest, AnEditOfAGoneItemFailsAndTheItemLeavesTheList) {
    using Contents = std::vector<std::string>;
    // One editing key and the error it must report.
    struct Edit {
        tui::KeyEvent key;
        const char* message;
    };
    const std::vector<Edit> edits = {
        {ch(' '), "Failed to toggle: the TODO item no longer exists"},
        {ch('1'), "Failed to set priority: the TODO item no longer exists"},
        {ch('x'), "Failed to delete: the TODO item no longer exists"},
    };
    // For each row: the id on it, the contents left after the reload, and where the cursor must
    // end.
    struct Row {
        std::size_t row;  // of high, mid, low
        const char* id;
        Contents left;
        std::size_t cursor;
    };
    // Deleting row 0 leaves the cursor at 0 on "mid". Row 1 leaves it at 1 on "low". Row 2 pulls
    // it back to 1, the new last row.
    const std::vector<Row> rows = {
        {0, "t-high", {"mid", "low"}, 0},
        {1, "t-mid", {"high", "low"}, 1},
        {2, "t-low", {"high", "mid"}, 1},
    };
    // A snapshot of every row's id, done and priority. Comparing it before and after the key shows
    // the key wrote nothing.
    const std::string stored_sql = "SELECT group_concat(id || '|' || done || '|' || priority, ';') FROM todos";
    for (const Edit& edit : edits) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(edit.message) + ", row " + std::to_string(row.row));
            store.exec("DELETE FROM todos");
            fill();
            AppState& s = start();
            layout = AppLayout{Theme{}};
            send(shift('T'));
            // j presses move the cursor down to the chosen row.
            for (std::size_t i = 0; i < row.row; ++i) send(ch('j'));
            // Checks the cursor is on the intended item before it is deleted.
            ASSERT_EQ(s.todos.at(s.todo_cursor).id, row.id);
            // The item is deleted behind the view's back, so the list still shows it.
            store.exec(std::string("DELETE FROM todos WHERE id = '") + row.id + "'");
            // This snapshot is taken after the outside delete and before the key.
            const std::string stored = store.query_text(stored_sql);

            // Sends the edit key while the list still shows the deleted item.
            send(edit.key);
            expect_notification(s, NotificationLevel::Error, edit.message);
            // The store after the key matches the snapshot.
            EXPECT_EQ(store.query_text(stored_sql), stored);
            EXPECT_EQ(contents(s), row.left);
            EXPECT_EQ(s.todo_cursor, row.cursor);
        }
    }
}

// A new item's experiment or run deleted by another process after it was picked, with its
// items: Enter fails saying so, writes no item that names nothing, and the list reloads
// without the scope's items.
TEST_F(TodoDispatchTest, AnItemForAScopeGoneAfterThePickerIsNotWritten) {
    // Each case names the keys that pick a scope, the id deleted behind the view, and the expected
    // error.
    struct Case {
        const char* name;
        std::vector<tui::KeyEvent> pick;  // after T: the filter, a, and onto the scope
        const char* deleted;  // the id of the picked experiment or run
        const char* message;
    };
    // For experiments, one j reaches "p/b". For runs, newest first, two j presses reach "r-named".
    const std::vector<Case> cases = {
        {"experiment p/b", {shift('E'), ch('a'), ch('j')}, "e-b", "Failed to add: the experiment no longer exists"},
        {"run first", {shift('R'), ch('a'), ch('j'), ch('j')}, "r-named", "Failed to add: the run no longer exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is cleared and SetUp runs again, because the previous case deleted a scope
        // row.
        store.exec("DELETE FROM todos; DELETE FROM runs; DELETE FROM experiments");
        SetUp();
        // The first picking key decides whether the scope is an experiment or a run.
        const bool experiment = c.pick.front() == shift('E');
        add_todo("t-kept", "global", std::nullopt, "kept");
        // One item is tied to the scope that will be deleted; "kept" is global and survives.
        add_todo("t-scoped", experiment ? "experiment" : "run", c.deleted, "of the scope");
        AppState& s = start();
        layout = AppLayout{Theme{}};
        send(shift('T'));
        for (const auto& k : c.pick) send(k);
        ASSERT_TRUE(s.todo_scope_picker);
        // Under the chosen filter the list shows only the scoped item.
        ASSERT_EQ(contents(s), std::vector<std::string>{"of the scope"});
        // Deletes the scope and its items after the picker opened, as another process would.
        store.exec(fmt::format("DELETE FROM todos WHERE scope_id = '{0}'; DELETE FROM {1} WHERE id = '{0}'", c.deleted,
                               experiment ? "experiments" : "runs"));
        send(key(KeyCode::Enter));
        // Enter in the picker opened the input for the deleted scope.
        ASSERT_TRUE(s.todo_input);
        for (const auto& k : keys_of("late")) send(k);
        send(key(KeyCode::Enter));

        expect_notification(s, NotificationLevel::Error, c.message);
        EXPECT_FALSE(s.todo_input);
        EXPECT_FALSE(s.todo_pending_scope);
        // Only the global item remains, so no item naming the deleted scope was written.
        EXPECT_EQ(store.query_text("SELECT group_concat(id) FROM todos"), "t-kept");
        // The list is empty because its only item went with the scope.
        EXPECT_TRUE(s.todos.empty()) << "the list reloaded without the scope's item";
    }
}

TEST_F(TodoDispatchTest, TheInputLineGetsEveryKey) {
    AppState& s = start();
    send(shift('T'));
    // Under the All filter, a opens the input with the global scope straight away.
    send(ch('a'));
    for (const auto& k : {ch('g'), ch('g'), shift('G'), ch('?'), ch('h'), ch('l'), ch('q'), shift('T')}) {
        // Every key is typed as text, and none returns an action.
        EXPECT_EQ(send(k), AppAction::none());
    }
    // Keys the dispatcher or list would take, including g g, ?, q and T, all become text.
    EXPECT_EQ(s.todo_input, std::optional<std::string>("ggG?hlqT"));
    // The ? was typed, not taken as the help key.
    EXPECT_FALSE(s.show_help);
    send(key(KeyCode::Enter));
    expect_notification(s, NotificationLevel::Ok, "TODO added (global)");
    // The store had no items before, so the list holds just the new one.
    EXPECT_EQ(contents(s), (std::vector<std::string>{"ggG?hlqT"}));
    EXPECT_EQ(send(key(KeyCode::Esc)), AppAction::none());
    EXPECT_EQ(s.view(), ViewMode::Explorer);
}

}  // namespace
}  // namespace quillet
