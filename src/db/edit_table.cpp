/*
 * Converts between EditTable and its table-name text in both directions; any enum value or text
 * outside the two known tables prints the failed condition to stderr and aborts.
 */
#include "db/edit_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillet {

std::string_view edit_table_name(EditTable table) {
    switch (table) {
        case EditTable::Runs:
            return "runs";
        case EditTable::Experiments:
            return "experiments";
    }
    // Only reachable through a cast of a value outside the enumeration.
    std::fprintf(stderr, "assertion failed: table is EditTable::Runs or EditTable::Experiments (got %d)\n",
                 static_cast<int>(table));
    std::abort();
}

EditTable edit_table_from_name(std::string_view name) {
    if (name == "runs") return EditTable::Runs;
    if (name == "experiments") return EditTable::Experiments;
    // Copied into a std::string because a string_view need not end in a NUL, and %s reads up to
    // one.
    std::string shown(name);
    std::fprintf(stderr, "assertion failed: table == \"runs\" || table == \"experiments\" (got \"%s\")\n",
                 shown.c_str());
    std::abort();
}

}  // namespace quillet
