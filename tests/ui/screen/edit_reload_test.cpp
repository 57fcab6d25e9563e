// After an edit of ours the next frame shows the store's truth on every panel. An edit of a
// record that another process deleted meanwhile (while keys kept arriving, so no live
// refresh ran) is never reported as done: the error names the gone record, nothing else in
// the store changes, and the panels reload so that the record leaves the screen. Each road
// is taken key by key through the whole dispatch, a frame drawn before each key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace {

using namespace quillet;
using tui::KeyCode;
using tui::KeyEvent;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

// vision (parent) > resnet (leaf) with runs rc completed, rf failed, rr running and ra
// archived, by start time; mnist, a root leaf with one run; attic, an archived root.
class EditReload : public ::testing::Test, public ui_test::UiFixture {
public:
    // SetUp builds the store the class comment describes, then start() opens the program on it.
    // Each test's case loop empties runs and experiments and calls SetUp again, so every case
    // begins from this same store, not from the previous case's edits.
    void SetUp() override {
        store.add_experiment("e-v", "vision", std::nullopt, "2024-01-01T00:00:00Z");
        store.add_experiment("e-r", "vision/resnet", "e-v", "2024-01-02T00:00:00Z");
        store.add_experiment("e-m", "mnist", std::nullopt, "2024-01-03T00:00:00Z");
        store.add_experiment("e-x", "attic", std::nullopt, "2024-01-04T00:00:00Z");
        // add_experiment takes no status, so attic is archived by an update after it is added. The
        // unarchive case presses Shift+H first to reach it.
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-x'");
        // The start times set the order the runs are listed in. With archived runs hidden,
        // onto_run(0), (1) and (2) land on rr, rf and rc, as the gone cases assert. With Shift+H
        // pressed first, onto_run(0) lands on ra instead.
        store.add_run("rc", "e-r", "completed", "2024-02-01T00:00:00Z", "done");
        store.add_run("rf", "e-r", "failed", "2024-02-02T00:00:00Z", "broke");
        store.add_run("rr", "e-r", "running", "2024-02-03T00:00:00Z", "live");
        store.add_run("ra", "e-r", "archived", "2024-02-04T00:00:00Z", "old");
        store.add_run("rm", "e-m", "completed", "2024-02-05T00:00:00Z", "digits");
        start();
    }

    // Both forward to road with state(), so every key changes the fixture's own AppState, which
    // the checks then read.
    void press(const KeyEvent& k) { (void)road.press(state(), k); }
    void press_all(const std::vector<KeyEvent>& keys) { road.press_all(state(), keys); }
    // Every row of runs and experiments, for "nothing else changed".
    std::string rows() const {
        // Each table is sorted by id and flattened into one line of '|'-joined fields, with ifnull
        // turning NULL into empty text. Runs come first and experiments follow after a newline.
        // Comparing this text before and after an edit catches a changed, added or removed row in
        // either table.
        return store.query_text(
                   "SELECT group_concat(id || '|' || ifnull(status, '') || '|' || ifnull(name, '') || '|' || "
                   "ifnull(tags, '') || '|' || ifnull(notes, ''), ';') FROM (SELECT * FROM runs ORDER BY id)") +
               "\n" +
               store.query_text(
                   "SELECT group_concat(id || '|' || ifnull(status, '') || '|' || ifnull(tags, '') || '|' || "
                   "ifnull(notes, ''), ';') FROM (SELECT * FROM experiments ORDER BY id)");
    }

    // The loops call restart on it after each SetUp, so each case drives a fresh start.
    ui_test::KeyRoad road;
};

// The detail panel on resnet's newest listed run (rr), after `lefts` steps back.
std::vector<KeyEvent> onto_run(int lefts) {
    // Four keys reach rr's detail panel. Each Left then steps to an older listed run, so one Left
    // reaches rf and two reach rc.
    std::vector<KeyEvent> keys = {ch('j'), key(KeyCode::Enter), ch('j'), key(KeyCode::Enter)};
    for (int i = 0; i < lefts; ++i) keys.push_back(key(KeyCode::Left));
    return keys;
}

// Each case is one edit of a record that is deleted after the keys reach it and before the edit's
// own keys are pressed.
struct GoneCase {
    const char* name;
    std::vector<KeyEvent> before;  // onto the record
    const char* gone;              // the run or experiment the other process deletes
    // When true, the case checks current_experiment and deletes the experiment with its runs. When
    // false, it checks current_run and deletes only that run.
    bool experiment;
    std::vector<KeyEvent> edit;    // the keys of the edit
    const char* message;
};

TEST_F(EditReload, AnEditOfAGoneRecordFailsAndTheRecordLeavesTheScreen) {
    // Shift+H shows archived records, so the following keys end on ra, the newest run by start
    // time.
    std::vector<KeyEvent> archived_onto_run = {shift('H')};
    for (const KeyEvent& k : onto_run(0)) archived_onto_run.push_back(k);
    // For the experiment cases, before ends on the key that opens the confirmation (Shift+A or x)
    // and edit is only the y that answers it. The record therefore vanishes while the prompt is
    // up.
    const std::vector<GoneCase> cases = {
        {"mark failed", onto_run(0), "rr", false, {shift('F')}, "Status change failed: the run no longer exists"},
        {"mark completed", onto_run(1), "rf", false, {shift('C')}, "Status change failed: the run no longer exists"},
        {"archive a run", onto_run(2), "rc", false, {shift('A')}, "Status change failed: the run no longer exists"},
        {"unarchive a run", archived_onto_run, "ra", false, {shift('U')},
         "Status change failed: the run no longer exists"},
        {"tags", onto_run(0), "rr", false, {ch('t'), ch('z'), key(KeyCode::Enter)},
         "Tags failed: the run no longer exists"},
        {"rename", onto_run(0), "rr", false, {shift('R'), ch('z'), key(KeyCode::Enter)},
         "Rename failed: the run no longer exists"},
        {"note", onto_run(0), "rr", false, {ch('n'), ch('z'), key(KeyCode::Enter)},
         "Note failed: the run no longer exists"},
        {"delete a run", onto_run(0), "rr", false, {ch('x'), ch('y')}, "Delete failed: the run no longer exists"},
        {"archive an experiment", {ch('j'), ch('j'), shift('A')}, "e-m", true, {ch('y')},
         "Archive failed: the experiment no longer exists"},
        {"unarchive an experiment", {shift('H'), ch('j'), ch('j'), ch('j')}, "e-x", true, {shift('U')},
         "Unarchive failed: the experiment no longer exists"},
        {"delete an experiment", {ch('j'), ch('j'), ch('x')}, "e-m", true, {ch('y')},
         "Delete failed: the experiment no longer exists"},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both tables and calling SetUp rebuilds the fixed store, so a case never sees
        // the rows an earlier case deleted or edited.
        store.exec("DELETE FROM runs; DELETE FROM experiments");
        SetUp();
        road.restart();
        press_all(c.before);
        if (c.experiment) {
            // These asserts prove the keys landed on the record about to be deleted; otherwise the
            // case would be testing some other row.
            ASSERT_NE(state().current_experiment(), nullptr);
            ASSERT_EQ(state().current_experiment()->id, c.gone);
            // Runs go first, so none of the gone experiment's runs is left behind in the store.
            store.exec(std::string("DELETE FROM runs WHERE experiment_id = '") + c.gone + "'");
            store.exec(std::string("DELETE FROM experiments WHERE id = '") + c.gone + "'");
        } else {
            ASSERT_NE(state().current_run(), nullptr);
            ASSERT_EQ(state().current_run()->id, c.gone);
            store.exec(std::string("DELETE FROM runs WHERE id = '") + c.gone + "'");
        }
        // The snapshot is taken after the other process's delete and before the edit, so an equal
        // text afterwards means the failing edit wrote nothing.
        const std::string stored = rows();
        press_all(c.edit);

        ASSERT_TRUE(state().notification);
        EXPECT_EQ(state().notification->level, NotificationLevel::Error);
        EXPECT_EQ(state().notification->message, c.message);
        EXPECT_EQ(rows(), stored);
        // t opens a tag picker on the run; after the failure it must be closed.
        EXPECT_FALSE(state().tag_picker);
        // named reports whether any element of a list carries the gone id. It is applied to both
        // lists, so the reload must have dropped the record from every panel.
        const auto named = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.id == c.gone; });
        };
        EXPECT_FALSE(named(state().runs));
        EXPECT_FALSE(named(state().experiments));
        // After the reload there may be no current run or experiment; only when one exists must it
        // differ from the gone record.
        if (const quillet::Run* run = state().current_run()) {
            EXPECT_NE(run->id, c.gone);
        }
        if (const Experiment* experiment = state().current_experiment()) {
            EXPECT_NE(experiment->id, c.gone);
        }
    }
}

// A linear search by id that returns a pointer into runs, or null when no run has that id; the
// pointer is valid only while the vector is unchanged.
const quillet::Run* run_named(const std::vector<quillet::Run>& runs, const std::string& id) {
    const auto found = std::find_if(runs.begin(), runs.end(), [&](const quillet::Run& r) { return r.id == id; });
    return found == runs.end() ? nullptr : &*found;
}

// The run as the summary beside the detail panel shows it.
const quillet::Run* summary_run(const AppState& s, const std::string& id) {
    // leaf() gives null when the selection is not a leaf, and the result is then null too.
    const LeafSummary* leaf = s.selection_summary.leaf();
    return leaf ? run_named(leaf->runs, id) : nullptr;
}

struct ShownCase {
    const char* name;
    std::vector<KeyEvent> keys;
    std::function<void(const AppState&)> check;
    // What another process (or the state) does before the keys, with no live refresh after it.
    std::function<void(EditReload&)> meanwhile = nullptr;
};

TEST_F(EditReload, AfterAnEditOfOursEveryPanelShowsTheStore) {
    // With rc, rf and rr marked, c opens compare on all three; 3 goes to the selection window,
    // whose first row, rc, x deletes and y confirms.
    std::vector<KeyEvent> compare_then_delete = {ch('j'), key(KeyCode::Enter), ch('j'), ch('c'), ch('3'), ch('x'),
                                                 ch('y')};
    // Both vectors are taken by value, so onto_run's result can be extended inline without a named
    // copy.
    const auto plus = [](std::vector<KeyEvent> keys, std::vector<KeyEvent> more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const std::vector<ShownCase> cases = {
        {"a marked run deleted from the selection window leaves compare", compare_then_delete,
         [](const AppState& s) {
             EXPECT_EQ(s.view(), ViewMode::Compare);
             ASSERT_TRUE(s.compare);
             ASSERT_EQ(s.compare->runs.size(), 2u);
             for (const CompareRunData& r : s.compare->runs) EXPECT_NE(r.run.id, "rc");
         }},
        {"a run marked failed is failed in the summary", plus(onto_run(0), {shift('F')}),
         [](const AppState& s) {
             ASSERT_NE(summary_run(s, "rr"), nullptr);
             // Both the summary beside the panel and the current run are checked, since a stale
             // copy in either would pass the other check.
             EXPECT_TRUE(summary_run(s, "rr")->status.is_failed());
             EXPECT_TRUE(s.current_run()->status.is_failed());
         }},
        {"a run marked completed is completed in the summary", plus(onto_run(1), {shift('C')}),
         [](const AppState& s) {
             ASSERT_NE(summary_run(s, "rf"), nullptr);
             EXPECT_TRUE(summary_run(s, "rf")->status.is_completed());
         }},
        {"a renamed run has its name in the summary", plus(onto_run(0), {shift('R'), ch('z'), key(KeyCode::Enter)}),
         [](const AppState& s) {
             ASSERT_NE(summary_run(s, "rr"), nullptr);
             // The typed z lands after the old name, live, so Enter stores livez.
             EXPECT_EQ(summary_run(s, "rr")->name, "livez");
             EXPECT_EQ(s.current_run()->name, "livez");
         }},
        {"a tag shows on the run", plus(onto_run(0), {ch('t'), ch('z'), key(KeyCode::Enter), key(KeyCode::Esc)}),
         [](const AppState& s) {
             // Tags are stored as JSON array text, so the single tag z reads back as ["z"]; Esc
             // closes the picker before the check.
             EXPECT_EQ(s.current_run()->tags, "[\"z\"]");
             ASSERT_NE(summary_run(s, "rr"), nullptr);
             EXPECT_EQ(summary_run(s, "rr")->tags, "[\"z\"]");
         }},
        {"a note shows on the run", plus(onto_run(0), {ch('n'), ch('z'), key(KeyCode::Enter)}),
         [](const AppState& s) { EXPECT_EQ(s.current_run()->notes, "z"); }},
        {"the tree's mark leaves an experiment whose marked run the tracker deleted", plus(onto_run(0), {shift('F')}),
         [](const AppState& s) {
             // The mark on rm made e-m marked; once rm is deleted unseen, the reload after our
             // edit must drop e-m while e-r keeps its marks.
             EXPECT_FALSE(s.marked_experiments.contains("e-m"));
             EXPECT_TRUE(s.marked_experiments.contains("e-r"));
         },
         [](EditReload& t) {
             // The assert below shows that marked_experiments is derived from marked_runs through
             // marks_changed, not by the push alone.
             t.state().marked_runs.push_back("rm");
             t.state().marks_changed();
             ASSERT_TRUE(t.state().marked_experiments.contains("e-m"));
             t.store.exec("DELETE FROM runs WHERE id = 'rm'");
         }},
        {"compare reloads past a read that fails before it", compare_then_delete,
         [](const AppState& s) {
             ASSERT_TRUE(s.compare);
             ASSERT_EQ(s.compare->runs.size(), 2u);
             for (const CompareRunData& r : s.compare->runs) EXPECT_NE(r.run.id, "rc");
         },
         [](EditReload& t) {
             // The experiment list, reloaded first, cannot be read.
             t.store.exec("INSERT INTO experiments (id, path, name, created_at) VALUES "
                          "('e-bad', 'bad', CAST(X'62ff' AS TEXT), '2024-01-05T00:00:00Z')");
         }},
        {"a failed delete of a marked run gone meanwhile drops its mark", {ch('3'), ch('x'), ch('y')},
         [](const AppState& s) {
             // rc is gone, so the delete fails and its mark is dropped, leaving rf and rr.
             ASSERT_NO_FATAL_FAILURE(ui_test::expect_notification(s, NotificationLevel::Error,
                                                                  "Delete failed: the run no longer exists"));
             EXPECT_EQ(s.marked_runs, (std::vector<std::string>{"rf", "rr"}));
             // Both indices pointed into the three-mark list, so after the drop they must stay
             // below its new size of 2.
             EXPECT_LT(s.baseline_mark(), s.marked_runs.size());
             EXPECT_LT(s.selection_cursor, s.marked_runs.size());
         },
         [](EditReload& t) { t.store.exec("DELETE FROM runs WHERE id = 'rc'"); }},
        {"a failed delete of an experiment gone meanwhile drops the marks of its runs",
         {ch('j'), ch('j'), ch('x'), ch('y')},
         [](const AppState& s) {
             ASSERT_NO_FATAL_FAILURE(ui_test::expect_notification(
                 s, NotificationLevel::Error, "Delete failed: the experiment no longer exists"));
             // Only rm, the run of the gone experiment, loses its mark; rc, rf and rr stay.
             EXPECT_EQ(s.marked_runs, (std::vector<std::string>{"rc", "rf", "rr"}));
             EXPECT_FALSE(s.marked_experiments.contains("e-m"));
         },
         [](EditReload& t) {
             t.state().marked_runs.push_back("rm");
             t.state().marks_changed();
             t.store.exec("DELETE FROM runs WHERE experiment_id = 'e-m'; DELETE FROM experiments WHERE id = 'e-m'");
         }},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        store.exec("DELETE FROM runs; DELETE FROM experiments");
        SetUp();
        // The marks are set before road.restart and before meanwhile, so the first frame already
        // holds them, and nothing refreshes between meanwhile and the keys.
        state().marked_runs = {"rc", "rf", "rr"};
        state().marks_changed();
        road.restart();
        if (c.meanwhile) c.meanwhile(*this);
        press_all(c.keys);
        c.check(state());
    }
}

// An edit's confirmation says the edit was done unless the reload that followed it notified
// an error, which then stays shown: an error notified before the edit does not hold it back.
TEST_F(EditReload, AConfirmationGivesWayOnlyToTheErrorOfItsOwnReload) {
    struct Case {
        const char* what;
        std::vector<KeyEvent> onto;
        std::function<void(EditReload&)> meanwhile;
        std::vector<KeyEvent> edit;
        NotificationLevel level;
        // Used as a prefix for every case; Ok cases also compare it whole below.
        std::string message;  // its start, for a read error (the store's own words follow)
    };
    // Notified before the edit, so the edit's own Ok confirmation must replace it rather than
    // yield to it.
    const auto older_error = [](EditReload& t) { t.state().notify(NotificationLevel::Error, "Compare failed: older"); };
    const std::vector<Case> cases = {
        {"an older error: Shift+H still says so", {}, older_error, {shift('H')}, NotificationLevel::Ok,
         "Showing archived"},
        {"an older error: a delete still says so", {ch('j'), ch('j')}, older_error, {ch('x'), ch('y')},
         NotificationLevel::Ok, "Deleted mnist"},
        {"an older error: a delete from the selection window still says so", {}, older_error,
         {ch('3'), ch('x'), ch('y')}, NotificationLevel::Ok, "Deleted done"},
        {"Shift+H hides the selected attic and lands on mnist, whose runs cannot be read",
         {shift('H'), ch('j'), ch('j'), ch('j')},
         [](EditReload& t) {
             // After Shift+H hides attic the cursor lands on mnist, whose only run rm now has a
             // name that cannot be read, so the reload notifies a read error.
             ASSERT_EQ(t.state().current_experiment()->id, "e-x");
             t.store.exec("UPDATE runs SET name = CAST(X'62ff' AS TEXT) WHERE id = 'rm'");
         },
         {shift('H')}, NotificationLevel::Error, "Read failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.exec("DELETE FROM runs; DELETE FROM experiments");
        SetUp();
        // With rc first in the marks, the selection-window delete removes rc, and its confirmation
        // names rc's name: "Deleted done".
        state().marked_runs = {"rc", "rf"};
        state().marks_changed();
        road.restart();
        press_all(c.onto);
        c.meanwhile(*this);
        press_all(c.edit);
        // For Ok, the whole-message check below rejects any text added after the confirmation.
        ASSERT_NO_FATAL_FAILURE(ui_test::expect_notification_prefix(state(), c.level, c.message));
        if (c.level == NotificationLevel::Ok) {
            EXPECT_EQ(state().notification->message, c.message);
        }
    }
}

}  // namespace
