#include <gtest/gtest.h>

#include "app/app_store.h"
#include "app/read_snapshot.h"

namespace quillet {
namespace {

TEST(ReadSnapshot, OneTransactionThatNestedSnapshotsJoinAndThatSeesOneState) {
    testing::AppStore store;
    store.add_experiment("e1", "a", "a");
    AppState state = store.open_state();
    {
        ReadSnapshot outer(state.db);
        ASSERT_TRUE(outer.owns_transaction());
        ReadSnapshot inner(state.db);
        EXPECT_FALSE(inner.owns_transaction());
        ASSERT_EQ(state.db.list_experiments().value().size(), 1u);
        // A commit by another connection is not seen inside the snapshot...
        store.add_experiment("e2", "b", "b");
        EXPECT_EQ(state.db.list_experiments().value().size(), 1u);
    }
    // ...and is seen once it ends.
    EXPECT_EQ(state.db.list_experiments().value().size(), 2u);
    ReadSnapshot again(state.db);
    EXPECT_TRUE(again.owns_transaction());
}

}  // namespace
}  // namespace quillet
