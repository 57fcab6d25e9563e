// An experiment's node type: the kind each stored text names, and the text kept as it was,
// whatever the tracker wrote; NULL stays no node type.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "model.h"
#include "support/temp_store.h"

namespace {

using quillet::ExperimentNodeType;
using quillet::ExperimentNodeTypeKind;

struct Case {
    std::string text;
    ExperimentNodeTypeKind kind;
};

// Only the exact lowercase "model" and "method" name their kinds; a capital letter, a trailing
// space, the empty text and a non-ASCII text all give Other.
const std::vector<Case> kCases = {
    {"model", ExperimentNodeTypeKind::Model},  {"method", ExperimentNodeTypeKind::Method},
    {"Model", ExperimentNodeTypeKind::Other},  {"method ", ExperimentNodeTypeKind::Other},
    {"dataset", ExperimentNodeTypeKind::Other}, {"", ExperimentNodeTypeKind::Other},
    {"m\u00e9thode", ExperimentNodeTypeKind::Other},
};

// For every text, from_text keeps the text exactly as given, and is_model and is_method agree with
// the kind it chose.
TEST(ExperimentNodeType, TheTextNamesItsKindAndStaysUnchanged) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const ExperimentNodeType type = ExperimentNodeType::from_text(c.text);
        EXPECT_EQ(type.kind(), c.kind);
        EXPECT_EQ(type.text(), c.text);
        EXPECT_EQ(type.is_model(), c.kind == ExperimentNodeTypeKind::Model);
        EXPECT_EQ(type.is_method(), c.kind == ExperimentNodeTypeKind::Method);
        // Only the named kinds are compared with a value built from the kind alone; such an Other
        // carries the empty text, as the last check shows.
        if (c.kind != ExperimentNodeTypeKind::Other) {
            EXPECT_EQ(ExperimentNodeType(c.kind), type);
        }
    }
    EXPECT_EQ(ExperimentNodeType(ExperimentNodeTypeKind::Other).text(), "");
}

TEST(ExperimentNodeType, ReadsKeepEveryTextAndNoneForNull) {
    test_support::TempStore store;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const std::string id = "e" + std::to_string(i);
        store.add_experiment(id, "p" + std::to_string(i));
        // The texts hold no single quote, so concatenating them into the SQL gives well-formed
        // statements; the ids run e0, e1 and so on.
        store.exec("UPDATE experiments SET node_type = '" + kCases[i].text + "' WHERE id = '" + id + "'");
    }
    // No UPDATE follows for this experiment, so its node_type is whatever add_experiment left,
    // which the read must report as no node type.
    store.add_experiment("none", "none");
    const quillet::Db db = store.open_db();
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE(kCases[i].text);
        auto experiment = db.get_experiment("e" + std::to_string(i));
        // get_experiment wraps an optional: the call must succeed and the experiment must be
        // found.
        ASSERT_TRUE(experiment.ok() && experiment->has_value());
        ASSERT_TRUE((*experiment)->node_type.has_value());
        EXPECT_EQ((*experiment)->node_type->text(), kCases[i].text);
        EXPECT_EQ((*experiment)->node_type->kind(), kCases[i].kind);
    }
    auto none = db.get_experiment("none");
    ASSERT_TRUE(none.ok() && none->has_value());
    EXPECT_FALSE((*none)->node_type.has_value());
}

}  // namespace
