// The live tick over a store file removed, made again, replaced by a file that is not a store,
// or written over in place: the screen follows the file the path names, as a fresh start on
// that path would read it, or says it is stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_store.h"
#include "db/store_file.h"
#include "shell/tick.h"

namespace quillet {
namespace {

using testing::AppStore;
namespace fs = std::filesystem;

// The fixture: vision (named as given) with the leaf resnet of runs r1 and r2, and nlp with n1.
// The store made again has the same ids, as a tracker given the same seeds makes them.
void fill(AppStore& store, const std::string& vision_name, bool with_r2) {
    store.add_experiment("e-vision", "vision", vision_name, {}, "2024-01-01T00:00:00Z");
    store.add_experiment("e-resnet", "vision/resnet", "resnet", std::string("e-vision"), "2024-01-01T00:00:01Z");
    store.add_experiment("e-nlp", "nlp", "nlp", {}, "2024-01-01T00:00:02Z");
    store.add_run("r1", "e-resnet", std::string("first"), "completed", "2024-01-02T00:00:00Z");
    if (with_r2) store.add_run("r2", "e-resnet", std::string("second"), "completed", "2024-01-02T00:00:01Z");
    store.add_run("n1", "e-nlp", std::string("only"), "completed", "2024-01-02T00:00:02Z");
}

fs::path beside(const fs::path& db_path, const char* suffix) {
    fs::path side = db_path;
    side += suffix;
    return side;
}

// As `rm`: the database and its WAL files go.
void remove_store(const fs::path& db_path) {
    fs::remove(db_path);
    fs::remove(beside(db_path, "-wal"));
    fs::remove(beside(db_path, "-shm"));
}

bool wal_files_beside(const fs::path& db_path) {
    return fs::exists(beside(db_path, "-wal")) || fs::exists(beside(db_path, "-shm"));
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);  // in place: the same inode
    out << bytes;
}

// A complete store file at `target`, made by another tracker: the fixture with vision renamed
// and r2 gone.
void make_replacement_at(const fs::path& target) {
    AppStore next;
    fill(next, "REPLACED-vision", false);
    next.exec("VACUUM INTO " + testing::sql_text(target.string()));
}

std::vector<std::string> experiment_names(const AppState& state) {
    std::vector<std::string> names;
    for (const Experiment& e : state.experiments) names.push_back(e.name);
    return names;
}
std::vector<std::string> run_ids(const AppState& state) {
    std::vector<std::string> ids;
    for (const Run& r : state.runs) ids.push_back(r.id);
    return ids;
}

// The state of a fresh start on the path, driven to the same selection and marks.
AppState fresh_start(const AppStore& store, const std::vector<std::string>& marks) {
    auto db = Db::open(store.db_path());
    if (!db.ok()) throw std::runtime_error(db.error().message());
    auto state = AppState::create(std::move(db).value(), store.dir());
    if (!state.ok()) throw std::runtime_error(state.error().message());
    state->follow_tree_selection(std::string("e-resnet"));
    (void)state->select_run_by_id("r1", RunLoad::PreviewAndLatestMetrics);
    for (const std::string& id : marks) {
        if (state->stored_run(id).ok() && state->stored_run(id)->has_value()) state->marked_runs.push_back(id);
    }
    state->marks_changed();
    return std::move(state).value();
}

void expect_reads_as(const AppState& state, const AppState& fresh) {
    EXPECT_EQ(experiment_names(state), experiment_names(fresh));
    ASSERT_NE(state.current_experiment(), nullptr);
    EXPECT_EQ(state.current_experiment()->id, fresh.current_experiment()->id);
    EXPECT_EQ(run_ids(state), run_ids(fresh));
    ASSERT_NE(state.current_run(), nullptr);
    EXPECT_EQ(state.current_run()->id, fresh.current_run()->id);
    EXPECT_EQ(state.marked_runs, fresh.marked_runs);
    EXPECT_EQ(state.marked_experiments, fresh.marked_experiments);
    EXPECT_EQ(state.selection_summary.value.index(), fresh.selection_summary.value.index());
    const Result<std::optional<Experiment>> vision = state.stored_experiment("e-vision");
    ASSERT_TRUE(vision.ok() && vision->has_value());
    EXPECT_EQ((*vision)->name, fresh.experiments[0].name) << "a looked-up record kept from the old store";
}

// The program's start on the fixture: resnet selected with its run r1, r1 and r2 marked.
AppState started(AppStore& store) {
    AppState state = store.open_state();
    state.follow_tree_selection(std::string("e-resnet"));
    EXPECT_TRUE(state.select_run_by_id("r1", RunLoad::PreviewAndLatestMetrics));
    state.marked_runs = {"r1", "r2"};
    state.marks_changed();
    live_refresh(state);
    EXPECT_FALSE(state.is_stale());
    // Looked up while drawing: kept by the store cache.
    EXPECT_TRUE(state.stored_experiment("e-vision").ok());
    return state;
}

std::string notice(const AppState& state) { return state.notification ? state.notification->message : ""; }

TEST(StoreFileTick, ARemovedStoreIsStaleSaidOnceAndNeitherReadNorWritten) {
    AppStore store;
    fill(store, "vision", true);
    AppState state = started(store);
    remove_store(store.db_path());

    live_refresh(state);
    EXPECT_TRUE(state.is_stale());
    EXPECT_EQ(notice(state), "Store removed: " + store.db_path().string());
    ASSERT_TRUE(state.notification.has_value());
    EXPECT_EQ(state.notification->level, NotificationLevel::Error);
    const std::uint64_t posted = state.notifications_posted();
    live_refresh(state);
    live_refresh(state);
    EXPECT_EQ(state.notifications_posted(), posted) << "the removal said more than once";
    // The screen keeps what it showed.
    EXPECT_EQ(experiment_names(state), (std::vector<std::string>{"vision", "resnet", "nlp"}));
    EXPECT_EQ(run_ids(state), (std::vector<std::string>{"r1", "r2"}));
    // An edit says why it cannot write, and makes no file.
    const Status edit = Db::rename_run(state.db_path(), "r1", "renamed");
    ASSERT_FALSE(edit.ok());
    EXPECT_EQ(edit.error().message(), "database not found: " + store.db_path().string());
    state.refresh_after_edit();
    live_refresh(state);
    EXPECT_TRUE(state.is_stale());
    EXPECT_FALSE(fs::exists(store.db_path()));
    EXPECT_FALSE(wal_files_beside(store.db_path()));
}

TEST(StoreFileTick, AStoreMadeAgainIsReadAsAFreshStartOnThePath) {
    struct Case {
        const char* label;
        bool tick_sees_it_gone;  // else it is removed and made again between two ticks
    };
    for (const Case c : {Case{"removed, a tick, then made again", true},
                         Case{"removed and made again between two ticks", false}}) {
        SCOPED_TRACE(c.label);
        AppStore store;
        fill(store, "vision", true);
        AppState state = started(store);
        remove_store(store.db_path());
        if (c.tick_sees_it_gone) {
            live_refresh(state);
            ASSERT_TRUE(state.is_stale());
        }
        make_replacement_at(store.db_path());

        live_refresh(state);
        EXPECT_FALSE(state.is_stale());
        EXPECT_EQ(notice(state), "Store replaced: " + store.db_path().string());
        const std::uint64_t posted = state.notifications_posted();
        live_refresh(state);
        EXPECT_EQ(state.notifications_posted(), posted) << "the replacement said more than once";
        ASSERT_EQ(experiment_names(state), (std::vector<std::string>{"REPLACED-vision", "resnet", "nlp"}));
        // The selection and the marks stay where their records are still stored: r2 is gone.
        expect_reads_as(state, fresh_start(store, {"r1", "r2"}));
        EXPECT_EQ(state.marked_runs, std::vector<std::string>{"r1"});
        // A commit to the new store reaches the screen on the next tick.
        {
            auto writer = open_write_connection(store.db_path());
            ASSERT_TRUE(writer.ok()) << writer.error().message();
            ASSERT_TRUE(writer->exec("UPDATE experiments SET name = 'later' WHERE id = 'e-nlp'").ok());
        }
        live_refresh(state);
        EXPECT_EQ(experiment_names(state), (std::vector<std::string>{"REPLACED-vision", "resnet", "later"}));
    }
}

TEST(StoreFileTick, AFileThatIsNotAStoreIsSaidAndLeftAsItIs) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string error;  // after "Store unreadable: "; {path} for the database path
    };
    const std::vector<Case> cases = {
        {"garbage", std::string(8192, 'g'), "file is not a database"},
        {"empty", "", "database file is empty: {path}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AppStore store;
        fill(store, "vision", true);
        AppState state = started(store);
        remove_store(store.db_path());
        write_bytes(store.db_path(), c.bytes);

        live_refresh(state);
        EXPECT_TRUE(state.is_stale());
        std::string error = c.error;
        if (const auto at = error.find("{path}"); at != std::string::npos)
            error.replace(at, 6, store.db_path().string());
        EXPECT_EQ(notice(state), "Store unreadable: " + error);
        const std::uint64_t posted = state.notifications_posted();
        live_refresh(state);
        EXPECT_EQ(state.notifications_posted(), posted);
        EXPECT_EQ(experiment_names(state), (std::vector<std::string>{"vision", "resnet", "nlp"}));
        EXPECT_EQ(file_bytes(store.db_path()), c.bytes);
        EXPECT_FALSE(wal_files_beside(store.db_path()));

        // A store put there in its place is read on the next tick.
        remove_store(store.db_path());
        make_replacement_at(store.db_path());
        live_refresh(state);
        EXPECT_FALSE(state.is_stale());
        EXPECT_EQ(notice(state), "Store replaced: " + store.db_path().string());
        expect_reads_as(state, fresh_start(store, {"r1", "r2"}));
    }
}

TEST(StoreFileTick, AStoreWrittenOverInPlaceIsReadAgainWhenItsBytesComeBack) {
    struct Case {
        const char* label;
        bool restore_older;  // put back a backup taken before a later commit, else the same bytes
    };
    for (const Case c : {Case{"garbage, then the original bytes", false},
                         Case{"garbage, then a backup older than the screen", true}}) {
        SCOPED_TRACE(c.label);
        AppStore store;
        fill(store, "vision", true);
        store.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const std::string backup = file_bytes(store.db_path());
        if (c.restore_older) {
            store.add_experiment("e-late", "late", "latecomer", {}, "2024-01-01T00:00:03Z");
            store.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        AppState state = started(store);
        ASSERT_EQ(state.experiments.size(), c.restore_older ? 4u : 3u);
        const std::string original = file_bytes(store.db_path());

        write_bytes(store.db_path(), std::string(original.size(), 'g'));
        live_refresh(state);
        EXPECT_TRUE(state.is_stale());
        EXPECT_EQ(notice(state), "Store unreadable: file is not a database");
        live_refresh(state);
        EXPECT_TRUE(state.is_stale());
        EXPECT_EQ(file_bytes(store.db_path()), std::string(original.size(), 'g')) << "written into the garbage";

        write_bytes(store.db_path(), c.restore_older ? backup : original);
        live_refresh(state);
        EXPECT_FALSE(state.is_stale());
        EXPECT_EQ(experiment_names(state), (std::vector<std::string>{"vision", "resnet", "nlp"}));
        expect_reads_as(state, fresh_start(store, {"r1", "r2"}));
    }
}

}  // namespace
}  // namespace quillet
