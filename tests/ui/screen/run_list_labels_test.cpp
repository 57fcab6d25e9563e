// Every list of runs calls each run so that it reads as that run and no other: over generated
// stores of reruns under one name, names equal as they read (NFC) but not in bytes, one
// sweep's run names in experiments alike but for a word two levels deep, counters of several
// lengths, and nameless and empty-named runs, each list drawn is read back, each "…" as any
// text, against its runs' full labels as an independent reckoning makes them:
//   - a run's name, or the last 8 characters of its id when it has none or an empty one;
//   - its experiment's whole path in front when another run of the list has that name (as it
//     reads) in another experiment, and its short id after when another has it in the same
//     one; a list that always names the experiment in front names it so once.
// A row's label must read as its own run's full label and as no other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/cut_oracle.h"
#include "text/normal_form.h"
#include "text/width.h"
#include "ui/compare/selection.h"
#include "ui/screen/key_road.h"
#include "ui/todo/todo.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;

struct StoredRun {
    std::string id;
    std::optional<std::string> name;
    std::string path;             // its experiment's
    std::string experiment_name;  // the last part of that path
};

// The name a list calls a run by, before anything is put around it.
std::string own_name(const StoredRun& run) {
    return run.name && !run.name->empty() ? *run.name : run.id.substr(run.id.size() - 8);
}

// Each run's full label in a list of `runs`; `front`: the list always puts the experiment's
// name before the run's.
std::vector<std::string> full_labels(const std::vector<StoredRun>& runs, bool front) {
    std::vector<std::string> full;
    for (const StoredRun& run : runs) {
        bool elsewhere = false, here = false;
        for (const StoredRun& other : runs) {
            if (other.id == run.id || text::to_nfc(own_name(other)) != text::to_nfc(own_name(run))) continue;
            (other.path == run.path ? here : elsewhere) = true;
        }
        std::string label = elsewhere ? run.path + "/" : front ? run.experiment_name + "/" : "";
        label += own_name(run);
        if (here) label += " " + run.id.substr(run.id.size() - 8);
        full.push_back(std::move(label));
    }
    return full;
}

// Which of `full` the shown text reads as, each "…" read as any text.
std::vector<std::size_t> read_as(std::string_view shown, const std::vector<std::string>& full) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (test_support::reads_as(shown, full[i])) found.push_back(i);
    }
    return found;
}

// `shown` reads as full[own] and no other of `full`, where a cut that tells it so fits `room`.
void expect_identifies(std::string_view shown, const std::vector<std::string>& full, std::size_t own,
                       std::size_t room) {
    SCOPED_TRACE(fmt::format("\"{}\" for \"{}\" in {} columns", shown, full[own], room));
    EXPECT_TRUE(test_support::reads_as(shown, full[own])) << "the label holds text its run does not";
    if (test_support::narrowest_identifying_width(full, own) > room) return;
    const std::vector<std::size_t> found = read_as(shown, full);
    for (const std::size_t i : found) EXPECT_EQ(i, own) << "it reads as \"" << full[i] << "\" too";
}

std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    row.erase(0, row.find_first_not_of(' ') == std::string::npos ? row.size() : row.find_first_not_of(' '));
    return row;
}

// A store made from `seed`: a few of the roads users take, each present or not, in varying
// numbers.
class GeneratedRuns : public UiFixture {
public:
    std::vector<StoredRun> runs;

    void make(unsigned seed) {
        std::mt19937 random(seed);
        const auto coin = [&] { return random() % 2 == 0; };
        int next = 0;
        const auto run_in = [&](const std::string& experiment, const std::string& path,
                                std::optional<std::string> name) {
            const std::string id = fmt::format("01HZX5K2Q7W3E9R4T6{:08}", 1000 + 37 * next);
            const std::string started = fmt::format("2024-03-{:02}T10:{:02}:00Z", 1 + next / 60, next % 60);
            ++next;
            store.add_run(id, experiment, "completed", started,
                          name ? std::optional<std::string_view>(*name) : std::nullopt);
            runs.push_back({id, std::move(name), path, path.substr(path.rfind('/') + 1)});
        };
        store.add_experiment("e-vision", "vision");
        store.add_experiment("e-cls", "vision/cls", "e-vision");
        store.add_experiment("e-nlp", "nlp");
        store.add_experiment("e-nlp-cls", "nlp/cls", "e-nlp");
        store.add_experiment("e-pre", "pretraining");
        const std::vector<std::string> schedules = {"linear", "constant", "cosine"};
        for (const std::string& word : schedules) {
            const std::string middle =
                fmt::format("pretraining/pretraining_resnet50_imagenet_{}_schedule_temperature_sweep_long_run", word);
            store.add_experiment("e-" + word, middle, "e-pre");
            store.add_experiment("e-" + word + "-seeds", middle + "/seeds", "e-" + word);
        }
        // Reruns under one name, two or three times.
        for (std::size_t k = 0, n = 2 + random() % 2; k < n; ++k) run_in("e-cls", "vision/cls", "baseline");
        if (coin()) run_in("e-nlp-cls", "nlp/cls", "baseline");
        // One name precomposed and decomposed.
        run_in("e-cls", "vision/cls", "\u00e9l\u00e8ve");
        if (coin()) run_in("e-cls", "vision/cls", "e\u0301le\u0300ve");
        if (coin()) run_in("e-nlp-cls", "nlp/cls", "e\u0301le\u0300ve");
        // Counters of several lengths.
        for (const char* counter : {"x-7", "x-17", "x-170"}) {
            if (coin()) run_in("e-cls", "vision/cls", counter);
        }
        if (coin()) run_in("e-nlp-cls", "nlp/cls", "x-17");
        // Nameless and empty-named runs.
        run_in("e-cls", "vision/cls", std::nullopt);
        if (coin()) run_in("e-cls", "vision/cls", std::string());
        // The sweep's runs in experiments alike but for a word two levels deep.
        for (const std::string& word : schedules) {
            const std::string path =
                fmt::format("pretraining/pretraining_resnet50_imagenet_{}_schedule_temperature_sweep_long_run/seeds", word);
            for (int s = 1, n = 2 + static_cast<int>(random() % 2); s <= n; ++s) {
                run_in("e-" + word + "-seeds", path, fmt::format("contrastive_temperature_sweep_run_seed_{:04}", s));
            }
        }
        order_.resize(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) order_[i] = i;
        std::shuffle(order_.begin(), order_.end(), random);
    }

    // The runs of one experiment, in the store's order.
    std::vector<StoredRun> runs_of(const std::string& path) const {
        std::vector<StoredRun> of;
        for (const StoredRun& run : runs) {
            if (run.path == path) of.push_back(run);
        }
        return of;
    }

    const StoredRun& by_id(const std::string& id) const {
        return *std::find_if(runs.begin(), runs.end(), [&](const StoredRun& r) { return r.id == id; });
    }

    std::vector<std::size_t> order_;  // the runs in an order of the seed's, for marks and TODOs

    struct Parts {
        std::vector<StoredRun>& runs;
        std::vector<std::size_t>& order_;
        test_support::TempStore& store;
    };
    Parts parts() { return {runs, order_, store}; }
};

constexpr unsigned kSeeds = 12;

// The selection window: each marked run's label, in the window's 31 columns, names its run and
// no other marked one; a rerun shows what tells it apart, and no experiment that does not exist.
TEST(RunListsCallRunsApart, TheSelectionWindowCallsEachMarkedRunApart) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(fmt::format("seed {}", seed));
        GeneratedRuns g;
        g.make(seed);
        auto [runs, order_, store] = g.parts();
        AppState& state = g.start();
        std::vector<StoredRun> marked;
        for (std::size_t k = 0; k < std::min<std::size_t>(order_.size(), 12); ++k) {
            marked.push_back(runs[order_[k]]);
            state.marked_runs.push_back(runs[order_[k]].id);
        }
        state.marks_changed();
        const std::vector<std::string> full = full_labels(marked, true);
        const tui::Buffer& frame = g.draw_view(SelectionWindow{Theme{}}, 35, static_cast<std::uint16_t>(marked.size() + 2));
        for (std::size_t j = 0; j < marked.size(); ++j) {
            const auto y = static_cast<std::uint16_t>(j + 1);
            // Between the borders, past the star or dot and its blank.
            const std::string shown = trimmed(cells_text(frame, y, 3, 34));
            expect_identifies(shown, full, j, 31);
        }
    }
}

// The Summary tab's run rows of a leaf with reruns: each row's label names one run of the
// leaf, and no two rows name the same.
TEST(RunListsCallRunsApart, TheSummaryRunRowsCallEachRunApart) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(fmt::format("seed {}", seed));
        GeneratedRuns g;
        g.make(seed);
        auto [runs, order_, store] = g.parts();
        AppState& state = g.start();
        ASSERT_TRUE(state.open_leaf_runs("e-cls"));
        KeyRoad road;
        road.resize(120, 40);
        road.frame(state);
        const std::vector<StoredRun> leaf = g.runs_of("vision/cls");
        const std::vector<std::string> full = full_labels(leaf, false);
        std::set<std::size_t> named;
        std::size_t rows = 0;
        for (const std::string& row : right_panel_rows(road.last_frame())) {
            const std::size_t dot = row.find("\u25cf");
            if (dot == std::string::npos) continue;
            ++rows;
            const std::string shown = trimmed(row.substr(0, dot));
            const std::vector<std::size_t> found = read_as(shown, full);
            ASSERT_EQ(found.size(), 1u) << "\"" << shown << "\" reads as " << found.size() << " runs";
            EXPECT_TRUE(named.insert(found.front()).second) << "two rows read \"" << shown << "\"";
        }
        EXPECT_GT(rows, 0u);
        EXPECT_LE(rows, leaf.size());
    }
}

// The dashboard's Recent Activity: each of the newest runs' labels names it and no other of them.
TEST(RunListsCallRunsApart, RecentActivityCallsEachRunApart) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(fmt::format("seed {}", seed));
        GeneratedRuns g;
        g.make(seed);
        auto [runs, order_, store] = g.parts();
        AppState& state = g.start();
        KeyRoad road;
        road.resize(120, 40);
        road.frame(state);
        const auto* overview = state.selection_summary.overview();
        ASSERT_NE(overview, nullptr);
        std::vector<StoredRun> recent;
        for (const quillet::Run& run : overview->recent_runs) recent.push_back(g.by_id(run.id));
        const std::vector<std::string> full = full_labels(recent, false);
        const std::vector<std::string> panel = right_panel_rows(road.last_frame());
        const auto heading = std::find_if(panel.begin(), panel.end(),
                                          [](const std::string& r) { return r.find("Recent Activity") != std::string::npos; });
        ASSERT_NE(heading, panel.end());
        for (std::size_t k = 0; k < recent.size(); ++k) {
            // Two blanks, the status in 11 columns and a blank, the label, the date's 10.
            std::string row = trimmed(*(heading + 2 + static_cast<std::ptrdiff_t>(k)));
            ASSERT_GT(row.size(), 12u + 10u) << row;
            const std::string shown = trimmed(row.substr(12, row.size() - 12 - 10));
            expect_identifies(shown, full, k, 16);
        }
    }
}

// The TODO list at 80 x 24: TODOs on alike runs read their runs apart inside "[run:…]", and a
// long TODO's text fills what its scope leaves: a row cut shows no free columns at its end.
TEST(RunListsCallRunsApart, TodoScopesCallTheirRunsApartAndShareTheRow) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(fmt::format("seed {}", seed));
        GeneratedRuns g;
        g.make(seed);
        auto [runs, order_, store] = g.parts();
        std::mt19937 random(seed);
        std::vector<StoredRun> scoped;
        std::vector<std::string> contents;
        for (std::size_t k = 0; k < std::min<std::size_t>(order_.size(), 14); ++k) {
            const StoredRun& run = runs[order_[k]];
            scoped.push_back(run);
            std::string content = fmt::format("todo {}", k);
            for (std::size_t words = random() % 25; words > 0; --words) content += " write the paper section";
            contents.push_back(content);
            store.exec(fmt::format("INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) "
                                   "VALUES ('t{:02}', 'run', '{}', '{}', 0, 0, '2024-03-01T00:00:00.{:04}Z')",
                                   k, run.id, content, k));
        }
        AppState& state = g.start();
        state.open_full_screen(ViewMode::Todo);
        ASSERT_EQ(state.todos.size(), scoped.size());
        const std::vector<std::string> full = full_labels(scoped, false);
        const tui::Buffer& frame = g.draw_view(TodoView{Theme{}}, 80, 24);
        // Inside the borders, past the priority mark and the checkbox: 71 columns a row.
        constexpr std::size_t kRow = 80 - 2 - 7;
        for (std::size_t row = 0; row < std::min<std::size_t>(scoped.size(), 22); ++row) {
            const Todo& todo = state.todos[row];
            const std::size_t k = std::stoul(todo.id.substr(1));
            const std::string text = cells_text(frame, static_cast<std::uint16_t>(row + 1), 8, 79);
            const std::size_t open = text.rfind(" [run:");
            ASSERT_NE(open, std::string::npos) << text;
            const std::size_t close = text.rfind(']');
            ASSERT_NE(close, std::string::npos) << text;
            const std::string content = text.substr(0, open);
            const std::string label = text.substr(open + 6, close - open - 6);
            expect_identifies(label, full, k, kRow / 2 - 7);
            EXPECT_TRUE(test_support::reads_as(content, contents[k])) << content;
            const bool cut = content != contents[k] || label != full[k];
            if (cut) {
                EXPECT_EQ(text::display_width(trimmed(text)), kRow) << "a cut row leaves free columns: " << text;
            }
        }
    }
}

}  // namespace
}  // namespace quillet
