#pragma once
// One read transaction around a group of reads (a live refresh, a selection
// summary, a compare reload): the reads see one consistent state of the database
// and take the shared lock once instead of once per statement. Nested snapshots
// join the one already open.
#include <optional>

#include "db/db.h"
#include "db/sqlite.h"

namespace quillet {

class ReadSnapshot {
public:
    explicit ReadSnapshot(const Db& db);
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    ~ReadSnapshot() = default;

    bool owns_transaction() const { return transaction_.has_value(); }

private:
    // Ended (rolled back: nothing was written) when the snapshot goes.
    std::optional<sqlite::Transaction> transaction_;
};

}  // namespace quillet
