/*
 * Counts the sleeps SQLite's busy handler takes, by registering a copy of the real default VFS
 * whose xSleep bumps a shared counter and then sleeps through the real one. The constructor
 * installs the copy as default, the destructor puts the saved real VFS back, and count and
 * wait_for_first read the counter; g_real also marks that an instance is alive, which is why a
 * second one throws.
 */
#include "support/lock_waits.h"

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace test_support {
namespace {

sqlite3_vfs g_counting{};
sqlite3_vfs* g_real = nullptr;
// Atomic because connections on other threads sleep while the test thread polls.
std::atomic<int> g_sleeps{0};

int counting_sleep(sqlite3_vfs*, int microseconds) {
    g_sleeps.fetch_add(1);
    return g_real->xSleep(g_real, microseconds);
}

}  // namespace

LockWaits::LockWaits() {
    if (g_real) throw std::logic_error("one LockWaits at a time");
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) throw std::runtime_error("no default SQLite VFS");
    // The copy keeps the real VFS's methods and data; the files it opens work as before.
    g_counting = *g_real;
    g_counting.zName = "quillet-test-lock-waits";
    g_counting.xSleep = counting_sleep;
    g_counting.pNext = nullptr;
    g_sleeps = 0;
    if (sqlite3_vfs_register(&g_counting, 1) != SQLITE_OK) throw std::runtime_error("cannot register the VFS");
}

LockWaits::~LockWaits() {
    // Making the real VFS default before unregistering the copy means SQLite does not choose a new
    // default from the rest of its list.
    sqlite3_vfs_register(g_real, 1);
    sqlite3_vfs_unregister(&g_counting);
    g_real = nullptr;
}

int LockWaits::count() const { return g_sleeps.load(); }

bool LockWaits::wait_for_first(std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (count() == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace test_support
