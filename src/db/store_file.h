#pragma once
// The database file as the file system sees it, and the check that a file is a store before
// the program writes anything into it.
//
// A file removed or replaced under the program goes unnoticed by SQLite: the open connection
// keeps reading the file it opened, which may no longer have a name, and a file rewritten in
// place without SQLite (a backup copied over it) moves no data version. The live refresh
// therefore compares what the path names now with the file that was opened.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "error.h"

namespace quillet {

// One stat of the database path: which file it names (device and inode) and the size and
// modification time its contents had.
struct StoreFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;

    // The same file, whatever its contents.
    bool same_file(const StoreFileStamp& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const StoreFileStamp&) const = default;
};

// A file name of the URI form is SQLite's to interpret: no file of its own can be stat'ed.
bool is_sqlite_uri(const std::filesystem::path& db_path);

// The stamp of the file the path names; nothing when no file has that name (removed, or its
// directory gone). Any other failure of the stat is an error naming the path.
Result<std::optional<StoreFileStamp>> stat_store_file(const std::filesystem::path& db_path);

// Whether the file at the path is a store the program can open, found without writing a
// byte anywhere: no journal mode change, no table, no -wal or -shm file made. Fails with
// "database not found: {path}" when there is no file, "database file is empty: {path}" for
// an empty one, SQLite's error for a file that is not a database ("file is not a
// database"), and "no such table: experiments" for a database of another schema.
Status probe_store(const std::filesystem::path& db_path);

}  // namespace quillet
