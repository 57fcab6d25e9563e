/*
 * Builds a pseudo-random experiment tree in a store from a shape: roots, then a chain, then one
 * wide parent, then random children with odd paths until the count is reached, then runs and
 * scalar metrics under every experiment. It writes everything in one transaction. Every choice
 * comes from one generator seeded by the shape, so a shape always yields the same tree and ids.
 */
#include "support/child_tree_store.h"

#include <optional>

namespace test_support {
namespace {

// A 64-bit linear congruential generator. next keeps the high bits from bit 33 up, reduced modulo
// bound, which must be above zero.
struct Lcg {
    std::uint64_t state;
    std::uint32_t next(std::size_t bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((state >> 33) % bound);
    }
    // True about one time in n.
    bool one_in(std::uint32_t n) { return next(n) == 0; }
    template <typename T>
    const T& pick(const std::vector<T>& from) {
        return from[next(from.size())];
    }
};

// "loss" and "Loss" differ only in letter case.
const std::vector<std::string> kMetricNames = {"acc", "loss", "Loss", "val/loss"};
const std::vector<std::string> kRunStatuses = {"completed", "failed", "running", "archived"};

}  // namespace

const std::vector<std::string> kPlainNames = {"a", "ab", "a-", "a.", "a0", "a-b", "a.0", "b", "a/b", "ab.c"};
const std::vector<std::string> kPrefixNames = {"a", "a_b", "ab", "a-", "a.", "a0", "a-b", "a.0", "b", "a/b"};
const std::vector<std::string> kPatternNames = {"a", "a_b", "a%", "A", "aXb", "a-", "a.", "a0", "A/b", "a/b"};

// Fields in order: name, seed, experiment count, chain depth, wide children, names, like_agrees.
// For example, "a wide parent" has 4 roots + 3 chained + 250 children = 257, so 63 random nodes
// follow.
const std::vector<ChildTreeShape> kChildTreeShapes = {
    {"names that begin with one another", 7, 160, 6, 24, &kPrefixNames, false},
    {"names that begin with one another, no wildcard", 5, 160, 6, 24, &kPlainNames, true},
    {"a deep chain", 11, 140, 90, 4, &kPlainNames, true},
    {"a wide parent", 13, 320, 3, 250, &kPlainNames, true},
    {"wildcards and letter case in the names", 17, 200, 10, 40, &kPatternNames, false},
    {"a second seed of wildcards and letter case", 23, 200, 30, 20, &kPatternNames, false},
};

std::vector<std::string> add_child_tree(const TempStore& store, const ChildTreeShape& shape) {
    Lcg rng{shape.seed};
    const auto& names = *shape.names;
    struct Node {
        std::string id, path;
    };
    std::vector<Node> nodes;
    std::string sql = "BEGIN;";
    const auto add = [&](const std::string& path, const std::string& name, const std::optional<std::string>& parent) {
        // Ids count the nodes made so far: e0, e1 and onward. Creation seconds cycle through 10 to
        // 59, so timestamps repeat every 50 nodes.
        const std::string id = "e" + std::to_string(nodes.size());
        const std::string status = rng.one_in(6) ? "archived" : "active";
        sql += "INSERT INTO experiments (id, path, name, parent_id, created_at, status) VALUES (" + sql_text(id) +
               ", " + sql_text(path) + ", " + sql_text(name) + ", " + sql_text(parent) + ", '2024-01-01T00:00:" +
               std::to_string(10 + nodes.size() % 50) + "Z', " + sql_text(status) + ");";
        nodes.push_back({id, path});
    };

    // The roots are the first two names, a random pick that may repeat one of them, and "b". A
    // repeated pick gives two roots with the same path.
    for (const std::string& root : {names[0], names[1], rng.pick(names), std::string("b")}) {
        add(root, root, std::nullopt);
    }
    for (int i = 0; i < shape.chain; ++i) {
        // The parent is always the newest node, so each step adds one level.
        const Node parent = nodes.back();
        const std::string& name = rng.pick(names);
        add(parent.path + "/" + name, name, parent.id);
    }
    {
        const Node parent = rng.pick(nodes);
        for (int i = 0; i < shape.wide; ++i) {
            // Two thirds of the children get the suffix i % 7, so sibling names repeat.
            const std::string name = rng.pick(names) + (rng.one_in(3) ? "" : std::to_string(i % 7));
            add(parent.path + "/" + name, name, parent.id);
        }
    }
    while (static_cast<int>(nodes.size()) < shape.experiments) {
        const Node parent = rng.pick(nodes);
        std::string name = rng.pick(names);
        std::string path = parent.path + "/" + name;
        // Each odd path has a one in twelve chance; the other eight outcomes keep the plain child
        // path.
        switch (rng.next(12)) {
            case 0: path = rng.pick(nodes).path; break;                       // a path twice
            case 1: path = parent.path + "/"; break;                          // ends in "/"
            case 2: path = name; break;                                       // not below its parent's path
            case 3: path = parent.path + "/" + name + "/" + rng.pick(names); break;  // a level skipped
            default: break;
        }
        if (rng.one_in(4)) name = rng.pick(names);  // named unlike its path, maybe like a sibling
        add(path, name, parent.id);
    }

    int run_number = 0;
    for (const Node& node : nodes) {
        // One experiment in three has no runs; the others have one to three. Run numbers run
        // across the whole tree.
        const std::uint32_t runs = rng.one_in(3) ? 0 : 1 + rng.next(3);
        for (std::uint32_t r = 0; r < runs; ++r) {
            const std::string run = "r" + std::to_string(run_number++);
            sql += "INSERT INTO runs (id, experiment_id, started_at, status) VALUES (" + sql_text(run) + ", " +
                   sql_text(node.id) + ", '2024-02-01T00:00:00Z', " + sql_text(rng.pick(kRunStatuses)) + ");";
            for (const std::string& metric : kMetricNames) {
                if (rng.one_in(3)) continue;
                const std::uint32_t rows = 1 + rng.next(4);
                for (std::uint32_t k = 0; k < rows; ++k) {
                    // Steps are 0 to 2, so one step can get several rows. Values are an integer
                    // from -20 to 19 with ".25" appended as text, so -20 becomes "-20.25".
                    const std::string step = rng.one_in(6) ? "NULL" : std::to_string(rng.next(3));
                    const std::string value =
                        rng.one_in(7) ? "NULL" : std::to_string(static_cast<int>(rng.next(40)) - 20) + ".25";
                    sql += "INSERT INTO scalar_metrics (run_id, step, name, value) VALUES (" + sql_text(run) + ", " +
                           step + ", " + sql_text(metric) + ", " + value + ");";
                }
            }
        }
    }
    // One exec commits the whole tree at once.
    store.exec(sql + "COMMIT;");
    std::vector<std::string> ids;
    for (const Node& node : nodes) ids.push_back(node.id);
    return ids;
}

}  // namespace test_support
