#pragma once
// One read transaction around a group of reads (a live refresh, a selection
// summary, a compare reload): the reads see one consistent state of the database
// and take the shared lock once instead of once per statement. Nested snapshots
// join the one already open.
#include "db/db.h"
#include "db/sqlite.h"

namespace quillet {

class ReadSnapshot {
public:
    explicit ReadSnapshot(const Db& db);
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    ~ReadSnapshot() = default;

    bool owns_transaction() const { return scope_.owns_transaction(); }

private:
    sqlite::ReadScope scope_;
};

}  // namespace quillet
