/*
 * Checks load_config, which reads config.toml from a store directory and never fails. A missing or
 * unusable file gives the default Config silently, and a file that does not parse gives the
 * default Config plus exactly one "Warning: failed to parse <path>: <reason>" line. The LoadConfig
 * fixture makes a unique directory per test in SetUp and deletes it in TearDown, and write
 * replaces config.toml with the given bytes. Warnings go to the stream passed in, or to standard
 * error when none is.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// A fresh store directory, removed afterwards.
class LoadConfig : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place, so it needs tmpl's writable buffer, which afterwards
    // holds the created path; a null result stops the test here.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "quillet-config-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The error_code overload keeps cleanup in TearDown from throwing.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& bytes) {
        // Binary mode writes the bytes unchanged, with no newline translation.
        std::ofstream out(dir_ / "config.toml", std::ios::binary);
        out << bytes;
    }
    fs::path dir_;
};

TEST_F(LoadConfig, SilentDefaultsWhenTheFileCannotBeUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
    };
    const Case cases[] = {
        {"no file", [](const fs::path&) {}},
        {"directory named config.toml", [](const fs::path& d) { fs::create_directory(d / "config.toml"); }},
        {"not UTF-8",
         [](const fs::path& d) {
             // The text is valid TOML apart from the bytes in its comment, yet the expected result
             // is still the defaults with no warning.
             std::ofstream(d / "config.toml", std::ios::binary) << "[summary]\ncurve_width = 60\n# \xFF\xFE\n";
         }},
        {"empty file", [](const fs::path& d) { std::ofstream(d / "config.toml"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Each case first removes whatever the previous one left, file or directory, so the cases
        // do not depend on each other.
        fs::remove_all(dir_ / "config.toml", ec);
        c.prepare(dir_);
        std::ostringstream warnings;
        EXPECT_EQ(load_config(dir_, warnings), Config{});
        EXPECT_EQ(warnings.str(), "");
    }
}

TEST_F(LoadConfig, MissingStoreDirectoryGivesDefaults) {
    std::ostringstream warnings;
    // A store directory that does not exist is treated like a missing file.
    EXPECT_EQ(load_config(dir_ / "absent", warnings), Config{});
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(LoadConfig, ReadsAValidFile) {
    write("[summary]\ncurve_width = 60\n[theme]\naccent = \"#ff8800\"\n");
    std::ostringstream warnings;
    Config c = load_config(dir_, warnings);
    EXPECT_EQ(c.summary.curve_width, 60);
    EXPECT_EQ(c.theme.accent, std::optional<std::string>("#ff8800"));
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(LoadConfig, OneWarningLineAndAllDefaultsOnAnyError) {
    struct Case {
        const char* toml;
        const char* reason;
    };
    // The empty reason of the syntax-error case is found at position 0, so for it only the prefix
    // and the one-line shape are checked. In the second case, 300 is past 255, the top of the u8
    // range the message names.
    const Case cases[] = {
        {"[summary\ncurve_width = 60\n", ""},  // syntax error
        // A valid [theme] and [metrics] do not survive the failing [summary].
        {"[theme]\naccent = \"#ff8800\"\n[metrics]\norder = \"rev_alpha\"\n[summary]\ncurve_width = 300\n",
         "invalid value: integer `300`, expected u8"},
    };
    for (const auto& c : cases) {
        write(c.toml);
        std::ostringstream warnings;
        EXPECT_EQ(load_config(dir_, warnings), Config{}) << c.toml;
        std::string line = warnings.str();
        std::string prefix = "Warning: failed to parse " + (dir_ / "config.toml").string() + ": ";
        // rfind from position 0 only finds a match that starts at 0, so a result of 0 means the
        // line begins with the prefix.
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        // The first newline being the last character means the warning is exactly one line.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;  // exactly one line
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

TEST_F(LoadConfig, TooDeepATextWarnsInsteadOfReachingTheParser) {
    std::string deep_key;
    // 40,000 parts, so the text would nest thousands of levels if it reached the parser.
    for (int i = 0; i < 40'000; ++i) deep_key += i == 0 ? "x" : ".x";
    std::string deep_header = "[" + deep_key + "]\n";
    deep_key += " = 1\n";
    for (const std::string* deep : {&deep_key, &deep_header}) {
        // A valid section before the deep part does not survive it. The key stands inside
        // [summary], a level already, so its 128th dot is one too many, as is the header's 128th.
        write("[summary]\ncurve_width = 60\n" + *deep);
        std::ostringstream warnings;
        EXPECT_EQ(load_config(dir_, warnings), Config{});
        EXPECT_EQ(warnings.str(), "Warning: failed to parse " + (dir_ / "config.toml").string() +
                                      ": nesting deeper than 128 levels at line 3, column " +
                                      std::to_string(deep == &deep_key ? 256 : 257) + "\n");
    }
    // As deep as allowed still reads.
    std::string allowed = "[summary]\ncurve_width = 60\n[unknown";
    // "[unknown" plus 127 ".x" parts makes a header of 128 parts, exactly the limit; the unknown
    // section is expected to be ignored while [summary] keeps its value.
    for (int i = 1; i < 128; ++i) allowed += ".x";
    write(allowed + "]\nkey = 1\n");
    std::ostringstream warnings;
    EXPECT_EQ(load_config(dir_, warnings).summary.curve_width, 60);
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(LoadConfig, WarnsOnStandardErrorByDefault) {
    // timeout = -1 cannot be an unsigned value, which the message names as u64.
    write("[notifications]\ntimeout = -1\n");
    ::testing::internal::CaptureStderr();
    // Without a stream argument the warning is written to standard error, captured here by gtest's
    // internal helpers.
    Config c = load_config(dir_);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c, Config{});
    EXPECT_EQ(err.rfind("Warning: failed to parse ", 0), 0u) << err;
    EXPECT_NE(err.find("expected u64"), std::string::npos) << err;
}

}  // namespace
}  // namespace quillet
