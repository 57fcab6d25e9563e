#pragma once
// The direct children of an experiment with the experiments of each child's subtree, at the
// cost of sorting the store's experiments: every experiment's id and path are read once and
// sorted by path, and a child's subtree is two ranges of that order found by binary search:
// the experiments at the child's path P, and those in [P + "/", P + "0"). That is the
// subtree as the statements of the program go by it (exact path, then every path beginning
// with P and "/"), without a condition tried on every pair of child and experiment.
//
// Paths compare as SQLite's BINARY collation compares them, byte for byte (std::string's
// order), which is what the statements' comparisons do in a UTF-8 store whose paths are
// text. A store the order cannot stand for (another text encoding, a child path that is
// neither text nor NULL, an experiment that has a text path and an id of another storage
// class) gives nothing: the caller runs its statement then. An experiment whose path is not
// text lies in no text path's range (SQLite orders every blob after every text, and NULL
// compares to nothing), and a child whose path is NULL has an empty subtree.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "error.h"

namespace quillet::child_subtrees {

// [first, last) of Subtrees::experiments.
using Range = std::pair<std::size_t, std::size_t>;

struct Child {
    // The name's bytes when it is text (unchecked: a read that returns the name checks it),
    // else nothing; name_error is what the checked reader says of it (absent when it reads).
    std::optional<std::string> raw_name;
    std::optional<Error> name_error;
    std::array<Range, 2> subtree;  // the experiments at the child's path, and those below it
};

struct Subtrees {
    std::vector<Child> children;           // by name, ties as the store yields them
    std::vector<std::string> experiments;  // the ids of the experiments with a text path, sorted by path
};

// The children of `parent_id` and their subtrees, read in the connection's current read
// state (the caller holds one for its statements). Nothing when the store holds what the
// byte order cannot stand for (above).
Result<std::optional<Subtrees>> read(sqlite::Connection& connection, std::string_view parent_id);

}  // namespace quillet::child_subtrees
