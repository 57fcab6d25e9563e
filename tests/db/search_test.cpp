/*
 * Checks Db::search over experiments and runs: which rows a query finds, the label each hit
 * carries and which field it reports as matched. describe flattens hits into kind:id:label:field
 * strings so a whole result compares in one EXPECT_EQ. The Search fixture builds one small tree
 * whose run names and texts probe LIKE's wildcards and case rules, while the limit test builds its
 * own larger store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db.h"
#include "support/temp_store.h"

namespace {
using test_support::TempStore;

const char* kind_text(quillet::SearchHitKind kind) {
    return kind == quillet::SearchHitKind::Run ? "run" : "experiment";
}

// A failed search is reported through ADD_FAILURE and gives an empty list.
std::vector<std::string> describe(const quillet::Result<std::vector<quillet::SearchResult>>& hits) {
    std::vector<std::string> out;
    if (!hits.ok()) {
        ADD_FAILURE() << hits.error().message();
        return out;
    }
    for (const auto& h : *hits)
        out.push_back(kind_text(h.kind) + (":" + h.id) + ":" + h.label + ":" + h.matched_field);
    return out;
}

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        // e2 gets a name differing from its path so name and path hits can be told apart. r2 has
        // no name but has tags and notes, r4 and r5 hold non-ASCII names, r6 has an empty name,
        // and the orphan points at an experiment that does not exist.
        store.add_experiment("e1", "proj");
        store.add_experiment("e2", "proj/exp1", "e1");
        store.exec("UPDATE experiments SET name = 'Vision Baseline' WHERE id = 'e2'");
        store.add_run("r1", "e2", "completed", "t", "run1");
        store.add_run("r2", "e2", "completed", "t");  // unnamed
        store.exec("UPDATE runs SET tags = '[\"best\"]', notes = 'tuned lr' WHERE id = 'r2'");
        store.add_run("r3", "e2", "completed", "t", "axb");
        store.add_run("r4", "e2", "completed", "t", "été");
        store.add_run("r5", "e2", "completed", "t", "Straße");
        store.add_run("r6", "e2", "completed", "t", "");
        store.add_run("orphan", "missing-experiment", "completed", "t", "run1-orphan");
    }
    TempStore store;
};

TEST_F(Search, MatchesAndNamesTheMatchedField) {
    const quillet::Db db = store.open_db();
    struct Case {
        std::string query;
        std::vector<std::string> hits;
    };
    const std::vector<Case> cases = {
        {"RUN1", {"run:r1:run1:name"}},                      // LIKE ignores ASCII case; orphan dropped by the join
        {"BASELINE", {"experiment:e2:proj/exp1:name"}},     // found by name, labelled by path
        {"exp1", {"experiment:e2:proj/exp1:path"}},
        {"best", {"run:r2:proj/exp1 (run):tags"}},         // unnamed run labelled by its experiment's path
        {"tuned", {"run:r2:proj/exp1 (run):notes"}},
        {"a_b", {"run:r3:axb:notes"}},                     // "_" is a wildcard; no field contains "a_b"
        {"ÉTÉ", {}},                                        // LIKE ignores only ASCII case
        {"STRAßE", {"run:r5:Straße:name"}},                 // the matched field test uses full lower-casing
        {"p_oj", {"experiment:e1:proj:path", "experiment:e2:proj/exp1:path"}},
        {"nothing-like-this", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(describe(db.search(c.query)), c.hits);
    }
}

// An empty query matches every row through its name: two experiments and six runs, with the orphan
// excluded.
TEST_F(Search, EmptyQueryMatchesEveryTextField) {
    const quillet::Db db = store.open_db();
    auto hits = db.search("");
    ASSERT_TRUE(hits.ok());
    std::size_t experiments = 0, runs = 0;
    for (const auto& h : *hits) {
        EXPECT_EQ(h.matched_field, "name") << h.id;
        (h.kind == quillet::SearchHitKind::Experiment ? experiments : runs) += 1;
        if (h.id == "r6") {
            EXPECT_EQ(h.label, "");  // an empty name is a name
        }
    }
    EXPECT_EQ(experiments, 2u);
    EXPECT_EQ(runs, 6u);  // every run of a known experiment
}

// 25 experiments and 3 runs all match "sweep". Only 20 experiments are returned, followed by all 3
// runs, giving 23 hits. experiment_id is set only on run hits.
TEST(SearchLimits, AtMostTwentyOfEachKindExperimentsFirst) {
    TempStore store;
    for (int i = 0; i < 25; ++i) store.add_experiment("e" + std::to_string(i), "sweep" + std::to_string(i));
    for (int i = 0; i < 3; ++i) store.add_run("r" + std::to_string(i), "e0", "completed", "t", "sweep-run");
    const quillet::Db db = store.open_db();
    auto hits = db.search("sweep");
    ASSERT_TRUE(hits.ok());
    ASSERT_EQ(hits->size(), 23u);
    for (std::size_t i = 0; i < hits->size(); ++i) {
        EXPECT_EQ((*hits)[i].kind, i < 20 ? quillet::SearchHitKind::Experiment : quillet::SearchHitKind::Run);
        EXPECT_EQ((*hits)[i].experiment_id.has_value(), i >= 20);
    }
}

}  // namespace
