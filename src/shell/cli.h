#pragma once
// The command line of quillet-tui: one option, the store directory.
#include <filesystem>
#include <iosfwd>
#include <variant>

namespace quillet {

struct Cli {
    std::filesystem::path store = ".quillet";
};

// Parses the arguments. Gives the Cli, or the exit status the program must end with
// at once: 0 after the help was printed to `out`, 2 after a usage error was printed
// to `err`.
std::variant<Cli, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err);

}  // namespace quillet
