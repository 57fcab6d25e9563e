/*
 * Checks the list state of the run and tag popups and two helpers used to order and label runs.
 * Run pickers and browsers match the filter as a substring of the lower-cased name, status,
 * config, tags and notes, and keep the matches as a vector of indices into runs. The picker puts
 * its cursor and scroll back to 0 on each apply_filter, while the browser keeps its rename cursor
 * and must keep filtered, cursor and differing_keys in step with its runs when runs are renamed or
 * removed. The tag picker filters candidates and decides whether the query names a new tag, and
 * sort_runs_newest_first and short_id are checked against fixed tables.
 */
#include <gtest/gtest.h>

#include "app/popups.h"
#include "app/run_order.h"

namespace quillet {
namespace {

// Builds a run in experiment "e" holding only the fields the filters and ordering read; optional
// fields left out stay absent.
Run make_run(std::string id, std::optional<std::string> name, std::string status,
             std::optional<std::string> config = {}, std::optional<std::string> tags = {},
             std::optional<std::string> notes = {}) {
    Run r;
    r.id = std::move(id);
    r.experiment_id = "e";
    r.name = std::move(name);
    // The status is parsed from its text, which the filter then matches as lower-cased text.
    r.status = RunStatus::from_text(std::move(status));
    r.config = std::move(config);
    r.tags = std::move(tags);
    r.notes = std::move(notes);
    return r;
}

// The expected index vectors below rely on this order, r0 to r5 at indices 0 to 5: r1 has no name,
// r2 carries "RUNNING" only in its config, r3 has tags and notes with a double blank, and r4 and
// r5 hold letters whose lower-casing depends on context.
std::vector<Run> sample_runs() {
    return {
        make_run("r0", "Baseline run", "completed"),
        make_run("r1", {}, "completed"),
        make_run("r2", "other", "failed", R"({"mode":"RUNNING"})"),
        make_run("r3", "ÉTÉ", "running", {}, R"(["gpu"])", "a  b"),
        make_run("r4", "İstanbul", "completed"),
        make_run("r5", "ΟΔΟΣ", "completed"),
    };
}

TEST(RunFilter, MatchesLowerCasedFieldsAsSubstrings) {
    struct Case {
        std::optional<std::string> filter;
        std::vector<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {0, 1, 2, 3, 4, 5}},
        {"", {0, 1, 2, 3, 4, 5}},
        {"RUN", {0, 2, 3}},        // name, config text, status
        {"completed", {0, 1, 4, 5}},  // status, also without a name
        {"été", {3}},              // full Unicode lower-casing
        {"gpu", {3}},              // tags
        {"a  b", {3}},             // notes, blanks kept
        {" run", {0}},             // not trimmed
        {"zzz", {}},
        {"İST", {4}},              // İ lower-cases to i and a combining dot, on both sides
        {"i̇s", {4}},
        {"ist", {}},               // the dot stays between i and s
        {"οδος", {5}},             // a word-final Σ is ς
        {"ΟΔΟΣ", {5}},
        {"σ", {}},                 // a lone Σ is σ, which "οδος" does not hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.value_or("<absent>"));
        // The picker starts with r1 selected, and its cursor and scroll are moved off zero so the
        // test sees apply_filter put them back to 0.
        RunPickerState picker("pick", sample_runs(), {"r1"});
        picker.cursor = 2;
        picker.scroll = 1;
        picker.filter = c.filter;
        picker.apply_filter();
        EXPECT_EQ(picker.filtered, c.expected);
        EXPECT_EQ(picker.cursor, 0u);
        EXPECT_EQ(picker.scroll, 0u);

        // The browser must yield the same indices from the same runs, but its rename_cursor is
        // left where it was.
        RunBrowserState browser("browse", sample_runs());
        browser.rename_cursor = 4;
        browser.filter = c.filter;
        browser.apply_filter();
        EXPECT_EQ(browser.filtered, c.expected);
        EXPECT_EQ(browser.rename_cursor, 4u);
    }
}

TEST(RunBrowser, RenamesAndRemovalsKeepTheFilterInStep) {
    RunBrowserState browser("browse", sample_runs());
    // Renames r1 and clears r0's name, so "fresh" finds r1 and "baseline" finds nothing.
    browser.set_run_name(1, "Fresh");
    browser.set_run_name(0, std::nullopt);
    browser.filter = "fresh";
    browser.apply_filter();
    EXPECT_EQ(browser.filtered, std::vector<std::size_t>{1});
    browser.filter = "baseline";
    browser.apply_filter();
    EXPECT_TRUE(browser.filtered.empty());

    browser.filter = "completed";
    browser.apply_filter();  // r0, r1, r4, r5
    browser.cursor = 2;      // on r4
    // Set before the removal, to see remove_run drop it.
    browser.differing_keys = std::vector<std::string>{"mode"};
    browser.remove_run("r1");
    EXPECT_FALSE(browser.differing_keys);  // worked out again by the next frame
    ASSERT_EQ(browser.runs.size(), 5u);
    EXPECT_EQ(browser.runs[1].id, "r2");
    // Removing r1 shifts later runs down one index, so r4 and r5 move from 4 and 5 to 3 and 4, and
    // r1's entry leaves the filtered list.
    EXPECT_EQ(browser.filtered, (std::vector<std::size_t>{0, 3, 4}));  // r0, r4, r5
    EXPECT_EQ(browser.cursor, 1u);  // still on r4, which moved up a row
    EXPECT_EQ(browser.filter, std::optional<std::string>("completed"));
    browser.filter = "gpu";
    browser.apply_filter();
    EXPECT_EQ(browser.filtered, std::vector<std::size_t>{2});  // r3 moved up one
    // A list edited by hand is read afresh, never out of step.
    browser.runs.pop_back();
    // After r5 is popped by hand, ΟΔΟΣ matches nothing, so apply_filter builds filtered from the
    // runs as they now are.
    browser.filter = "ΟΔΟΣ";
    browser.apply_filter();
    EXPECT_TRUE(browser.filtered.empty());
}

TEST(RunPicker, StartsWithEveryRunShown) {
    // A fresh picker lists every run, has no filter and keeps the selected ids it was given.
    RunPickerState picker("t", sample_runs(), {"r2"});
    EXPECT_EQ(picker.filtered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(picker.filter);
    EXPECT_EQ(picker.selected, std::vector<std::string>{"r2"});
}

// Builds a picker whose candidates are the given names, with their other fields empty or false,
// aimed at run "r" of the runs table.
TagPickerState tag_picker(std::vector<std::string> names, std::string query) {
    TagPickerState p;
    for (auto& n : names) p.candidates.push_back(TagCandidate{std::move(n), std::nullopt, false});
    p.query = std::move(query);
    p.target_table = EditTable::Runs;
    p.target_id = "r";
    return p;
}

// Filtering matches the query untrimmed and ignoring case, so "  gpu " finds "my  gpu x" but not
// "gpus"; the new-tag check trims the query, Unicode blanks included, and compares ignoring only
// ASCII case, so "GPU" already exists while "Été" does not equal "été"; a query blank after
// trimming is never new.
TEST(TagPicker, FilterAndNewTagRules) {
    struct Case {
        std::vector<std::string> candidates;
        std::string query;
        std::vector<std::size_t> filtered;
        bool is_new;
    };
    const std::vector<Case> cases = {
        {{"cpu", "fast"}, "  gpu ", {}, true},
        {{"GPU", "fast"}, "  gpu ", {}, false},
        {{"my  gpu x", "gpus"}, "  gpu ", {0}, true},
        {{"Fast", "slow"}, "AS", {0}, true},
        {{"a"}, "   ", {}, false},
        {{"a", "b"}, "", {0, 1}, false},
        {{"Été"}, "été", {0}, true},  // only ASCII letters ignore case for "new"
        {{"gpu"}, "\u3000GPU\u00a0", {}, false},  // Unicode blanks are trimmed
        {{"gpu"}, "\u00a0", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        TagPickerState p = tag_picker(c.candidates, c.query);
        // With the cursor at 1 before filtering, it stays 1 only when at least two matches remain;
        // otherwise it ends at 0.
        p.cursor = 1;
        p.apply_filter();
        EXPECT_EQ(p.filtered, c.filtered);
        EXPECT_EQ(p.cursor, c.filtered.size() > 1 ? 1u : 0u);
        EXPECT_EQ(p.query_is_new_tag(), c.is_new);
    }
}

TEST(RunOrder, NewestFirstByEndElseStartWithStableTies) {
    auto run = [](std::string id, std::string started, std::optional<std::string> ended) {
        quillet::Run r = make_run(std::move(id), {}, "completed");
        r.started_at = std::move(started);
        r.ended_at = std::move(ended);
        return r;
    };
    // The sort key is the end when present, else the start: d's end is the latest key, a's end
    // equals c's start so the stable sort keeps a before c as given, and b's start is the earliest
    // key.
    std::vector<quillet::Run> runs = {run("a", "2024-01-01", "2024-01-05"), run("b", "2024-01-03", {}),
                             run("c", "2024-01-05", {}), run("d", "2024-01-02", "2024-01-09")};
    sort_runs_newest_first(runs);
    std::vector<std::string> order;
    for (const quillet::Run& r : runs) order.push_back(r.id);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "a", "c", "b"}));
}

TEST(ShortId, LastEightBytesUnlessTooShortOrSplitting) {
    // The short id is the last eight bytes, an id of eight bytes or fewer comes back whole, and so
    // does an id whose cut would land inside a UTF-8 character: "x1234567é" is ten bytes and its
    // last eight start at "2", while "abcdefgéxxxxxxx" is sixteen and its last eight start on é's
    // second byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"01HZX3K9ABCDEFGH", "ABCDEFGH"},
        {"r1", "r1"},
        {"12345678", "12345678"},
        {"x1234567é", "234567é"},  // not split: the cut falls on a character start
        {"abcdefgéxxxxxx", "éxxxxxx"},
        {"abcdefgéxxxxxxx", "abcdefgéxxxxxxx"},  // cut inside é
        {"", ""},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(short_id(id), expected) << id;
}

}  // namespace
}  // namespace quillet
