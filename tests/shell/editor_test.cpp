// The editor hand-off: the notes file, the editor process, and the write-back.
#include "shell/editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include "support/temp_store.h"

namespace {

namespace fs = std::filesystem;
using quillet::editor_detail::notes_file_path;
using quillet::editor_detail::run_editor;
using quillet::editor_detail::write_new_file;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points TMPDIR and VISUAL somewhere of the test's own for its duration.
class EditorEnv {
public:
    // The pid in the name keeps concurrent test processes apart. remove_all first clears anything
    // left from an earlier process with the same pid.
    EditorEnv() : dir_(fs::temp_directory_path() / ("quillet-editor-test-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        // VISUAL and EDITOR are saved as well as TMPDIR, because tests set or unset them and the
        // destructor must put them back.
        save("TMPDIR");
        save("VISUAL");
        save("EDITOR");
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    // Puts back each saved variable, unsetting those that were absent, then deletes the directory
    // with every script and notes file in it.
    ~EditorEnv() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1); else ::unsetenv(name.c_str());
        }
        fs::remove_all(dir_);
    }
    fs::path tmp() const { return dir_ / "tmp"; }
    // An editor script with the given body; $1 is the notes file.
    std::string script(const std::string& name, const std::string& body) const {
        fs::path p = dir_ / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        // owner_all gives the owner read, write and execute, so the script can be started directly
        // as the editor program.
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }

private:
    // Records nullopt for an unset variable, so the destructor can tell unset apart from set to
    // empty.
    void save(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    fs::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The id only becomes part of the name "quillet_notes_<id>.md". A slash or an embedded NUL is
// refused, while ".." and spaces are accepted because they stay inside the file name.
TEST(NotesFilePath, NamesTheFileDirectlyInTheTemporaryDirectory) {
    EditorEnv env;
    struct Case {
        std::string id;
        bool ok;
    };
    const Case cases[] = {
        {"run-0001", true}, {"..", true}, {"a b", true}, {"a/b", false}, {"/etc", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        auto path = notes_file_path(c.id);
        ASSERT_EQ(path.ok(), c.ok) << c.id;
        if (c.ok) {
            // The parent must be the test's TMPDIR directory, which shows the path is built from
            // TMPDIR.
            EXPECT_EQ(path->parent_path(), env.tmp()) << c.id;
            EXPECT_EQ(path->filename().string(), "quillet_notes_" + c.id + ".md");
        }
    }
}

// A symlink planted at the notes path must not be followed. Its target keeps its contents, and the
// path becomes a regular file holding the new text with mode 0600.
TEST(WriteNewFile, ReplacesAPlantedSymlinkWithoutTouchingItsTarget) {
    EditorEnv env;
    const fs::path target = env.tmp() / "victim";
    std::ofstream(target) << "precious";
    const fs::path path = env.tmp() / "quillet_notes_x.md";
    fs::create_symlink(target, path);

    ASSERT_TRUE(write_new_file(path, "notes").ok());
    EXPECT_EQ(slurp(target), "precious");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path)));
    EXPECT_EQ(slurp(path), "notes");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 0777 compares only the permission bits, not the file-type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The old file is replaced whole, so no tail of the longer earlier text is left after "new".
TEST(WriteNewFile, ReplacesAStaleFileOfAnEarlierHandOff) {
    EditorEnv env;
    const fs::path path = env.tmp() / "quillet_notes_x.md";
    std::ofstream(path) << "old and longer text";
    ASSERT_TRUE(write_new_file(path, "new").ok());
    EXPECT_EQ(slurp(path), "new");
}

// run_editor gives true for a zero exit and false for a non-zero exit or a death by signal. It
// returns an error only when the program cannot be started.
TEST(RunEditor, ReportsTheExitAndStartFailures) {
    EditorEnv env;
    const fs::path file = env.tmp() / "f.md";
    std::ofstream(file) << "";
    struct Case {
        std::string program;
        std::optional<bool> saved;  // absent: the editor cannot start
    };
    // "true -x" cannot start because the whole string is taken as one program name, not split on
    // spaces. The empty name fails with the same "<program>: No such file or directory" form.
    const Case cases[] = {
        {"true", true},
        {"false", false},
        {env.script("killed.sh", "kill -9 $$"), false},
        {env.script("gets-path.sh", "[ \"$#\" = 1 ] && [ -f \"$1\" ]"), true},
        {"quillet-no-such-editor", std::nullopt},
        {"true -x", std::nullopt},  // the whole value names the program
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto result = run_editor(c.program, file);
        ASSERT_EQ(result.ok(), c.saved.has_value()) << c.program;
        if (c.saved) {
            EXPECT_EQ(*result, *c.saved) << c.program;
        } else {
            EXPECT_EQ(result.error().message(), c.program + ": No such file or directory") << c.program;
        }
    }
}

// VISUAL wins over EDITOR, and EDITOR over the "nvim" fallback. A VISUAL set to empty still wins,
// giving "", and a value with spaces is returned whole.
TEST(ChooseEditor, PrefersVisualThenEditorThenNvim) {
    EditorEnv env;
    ::unsetenv("VISUAL");
    ::unsetenv("EDITOR");
    EXPECT_EQ(quillet::editor_detail::choose_editor(), "nvim");
    ::setenv("EDITOR", "vi", 1);
    EXPECT_EQ(quillet::editor_detail::choose_editor(), "vi");
    ::setenv("VISUAL", "", 1);
    EXPECT_EQ(quillet::editor_detail::choose_editor(), "");
    ::setenv("VISUAL", "code --wait", 1);
    EXPECT_EQ(quillet::editor_detail::choose_editor(), "code --wait");
}

// The whole hand-off against a store.
class OpenEditor : public ::testing::Test {
protected:
    // Every hand-off test starts from experiment e1 and run r1, whose notes are "old notes".
    void SetUp() override {
        store.add_experiment("e1", "a");
        store.add_run("r1", "e1");
        store.exec("UPDATE runs SET notes = 'old notes' WHERE id = 'r1'");
    }
    std::string notes(const std::string& table, const std::string& id) const {
        return store.query_text("SELECT notes FROM " + table + " WHERE id = '" + id + "'");
    }
    // The path open_editor is expected to use for an id, under the test's TMPDIR.
    fs::path notes_file(const std::string& id) const { return env.tmp() / ("quillet_notes_" + id + ".md"); }

    EditorEnv env;
    test_support::TempStore store;
};

// The script exits 3 unless the file first holds the stored notes. It then writes a leading blank
// line, an inner blank line and trailing spaces, tab and newlines. Only the trailing whitespace is
// dropped, and the file is removed after the write-back.
TEST_F(OpenEditor, StoresWhatTheEditorSavedWithTrailingWhiteSpaceRemoved) {
    ::setenv("VISUAL", env.script("ed.sh", "[ \"$(cat \"$1\")\" = 'old notes' ] || exit 3\n"
                                           "printf '\\n  new\\n\\nnotes \\t\\n\\n' > \"$1\"").c_str(), 1);
    ASSERT_TRUE(quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1").ok());
    EXPECT_EQ(notes("runs", "r1"), "\n  new\n\nnotes");
    EXPECT_FALSE(fs::exists(notes_file("r1")));
}

// An empty save stores NULL rather than an empty string, for experiments and runs alike.
TEST_F(OpenEditor, AnEmptySaveStoresNull) {
    ::setenv("VISUAL", env.script("ed.sh", ": > \"$1\"").c_str(), 1);
    ASSERT_TRUE(quillet::open_editor(store.dir(), quillet::EditTable::Experiments, "e1").ok());
    EXPECT_EQ(notes("experiments", "e1"), "NULL");
    ASSERT_TRUE(quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1").ok());
    EXPECT_EQ(notes("runs", "r1"), "NULL");
}

// A non-zero exit still makes open_editor succeed. The stored notes stay as they were, and the
// file the script changed is removed.
TEST_F(OpenEditor, AFailingEditorChangesNothingAndRemovesTheFile) {
    ::setenv("VISUAL", env.script("ed.sh", "echo changed > \"$1\"; exit 1").c_str(), 1);
    ASSERT_TRUE(quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1").ok());
    EXPECT_EQ(notes("runs", "r1"), "old notes");
    EXPECT_FALSE(fs::exists(notes_file("r1")));
}

// A start failure returns an error naming the whole VISUAL value. The notes file, already written
// with the old notes, is left in place.
TEST_F(OpenEditor, AnEditorThatCannotStartLeavesTheFile) {
    ::setenv("VISUAL", "quillet-no-such-editor --flag", 1);
    auto result = quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "quillet-no-such-editor --flag: No such file or directory");
    EXPECT_EQ(slurp(notes_file("r1")), "old notes");
    EXPECT_EQ(notes("runs", "r1"), "old notes");
}

// Neither variable set and no nvim on the PATH: the error names the program the user lacks.
TEST_F(OpenEditor, WithoutVariablesTheErrorNamesNvim) {
    ::unsetenv("VISUAL");
    ::unsetenv("EDITOR");
    // PATH is saved and restored here because EditorEnv saves only TMPDIR, VISUAL and EDITOR.
    const char* path = std::getenv("PATH");
    const std::string saved_path = path ? path : "";
    ::setenv("PATH", env.tmp().c_str(), 1);  // a directory without any nvim
    auto result = quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1");
    ::setenv("PATH", saved_path.c_str(), 1);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "nvim: No such file or directory");
}

// A record gone before the editor opens fails as an edit of a gone record does, naming it.
TEST_F(OpenEditor, AMissingRecordFailsBeforeAnyFileIsWritten) {
    ::setenv("VISUAL", "true", 1);
    // For each table, an id with no record fails with that table's message and no notes file is
    // created. The final check shows that an id with a slash fails as well.
    for (const auto& [table, gone] : {std::pair{quillet::EditTable::Runs, "the run no longer exists"},
                                      {quillet::EditTable::Experiments, "the experiment no longer exists"}}) {
        SCOPED_TRACE(quillet::edit_table_name(table));
        auto result = quillet::open_editor(store.dir(), table, "gone");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), gone);
        EXPECT_FALSE(fs::exists(notes_file("gone")));
    }
    EXPECT_FALSE(quillet::open_editor(store.dir(), quillet::EditTable::Runs, "a/b").ok());
}

// The record deleted by another process while the editor was open: the hand-off fails,
// saying so, and the edited text stays in the notes file rather than being lost.
TEST_F(OpenEditor, ARecordGoneWhileEditingFailsAndKeepsTheEditedFile) {
    // A second experiment serves the experiments case, so e1 and its run stay for the runs case.
    store.add_experiment("e2", "b");
    for (const auto& [table, id, gone] :
         {std::tuple{quillet::EditTable::Runs, "r1", "the run no longer exists"},
          {quillet::EditTable::Experiments, "e2", "the experiment no longer exists"}}) {
        SCOPED_TRACE(quillet::edit_table_name(table));
        // The script deletes the record with the sqlite3 command-line tool while "editing", exits
        // 3 if that fails, and then saves text.
        const std::string sql = "DELETE FROM " + std::string(quillet::edit_table_name(table)) + " WHERE id = '" + id + "'";
        ::setenv("VISUAL",
                 env.script("ed.sh", "sqlite3 '" + store.db_path().string() + "' \"" + sql + "\" || exit 3\n"
                                     "printf 'edited' > \"$1\"").c_str(), 1);
        auto result = quillet::open_editor(store.dir(), table, id);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), gone);
        // The edited text stays in the notes file, so the user's work is not lost.
        EXPECT_EQ(slurp(notes_file(id)), "edited");
        EXPECT_EQ(store.query_int("SELECT count(*) FROM " + std::string(quillet::edit_table_name(table)) +
                                  " WHERE id = '" + id + "'"), 0);
    }
}

TEST_F(OpenEditor, ReadsOnlyTheNotesSoABadValueElsewhereInTheRowDoesNotMatter) {
    // Values that fail the full record's column rules.
    store.exec("UPDATE runs SET config = X'FF00', total_steps = 'many' WHERE id = 'r1';"
               "UPDATE experiments SET created_at = X'00', notes = 'experiment notes' WHERE id = 'e1';");
    ::setenv("VISUAL", env.script("ed.sh", "cat \"$1\" > \"$1.seen\"; exit 1").c_str(), 1);
    for (const auto& [table, id, text] : {std::tuple{quillet::EditTable::Runs, "r1", "old notes"},
                                          {quillet::EditTable::Experiments, "e1", "experiment notes"}}) {
        SCOPED_TRACE(quillet::edit_table_name(table));
        auto result = quillet::open_editor(store.dir(), table, id);
        ASSERT_TRUE(result.ok()) << result.error().message();
        EXPECT_EQ(slurp(env.tmp() / ("quillet_notes_" + std::string(id) + ".md.seen")), text);
    }
}

// A store with tags dropped and DELETE journaling is used. After one hand-off its journal mode
// reads wal, and tags is still absent.
TEST_F(OpenEditor, SetsWalModeOnItsConnectionAndAddsNoColumn) {
    store.exec("ALTER TABLE experiments DROP COLUMN tags; PRAGMA journal_mode=DELETE;");
    ASSERT_EQ(store.query_text("PRAGMA journal_mode"), "delete");
    ::setenv("VISUAL", "false", 1);  // nothing is written back
    ASSERT_TRUE(quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1").ok());
    EXPECT_EQ(store.query_text("PRAGMA journal_mode"), "wal");
    // Adding missing columns is start-up's business, not the editor's.
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM pragma_table_info('experiments') WHERE name = 'tags'"), 0);
}

TEST_F(OpenEditor, NotesThatAreNotTextFailTheHandOff) {
    // A blob in notes fails the text read with the typed-column message, before any notes file is
    // written.
    store.exec("UPDATE runs SET notes = X'6869' WHERE id = 'r1'");
    ::setenv("VISUAL", "true", 1);
    auto result = quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "Invalid column type Blob at index: 0, name: notes");
    EXPECT_FALSE(fs::exists(notes_file("r1")));
}

// Byte \377 is not valid UTF-8, so the write-back is refused and the stored notes stay. The file
// is kept so the edited text survives.
TEST_F(OpenEditor, TextThatIsNotUtf8IsRefusedAndTheFileStays) {
    ::setenv("VISUAL", env.script("ed.sh", "printf 'bad \\377 bytes' > \"$1\"").c_str(), 1);
    EXPECT_FALSE(quillet::open_editor(store.dir(), quillet::EditTable::Runs, "r1").ok());
    EXPECT_EQ(notes("runs", "r1"), "old notes");
    EXPECT_TRUE(fs::exists(notes_file("r1")));
}

}  // namespace
