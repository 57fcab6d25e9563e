/*
 * These tests cover load_table and artifact paths. .npy bytes built by npy_file and raw_bytes are
 * written into a temporary store directory and loaded back as a table of rows. Accepted files
 * cover float64, float32, int64 and int32 data, header versions 1 to 3, Fortran order, big-endian
 * data and empty shapes. Malformed files, missing paths, directories and FIFOs all fail with the
 * single message "Unsupported numpy dtype in <path>". Relative artifact paths are checked by
 * is_safe_rel_path and artifact_file_path, which must agree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "artifact.h"
#include "support/npy.h"
#include "support/temp_store.h"

namespace {
using quillet::CellValue;
using quillet::load_table;
using test_support::npy_file;
using test_support::raw_bytes;
using test_support::TempStore;

using Cells = std::vector<std::vector<CellValue>>;

// The helper turns a braced list into a std::vector<double>, so raw_bytes gets 8-byte doubles.
std::vector<double> d(std::initializer_list<double> v) { return v; }

struct ReadCase {
    const char* label;
    std::string bytes;
    std::uint64_t n_rows;
    std::uint64_t n_cols;
    Cells rows;
};

TEST(LoadTable, ReadsSupportedFiles) {
    const Cells floats23 = {{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}};
    // Column-major bytes of the same 2x3 matrix.
    const std::vector<double> fortran = {1, 4, 2, 5, 3, 6};
    std::vector<double> big_endian_values = {1.5, -2.0};
    std::string big_endian = raw_bytes(big_endian_values);
    // Reversing the bytes of each 8-byte double flips its byte order relative to raw_bytes'
    // output. The ">f8" case expects 1.5 and -2.0 back.
    for (std::size_t i = 0; i < big_endian.size(); i += 8) std::reverse(big_endian.begin() + i, big_endian.begin() + i + 8);

    // Integer data comes back as int64 cells and float data as double cells. A (3, 0) shape gives
    // three empty rows. With zero rows, 1048576 columns are accepted, while 1048577 is refused
    // below.
    const std::vector<ReadCase> cases = {
        {"float64 C order v1", npy_file("<f8", "(2, 3)", raw_bytes(d({1, 2, 3, 4, 5, 6}))), 2, 3, floats23},
        {"float64 v2 header", npy_file("<f8", "(2, 3)", raw_bytes(d({1, 2, 3, 4, 5, 6})), false, 2), 2, 3, floats23},
        {"float64 v3 header", npy_file("<f8", "(2, 3)", raw_bytes(d({1, 2, 3, 4, 5, 6})), false, 3), 2, 3, floats23},
        {"float64 Fortran order", npy_file("<f8", "(2, 3)", raw_bytes(fortran), true), 2, 3, floats23},
        {"float32 widened", npy_file("<f4", "(1, 3)", raw_bytes(std::vector<float>{0.1f, -2.5f, std::numeric_limits<float>::infinity()})),
         1, 3, {{static_cast<double>(0.1f), -2.5, std::numeric_limits<double>::infinity()}}},
        {"int64", npy_file("<i8", "(2, 1)", raw_bytes(std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 7})),
         2, 1, {{std::numeric_limits<std::int64_t>::min()}, {std::int64_t{7}}}},
        {"int32 sign-extended", npy_file("<i4", "(1, 2)", raw_bytes(std::vector<std::int32_t>{-1, 2})), 1, 2,
         {{std::int64_t{-1}, std::int64_t{2}}}},
        {"int32 Fortran order", npy_file("<i4", "(2, 2)", raw_bytes(std::vector<std::int32_t>{1, 3, 2, 4}), true), 2, 2,
         {{std::int64_t{1}, std::int64_t{2}}, {std::int64_t{3}, std::int64_t{4}}}},
        {"big-endian float64", npy_file(">f8", "(1, 2)", big_endian), 1, 2, {{1.5, -2.0}}},
        {"no rows", npy_file("<f8", "(0, 4)", ""), 0, 4, {}},
        {"no columns", npy_file("<f8", "(3, 0)", ""), 3, 0, {{}, {}, {}}},
        {"no rows, columns up to the bound", npy_file("<f8", "(0, 1048576)", ""), 0, 1048576, {}},
    };
    TempStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case overwrites the same file name in the same directory.
        store.write_file("t.npy", c.bytes);
        auto table = load_table(store.dir() / "t.npy");
        ASSERT_TRUE(table.ok()) << table.error().message();
        EXPECT_EQ(table->n_rows, c.n_rows);
        EXPECT_EQ(table->n_cols, c.n_cols);
        EXPECT_EQ(table->rows, c.rows);
    }
}

// Every refusal gives the same text, even for faults that have nothing to do with the dtype, such
// as truncation or a bad magic. In "huge shape overflowing", 4294967296 * 4294967296 is 2^64,
// which does not fit in 64 bits.
TEST(LoadTable, RefusesMalformedFilesWithOneMessage) {
    const std::string six = raw_bytes(d({1, 2, 3, 4, 5, 6}));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"one dimension", npy_file("<f8", "(6,)", six)},
        {"three dimensions", npy_file("<f8", "(1, 2, 3)", six)},
        {"bool", npy_file("|b1", "(2, 3)", std::string(6, '\1'))},
        {"uint8", npy_file("|u1", "(2, 3)", std::string(6, '\1'))},
        {"float16", npy_file("<f2", "(2, 3)", std::string(12, '\0'))},
        {"truncated data", npy_file("<f8", "(2, 3)", six.substr(0, 40))},
        {"huge shape overflowing", npy_file("<f8", "(4294967296, 4294967296)", six)},
        {"shape far beyond the file", npy_file("<f8", "(100000, 100000)", six)},
        {"huge empty shape", npy_file("<f8", "(18446744073709551615, 0)", "")},
        {"huge shape of no rows", npy_file("<f8", "(0, 1000000000000)", "")},
        {"no rows, columns past the bound", npy_file("<i4", "(0, 1048577)", "")},
        {"shape overflowing 64 bits", npy_file("<f8", "(99999999999999999999, 1)", six)},
        {"bad magic", "\x93NUMPX" + npy_file("<f8", "(2, 3)", six).substr(6)},
        {"unknown version", [&] { auto s = npy_file("<f8", "(2, 3)", six); s[6] = 9; return s; }()},
        {"header longer than file", [&] { auto s = npy_file("<f8", "(2, 3)", six); s[8] = '\xff'; s[9] = '\xff'; return s; }()},
        {"object array", npy_file("|O", "(2, 3)", six)},
        {"garbage header", test_support::npy_with_header("{'descr': '<f8', 'shape': (2, 3)", six)},
        {"empty file", ""},
    };
    TempStore store;
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        store.write_file("bad.npy", bytes);
        const auto path = store.dir() / "bad.npy";
        auto table = load_table(path);
        ASSERT_FALSE(table.ok());
        EXPECT_EQ(table.error().message(), "Unsupported numpy dtype in " + path.string());
    }
}

// A FIFO opened for reading would wait for a writer. The test expects it, a missing path and a
// directory to be refused with the usual message instead.
TEST(LoadTable, RefusesMissingPathsDirectoriesAndFifosWithoutBlocking) {
    TempStore store;
    const auto fifo = store.dir() / "pipe.npy";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {store.dir() / "missing.npy", store.dir(), fifo}) {
        auto table = load_table(path);
        ASSERT_FALSE(table.ok());
        EXPECT_EQ(table.error().message(), "Unsupported numpy dtype in " + path.string());
    }
}

// Only a whole ".." component or an absolute path is refused, so "..npy" and "a..b" pass, and so
// does "./". Empty text and text with an embedded NUL are refused. An accepted path is joined
// under "/store/" unchanged.
TEST(ArtifactPath, RefusesAbsolutePathsAndParentComponents) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"artifacts/run1/table.npy", true},
        {"artifacts/run1/..npy", true},
        {"artifacts/./x.npy", true},
        {"a..b/c", true},
        {"/etc/passwd", false},
        {"../outside.npy", false},
        {"artifacts/../../x", false},
        {"artifacts/run1/..", false},
        {"..", false},
        {"", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [rel, safe] : cases) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(quillet::is_safe_rel_path(rel), safe);
        auto path = quillet::artifact_file_path("/store", rel);
        EXPECT_EQ(path.ok(), safe);
        if (safe) {
            EXPECT_EQ(path->string(), "/store/" + rel);
        }
    }
}

}  // namespace
