#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model.h"

namespace {

struct DirectionCase {
    std::string name;
    std::vector<std::string> minimize;
    std::vector<std::string> maximize;
    bool lower_is_better;
};

TEST(IsLowerBetter, ListsThenSubstrings) {
    const std::vector<DirectionCase> cases = {
        {"val_loss", {}, {}, true},
        {"accuracy", {}, {}, false},
        {"MSE", {}, {}, true},          // lower-cased before the substring test
        {"power", {}, {}, true},        // contains "wer"
        {"confidence", {}, {}, true},   // contains "fid"
        {"KL_Divergence", {}, {}, true},
        {"ΣLOSS", {}, {}, true},        // non-ASCII letters do not get in the way
        {"Accuracy", {}, {"Accuracy"}, false},
        {"loss", {}, {"loss"}, false},  // the lists come before the substrings
        {"score", {"score"}, {"score"}, true},
        {"Loss", {}, {"loss"}, true},   // exact list test fails on case, then "loss" matches
        {"reward", {"Reward"}, {}, false},
        {"", {}, {}, false},
        {"", {""}, {}, true},
        {"", {}, {""}, false},
        {"loss ", {}, {"loss"}, true},  // no trimming in the list test
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quillet::is_lower_better(c.name, c.minimize, c.maximize), c.lower_is_better);
    }
}

}  // namespace
