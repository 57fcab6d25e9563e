// The layers of src/ include only the layers before them (ARCHITECTURE.md): a file that
// reaches for a later layer, or configuration that reaches for the records, fails here with
// the file and the include named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The rank of the layer a path below src/ belongs to, first to last.
std::optional<int> layer_of(const std::string& path) {
    const auto starts = [&](const char* prefix) { return path.rfind(prefix, 0) == 0; };
    if (starts("text/")) return 0;
    if (starts("tui/")) return 1;
    if (path.find('/') == std::string::npos && !starts("main.")) return 2;  // records, events
    if (starts("db/")) return 3;
    if (starts("config/")) return 4;
    if (starts("app/")) return 5;
    if (starts("ui/")) return 6;
    if (starts("shell/") || starts("main.")) return 7;
    return std::nullopt;
}

struct Crossing {
    std::string file;
    std::string include;
};

std::vector<Crossing> upward_includes() {
    const fs::path src = fs::path(QUILLET_SOURCE_DIR) / "src";
    const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Crossing> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = entry.path().lexically_relative(src).generic_string();
        const std::optional<int> own = layer_of(file);
        if (!own) continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, match, quoted)) continue;
            const std::string included = match[1];
            const std::optional<int> theirs = layer_of(included);
            const bool records_in_config =
                file.rfind("config/", 0) == 0 && (included == "model.h" || included == "artifact.h");
            if ((theirs && *theirs > *own) || records_in_config) found.push_back({file, included});
        }
    }
    return found;
}

TEST(IncludeRule, NoLayerIncludesALaterOne) {
    for (const Crossing& crossing : upward_includes()) {
        ADD_FAILURE() << crossing.file << " includes " << crossing.include;
    }
}

}  // namespace
