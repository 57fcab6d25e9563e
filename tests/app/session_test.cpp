/*
 * Tests the session file and how AppState uses it. Session::parse accepts only a single
 * well-formed JSON object whose known keys have the right types. Session::load gives an empty
 * session for a missing or invalid file. serialize and write emit pretty-printed JSON, and write
 * replaces the file whole. Restore tests write session.json into the store directory before
 * open_state reads it. Save tests call save_session and read the file back with Session::load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_store.h"
#include "app/session.h"

namespace quillet {
namespace {

using testing::AppStore;

// The defaults here are the values parse must give for keys absent from the text: focus "tree", no
// path, no marks, archived hidden.
struct ParseCase {
    const char* name;
    std::string text;
    bool valid;
    std::string focus = "tree";
    std::optional<std::string> experiment_path = {};
    std::vector<std::string> marks = {};
    bool show_archived = false;
};

TEST(SessionParse, AcceptsOnlyWellFormedSessions) {
    // Unknown keys may hold any nested value, but a repeated key fails whether known or unknown.
    // null is accepted only for the two path-like keys. Anything but white space after the one
    // object fails, and so does nesting 200 arrays deep.
    const std::vector<ParseCase> cases = {
        {"full", R"({"experiment_path":"a/b","run_id":"r1","focus":"detail","view":"todo",)"
                 R"("detail_tab":"info","show_archived":true,"marked_runs":["x","y"],"todo_filter":"run"})",
         true, "detail", "a/b", {"x", "y"}, true},
        {"empty object gives defaults", "{}", true},
        {"white space after the object", "{}\n \t\r\n", true},
        {"unknown key with an object value", R"({"theme":{"a":[1,{"b":2}]},"focus":"selection"})", true,
         "selection"},
        {"null paths mean absent", R"({"experiment_path":null,"run_id":null})", true},
        {"repeated key", R"({"focus":"tree","focus":"detail"})", false},
        {"repeated unknown key", R"({"x":1,"x":2})", false},
        {"number for focus", R"({"focus":3})", false},
        {"string for show_archived", R"({"show_archived":"true"})", false},
        {"array holding a number", R"({"marked_runs":["a",1]})", false},
        {"number for marked_runs", R"({"marked_runs":5})", false},
        {"null for a text", R"({"focus":null})", false},
        {"null for the array", R"({"marked_runs":null})", false},
        {"trailing comma", R"({"focus":"tree",})", false},
        {"text after the object", R"({"focus":"tree"} x)", false},
        {"second object after the first", R"({}{})", false},
        {"not an object", R"(["focus"])", false},
        {"empty file", "", false},
        {"invalid UTF-8", "{\"focus\":\"tr\xff\xfe\"}", false},
        {"nesting beyond the limit", "{\"x\":" + std::string(200, '[') + std::string(200, ']') + "}",
         false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Session> s = Session::parse(c.text);
        ASSERT_EQ(s.has_value(), c.valid);
        if (!s) continue;
        EXPECT_EQ(s->focus, c.focus);
        EXPECT_EQ(s->experiment_path, c.experiment_path);
        EXPECT_EQ(s->marked_runs, c.marks);
        EXPECT_EQ(s->show_archived, c.show_archived);
        // The other fields' defaults are checked only on the bare object.
        if (c.text == "{}") {
            EXPECT_EQ(s->view, "explorer");
            EXPECT_EQ(s->detail_tab, "summary");
            EXPECT_EQ(s->todo_filter, "all");
            EXPECT_FALSE(s->run_id);
        }
    }
}

// Unlike parse's defaults, a missing or invalid file gives empty strings; an array holding a
// number makes the whole file invalid, so no field is kept.
TEST(SessionLoad, UnreadableFileGivesTheEmptySession) {
    AppStore store;
    Session missing = Session::load(store.dir());
    EXPECT_EQ(missing.focus, "");
    EXPECT_EQ(missing.todo_filter, "");
    store.write_file("session.json", R"({"focus":"detail","marked_runs":[1]})");
    Session invalid = Session::load(store.dir());
    EXPECT_EQ(invalid.focus, "");
    EXPECT_TRUE(invalid.marked_runs.empty());
}

TEST(SessionWrite, PrettyPrintsInKeyOrder) {
    Session s;
    s.experiment_path = "vision/resnet";
    s.run_id = "r\"1";
    s.focus = "tree";
    s.view = "explorer";
    s.detail_tab = "info";
    s.show_archived = true;
    s.marked_runs = {"a", "é"};
    s.todo_filter = "all";
    // Keys come in a fixed order with two-space indentation; the quote in the run id is escaped,
    // while é is written as its raw bytes.
    EXPECT_EQ(*s.serialize(),
              "{\n"
              "  \"experiment_path\": \"vision/resnet\",\n"
              "  \"run_id\": \"r\\\"1\",\n"
              "  \"focus\": \"tree\",\n"
              "  \"view\": \"explorer\",\n"
              "  \"detail_tab\": \"info\",\n"
              "  \"show_archived\": true,\n"
              "  \"marked_runs\": [\n"
              "    \"a\",\n"
              "    \"é\"\n"
              "  ],\n"
              "  \"todo_filter\": \"all\"\n"
              "}");
    s.experiment_path.reset();
    s.run_id.reset();
    s.marked_runs.clear();
    // Absent optional fields are left out entirely, while the empty mark list is still written, as
    // [].
    EXPECT_EQ(*s.serialize(),
              "{\n"
              "  \"focus\": \"tree\",\n"
              "  \"view\": \"explorer\",\n"
              "  \"detail_tab\": \"info\",\n"
              "  \"show_archived\": true,\n"
              "  \"marked_runs\": [],\n"
              "  \"todo_filter\": \"all\"\n"
              "}");
}

TEST(SessionWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    AppStore store;
    // The old file is far larger than the new text, so any leftover bytes would make the load
    // below fail.
    store.write_file("session.json", std::string(10000, 'x'));
    Session s;
    s.focus = "detail";
    s.view = "explorer";
    s.detail_tab = "summary";
    s.todo_filter = "all";
    ASSERT_TRUE(s.write(store.dir()));
    EXPECT_EQ(Session::load(store.dir()).focus, "detail");
    // No file whose name contains ".tmp" may remain in the store directory after the write.
    for (const auto& entry : std::filesystem::directory_iterator(store.dir())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path();
    }
}

TEST(SessionWrite, AnUnencodableTextWritesNothing) {
    AppStore store;
    store.write_file("session.json", "{}");
    Session s;
    // 0xff cannot appear in UTF-8, so the session cannot be encoded; write must fail and leave the
    // existing file byte for byte.
    s.run_id = std::string("bad\xff");
    EXPECT_FALSE(s.write(store.dir()));
    std::ifstream in(store.dir() / "session.json");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "{}");
}

struct RestoreCase {
    const char* name;
    std::string session;
    Focus focus;
    TodoFilter todo_filter;
    bool show_archived;
};

TEST(SessionRestore, EnumerationsMatchTheirTextsExactly) {
    const std::vector<RestoreCase> cases = {
        {"no file", "", Focus::Tree, TodoFilter::All, false},
        {"empty object", "{}", Focus::Tree, TodoFilter::All, false},
        {"detail focus", R"({"focus":"detail"})", Focus::Detail, TodoFilter::All, false},
        {"selection focus", R"({"focus":"selection"})", Focus::Selection, TodoFilter::All, false},
        {"focus in other letter case", R"({"focus":"Detail"})", Focus::Tree, TodoFilter::All, false},
        {"focus with a trailing blank", R"({"focus":"selection "})", Focus::Tree, TodoFilter::All, false},
        {"todo filter run", R"({"todo_filter":"run"})", Focus::Tree, TodoFilter::Run, false},
        {"todo filter in capitals", R"({"todo_filter":"GLOBAL"})", Focus::Tree, TodoFilter::All, false},
        {"show archived", R"({"show_archived":true,"view":"todo"})", Focus::Tree, TodoFilter::All, true},
        {"invalid file loses everything", R"({"focus":"detail","show_archived":1})", Focus::Tree,
         TodoFilter::All, false},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore store;
        if (!c.session.empty()) store.write_file("session.json", c.session);
        AppState state = store.open_state();
        EXPECT_EQ(state.focus(), c.focus);
        EXPECT_EQ(state.todo_filter, c.todo_filter);
        EXPECT_EQ(state.show_archived, c.show_archived);
        EXPECT_EQ(state.view(), ViewMode::Explorer);
        // No runs exist in these stores, so nothing can be selected or marked from the session.
        EXPECT_FALSE(state.selected_experiment());
        EXPECT_FALSE(state.selected_run());
        EXPECT_TRUE(state.marked_runs.empty());
    }
}

TEST(SessionRestore, MarksKeepExistingRunsDistinctAndWithinTheLimit) {
    AppStore store;
    store.add_experiment("e1", "vision", "vision");
    for (int i = 1; i <= 8; ++i) {
        store.add_run("r" + std::to_string(i), "e1", {}, "completed", "2024-01-0" + std::to_string(i));
    }
    store.write_file("session.json",
                     R"({"marked_runs":["r3","gone","r1","r3","r2","r4","r5","r6","r7","r8"]})");
    AppState state = store.open_state();
    EXPECT_EQ(state.marked_runs, (std::vector<std::string>{"r3", "r1", "r2", "r4", "r5", "r6"}));
    // The marked experiments are derived from the experiments of the kept marks.
    EXPECT_EQ(state.marked_experiments, (std::set<std::string>{"e1"}));
}

TEST(SessionRestore, AMarkWhoseLookupFailsIsKept) {
    AppStore store;
    store.add_experiment("e1", "vision", "vision");
    for (int i = 1; i <= 5; ++i) {
        store.add_run(i == 1 ? "ok" : "r" + std::to_string(i), "e1", {}, "completed",
                      "2024-01-0" + std::to_string(i));
    }
    // A row the run reader cannot convert: the run exists, its lookup fails. It is
    // older than the five runs the start-up overview reads.
    store.exec(
        "INSERT INTO runs (id, experiment_id, name, started_at, status) "
        "VALUES ('broken', 'e1', X'00', '2000-01-01', 'completed');");
    store.write_file("session.json", R"({"marked_runs":["broken","gone","ok"]})");
    AppState state = store.open_state();
    // The broken run is kept because its lookup failed rather than finding nothing; "gone" is
    // dropped because it does not exist.
    EXPECT_EQ(state.marked_runs, (std::vector<std::string>{"broken", "ok"}));
    EXPECT_EQ(state.marked_experiments, (std::set<std::string>{"e1"}));
}

TEST(SessionRestore, PendingSelectionSearchesArchivedExperimentsToo) {
    AppStore store;
    // old is archived and so hidden from the list, but it still shares the path "vision" with new.
    store.add_experiment("old", "vision", "vision", {}, "", "archived");
    store.add_experiment("new", "vision", "vision again");
    store.write_file("session.json", R"({"experiment_path":"vision"})");
    AppState state = store.open_state();
    // The saved path resolves to the archived experiment, though the visible list holds only new.
    EXPECT_EQ(state.pending_select, "old");
    ASSERT_EQ(state.experiments.size(), 1u);
    EXPECT_EQ(state.experiments[0].id, "new");

    // Path matching is case-sensitive: "Vision" finds nothing.
    store.write_file("session.json", R"({"experiment_path":"Vision"})");
    EXPECT_FALSE(store.open_state().pending_select);
}

TEST(SessionSave, RecordsTheSelectionAsThePlaceToReturnTo) {
    AppStore store;
    store.add_experiment("e1", "vision", "vision");
    store.add_experiment("e2", "audio", "audio", {}, "", "archived");
    store.add_run("r1", "e1", "a", "completed", "2024-01-01");
    store.add_run("r2", "e2", "b", "completed", "2024-01-02");
    AppState state = store.open_state();
    ASSERT_EQ(state.experiments.size(), 1u);

    // Nothing is selected yet, so neither a path nor a run id is saved.
    state.save_session("summary");
    Session nothing = Session::load(store.dir());
    EXPECT_FALSE(nothing.experiment_path);
    EXPECT_FALSE(nothing.run_id);

    // A run whose experiment is hidden: the run id is kept, the path comes from the
    // selected experiment.
    ASSERT_TRUE(state.select_experiment(state.experiments[0].id));
    // The run list is replaced by r2, whose experiment is archived and hidden. The saved path
    // still comes from the selected experiment e1, not from the run.
    state.runs = {*state.db.get_run("r2").value()};
    ASSERT_TRUE(state.select_run(0, RunLoad::Preview));
    state.back_to_explorer(Focus::Selection);
    state.marked_runs = {"r1"};
    // The argument is saved as the detail tab, and the focus is saved as its text.
    state.save_session("info");
    Session saved = Session::load(store.dir());
    EXPECT_EQ(saved.experiment_path, "vision");
    EXPECT_EQ(saved.run_id, "r2");
    EXPECT_EQ(saved.focus, "selection");
    EXPECT_EQ(saved.detail_tab, "info");
    EXPECT_EQ(saved.marked_runs, std::vector<std::string>{"r1"});

    // Out-of-range selections count as none: the lists emptied under them.
    state.runs.clear();
    state.experiments.clear();
    state.save_session("summary");
    Session none = Session::load(store.dir());
    EXPECT_FALSE(none.experiment_path);
    EXPECT_FALSE(none.run_id);
}

}  // namespace
}  // namespace quillet
