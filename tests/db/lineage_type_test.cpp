// The type of a lineage endpoint: the kind each stored text names, and the text kept as it
// was, whatever the tracker wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db.h"
#include "model.h"
#include "support/temp_store.h"

namespace {

using quillet::LineageType;
using quillet::LineageTypeKind;

struct Case {
    std::string text;
    LineageTypeKind kind;
};

const std::vector<Case> kCases = {
    {"run", LineageTypeKind::Run},         {"experiment", LineageTypeKind::Experiment},
    {"model", LineageTypeKind::Model},     {"Run", LineageTypeKind::Other},
    {"model ", LineageTypeKind::Other},    {"exp", LineageTypeKind::Other},
    {"dataset", LineageTypeKind::Other},   {"", LineageTypeKind::Other},
    {"mod\u00e8le", LineageTypeKind::Other},
};

TEST(LineageType, TheTextNamesItsKindAndStaysUnchanged) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const LineageType type = LineageType::from_text(c.text);
        EXPECT_EQ(type.kind(), c.kind);
        EXPECT_EQ(type.text(), c.text);
        EXPECT_EQ(type.is_run(), c.kind == LineageTypeKind::Run);
        EXPECT_EQ(type.is_experiment(), c.kind == LineageTypeKind::Experiment);
        EXPECT_EQ(type.is_model(), c.kind == LineageTypeKind::Model);
        if (c.kind != LineageTypeKind::Other) {
            EXPECT_EQ(LineageType(c.kind), type);
        }
    }
    EXPECT_EQ(LineageType(LineageTypeKind::Other).text(), "");
    // Two unknown texts are two types, each shown as it is.
    EXPECT_NE(LineageType::from_text("dataset"), LineageType::from_text("Dataset"));
}

// Both endpoints of every edge come back from the store byte for byte, with their kind.
TEST(LineageType, ReadsKeepEveryText) {
    test_support::TempStore store;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const std::string& text = kCases[i].text;
        store.exec("INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES ('" +
                   text + "', 'p', '" + kCases[(i + 1) % kCases.size()].text + "', 'c', 'derived', '2024-01-01T00:00:0" +
                   std::to_string(i) + "Z')");
    }
    const quillet::Db db = store.open_db();
    auto edges = db.list_all_lineage();
    ASSERT_TRUE(edges.ok()) << edges.error().message();
    ASSERT_EQ(edges->size(), kCases.size());
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE(kCases[i].text);
        const Case& child = kCases[(i + 1) % kCases.size()];
        EXPECT_EQ((*edges)[i].parent_type.text(), kCases[i].text);
        EXPECT_EQ((*edges)[i].parent_type.kind(), kCases[i].kind);
        EXPECT_EQ((*edges)[i].child_type.text(), child.text);
        EXPECT_EQ((*edges)[i].child_type.kind(), child.kind);
    }
}

}  // namespace
