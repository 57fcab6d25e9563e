// Labels that tell the records of one list apart: where two different records are called
// alike, each puts its path in front, and records still alike end in their ids.
#include "app/list_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(ListLabels, RecordsCalledAlikeShowWhereTheyAre) {
    struct Shown {
        std::string text;
        std::size_t own_from;
    };
    struct Case {
        const char* what;
        std::vector<ListRecord> records;
        std::vector<Shown> shown;
    };
    const std::vector<Case> cases = {
        {"labels apart stay as they are",
         {{"r1", "seed_0001", {"sweep"}}, {"r2", "seed_0002", {"sweep"}}},
         {{"seed_0001", 0}, {"seed_0002", 0}}},
        {"one name in two experiments: both show theirs",
         {{"r1", "seed_0001_final", {"cls"}}, {"r2", "seed_0001_final", {"d\u00e9tection"}}, {"r3", "other", {"cls"}}},
         {{"cls/seed_0001_final", 3}, {"d\u00e9tection/seed_0001_final", 10}, {"other", 0}}},
        {"experiments alike in name grow their parents' parts until apart",
         {{"r1", "seed", {"a", "x"}}, {"r2", "seed", {"b", "x"}}},
         {{"a/x/seed", 3}, {"b/x/seed", 3}}},
        {"one record shown twice reads the same",
         {{"r1", "seed", {"a"}}, {"r1", "seed", {"a"}}},
         {{"seed", 0}, {"seed", 0}}},
        {"two runs of one experiment named alike end in their short ids",
         {{"01HV7Q2M3N4P5Q6R7S8T9V0W1X", "baseline", {"cls"}}, {"01HV7Q2MZZYYXXWWVVTTSSRRQQ", "baseline", {"cls"}}},
         {{"cls/baseline 8T9V0W1X", 3}, {"cls/baseline TTSSRRQQ", 3}}},
        {"short ids alike give way to the whole ids",
         {{"a-12345678", "baseline", {}}, {"b-12345678", "baseline", {}}},
         {{"baseline a-12345678", 0}, {"baseline b-12345678", 0}}},
        {"a record without a path keeps its label once the others moved away",
         {{"r1", "x", {"p"}}, {"r2", "x", {"q"}}, {"r3", "x", {}}},
         {{"p/x", 1}, {"q/x", 1}, {"x", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ListLabel> labels = labels_apart(c.records);
        ASSERT_EQ(labels.size(), c.shown.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.shown[i].text) << i;
            EXPECT_EQ(labels[i].own_from, c.shown[i].own_from) << i;
        }
    }
}

}  // namespace
}  // namespace quillet
