// Every file of the fuzz corpus, run through its target's entry point: the inputs that once
// found a fault (and the seeds around them) keep being run by the ordinary test suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/targets.h"

namespace {

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<quillet::fuzz::Target> {};

TEST_P(CorpusReplay, EveryFileRunsThroughItsTarget) {
    const quillet::fuzz::Target target = GetParam();
    const std::filesystem::path dir = std::filesystem::path(QUILLET_FUZZ_CORPUS) / target.name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty()) << "no corpus for " << target.name;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = read_bytes(file);
        // A fault aborts the test program under the sanitizers; the trace names the file.
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(quillet::fuzz::all_targets().begin(),
                                                                    quillet::fuzz::all_targets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
