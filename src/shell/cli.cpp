/*
 * Parses the single store option with CLI11 and turns help requests and parse errors into an exit
 * status, so that no CLI11 exception reaches the caller.
 */
#include "shell/cli.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace quillet {

std::variant<Cli, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err) {
    CLI::App app{"Quillet experiment tracker TUI", "quillet-tui"};
    Cli cli;
    // The option fills a string seeded with the default path, so capture_default_str shows
    // ".quillet" in the help. The string becomes the Cli's path again once parsing has succeeded.
    std::string store = cli.store.string();
    app.add_option("-s,--store", store, "Path to the .quillet directory")
        ->type_name("STORE")
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "error: " << e.what() << "\n\n"
            << "Usage: quillet-tui [OPTIONS]\n\n"
            << "For more information, try '--help'.\n";
        return 2;
    }
    cli.store = store;
    return cli;
}

}  // namespace quillet
