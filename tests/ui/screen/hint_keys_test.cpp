// The status bar's hints and the key handlers cannot drift apart: in every (view, focus)
// pair, each hinted key, pressed through the whole dispatch, changes something.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cctype>
#include <functional>
#include <memory>

#include "support/temp_store.h"
#include "tui/buffer.h"
#include "ui/ui_fixture.h"
#include "ui/screen/layout.h"
#include "ui/screen/statusbar.h"

namespace {

using namespace quillet;
using tui::KeyEvent;
using tui::KeyModifiers;

// The key events a hint's key text stands for: "Space", "S-A" (Shift and the capital),
// "C-e" (Control), "0/1/2" (each digit), or a single character.
std::vector<KeyEvent> keys_of_hint(std::string_view key) {
    // The word "Space" stands for the blank key.
    if (key == "Space") return {KeyEvent::character(U' ')};
    // "S-r" becomes 'R' with Shift: the letter is upper-cased as well as shifted.
    if (key.starts_with("S-") && key.size() == 3) {
        const auto c = static_cast<char32_t>(std::toupper(static_cast<unsigned char>(key[2])));
        return {KeyEvent::character(c, KeyModifiers::Shift)};
    }
    // "C-e" becomes 'e' with Control, keeping the letter's case.
    if (key.starts_with("C-") && key.size() == 3) return {KeyEvent::character(static_cast<char32_t>(key[2]), KeyModifiers::Control)};
    std::vector<KeyEvent> keys;
    // Any other key text is read as single-byte characters at even offsets separated by '/'. So
    // "0/1/2" gives '0', '1' and '2', and "j" gives 'j'. A text of another shape fails the
    // expectation but still yields its even-offset characters.
    for (std::size_t i = 0; i < key.size(); i += 2) {
        EXPECT_TRUE(i + 1 == key.size() || key[i + 1] == '/') << "a key text this test cannot read: " << key;
        keys.push_back(KeyEvent::character(static_cast<char32_t>(key[i])));
    }
    return keys;
}

// What a key can change that the user would notice: the screen's modes and selections, the
// popups, the notification, the store (`writes` counts its writes) and the action handed to
// the main loop.
std::string snapshot(const AppState& s, const AppLayout& layout, const AppAction& action, std::int64_t writes) {
    // Two snapshots differ exactly when some listed field differs. Enums are printed as ints, an
    // empty index as "-", and the twelve popup flags are run together as 0s and 1s.
    const auto on = [](bool b) { return b ? '1' : '0'; };
    const auto index = [](const std::optional<std::size_t>& i) { return i ? std::to_string(*i) : std::string("-"); };
    return fmt::format(
        "view {} focus {} tab {} exp {} run {} marks {} base {} cursor {} todo {} filter {} "
        "popups {}{}{}{}{}{}{}{}{}{}{}{} compare {} note '{}' writes {} action {}",
        static_cast<int>(s.view()), static_cast<int>(s.focus()), static_cast<int>(layout.detail_tab()),
        index(s.selected_experiment()), index(s.selected_run()), fmt::join(s.marked_runs, ","), s.baseline_run.value_or("-"),
        s.selection_cursor, s.todo_cursor, static_cast<int>(s.todo_filter), on(s.show_help), on(s.pending_g),
        on(s.search.has_value()), on(s.delete_confirm.has_value()), on(s.archive_confirm.has_value()),
        on(s.run_picker.has_value()), on(s.run_browser.has_value()), on(s.tag_picker.has_value()),
        on(s.run_rename.has_value()), on(s.note_input.has_value()), on(s.todo_input.has_value()),
        on(s.todo_scope_picker.has_value()), on(s.compare.has_value()),
        s.notification ? s.notification->message : "", writes,
        static_cast<int>(action.kind));
}

// A parent "p" with the leaf "p/a" (runs r1 completed, r2 running, r3 failed, r4 archived,
// r5 "Running") and the leaf "p/b" without runs; an archived root "old"; one TODO item.
void fill(test_support::TempStore& store) {
    // The parent ids build the tree: e-a and e-b sit under e-p. e-old has no parent and is
    // archived by a direct update.
    store.add_experiment("e-p", "p", std::nullopt, "2024-01-01T00:00:00Z");
    store.add_experiment("e-a", "p/a", "e-p", "2024-01-02T00:00:00Z");
    store.add_experiment("e-b", "p/b", "e-p", "2024-01-03T00:00:00Z");
    store.add_experiment("e-old", "old", std::nullopt, "2024-01-04T00:00:00Z");
    store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-old'");
    store.add_run("r1", "e-a", "completed", "2024-02-01T00:00:00Z", "one");
    store.add_run("r2", "e-a", "running", "2024-02-02T00:00:00Z", "two");
    store.add_run("r3", "e-a", "failed", "2024-02-03T00:00:00Z", "three");
    store.add_run("r4", "e-a", "archived", "2024-02-04T00:00:00Z", "four");
    // r5's status differs from r2's only in letter case.
    store.add_run("r5", "e-a", "Running", "2024-02-05T00:00:00Z", "five");
    store.exec("INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) "
               "VALUES ('t1', 'global', NULL, 'write it up', 0, 1, '2024-03-01T00:00:00Z')");
    // Counts every write, also one that stores the value already there.
    store.exec("CREATE TABLE key_writes (n INTEGER); INSERT INTO key_writes VALUES (0)");
    // Creates nine triggers, one per table and statement kind, named like count_INSERT_todos. Each
    // adds 1 to key_writes.n.
    for (const char* table : {"todos", "runs", "experiments"}) {
        for (const char* action : {"INSERT", "UPDATE", "DELETE"}) {
            store.exec(fmt::format("CREATE TRIGGER count_{1}_{0} AFTER {1} ON {0} BEGIN UPDATE key_writes SET n = n + 1; END",
                                   table, action));
        }
    }
}

// Each World has its own temporary store filled by fill, a state opened on it, and a layout.
// Archived items are switched on before the first refresh so that this refresh already lists them.
struct World {
    test_support::TempStore store;
    std::optional<AppState> state;
    AppLayout layout{Theme{}};

    World() {
        fill(store);
        auto created = AppState::create(store.open_db(), store.dir());
        if (!created) ADD_FAILURE() << created.error().report();
        state.emplace(std::move(created.value()));
        state->show_archived = true;  // every run of p/a listed, the archived root too
        EXPECT_TRUE(state->refresh_experiments().ok());
    }
    // Renders into a throwaway 120x40 buffer. Only the render's effect on state and layout
    // matters, as prepare relies on to let the selection window take the focus.
    void draw() {
        tui::Buffer buffer(tui::Rect{0, 0, 120, 40});
        tui::Frame frame(buffer);
        layout.render(frame, *state);
    }
    // Selects the experiment in the tree and in the state, as a tree move would.
    void select(const std::string& id) {
        state->follow_tree_selection(id);
        state->pending_select = id;
        draw();
    }
    void select_run(const std::string& id) {
        // Every run belongs to p/a, so its experiment is selected first. The ASSERT ends only this
        // helper on failure.
        select("e-a");
        ASSERT_TRUE(state->select_run_by_id(id, RunLoad::Preview));
    }
    void mark_two() {
        // Marks the completed and the failed run, puts the cursor on the second mark and clears
        // any baseline.
        state->marked_runs = {"r1", "r3"};
        state->refresh_marked_experiments();
        state->selection_cursor = 1;
        state->baseline_run.reset();
    }
    void analyse(ViewMode view) {
        mark_two();
        // Compare data is loaded from the two marks before the view switches to compare or diff.
        ASSERT_TRUE(state->reload_compare_data().ok());
        state->show_compare_as(view);
    }
};

// One situation to check, with name used as its trace label. The tab is set on the layout before
// setup runs.
struct Pair {
    const char* name;
    ViewMode view;
    Focus focus;
    DetailTab tab;
    std::function<void(World&)> setup;  // before view and focus are set
};

std::vector<Pair> pairs() {
    using V = ViewMode;
    using F = Focus;
    const auto summary = DetailTab::Summary;
    // Factories that return setup steps capturing the id they select.
    const auto run = [](const char* id) { return [id](World& w) { w.select_run(id); }; };
    const auto exp = [](const char* id) { return [id](World& w) { w.select(id); }; };
    std::vector<Pair> out = {
        {"tree, nothing selected", V::Explorer, F::Tree, summary, nullptr},
        {"tree on a parent", V::Explorer, F::Tree, summary, exp("e-p")},
        {"tree on a leaf with runs", V::Explorer, F::Tree, summary, exp("e-a")},
        {"tree on a leaf without runs", V::Explorer, F::Tree, summary, exp("e-b")},
        {"tree on an archived experiment", V::Explorer, F::Tree, summary, exp("e-old")},
        {"detail, completed run", V::Explorer, F::Detail, summary, run("r1")},
        {"detail, completed run, info tab", V::Explorer, F::Detail, DetailTab::Info, run("r1")},
        {"detail, running run", V::Explorer, F::Detail, summary, run("r2")},
        {"detail, failed run", V::Explorer, F::Detail, summary, run("r3")},
        {"detail, archived run", V::Explorer, F::Detail, summary, run("r4")},
        {"detail, a status in other letters", V::Explorer, F::Detail, summary, run("r5")},
        {"detail, no run selected", V::Explorer, F::Detail, summary, exp("e-a")},
        {"detail, no experiment selected", V::Explorer, F::Detail, summary, nullptr},
        {"selection window with marks", V::Explorer, F::Selection, summary, [](World& w) { w.mark_two(); }},
        {"selection focus without marks", V::Explorer, F::Selection, summary, nullptr},
        {"detail view, tree focus", V::Detail, F::Tree, summary, run("r1")},
        {"detail view, detail focus", V::Detail, F::Detail, summary, run("r2")},
        {"detail view, selection focus", V::Detail, F::Selection, summary,
         [](World& w) {
             w.select_run("r1");
             w.mark_two();
         }},
        {"todo, an item under the cursor", V::Todo, F::Tree, summary, [](World& w) { (void)w.state->load_todo_data(); }},
        {"todo, detail focus", V::Todo, F::Detail, summary, [](World& w) { (void)w.state->load_todo_data(); }},
        {"todo, empty list", V::Todo, F::Tree, summary, [](World& w) { w.store.exec("DELETE FROM todos"); }},
        {"todo, the input line open", V::Todo, F::Tree, summary,
         [](World& w) {
             (void)w.state->load_todo_data();
             w.state->todo_input = "";
         }},
        {"a popup over the detail panel", V::Explorer, F::Detail, summary,
         [](World& w) {
             w.select_run("r1");
             w.state->tag_picker = TagPickerState{};
         }},
    };
    // Compare and diff are each checked with every focus, after two runs are marked and analysed.
    for (V view : {V::Compare, V::Diff}) {
        for (F focus : {F::Tree, F::Detail, F::Selection}) {
            out.push_back({"compare or diff", view, focus, summary, [view](World& w) { w.analyse(view); }});
        }
    }
    for (V view : {V::Registry, V::Lineage, V::Todo}) {
        for (F focus : {F::Tree, F::Detail, F::Selection}) {
            out.push_back({"registry, lineage or todo with marks", view, focus, summary, [](World& w) {
                               w.mark_two();
                               (void)w.state->load_todo_data();
                           }});
        }
    }
    return out;
}

TEST(StatusBarHints, EveryHintedKeyIsHandledWhereItIsOffered) {
    for (const Pair& pair : pairs()) {
        SCOPED_TRACE(fmt::format("{} (view {}, focus {})", pair.name, static_cast<int>(pair.view),
                                 static_cast<int>(pair.focus)));
        // Order: tab, setup, a draw, then view and focus. The notification is cleared so that one
        // raised by the key counts as a change, and a last draw follows.
        const auto prepare = [&](World& w) {
            w.layout.set_detail_tab(pair.tab);
            if (pair.setup) pair.setup(w);
            w.draw();  // the selection window drawn, so that it can take the focus
            ui_test::show(*w.state, pair.view, pair.focus);
            w.state->notification.reset();
            w.draw();
        };
        // The probe world is used only to read which hints this situation shows.
        World probe;
        prepare(probe);
        for (const KeyHint& hint : status_hints(*probe.state, pair.tab)) {
            for (const KeyEvent& key : keys_of_hint(hint.key)) {
                SCOPED_TRACE(fmt::format("[{}] {}", hint.key, hint.label));
                World w;  // each key on a store and state of its own: keys write and open dialogs
                prepare(w);
                // Reads the trigger counter live, so a write that changes no visible field still
                // counts.
                const auto writes = [&] { return w.store.query_int("SELECT n FROM key_writes"); };
                // The baseline uses AppAction::none(), so a key that returns an action of another
                // kind counts as a change.
                const std::string before = snapshot(*w.state, w.layout, AppAction::none(), writes());
                // The key goes through the layout's full event dispatch, the same path a real key
                // press takes.
                const AppAction action = w.layout.handle_event(AppEvent::key_event(key), *w.state);
                EXPECT_NE(snapshot(*w.state, w.layout, action, writes()), before) << "the hinted key did nothing";
            }
        }
    }
}

}  // namespace
