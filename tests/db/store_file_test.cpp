/*
 * Checks that a path must hold a store before anything reads or edits it. probe_store, Db::open,
 * open_write_connection and Db::rename_run must all report the same error for a file that is not a
 * store, and leave that file byte for byte as it was with no side files. Other tests cover a store
 * whose tables exist only in the WAL, the stat_store_file stamp that tells a file's identity apart
 * from its contents, and an edit on a store truncated to zero bytes failing without waiting for a
 * lock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/store_file.h"
#include "support/lock_waits.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened reads as an empty string.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files SQLite would make beside a database it wrote to or opened in WAL mode.
std::vector<std::string> files_beside(const fs::path& db_path) {
    std::vector<std::string> found;
    // Reports only the side files that exist, in suffix order, so an empty result means none was
    // left behind.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = db_path;
        side += suffix;
        if (fs::exists(side)) found.push_back(side.filename().string());
    }
    return found;
}

// A database of another program at the path, in the journal mode given, closed cleanly.
void write_other_database(const fs::path& db_path, const char* journal_mode) {
    auto db = quillet::sqlite::Connection::open(db_path, quillet::sqlite::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(db.ok()) << db.error().message();
    ASSERT_TRUE(db->exec(std::string("PRAGMA journal_mode=") + journal_mode +
                         "; CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                         "INSERT INTO notes (body) VALUES ('kept as it is');")
                    .ok());
}

// One kind of file at the store path that must be refused. The label only names the case in
// failure traces.
struct NotAStore {
    const char* label;
    // Writes the file at the path.
    void (*write)(const TempStore& store);
    // The error, {path} standing for the database path.
    std::string message;
};

// A function-local static builds the case list once and returns the same vector on every call.
const std::vector<NotAStore>& not_a_store_cases() {
    static const std::vector<NotAStore> cases = {
        {"garbage", [](const TempStore& s) { s.write_file("quillet.db", std::string(4096, 'x')); },
         "file is not a database"},
        {"empty", [](const TempStore& s) { s.write_file("quillet.db", ""); }, "database file is empty: {path}"},
        {"another schema, rollback journal", [](const TempStore& s) { write_other_database(s.db_path(), "DELETE"); },
         "no such table: experiments"},
        {"another schema, WAL", [](const TempStore& s) { write_other_database(s.db_path(), "WAL"); },
         "no such table: experiments"},
    };
    return cases;
}

// Replaces only the first "{path}", whose length is 6. For example, "database file is empty:
// {path}" with /tmp/s/quillet.db becomes "database file is empty: /tmp/s/quillet.db".
std::string with_path(std::string message, const fs::path& path) {
    const auto at = message.find("{path}");
    if (at != std::string::npos) message.replace(at, 6, path.string());
    return message;
}

TEST(StoreProbe, AFileThatIsNotAStoreIsNamedAndNeverWritten) {
    for (const NotAStore& c : not_a_store_cases()) {
        SCOPED_TRACE(c.label);
        // Each case gets its own empty directory, so one case's file or side files cannot affect
        // the next.
        TempStore store = TempStore::empty_dir();
        c.write(store);
        const std::string before = file_bytes(store.db_path());
        // Side files must be absent before the probe, so any found at the end were made by the
        // probe or the edits.
        ASSERT_TRUE(files_beside(store.db_path()).empty());
        const std::string expected = with_path(c.message, store.db_path());

        const quillet::Status probed = quillet::probe_store(store.db_path());
        ASSERT_FALSE(probed.ok());
        EXPECT_EQ(probed.error().message(), expected);
        // The start and every edit say the same, and leave the file as it was.
        auto db = quillet::Db::open(store.db_path());
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error().message(), expected);
        auto write = quillet::open_write_connection(store.db_path());
        ASSERT_FALSE(write.ok());
        EXPECT_EQ(write.error().message(), expected);
        const quillet::Status edit = quillet::Db::rename_run(store.db_path(), "r1", "renamed");
        ASSERT_FALSE(edit.ok());
        EXPECT_EQ(edit.error().message(), expected);

        // Both byte equality and the absence of side files are needed. A refused open could still
        // create a -wal, -shm or -journal file without changing the database itself.
        EXPECT_EQ(file_bytes(store.db_path()), before);
        EXPECT_EQ(files_beside(store.db_path()), std::vector<std::string>{});
    }
}

TEST(StoreProbe, AStoreWithItsRowsInTheWalAloneIsAStore) {
    // A tracker that has just made the store holds its tables in the WAL: the probe must see
    // them there, not call the store empty of them.
    TempStore store = TempStore::empty_dir();
    auto tracker = quillet::sqlite::Connection::open(store.db_path(), quillet::sqlite::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(tracker.ok());
    // With automatic checkpoints off and the tracker still open, the new tables stay in the WAL
    // and never reach the main file. The probe must therefore read through the WAL.
    ASSERT_TRUE(tracker->exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;").ok());
    ASSERT_TRUE(tracker->exec(test_support::schema_sql()).ok());
    const quillet::Status probed = quillet::probe_store(store.db_path());
    EXPECT_TRUE(probed.ok()) << probed.error().message();
}

TEST(StoreProbe, AStoreOpensAndLeavesNoFileBesideItOnceClosed) {
    TempStore store;
    store.add_experiment("e1", "proj");
    {
        quillet::Db db = store.open_db();
        ASSERT_TRUE(db.opened_file().has_value());
        auto stamp = quillet::stat_store_file(store.db_path());
        ASSERT_TRUE(stamp.ok() && stamp->has_value());
        // The file the Db recorded at open must be the same file a fresh stat of the path finds.
        EXPECT_TRUE(db.opened_file()->same_file(**stamp));
    }
    // Once the Db is destroyed, its connection leaves no WAL, shared-memory or journal file beside
    // the store.
    EXPECT_EQ(files_beside(store.db_path()), std::vector<std::string>{});
}

TEST(StoreFileStamp, NamesTheFileAndItsContents) {
    TempStore store;
    // A missing file and a path under a regular file both count as no file, not as an error.
    auto missing = quillet::stat_store_file(store.dir() / "no-such.db");
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());
    auto under_a_file = quillet::stat_store_file(store.db_path() / "quillet.db");
    ASSERT_TRUE(under_a_file.ok());
    EXPECT_FALSE(under_a_file->has_value());

    auto first = quillet::stat_store_file(store.db_path());
    ASSERT_TRUE(first.ok() && first->has_value());
    // Written over in place: the same file, other contents.
    { std::ofstream(store.db_path(), std::ios::binary | std::ios::app) << std::string(4096, '\0'); }
    auto written = quillet::stat_store_file(store.db_path());
    ASSERT_TRUE(written.ok() && written->has_value());
    EXPECT_TRUE((*written)->same_file(**first));
    // Appending 4096 zero bytes keeps the file's identity, so same_file holds, but the stamps
    // differ because the contents changed.
    EXPECT_NE(**written, **first);
    // Another file renamed onto the path, while the old one is still open somewhere.
    std::ifstream held(store.db_path());
    store.write_file("next.db", "x");
    fs::rename(store.dir() / "next.db", store.db_path());
    auto replaced = quillet::stat_store_file(store.db_path());
    ASSERT_TRUE(replaced.ok() && replaced->has_value());
    EXPECT_FALSE((*replaced)->same_file(**first));
}

TEST(StoreEdits, AnEditOnAStoreTruncatedToNothingFailsAtOnce) {
    TempStore store;
    store.add_experiment("e1", "proj");
    store.add_run("r1", "e1");
    // The reader keeps a connection open to the store while the file is truncated underneath it.
    const quillet::Db reader = store.open_db();  // the program's connection stays open
    ASSERT_TRUE(reader.list_experiments().ok());
    fs::resize_file(store.db_path(), 0);

    test_support::LockWaits waits;
    const quillet::Status edit = quillet::Db::rename_run(store.db_path(), "r1", "renamed");
    ASSERT_FALSE(edit.ok());
    EXPECT_EQ(edit.error().message(), "database file is empty: " + store.db_path().string());
    // A zero-length file is refused before any lock is taken, so the edit never waits on the busy
    // timeout.
    EXPECT_EQ(waits.count(), 0) << "the edit waited for a lock";
    // The edit must not write anything, not even a new header, into the emptied file.
    EXPECT_EQ(fs::file_size(store.db_path()), 0u);
}

}  // namespace
