#include "db/store_file.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "db/sqlite.h"

namespace quillet {
namespace {

// The path as an SQLite URI that opens it without locks and without its WAL: an immutable
// open reads the main file alone and makes no -wal or -shm file, where a read-only open of
// a database in WAL mode makes both and leaves them.
std::string immutable_uri(const std::filesystem::path& db_path) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(db_path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// How the probe opens the file. With a -wal file beside it, committed rows may live in the WAL
// alone (a store just made there), and only a read through the WAL sees them; that file is
// the writer's already. Without one, the main file holds everything.
std::string probe_target(const std::filesystem::path& db_path) {
    if (is_sqlite_uri(db_path)) return db_path.string();
    std::error_code ec;
    std::filesystem::path wal = db_path;
    wal += "-wal";
    if (std::filesystem::exists(wal, ec)) return db_path.string();
    return immutable_uri(db_path);
}

}  // namespace

bool is_sqlite_uri(const std::filesystem::path& db_path) { return db_path.native().rfind("file:", 0) == 0; }

Result<std::optional<StoreFileStamp>> stat_store_file(const std::filesystem::path& db_path) {
    struct stat st {};
    if (::stat(db_path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<StoreFileStamp>();
        return Error(fmt::format("{}: {}", std::strerror(errno), db_path.string()));
    }
    StoreFileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return std::optional<StoreFileStamp>(stamp);
}

Status probe_store(const std::filesystem::path& db_path) {
    if (!is_sqlite_uri(db_path)) {
        QTRY(std::optional<StoreFileStamp> stamp, stat_store_file(db_path));
        if (!stamp) return Error(fmt::format("database not found: {}", db_path.string()));
        // SQLite reads an empty file as an empty database, and the first write connection
        // would make it one; the user must learn the file is empty instead.
        if (stamp->size == 0) return Error(fmt::format("database file is empty: {}", db_path.string()));
    }
    QTRY(sqlite::Connection probe, sqlite::Connection::open(probe_target(db_path), sqlite::OpenMode::ReadOnly));
    QTRY(sqlite::Statement st, probe.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                             "AND name = 'experiments' COLLATE NOCASE"));
    QTRY(bool found, st.step());
    // The text SQLite gives the first read of a missing table, as an open without the probe did.
    if (!found) return Error("no such table: experiments");
    return {};
}

}  // namespace quillet
