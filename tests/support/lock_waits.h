#pragma once
// Shows that a connection is waiting for a lock another connection holds. SQLite's busy
// handler sleeps through its VFS between attempts, so while a LockWaits lives, the default
// VFS is a copy of the real one that counts those sleeps. Only connections opened while
// it lives are counted; one at a time may live.
//
//   LockWaits waits;
//   std::thread editor([&] { edit(db_path); });   // opens its connection now
//   ASSERT_TRUE(waits.wait_for_first(5s));        // it is blocked on the lock
#include <chrono>

namespace test_support {

class LockWaits {
public:
    LockWaits();   // makes the counting VFS the default
    ~LockWaits();  // puts the previous default back
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;

    int count() const;
    // Polls until some connection has slept on a lock, or `patience` runs out.
    bool wait_for_first(std::chrono::milliseconds patience) const;
};

}  // namespace test_support
