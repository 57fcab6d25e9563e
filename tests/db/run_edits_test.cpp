// The single-row edits of runs and experiments: each changes one column of one row and
// nothing else in the store.
#include <gtest/gtest.h>

#include <functional>

#include "db/db.h"
#include "edit_fixture.h"
#include "support/temp_store.h"

namespace {

using edit_fixture::key;
using edit_fixture::Snapshot;
using quillet::Db;
using quillet::EditTable;
using quillet::RunStatusEdit;
using test_support::TempStore;

using Edit = std::function<quillet::Status(const std::filesystem::path&)>;

// One edit and the single cell it must change. want is compared with the quote() rendering, so
// NULL and an empty text ('') stay distinct.
struct ColumnCase {
    const char* what;
    Edit edit;
    const char* table;
    const char* column;
    const char* id;    // the row that changes
    std::string want;  // its new value as quote() renders it
};

TEST(RunEdits, EachEditChangesOneColumnOfOneRow) {
    // Renames trim leading and trailing white space in the Unicode sense (ideographic, no-break,
    // paragraph separator) but keep inner ones, and a name that trims to nothing stores NULL. A
    // zero-width space is kept. Status and tags are stored as given. An appended note joins
    // existing notes with a newline, and NULL or empty notes take the note alone. An empty
    // replacement stores NULL, while a single space is kept.
    const std::vector<ColumnCase> cases = {
        {"rename trims blanks around the name",
         [](auto& p) { return Db::rename_run(p, "r1", " \t new name \n"); }, "runs", "name", "r1", "'new name'"},
        {"rename trims every Unicode white space, keeps inner ones",
         [](auto& p) { return Db::rename_run(p, "r1", "\u3000a\u00a0b\u2029"); }, "runs", "name", "r1",
         "'a\u00a0b'"},
        {"rename to blanks only stores NULL",
         [](auto& p) { return Db::rename_run(p, "r1", " \u3000\u00a0 "); }, "runs", "name", "r1", "NULL"},
        {"rename to nothing stores NULL", [](auto& p) { return Db::rename_run(p, "r1", ""); }, "runs", "name", "r1",
         "NULL"},
        {"a zero-width space is not white space",
         [](auto& p) { return Db::rename_run(p, "r2", "\u200bx"); }, "runs", "name", "r2", "'\u200bx'"},
        {"status of a run", [](auto& p) { return Db::set_status(p, EditTable::Runs, "r1", "failed"); }, "runs",
         "status", "r1", "'failed'"},
        {"status is stored unchecked",
         [](auto& p) { return Db::set_status(p, EditTable::Experiments, "R", "Whatever "); }, "experiments",
         "status", "R", "'Whatever '"},
        {"status by the table's text form", [](auto& p) { return Db::set_status(p, "runs", "c1", "failed"); },
         "runs", "status", "c1", "'failed'"},
        {"empty tags stay an empty text", [](auto& p) { return Db::update_tags(p, EditTable::Runs, "r1", ""); },
         "runs", "tags", "r1", "''"},
        {"tags are stored untrimmed",
         [](auto& p) { return Db::update_tags(p, EditTable::Experiments, "C", " a , b "); }, "experiments", "tags",
         "C", "' a , b '"},
        {"note appended to notes", [](auto& p) { return Db::append_note(p, EditTable::Runs, "r1", "new"); }, "runs",
         "notes", "r1", "'old\nnew'"},
        {"note on NULL notes", [](auto& p) { return Db::append_note(p, EditTable::Runs, "r2", "n"); }, "runs",
         "notes", "r2", "'n'"},
        {"note on empty notes", [](auto& p) { return Db::append_note(p, EditTable::Runs, "c1", "n"); }, "runs",
         "notes", "c1", "'n'"},
        {"note on an experiment", [](auto& p) { return Db::append_note(p, "experiments", "G", "y\nz"); },
         "experiments", "notes", "G", "'x\ny\nz'"},
        {"empty notes replace as NULL", [](auto& p) { return Db::replace_notes(p, EditTable::Runs, "r1", ""); },
         "runs", "notes", "r1", "NULL"},
        {"a space replaces as a space", [](auto& p) { return Db::replace_notes(p, EditTable::Runs, "r1", " "); },
         "runs", "notes", "r1", "' '"},
        {"notes replaced on an experiment",
         [](auto& p) { return Db::replace_notes(p, EditTable::Experiments, "G", "a\nb"); }, "experiments", "notes",
         "G", "'a\nb'"},
        {"unarchived run comes back completed",
         [](auto& p) { return Db::unarchive_item(p, EditTable::Runs, "o1"); }, "runs", "status", "o1",
         "'completed'"},
        {"unarchive sets completed whatever the status was",
         [](auto& p) { return Db::unarchive_item(p, EditTable::Runs, "r2"); }, "runs", "status", "r2",
         "'completed'"},
        {"unarchived experiment is active; its runs keep theirs",
         [](auto& p) { return Db::unarchive_item(p, EditTable::Experiments, "G"); }, "experiments", "status", "G",
         "'active'"},
        {"a running run marked failed",
         [](auto& p) { return Db::edit_run_status(p, "r1", RunStatusEdit::MarkFailed); }, "runs", "status", "r1",
         "'failed'"},
        {"a failed run marked completed",
         [](auto& p) { return Db::edit_run_status(p, "r2", RunStatusEdit::MarkCompleted); }, "runs", "status", "r2",
         "'completed'"},
        {"a run archived", [](auto& p) { return Db::edit_run_status(p, "c1", RunStatusEdit::Archive); }, "runs",
         "status", "c1", "'archived'"},
        {"a run unarchived comes back completed",
         [](auto& p) { return Db::edit_run_status(p, "o1", RunStatusEdit::Unarchive); }, "runs", "status", "o1",
         "'completed'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case, so no edit sees another's changes.
        TempStore store = edit_fixture::tree_store();
        // Every column except the edited one, which is compared separately below.
        const Snapshot others_before = edit_fixture::snapshot(store, {c.column});
        // The edited column's values for every row of the table, with only the target row's value
        // replaced; .at throws if the case names an id the table lacks.
        Snapshot expected = edit_fixture::column_values(store, c.table, c.column);
        expected.at(key(c.table, c.id)) = c.want;

        auto status = c.edit(store.db_path());
        ASSERT_TRUE(status.ok()) << status.error().message();

        // Other rows keep their value in the edited column as well.
        EXPECT_EQ(edit_fixture::column_values(store, c.table, c.column), expected);
        EXPECT_EQ(edit_fixture::snapshot(store, {c.column}), others_before);
    }
}

// Each call reads the notes as they are in the store at that moment, so the second append builds
// on the first: r2 starts with NULL notes and ends with both lines.
TEST(RunEdits, AppendKeepsANoteWrittenSinceTheLastRead) {
    // Two appends in a row, as from two processes: the second sees the first.
    TempStore store = edit_fixture::tree_store();
    ASSERT_TRUE(Db::append_note(store.db_path(), EditTable::Runs, "r2", "from the tracker").ok());
    ASSERT_TRUE(Db::append_note(store.db_path(), EditTable::Runs, "r2", "from the user").ok());
    EXPECT_EQ(store.query_text("SELECT notes FROM runs WHERE id = 'r2'"), "from the tracker\nfrom the user");
}

// The untyped store lets notes hold an integer or a blob. The append fails on reading them, and
// the whole-store snapshot shows nothing was written.
TEST(RunEdits, UnreadableNotesFailTheAppendAndChangeNothing) {
    struct Case {
        const char* stored;
        const char* message;
    };
    const Case cases[] = {
        {"42", "Invalid column type Integer at index: 0, name: notes"},
        {"x'6f6c64'", "Invalid column type Blob at index: 0, name: notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempStore store = TempStore::untyped();
        store.exec(std::string("INSERT INTO runs (id, notes) VALUES ('r', ") + c.stored + ")");
        const Snapshot before = edit_fixture::snapshot(store);
        auto status = Db::append_note(store.db_path(), EditTable::Runs, "r", "n");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message(), c.message);
        EXPECT_EQ(edit_fixture::snapshot(store), before);
    }
}

// The directory exists but holds no store file. Four kinds of edit each fail with the same message
// and leave no file behind.
TEST(RunEdits, EditsOfAMissingStoreFailWithoutCreatingIt) {
    TempStore store = TempStore::empty_dir();
    const std::vector<Edit> edits = {
        [](auto& p) { return Db::rename_run(p, "r", "x"); },
        [](auto& p) { return Db::append_note(p, EditTable::Runs, "r", "x"); },
        [](auto& p) { return Db::delete_run(p, "r"); },
        [](auto& p) { return Db::archive_experiment(p, "e"); },
    };
    for (const auto& edit : edits) {
        auto status = edit(store.db_path());
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().message(), "database not found: " + store.db_path().string());
        EXPECT_FALSE(std::filesystem::exists(store.db_path()));
    }
}

// The overloads that take the table as text abort unless it is exactly "runs" or "experiments";
// case, a trailing space, the singular, an empty text and a text with SQL appended all stop the
// program.
TEST(RunEditsDeathTest, ATableNameOtherThanRunsOrExperimentsStopsBeforeOpening) {
    // A path no connection could open: reaching the open would fail with an error
    // instead of stopping the program.
    const std::filesystem::path unopenable = "/nonexistent-dir/quillet.db";
    const std::vector<std::string> names = {"Runs", "RUNS", "Experiments", "run", "runs ", "", "todos",
                                            "runs; DROP TABLE runs"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_DEATH((void)Db::set_status(unopenable, name, "id", "failed"), "assertion failed: table ==");
        EXPECT_DEATH((void)Db::update_tags(unopenable, name, "id", "t"), "assertion failed: table ==");
        EXPECT_DEATH((void)Db::append_note(unopenable, name, "id", "n"), "assertion failed: table ==");
        EXPECT_DEATH((void)Db::replace_notes(unopenable, name, "id", "n"), "assertion failed: table ==");
        EXPECT_DEATH((void)Db::unarchive_item(unopenable, name, "id"), "assertion failed: table ==");
    }
}

TEST(EditTable, TextFormsRoundTrip) {
    for (EditTable table : {EditTable::Runs, EditTable::Experiments}) {
        // Each table's name maps back to the same table.
        EXPECT_EQ(quillet::edit_table_from_name(quillet::edit_table_name(table)), table);
    }
    EXPECT_EQ(quillet::edit_table_name(EditTable::Runs), "runs");
    EXPECT_EQ(quillet::edit_table_name(EditTable::Experiments), "experiments");
}

}  // namespace
