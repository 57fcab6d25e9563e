/*
 * Holds the database read connection's read scope for the snapshot's lifetime.
 */
#include "app/read_snapshot.h"

namespace quillet {

ReadSnapshot::ReadSnapshot(const Db& db) : scope_(db.read_connection()) {}

}  // namespace quillet
