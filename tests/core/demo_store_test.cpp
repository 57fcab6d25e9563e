// Runs the built quillet-demo-store tool and checks the store it writes: every
// table filled, the values in the forms the program reads, artifact files that are
// valid .npy matrices where the rows say, and the same store for the same seed.
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "artifact.h"
#include "db/db.h"

namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::optional<std::string>>;

// The build directory comes from the QUILLET_BUILD_DIR macro, a string literal joined to the tool
// name at compile time.
const std::string kTool = QUILLET_BUILD_DIR "/quillet-demo-store";

// Makes a unique directory under the system temp directory on construction and removes it, with
// everything in it, on destruction.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quillet-demo-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Runs the tool with the given arguments; returns its exit status.
int run_tool(const std::string& args, const fs::path& log) {
    // Each path is put in single quotes for the shell, and both output streams go to the log file
    // that failing tests name.
    std::string command = fmt::format("'{}' {} >'{}' 2>&1", kTool, args, log.string());
    int status = std::system(command.c_str());
    // std::system returns a wait status: WEXITSTATUS gives the exit code, and -1 stands for a tool
    // that did not exit normally, such as one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A read-only SQLite connection to a store that returns query results as rows of optional text.
class Store {
public:
    explicit Store(const fs::path& db_path) {
        // Opened read-only, so the checks cannot change the store they compare.
        if (sqlite3_open_v2(db_path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << db_path;
        }
    }
    ~Store() { sqlite3_close(db_); }

    // Runs one statement and collects every row. sqlite3_column_text gives numbers in their text
    // form, so every value arrives as text and SQL NULL arrives as nullopt. A statement that fails
    // to prepare records a failure and gives no rows, and stepping stops at the first result that
    // is not a row.
    std::vector<Row> rows(const std::string& sql) const {
        std::vector<Row> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) row.emplace_back(std::nullopt);
                else row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return out;
    }
    std::int64_t count(const std::string& sql) const {
        auto r = rows(sql);
        // The first column of the first row as an integer, or -1 when there is no row or it is
        // NULL, so a failed query cannot pass a check for zero or for a minimum.
        return r.empty() || !r[0][0] ? -1 : std::stoll(*r[0][0]);
    }
    std::string text(const std::string& sql) const {
        auto r = rows(sql);
        // The same lookup as count, with "" for no row or NULL.
        return r.empty() || !r[0][0] ? "" : *r[0][0];
    }
    // Every row of every table, in rowid order: equal texts mean equal stores.
    std::string content() const {
        std::string all;
        // A fixed table list and rowid order make the text reproducible. "|" ends each value and
        // "<null>" marks NULL, so an empty text and NULL stay apart.
        for (const char* table : {"experiments", "runs", "run_params", "scalar_metrics", "curve_points", "artifacts",
                                  "lineage", "models", "todos"}) {
            for (const auto& row : rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid")) {
                for (const auto& v : row) all += (v ? *v : "<null>") + "|";
                all += "\n";
            }
        }
        return all;
    }

private:
    sqlite3* db_ = nullptr;
};

// Builds one small store per test suite, with seed 7, and shares it among the SmallStore tests,
// which only read it.
class SmallStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Created on the heap so the directory outlives each test and is removed once, in
        // TearDownTestSuite.
        dir_ = new TempDir();
        status_ = run_tool(fmt::format("--out '{}' --size small --seed 7", store().string()), dir_->path / "log");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path store() { return dir_->path / "store"; }
    // Every test fails at once when the tool failed, naming the log with its output.
    void SetUp() override { ASSERT_EQ(status_, 0) << "the tool failed; see " << dir_->path / "log"; }

    static TempDir* dir_;
    static int status_;
};
TempDir* SmallStore::dir_ = nullptr;
// Starts at -1, so no test can pass if the suite setup never ran the tool.
int SmallStore::status_ = -1;

TEST_F(SmallStore, FillsEveryTableAndLeavesNoPartialFile) {
    // No quillet.db.partial may remain after a successful run.
    EXPECT_FALSE(fs::exists(store() / "quillet.db.partial"));
    Store db(store() / "quillet.db");
    // The store is expected in write-ahead log mode.
    EXPECT_EQ(db.text("PRAGMA journal_mode"), "wal");
    struct Case {
        const char* table;
        std::int64_t at_least;
    };
    // Lower bounds only; the exact counts are not fixed here.
    const std::vector<Case> cases = {{"experiments", 15}, {"runs", 80},         {"run_params", 100},
                                     {"scalar_metrics", 5000}, {"curve_points", 5000}, {"artifacts", 100},
                                     {"lineage", 5},      {"models", 5},        {"todos", 10}};
    for (const auto& c : cases)
        EXPECT_GE(db.count(std::string("SELECT COUNT(*) FROM ") + c.table), c.at_least) << c.table;
}

TEST_F(SmallStore, TreeIsThreeLevelsWithConsistentPaths) {
    Store db(store() / "quillet.db");
    std::map<std::string, std::string> path_of;
    // The first pass maps every id to its path, so parents are found whatever the row order.
    for (const auto& r : db.rows("SELECT id, path FROM experiments")) path_of[*r[0]] = *r[1];
    int deepest = 0;
    for (const auto& r : db.rows("SELECT id, path, name, parent_id FROM experiments")) {
        const std::string& path = *r[1];
        // Depth is the number of slashes, so a deepest value of 2 means three levels of
        // experiments.
        int depth = static_cast<int>(std::count(path.begin(), path.end(), '/'));
        deepest = std::max(deepest, depth);
        if (!r[3]) {
            EXPECT_EQ(path, *r[2]) << "a root's path is its name";
        } else {
            ASSERT_TRUE(path_of.count(*r[3])) << "parent of " << path << " missing";
            EXPECT_EQ(path, path_of[*r[3]] + "/" + *r[2]);
        }
    }
    EXPECT_EQ(deepest, 2);
    std::set<std::string> kinds;
    // Both "model" and "method" must occur as node types, and at least one experiment must be
    // archived.
    for (const auto& r : db.rows("SELECT DISTINCT node_type FROM experiments WHERE node_type IS NOT NULL"))
        kinds.insert(*r[0]);
    EXPECT_TRUE(kinds.count("model"));
    EXPECT_TRUE(kinds.count("method"));
    EXPECT_GE(db.count("SELECT COUNT(*) FROM experiments WHERE status = 'archived'"), 1);
}

TEST_F(SmallStore, HoldsTheValueFormsTheProgramReads) {
    Store db(store() / "quillet.db");
    for (const char* status : {"running", "completed", "failed", "archived"})
        EXPECT_GE(db.count(std::string("SELECT COUNT(*) FROM runs WHERE status = '") + status + "'"), 1) << status;
    // A run still marked running may not have an end time.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM runs WHERE status = 'running' AND ended_at IS NOT NULL"), 0);
    // NaN values of diverged runs, stored as NULL.
    EXPECT_GE(db.count("SELECT COUNT(*) FROM scalar_metrics WHERE value IS NULL"), 1);
    // Storage classes as the record readers demand them.
    struct Case {
        const char* what;
        const char* sql;
    };
    const std::vector<Case> must_be_zero = {
        {"non-text run_params value", "SELECT COUNT(*) FROM run_params WHERE typeof(value) <> 'text'"},
        {"non-integer step", "SELECT COUNT(*) FROM scalar_metrics WHERE typeof(step) <> 'integer'"},
        {"non-real value", "SELECT COUNT(*) FROM scalar_metrics WHERE typeof(value) NOT IN ('real', 'null')"},
        {"non-integer curve step", "SELECT COUNT(*) FROM curve_points WHERE typeof(step) <> 'integer'"},
        {"non-text started_at", "SELECT COUNT(*) FROM runs WHERE typeof(started_at) <> 'text'"},
        {"curve outside train/ and val/",
         "SELECT COUNT(*) FROM curve_points WHERE name NOT LIKE 'train/%' AND name NOT LIKE 'val/%'"},
        {"run of a missing experiment",
         "SELECT COUNT(*) FROM runs WHERE experiment_id NOT IN (SELECT id FROM experiments)"},
        {"global todo with a scope id", "SELECT COUNT(*) FROM todos WHERE scope_type = 'global' AND scope_id IS NOT NULL"},
        {"todo of a missing experiment",
         "SELECT COUNT(*) FROM todos WHERE scope_type = 'experiment' AND scope_id NOT IN (SELECT id FROM experiments)"},
        {"todo of a missing run",
         "SELECT COUNT(*) FROM todos WHERE scope_type = 'run' AND scope_id NOT IN (SELECT id FROM runs)"},
        {"done todo without completed_at", "SELECT COUNT(*) FROM todos WHERE done = 1 AND completed_at IS NULL"},
    };
    // Each query counts the rows breaking one rule, so every count must be 0.
    for (const auto& c : must_be_zero) EXPECT_EQ(db.count(c.sql), 0) << c.what;
    for (const char* scope : {"global", "experiment", "run"})
        EXPECT_GE(db.count(std::string("SELECT COUNT(*) FROM todos WHERE scope_type = '") + scope + "'"), 1) << scope;
    // Configs are JSON objects; runs of one experiment differ, some repeat exactly.
    for (const auto& r : db.rows("SELECT config FROM runs WHERE config IS NOT NULL"))
        EXPECT_TRUE(nlohmann::json::parse(*r[0], nullptr, false).is_object()) << *r[0];
    // More than ten distinct configs but fewer than all configs, so some runs share a config
    // exactly.
    std::int64_t distinct = db.count("SELECT COUNT(DISTINCT config) FROM runs WHERE config IS NOT NULL");
    EXPECT_GT(distinct, 10);
    EXPECT_LT(distinct, db.count("SELECT COUNT(*) FROM runs WHERE config IS NOT NULL"));
    // Tags are JSON arrays of strings.
    for (const char* table : {"runs", "experiments"}) {
        // Each table must have tagged rows, and every tags text must parse as an array of strings;
        // parsing with exceptions off gives a discarded value, not an array, for bad JSON.
        auto tagged = db.rows(std::string("SELECT tags FROM ") + table + " WHERE tags IS NOT NULL");
        EXPECT_FALSE(tagged.empty()) << table;
        for (const auto& r : tagged) {
            auto tags = nlohmann::json::parse(*r[0], nullptr, false);
            ASSERT_TRUE(tags.is_array()) << *r[0];
            for (const auto& t : tags) EXPECT_TRUE(t.is_string()) << *r[0];
        }
    }
    EXPECT_GE(db.count("SELECT COUNT(*) FROM runs WHERE notes IS NOT NULL"), 1);
}

TEST_F(SmallStore, LineageEndsNameExistingRecords) {
    Store db(store() / "quillet.db");
    std::map<std::string, std::set<std::string>> ids;
    for (const auto& [type, table] : std::vector<std::pair<std::string, std::string>>{
             {"run", "runs"}, {"model", "models"}, {"experiment", "experiments"}})
        for (const auto& r : db.rows("SELECT id FROM " + table)) ids[type].insert(*r[0]);
    std::set<std::string> kinds;
    for (const auto& r : db.rows("SELECT parent_type, parent_id, child_type, child_id FROM lineage")) {
        // An unknown type name gets an empty set here, so an end of that type fails the check.
        EXPECT_TRUE(ids[*r[0]].count(*r[1])) << *r[0] << " " << *r[1];
        EXPECT_TRUE(ids[*r[2]].count(*r[3])) << *r[2] << " " << *r[3];
        kinds.insert(*r[0]);
        kinds.insert(*r[2]);
    }
    // Each of the three types must appear at one end or the other of some lineage row.
    EXPECT_EQ(kinds, (std::set<std::string>{"run", "model", "experiment"}));
}

// Reads what the .npy header says: element type, order, shape and data offset.
struct NpyHeader {
    std::string descr;
    bool fortran = false;
    std::uint64_t rows = 0, cols = 0;
    std::uint64_t data_offset = 0;
};

// Checks the version 1.0 layout of a .npy file: a six-byte magic string, version bytes 1 and 0, a
// two-byte little-endian header length, then the header text. The data starts right after the
// header. The offset must be a multiple of 64, the header must end in a newline, and only a shape
// of two numbers passes.
std::optional<NpyHeader> read_npy_header(const std::string& bytes) {
    if (bytes.size() < 10 || bytes.compare(0, 6, "\x93NUMPY") != 0 || bytes[6] != 1 || bytes[7] != 0) return {};
    // Low byte first: bytes 0x76 and 0x00 give a length of 118, so the data starts at 10 + 118 =
    // 128.
    std::uint64_t len = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    if (bytes.size() < 10 + len) return {};
    std::string header = bytes.substr(10, len);
    NpyHeader h;
    h.data_offset = 10 + len;
    auto descr_at = header.find("'descr': '");
    if (descr_at == std::string::npos) return {};
    // The first three characters of the type text, such as "<f8" for little-endian 8-byte floats.
    h.descr = header.substr(descr_at + 10, 3);
    // Only an explicit fortran_order True sets the flag.
    h.fortran = header.find("'fortran_order': True") != std::string::npos;
    auto shape_at = header.find("'shape': (");
    if (shape_at == std::string::npos) return {};
    if (std::sscanf(header.c_str() + shape_at + 10, "%lu, %lu)", &h.rows, &h.cols) != 2) return {};
    if (h.data_offset % 64 != 0 || header.back() != '\n') return {};
    return h;
}

// Every artifact path must be relative, hold no "..", start with artifacts/<run_id>/ and name an
// existing file under the store. Matrix artifacts must also be well-formed .npy files that agree
// with their rows.
TEST_F(SmallStore, MatrixArtifactsAreValidNpyFilesUnderTheStore) {
    Store db(store() / "quillet.db");
    // Maps the dtype text to its .npy type text and its element size in bytes.
    const std::map<std::string, std::pair<std::string, std::uint64_t>> dtypes = {
        {"float64", {"<f8", 8}}, {"float32", {"<f4", 4}}, {"int64", {"<i8", 8}}, {"int32", {"<i4", 4}}};
    std::set<std::string> seen_dtypes;
    bool seen_fortran = false;
    auto artifacts = db.rows("SELECT run_id, rel_path, shape, dtype, metadata, kind FROM artifacts");
    ASSERT_FALSE(artifacts.empty());
    for (const auto& r : artifacts) {
        const std::string& rel = *r[1];
        fs::path rel_path(rel);
        ASSERT_TRUE(rel_path.is_relative()) << rel;
        ASSERT_EQ(rel.find(".."), std::string::npos) << rel;
        EXPECT_EQ(rel.rfind(fmt::format("artifacts/{}/", *r[0]), 0), 0u) << rel;
        ASSERT_TRUE(fs::is_regular_file(store() / rel_path)) << rel;
        // Other kinds only need their file to exist.
        if (*r[5] != "matrix") continue;

        std::ifstream in(store() / rel_path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto h = read_npy_header(bytes);
        ASSERT_TRUE(h) << rel;
        ASSERT_TRUE(r[3] && dtypes.count(*r[3])) << rel;
        const auto& [descr, size] = dtypes.at(*r[3]);
        EXPECT_EQ(h->descr, descr) << rel;
        // The file holds exactly rows × cols elements after the header: a 10 × 10 float32 matrix
        // with data at 128 is 128 + 100 × 4 = 528 bytes.
        EXPECT_EQ(bytes.size(), h->data_offset + h->rows * h->cols * size) << rel;
        // The shape column must be the text "[rows, cols]".
        EXPECT_EQ(*r[2], fmt::format("[{}, {}]", h->rows, h->cols)) << rel;
        seen_dtypes.insert(*r[3]);
        seen_fortran = seen_fortran || h->fortran;

        // A NULL metadata becomes "", which does not parse, so it fails the object check.
        auto meta = nlohmann::json::parse(r[4].value_or(""), nullptr, false);
        ASSERT_TRUE(meta.is_object()) << rel;
        // axes is optional, but when present it must name both axes with strings.
        if (meta.contains("axes")) {
            EXPECT_TRUE(meta["axes"]["rows"].is_string()) << rel;
            EXPECT_TRUE(meta["axes"]["cols"].is_string()) << rel;
        }
    }
    // All four dtypes, and at least one Fortran-ordered matrix, must appear among the artifacts.
    EXPECT_EQ(seen_dtypes.size(), 4u);
    EXPECT_TRUE(seen_fortran);
}

// The program's own reader sees the tables the rows describe, in logical order:
// every row of a confusion matrix sums to the class total, every row of an
// attention map to one (those are stored in Fortran order for some runs).
TEST_F(SmallStore, ProgramOpensTheStoreAndReadsEveryMatrix) {
    auto db = quillet::Db::open(store() / "quillet.db");
    ASSERT_TRUE(db.ok()) << db.error().message();
    auto runs = db->recent_runs(-1);
    ASSERT_TRUE(runs.ok()) << runs.error().message();
    ASSERT_FALSE(runs->empty());
    int matrices = 0;
    for (const auto& run : *runs) {
        auto artifacts = db->list_artifacts(run.id);
        ASSERT_TRUE(artifacts.ok()) << artifacts.error().message();
        for (const auto& a : *artifacts) {
            if (!a.kind.is_matrix()) continue;
            // Only matrix artifacts are loaded; artifact_file_path turns the relative path into a
            // file under the store.
            auto path = quillet::artifact_file_path(store(), a.rel_path);
            ASSERT_TRUE(path.ok()) << a.rel_path;
            auto table = quillet::load_table(*path);
            ASSERT_TRUE(table.ok()) << table.error().message();
            ++matrices;
            EXPECT_EQ(a.shape.value_or(""), fmt::format("[{}, {}]", table->n_rows, table->n_cols));
            bool ints = a.dtype == "int64" || a.dtype == "int32";
            for (const auto& row : table->rows) {
                double sum = 0;
                for (const auto& cell : row) {
                    // Integer dtypes must load as int64 cells (variant index 1) and the others as
                    // double (index 0).
                    EXPECT_EQ(cell.index(), ints ? 1u : 0u) << a.rel_path;
                    sum += ints ? static_cast<double>(std::get<std::int64_t>(cell)) : std::get<double>(cell);
                }
                if (a.name == "confusion_matrix") {
                    // Confusion-matrix rows must add up exactly, while attention rows only have to
                    // reach one within 1e-5.
                    EXPECT_EQ(sum, 1000.0) << a.rel_path;
                }
                if (a.name == "attention_layer11") {
                    EXPECT_NEAR(sum, 1.0, 1e-5) << a.rel_path;
                }
            }
        }
        auto latest = db->get_latest_metrics(run.id);
        ASSERT_TRUE(latest.ok()) << latest.error().message();
        // Every run must also have latest metrics.
        EXPECT_FALSE(latest->empty()) << run.id;
    }
    // Over all runs, there must be at least twice as many matrices as runs.
    EXPECT_GE(matrices, 2 * static_cast<int>(runs->size()));
}

TEST(DemoStoreTool, SameSeedSameStoreOtherSeedOtherStore) {
    TempDir dir;
    // The same seed must write the same store, compared through Store::content, and another seed
    // must write a different one.
    ASSERT_EQ(run_tool(fmt::format("--out '{}' --seed 3", (dir.path / "a").string()), dir.path / "log"), 0);
    ASSERT_EQ(run_tool(fmt::format("--out '{}' --seed 3", (dir.path / "b").string()), dir.path / "log"), 0);
    ASSERT_EQ(run_tool(fmt::format("--out '{}' --seed 4", (dir.path / "c").string()), dir.path / "log"), 0);
    std::string a = Store(dir.path / "a" / "quillet.db").content();
    EXPECT_EQ(a, Store(dir.path / "b" / "quillet.db").content());
    EXPECT_NE(a, Store(dir.path / "c" / "quillet.db").content());
}

TEST(DemoStoreTool, RefusesBadArgumentsAndKeepsAnExistingStore) {
    TempDir dir;
    fs::path out = dir.path / "store";
    ASSERT_EQ(run_tool(fmt::format("--out '{}' --seed 5", out.string()), dir.path / "log"), 0);
    std::string before = Store(out / "quillet.db").content();
    struct Case {
        std::string args;
        int expected;  // 0 success, 1 failure
    };
    // Rejected: the size "medium", a missing --out, an existing store without --force, and an
    // --out path below a file.
    const std::vector<Case> cases = {
        {fmt::format("--size medium --out '{}'", (dir.path / "x").string()), 1},
        {"--size small", 1},
        {fmt::format("--out '{}' --seed 6", out.string()), 1},  // a store is there already
        {fmt::format("--out '{}'", (out / "quillet.db" / "sub").string()), 1},  // not a directory
    };
    for (const auto& c : cases) {
        int status = run_tool(c.args, dir.path / "log");
        EXPECT_EQ(status != 0, c.expected != 0) << c.args;
    }
    // The rejected runs leave no database at the new path and leave the existing store unchanged.
    EXPECT_FALSE(fs::exists(dir.path / "x" / "quillet.db"));
    EXPECT_EQ(Store(out / "quillet.db").content(), before);
    // --force replaces it.
    ASSERT_EQ(run_tool(fmt::format("--out '{}' --seed 6 --force", out.string()), dir.path / "log"), 0);
    // With --force the store is written anew with seed 6, so its content differs from the seed 5
    // store.
    EXPECT_NE(Store(out / "quillet.db").content(), before);
}

}  // namespace
