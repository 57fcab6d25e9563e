#include "app/read_snapshot.h"

#include <sqlite3.h>

namespace quillet {

ReadSnapshot::ReadSnapshot(const Db& db) {
    sqlite::Connection& connection = db.read_connection();
    if (sqlite3_get_autocommit(connection.handle()) == 0) return;  // one is already open
    auto begun = sqlite::Transaction::begin(connection, sqlite::Transaction::Kind::Deferred);
    // Without a transaction the reads still work, one statement at a time.
    if (begun.ok()) transaction_.emplace(std::move(begun).value());
}

}  // namespace quillet
