#include "app/experiment_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quillet {
namespace {

Experiment experiment(std::string id, std::optional<std::string> parent = std::nullopt) {
    Experiment e;
    e.id = std::move(id);
    e.name = e.id;
    e.parent_id = std::move(parent);
    return e;
}

// a, its children b and c, and d under b; the index asked first, so that a change must
// drop it.
ExperimentList family() {
    ExperimentList list(std::vector<Experiment>{experiment("a"), experiment("b", "a"), experiment("c", "a"),
                                                experiment("d", "b")});
    EXPECT_TRUE(list.has_children("a"));
    return list;
}

// What the list answers of an id: its index (or -1), whether it has children and their places.
using Answer = std::tuple<long, bool, std::vector<std::size_t>>;

std::vector<Answer> answers(const ExperimentList& list, const std::vector<std::string>& ids) {
    std::vector<Answer> out;
    for (const std::string& id : ids) {
        const auto index = list.index_of(id);
        const auto children = list.children_of(id);
        out.emplace_back(index ? static_cast<long>(*index) : -1L, list.has_children(id),
                         std::vector<std::size_t>(children.begin(), children.end()));
    }
    return out;
}

// The same answers worked out from the experiments themselves.
std::vector<Answer> worked_out(const std::vector<Experiment>& list, const std::vector<std::string>& ids) {
    std::vector<Answer> out;
    for (const std::string& id : ids) {
        long index = -1;
        std::vector<std::size_t> children;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (index < 0 && list[i].id == id) index = static_cast<long>(i);
            if (list[i].parent_id == id) children.push_back(i);
        }
        out.emplace_back(index, !children.empty(), children);
    }
    return out;
}

struct Change {
    const char* what;
    std::function<void(ExperimentList&)> apply;
};

// Every way to change the list takes a generation no list alive holds, and the index answers
// for what the list now holds: what a view keeps from the list is never taken for another's.
TEST(ExperimentList, EveryChangeTakesANewGenerationAndIndex) {
    const std::vector<Change> changes = {
        {"push_back", [](ExperimentList& l) { l.push_back(experiment("e", "d")); }},
        {"push_back of a repeated id", [](ExperimentList& l) { l.push_back(experiment("a", "c")); }},
        {"pop_back", [](ExperimentList& l) { l.pop_back(); }},
        {"clear", [](ExperimentList& l) { l.clear(); }},
        {"replace", [](ExperimentList& l) { (void)l.replace({experiment("x"), experiment("y", "x")}); }},
        {"assign a vector", [](ExperimentList& l) { l = std::vector<Experiment>{experiment("b"), experiment("a", "b")}; }},
        {"assign a copy", [](ExperimentList& l) { l = ExperimentList(std::vector<Experiment>{experiment("z")}); }},
    };
    const std::vector<std::string> ids = {"a", "b", "c", "d", "e", "x", "y", "z"};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ExperimentList list = family();
        const ExperimentList other = family();
        const std::uint64_t before = list.generation();
        change.apply(list);
        EXPECT_NE(list.generation(), before);
        EXPECT_NE(list.generation(), other.generation());
        EXPECT_EQ(answers(list, ids), worked_out(list, ids));
    }
}

TEST(ExperimentList, ACopyIsAnotherListAndAMoveHandsItsGenerationOver) {
    ExperimentList list = family();
    const ExperimentList copy = list;
    EXPECT_NE(copy.generation(), list.generation());
    EXPECT_EQ(copy.all(), list.all());
    const std::uint64_t generation = list.generation();
    const ExperimentList moved = std::move(list);
    EXPECT_EQ(moved.generation(), generation);
    EXPECT_NE(list.generation(), generation) << "the moved-from list is another";
    EXPECT_EQ(answers(moved, {"a", "b", "d"}), worked_out(moved.all(), {"a", "b", "d"}));
}

}  // namespace
}  // namespace quillet
