#include <gtest/gtest.h>

#include "db/db.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

TEST(DbOpen, OpensSchemaStore) {
    TempStore store;
    store.add_experiment("e1", "proj");
    auto db = quillet::Db::open(store.db_path());
    ASSERT_TRUE(db.ok()) << db.error().message();
    auto experiments = db->list_experiments();
    ASSERT_TRUE(experiments.ok()) << experiments.error().message();
    ASSERT_EQ(experiments->size(), 1u);
    EXPECT_EQ((*experiments)[0].path, "proj");
}
}  // namespace
