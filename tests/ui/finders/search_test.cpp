// The search popup: keys as (state, key) -> state, the jumps of Enter, and the box at
// ordinary and tiny sizes.
#include "ui/finders/search.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "support/cut_oracle.h"
#include "ui/common/theme.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using namespace ui_test;
using tui::KeyCode;
using tui::KeyModifiers;

// vision (e-v) > mnist (e-m: runs "alpha", a nameless run tagged "best", and "zeta", which
// is archived), the archived experiment "attic" with its run "attic-run", and the root
// "nlp" (e-n) without runs.
class SearchTest : public ::testing::Test, public UiFixture {
public:
    // Experiments get fixed creation times, and e-m sits under e-v. e-attic is archived by SQL
    // afterwards. r-best is added without a name and gets its tags by SQL.
    void SetUp() override {
        store.add_experiment("e-v", "vision", std::nullopt, "2024-01-01T00:00:01Z");
        store.add_experiment("e-m", "vision/mnist", "e-v", "2024-01-01T00:00:02Z");
        store.add_experiment("e-n", "nlp", std::nullopt, "2024-01-01T00:00:03Z");
        store.add_experiment("e-attic", "attic", std::nullopt, "2024-01-01T00:00:04Z");
        store.exec("UPDATE experiments SET status = 'archived' WHERE id = 'e-attic'");
        store.add_run("r-alpha", "e-m", "completed", "2024-02-01T00:00:00Z", "alpha");
        store.add_run("r-best", "e-m", "completed", "2024-02-02T00:00:00Z");
        store.exec("UPDATE runs SET tags = '[\"best\"]' WHERE id = 'r-best'");
        store.add_run("r-zeta", "e-m", "archived", "2024-02-03T00:00:00Z", "zeta");
        store.add_run("r-attic", "e-attic", "completed", "2024-02-04T00:00:00Z", "attic-run");
        // r-nlp-less belongs to e-v, so the root vision has a run of its own. Jumps that land on
        // vision select it.
        store.add_run("r-nlp-less", "e-v", "completed", "2024-02-05T00:00:00Z", "vrun");
        start();
    }

    // Replaces any earlier search with a default state, so one case's query and cursor do not leak
    // into the next.
    void open() { state().search = SearchState{}; }
    // Every key pressed while the popup is open must be reported as handled.
    void press(const tui::KeyEvent& k) { EXPECT_TRUE(popup.handle_key(k, state())); }
    // keys_of gives one key event per character of text.
    void type(std::string_view text) {
        for (const tui::KeyEvent& k : keys_of(text)) press(k);
    }
    // Collects the ids of the results in the order the popup lists them.
    std::vector<std::string> hit_ids() const {
        std::vector<std::string> ids;
        for (const auto& r : app->search->results) ids.push_back(r.id);
        return ids;
    }

    SearchPopup popup{Theme{}};
};

// Each case opens a fresh search, presses its keys, and checks the state through the fixture.
TEST_F(SearchTest, KeysEditTheQueryAndMoveTheCursor) {
    struct Case {
        const char* name;
        std::vector<tui::KeyEvent> keys;
        std::function<void(SearchTest&)> check;
    };
    const std::vector<Case> cases = {
        {"every character is typed, q j and ? included", {ch('q'), ch('j'), ch('?')},
         [](SearchTest& t) {
             // q, j and ? are query text here, not commands. Nothing matches "qj?", and the focus
             // stays on the tree.
             EXPECT_EQ(t.state().search->query, "qj?");
             EXPECT_TRUE(t.state().search->results.empty());
             EXPECT_EQ(t.state().focus(), Focus::Tree);
         }},
        {"Ctrl and Alt characters are typed like plain ones",
         {ch('m', KeyModifiers::Control), ch('n', KeyModifiers::Alt)},
         [](SearchTest& t) {
             // Ctrl+m and Alt+n type a plain m and n, and "mn" matches only the path vision/mnist.
             EXPECT_EQ(t.state().search->query, "mn");
             EXPECT_EQ(t.hit_ids(), std::vector<std::string>{"e-m"});
         }},
        {"hits: experiments first, then runs", {ch('a')},
         [](SearchTest& t) {
             // Experiments come before runs. vision, vision/mnist and nlp do not contain "a", nor
             // do vrun and the nameless r-best tagged "best". r-zeta is listed even though
             // archived.
             EXPECT_EQ(t.hit_ids(), (std::vector<std::string>{"e-attic", "r-alpha", "r-zeta", "r-attic"}));
         }},
        {"Backspace on an empty query lists everything", {key(KeyCode::Backspace)},
         [](SearchTest& t) {
             EXPECT_EQ(t.state().search->query, "");
             EXPECT_EQ(t.hit_ids().size(), 9u);  // 4 experiments, 5 runs with a name or tags
         }},
        {"Backspace removes a whole character", {ch(U'\u00e9'), ch(U'\u00e9'), key(KeyCode::Backspace)},
         [](SearchTest& t) { EXPECT_EQ(t.state().search->query, "\u00e9"); }},
        {"typing resets the cursor", {ch('a'), key(KeyCode::Down), key(KeyCode::Down), ch('l')},
         [](SearchTest& t) { EXPECT_EQ(t.state().search->cursor, 0u); }},
        {"Down and Tab stop at the last hit", {ch('a'), key(KeyCode::Tab), key(KeyCode::Down), key(KeyCode::Down),
                                               key(KeyCode::Down), key(KeyCode::Down)},
         [](SearchTest& t) { EXPECT_EQ(t.state().search->cursor, 3u); }},
        {"Up stops at the first; BackTab does nothing",
         {ch('a'), key(KeyCode::Down), key(KeyCode::Up), key(KeyCode::Up), key(KeyCode::BackTab, KeyModifiers::Shift)},
         [](SearchTest& t) { EXPECT_EQ(t.state().search->cursor, 0u); }},
        {"Esc closes and changes nothing else", {ch('a'), key(KeyCode::Esc)},
         [](SearchTest& t) {
             // Esc drops the search without selecting anything or queuing a selection.
             EXPECT_FALSE(t.state().search);
             EXPECT_FALSE(t.state().selected_experiment());
             EXPECT_FALSE(t.state().pending_select);
         }},
        {"Enter with no results closes and changes nothing else", {ch('z'), ch('z'), key(KeyCode::Enter)},
         [](SearchTest& t) {
             // "zz" has no hits, so Enter acts like Esc.
             EXPECT_FALSE(t.state().search);
             EXPECT_FALSE(t.state().selected_experiment());
             EXPECT_EQ(t.state().focus(), Focus::Tree);
             EXPECT_FALSE(t.state().pending_select);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        for (const auto& k : c.keys) press(k);
        c.check(*this);
    }
    // With no search open, the key is not handled.
    EXPECT_FALSE(popup.handle_key(ch('x'), state()));  // nothing open
}

// Each case starts from vision and its run selected, the tree focused, no pending selection and
// both scrolls at 7. It then types the query, presses Down downs times, and presses Enter.
TEST_F(SearchTest, EnterJumps) {
    struct Case {
        const char* name;
        std::string query;
        std::size_t downs;
        std::optional<std::string> experiment;  // selected afterwards
        std::optional<std::string> run;
        Focus focus;
    };
    // experiment and run give what is selected afterwards (nullopt: no run), and focus gives where
    // the focus ends. Hits inside the archived attic leave vision and r-nlp-less selected.
    const std::vector<Case> cases = {
        {"a run hit selects its experiment and the run", "alpha", 0, "e-m", "r-alpha", Focus::Detail},
        {"a nameless run found by its tags", "best", 0, "e-m", "r-best", Focus::Detail},
        {"an experiment hit selects its most recent run", "vision", 0, "e-v", "r-nlp-less", Focus::Detail},
        {"an experiment of several runs: its latest listed run, not its first", "mnist", 0, "e-m", "r-best", Focus::Detail},
        {"an experiment without runs keeps the focus", "nlp", 0, "e-n", std::nullopt, Focus::Tree},
        // The run selection is cleared rather than left on a run of another experiment.
        {"a run hidden as archived selects its experiment and no run", "zeta", 0, "e-m", std::nullopt, Focus::Detail},
        {"a run of a hidden experiment: only the focus moves", "attic-run", 0, "e-v", "r-nlp-less", Focus::Detail},
        {"a hidden experiment: nothing selected, the focus stays", "attic", 0, "e-v", "r-nlp-less", Focus::Tree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Something else selected first: the root vision and its run.
        ASSERT_TRUE(state().select_experiment("e-v"));
        // Selects the run at index 0 of vision, which the cases expect to be r-nlp-less.
        ASSERT_TRUE(state().select_run(0, RunLoad::Preview));
        state().back_to_explorer(Focus::Tree);
        state().pending_select.reset();
        state().summary_scroll = 7;
        state().info_scroll = 7;
        open();
        type(c.query);
        for (std::size_t i = 0; i < c.downs; ++i) press(key(KeyCode::Down));
        press(key(KeyCode::Enter));
        // Enter always closes the search and leaves the app in the Explorer view.
        EXPECT_FALSE(state().search);
        EXPECT_EQ(state().view(), ViewMode::Explorer);
        EXPECT_EQ(state().focus(), c.focus);
        ASSERT_TRUE(state().current_experiment());
        EXPECT_EQ(state().current_experiment()->id, c.experiment);
        EXPECT_EQ(state().current_run() ? std::optional<std::string>(state().current_run()->id) : std::nullopt, c.run);
        // A jump counts as moved when it lands on an experiment other than e-v, or when "vision"
        // re-selects e-v itself. Hits in the archived attic stay on e-v and do not count.
        const bool moved = c.experiment != "e-v" || c.query == "vision";
        // pending_select names the experiment jumped to only when the jump moved.
        EXPECT_EQ(state().pending_select, moved ? c.experiment : std::nullopt);
        if (moved) {
            // The summary is the jumped-to experiment's, not the one selected before.
            const auto* leaf = state().selection_summary.leaf();
            const auto* parent = state().selection_summary.parent();
            // Either the leaf or the parent of the summary is set. Whichever it is must carry the
            // current experiment's name.
            EXPECT_EQ(leaf ? leaf->name : parent ? parent->name : "", state().current_experiment()->name);
        }
        // The scrolls are checked only when the jump selected a run and moved. In that case both
        // are reset from 7 to 0.
        if (c.run && moved) {
            EXPECT_EQ(state().summary_scroll, 0u);
            EXPECT_EQ(state().info_scroll, 0u);
        }
    }
}

// Draws the popup alone onto a fresh w×h screen, independent of the app.
Screen draw(const SearchPopup& popup, const SearchState& search, std::uint16_t w, std::uint16_t h) {
    Screen s(w, h);
    popup.render(s.frame, s.buf.area(), search);
    return s;
}

// At 80×24 with no results, the box is 60×4 at (10, 2), leaving 10 columns on each side. Inside
// are the input line and one blank row.
TEST_F(SearchTest, AFreshPopupShowsOnlyTheInputLine) {
    const Screen s = draw(popup, SearchState{}, 80, 24);
    const std::string margin(10, ' ');
    EXPECT_EQ(s.buf.row_text(1), std::string(80, ' '));
    EXPECT_EQ(s.buf.row_text(2), margin + "\u256d / Search " + dashes(48) + "\u256e" + margin);
    // The inside is 58 columns: " > _" takes 4, and 54 spaces follow.
    EXPECT_EQ(s.buf.row_text(3), margin + "\u2502 > _" + std::string(54, ' ') + "\u2502" + margin);
    EXPECT_EQ(s.buf.row_text(4), margin + "\u2502" + std::string(58, ' ') + "\u2502" + margin);
    EXPECT_EQ(s.buf.row_text(5), margin + "\u2570" + dashes(58) + "\u256f" + margin);
    const Theme theme;
    EXPECT_EQ(s.buf.cell_style(10, 2).fg, theme.accent);
    EXPECT_EQ(s.buf.cell_style(12, 3).fg, theme.accent);  // ">"
    // Column 10 is the border, 12 is ">", and 14 is "_".
    EXPECT_EQ(s.buf.cell(14, 3)->fg, tui::colors::Reset);  // "_" blinks, without colour
    EXPECT_EQ(s.buf.cell(14, 3)->modifier, tui::Modifier::SlowBlink);
}

// The results are set by hand rather than searched: an experiment hit, a nameless run under the
// cursor, and a kind outside the named ones, which draws as "[?]".
TEST_F(SearchTest, ResultRowsWithKindsLabelsAndFields) {
    SearchState search;
    search.query = "a";
    search.results = {
        SearchResult{SearchHitKind::Experiment, "e1", std::nullopt, "vision/mnist", "path", std::nullopt, false},
        SearchResult{SearchHitKind::Run, "r1", "e1", "vision/mnist (run)", "tags", "vision/mnist", true},
        // A value outside the named kinds.
        SearchResult{static_cast<SearchHitKind>(7), "m1", std::nullopt, "odd", "name", std::nullopt, false},
    };
    search.cursor = 1;
    const Screen s = draw(popup, search, 80, 24);
    // n + 4 = 7 rows: input, three hits, one blank row.
    EXPECT_EQ(s.buf.row_text(3).substr(10).rfind("\u2502 > a_ ", 0), 0u);
    EXPECT_EQ(s.buf.row_text(4).rfind(std::string(10, ' ') + "\u2502[exp]  vision/mnist path ", 0), 0u) << s.buf.row_text(4);
    // A run without a name reads as its short id, after its experiment's path.
    EXPECT_EQ(s.buf.row_text(5).rfind(std::string(10, ' ') + "\u2502[run]  vision/mnist/r1 tags ", 0), 0u) << s.buf.row_text(5);
    EXPECT_EQ(s.buf.row_text(6).rfind(std::string(10, ' ') + "\u2502[?]    odd name ", 0), 0u) << s.buf.row_text(6);
    EXPECT_EQ(s.buf.row_text(7), std::string(10, ' ') + "\u2502" + std::string(58, ' ') + "\u2502" + std::string(10, ' '));
    EXPECT_EQ(s.buf.cell(10, 8)->symbol, "\u2570");
    // Kind tags and matched fields draw dim. On the cursor's row 5 they take the highlight with
    // Dim added, while the label keeps the plain highlight. "tags" starts at 18 + 15 + 1 = 34.
    const Theme theme;
    EXPECT_EQ(s.buf.cell_style(11, 4).fg, theme.accent_dim);      // "[exp]"
    EXPECT_EQ(s.buf.cell_style(18, 4).fg, tui::colors::Reset);    // the label
    EXPECT_EQ(s.buf.cell_style(31, 4).fg, theme.accent_dim);      // "path"
    const auto dim_highlight = theme.highlight_style.add(tui::Modifier::Dim);
    EXPECT_EQ(s.buf.cell_style(11, 5), dim_highlight);
    EXPECT_EQ(s.buf.cell_style(18, 5), theme.highlight_style);
    EXPECT_EQ(s.buf.cell_style(34, 5), dim_highlight);  // "tags"
}

// The hits' labels are cut apart to what the row leaves beside the kind tag and the matched
// field, which shows whole; a nameless run's label gives up its experiment's path before its
// short id. The popup is 58 columns inside at 120 and 80 columns, 54 at 60.
TEST_F(SearchTest, LabelsAreCutApartBesideTheirKindAndTheMatchedField) {
    // Each added experiment gets one run. A nameless run gets notes containing "temperature", so
    // that query finds it by its notes.
    struct Added {
        std::string path;                 // a new experiment under the root
        std::optional<std::string> run;  // its run's name; absent: a nameless run, found by its notes
    };
    struct Case {
        const char* what;
        std::vector<Added> added;
        std::string query;
        std::vector<std::string> wide, narrow;  // the hit rows at 120 and 80 columns, and at 60
    };
    // Seven CJK characters, each three bytes in UTF-8 and two columns wide.
    const std::string cjk = "\u5b66\u4e60\u7387\u9884\u70ed\u6b65\u6570";
    const auto runs_named = [](std::vector<std::string> names) {
        std::vector<Added> added;
        // Each name goes on its own experiment, x-0, x-1 and so on, under the root.
        for (std::string& name : names) added.push_back({"x-" + std::to_string(added.size()), std::move(name)});
        return added;
    };
    // Of the 58 inside columns, "[run]  " takes 7 and " name" takes 5, leaving 46 for the label;
    // at 54 inside, 42 are left. A longer label keeps room − 1 columns plus "…", so 47 a's show as
    // 45 and "…". When a two-column character would not fit beside the ellipsis, it is dropped.
    const std::vector<Case> cases = {
        {"one narrower than the room", runs_named({std::string(45, 'a')}), "aaa",
         {"[run]  " + std::string(45, 'a') + " name"}, {"[run]  " + std::string(41, 'a') + "\u2026 name"}},
        {"as wide as the room", runs_named({std::string(46, 'a')}), "aaa",
         {"[run]  " + std::string(46, 'a') + " name"}, {"[run]  " + std::string(41, 'a') + "\u2026 name"}},
        {"longer", runs_named({std::string(47, 'a')}), "aaa",
         {"[run]  " + std::string(45, 'a') + "\u2026 name"}, {"[run]  " + std::string(41, 'a') + "\u2026 name"}},
        {"a sweep alike but for its ends",
         runs_named({"temperature_value_003_cosine_seed_warmup_0001", "temperature_value_003_cosine_seed_warmup_0002",
                     "temperature_value_003_cosine_seed_warmup_00001"}),
         "temperature",
         {"[run]  temperature_value_003_cosine_seed_warmup_0001 name", "[run]  temperature_value_003_cosine_seed_warmup_0002 name",
          "[run]  temperature_value_003_cosine_seed_warmup_00001 name"},
         {"[run]  temperature_value_003_cosine_seed_wa\u2026_0001 name", "[run]  temperature_value_003_cosine_seed_war\u20260002 name",
          "[run]  temperature_value_003_cosine_seed_wa\u202600001 name"}},
        {"nameless runs read as their short ids, after their experiment's path, which goes first",
         {{"sweeps/lr_schedule/temperature_value_003_cosine_seed_0001", std::nullopt},
          {"sweeps/lr_schedule/temperature_value_003_cosine_seed_0002", std::nullopt}},
         "temperature",
         {"[exp]  sweeps/lr_schedule/temperature_value_003\u20260001 name", "[exp]  sweeps/lr_schedule/temperature_value_003\u20260002 name",
          "[run]  sweeps/lr_schedule/temperature_value_003\u2026/c-0 notes",
          "[run]  sweeps/lr_schedule/temperature_value_003\u2026/c-1 notes"},
         {"[exp]  sweeps/lr_schedule/temperature_value\u20260001 name", "[exp]  sweeps/lr_schedule/temperature_value\u20260002 name",
          "[run]  sweeps/lr_schedule/temperature_value\u2026/c-0 notes", "[run]  sweeps/lr_schedule/temperature_value\u2026/c-1 notes"}},
        {"a nameless run alone keeps its short id", {{"sweeps/lr_schedule/temperature_value_003_cosine_seed_0001", std::nullopt}},
         "notes", {"[run]  sweeps/lr_schedule/temperature_value_003\u2026/c-0 notes"},
         {"[run]  sweeps/lr_schedule/temperature_value\u2026/c-0 notes"}},
        {"wide characters count two columns", runs_named({cjk + cjk + cjk + cjk}), cjk.substr(0, 6),
         {"[run]  " + cjk + cjk + cjk + cjk.substr(0, 3) + "\u2026 name"}, {"[run]  " + cjk + cjk + cjk.substr(0, 18) + "\u2026 name"}},
        {"far wider than the popup", runs_named({std::string(200, 'x')}), "xxx",
         {"[run]  " + std::string(45, 'x') + "\u2026 name"}, {"[run]  " + std::string(41, 'x') + "\u2026 name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deletes the previous case's rows, all with ids starting "c-", so only this case's items
        // join the fixture's.
        store.exec("DELETE FROM runs WHERE id LIKE 'c-%'; DELETE FROM experiments WHERE id LIKE 'c-%'");
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const std::string id = fmt::format("c-{}", i);
            store.add_experiment(id, c.added[i].path);
            // The run takes the experiment's id c-i. Its name is the case's run name, or none.
            store.add_run(id, id, "completed", "2024-02-01T00:00:00Z", c.added[i].run);
            if (!c.added[i].run) store.exec("UPDATE runs SET notes = 'temperature notes' WHERE id = '" + id + "'");
        }
        open();
        type(c.query);
        // At 120 and 80 columns the popup is 58 inside, so both use the wide rows. 60 columns use
        // the narrow rows.
        for (const auto& [w, h, rows] : {std::tuple{120, 30, &c.wide}, std::tuple{80, 24, &c.wide}, std::tuple{60, 20, &c.narrow}}) {
            SCOPED_TRACE(w);
            const Screen s = draw(popup, *state().search, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
            // search_popup_area gives the box for this screen and hit count. Hit i is read at
            // box.y + 2 + i, after the top border and the input line.
            const tui::Rect box = search_popup_area(s.buf.area(), state().search->results.size());
            ASSERT_EQ(state().search->results.size(), rows->size());
            for (std::size_t i = 0; i < state().search->results.size(); ++i) {
                const auto y = static_cast<std::uint16_t>(box.y + 2 + i);
                // The row is read between the borders, from box.x + 1 to box.right() − 1, and its
                // trailing spaces are trimmed.
                std::string row = cells_text(s.buf, y, static_cast<std::uint16_t>(box.x + 1), static_cast<std::uint16_t>(box.right() - 1));
                row.erase(row.find_last_not_of(' ') + 1);
                EXPECT_EQ(row, (*rows)[i]) << "hit " << i;
            }
        }
    }
}

// A run's label is cut apart among the run hits, whose tag tells them from the experiment hits:
// experiments that hold a counter ("-000-") make no piece of it the run's own, yet among the
// runs it is ("…-000…"), and a cut of it must not read as another run's label
// ("…000…/warmup…" read as "h.vit_0004/warmup…" too).
TEST_F(SearchTest, RunLabelsReadApartFromTheOtherRunHits) {
    // The "{}" is filled with 000 or 001, so the first two paths differ only deep inside a long
    // path with accented and CJK characters. The third path, horizon.vit_0004, is short.
    const std::string long_path =
        "d\u00e9tection/vit_seed_cosine_contrastive_trial_n\u00e4ive_d\u00e9tection-{}-checkpoint_temperature_attention_"
        "rollout_distill_\u5b9f\u9a13_d\u00e9tection";
    const std::vector<std::string> paths = {fmt::format(fmt::runtime(long_path), "000"),
                                            fmt::format(fmt::runtime(long_path), "001"), "horizon.vit_0004"};
    // One run in the first experiment and three in each of the others. Every run name shares one
    // long prefix and ends in its suffix.
    const std::vector<std::vector<std::string>> runs_in = {
        {"alpha"}, {"alpha", "beta", "gamma"}, {"alpha", "beta", "gamma"}};
    std::vector<std::string> full;  // per run, in the order added
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string id = fmt::format("c-{}", i);
        store.add_experiment(id, paths[i]);
        for (const std::string& suffix : runs_in[i]) {
            // Run ids are c-0 to c-6 in the order added, which is also their index into full.
            const std::string run_id = fmt::format("c-{}", full.size());
            store.add_run(run_id, id, "completed", "2024-02-01T00:00:00Z", "warmup.linear.linear.lr.sweep.attention-" + suffix);
            full.push_back(paths[i] + "/warmup.linear.linear.lr.sweep.attention-" + suffix);
        }
    }
    open();
    type("a");
    for (const auto& [w, h] : {std::pair{120, 30}, std::pair{80, 24}, std::pair{60, 20}}) {
        SCOPED_TRACE(w);
        const Screen s = draw(popup, *state().search, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        const tui::Rect box = search_popup_area(s.buf.area(), state().search->results.size());
        std::size_t runs = 0;
        for (std::size_t i = 0; i < state().search->results.size(); ++i) {
            const SearchResult& hit = state().search->results[i];
            // Only this test's run hits are checked. Experiment hits and the fixture's runs are
            // skipped.
            if (hit.kind != SearchHitKind::Run || hit.id.rfind("c-", 0) != 0) continue;
            ++runs;
            const auto y = static_cast<std::uint16_t>(box.y + 2 + i);
            std::string row = cells_text(s.buf, y, static_cast<std::uint16_t>(box.x + 1), static_cast<std::uint16_t>(box.right() - 1));
            // Skips "[run]" and the spaces after it, to where the label starts.
            row = row.substr(row.find_first_not_of(' ', std::string("[run]").size()));
            // The label ends at the last space before the matched field, the row's last word.
            const std::string label = row.substr(0, row.rfind(' ', row.find_last_not_of(' ')));
            const std::size_t own = std::stoul(hit.id.substr(2));
            // The cut label must read as its own run's full text and as no other run's.
            EXPECT_TRUE(test_support::reads_as(label, full[own])) << label;
            for (std::size_t k = 0; k < full.size(); ++k) {
                if (k != own) {
                    EXPECT_FALSE(test_support::reads_as(label, full[k])) << label << " reads as " << full[k];
                }
            }
        }
        // Every added run must be among the results at every width.
        EXPECT_EQ(runs, full.size());
    }
}

// A query with no results draws "No results", dim, on the row below the input.
TEST_F(SearchTest, EmptyResultsAndOverflowingResults) {
    SearchState none;
    none.query = "zz";
    const Screen s = draw(popup, none, 80, 24);
    EXPECT_EQ(s.buf.row_text(4).substr(10).rfind("\u2502  No results ", 0), 0u);
    EXPECT_EQ(s.buf.cell_style(13, 4).fg, Theme{}.accent_dim);

    SearchState many;
    for (int i = 0; i < 30; ++i) {
        many.results.push_back(
            SearchResult{SearchHitKind::Run, fmt::format("r{}", i), "e", fmt::format("hit{:02}", i), "name", "e", false});
    }
    // min(12 - 4, 34) = 8 rows: the input and five hits, the window of hits holding the
    // cursor's row, which is highlighted.
    struct Case {
        std::size_t cursor;
        const char* first;
        const char* last;
        std::uint16_t highlighted;
    };
    // Cursor 4, the fifth hit, is the last row of the first window, at row 8. Cursor 5 scrolls by
    // one so hit01..hit05 show, and from then on the cursor stays on the bottom row.
    const Case cases[] = {{0, "hit00", "hit04", 4}, {4, "hit00", "hit04", 8}, {5, "hit01", "hit05", 8},
                          {12, "hit08", "hit12", 8}, {29, "hit25", "hit29", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        many.cursor = c.cursor;
        const Screen low = draw(popup, many, 80, 12);
        EXPECT_NE(low.buf.row_text(4).find(c.first), std::string::npos) << low.buf.row_text(4);
        EXPECT_NE(low.buf.row_text(8).find(c.last), std::string::npos) << low.buf.row_text(8);
        // The box starts at row 2 and has 8 rows, so its bottom border is row 9.
        EXPECT_EQ(low.buf.cell(10, 9)->symbol, "\u2570");
        for (std::uint16_t y = 4; y < 9; ++y) {
            // Column 18 is in the label. Only the cursor's row may carry the highlight.
            EXPECT_EQ(low.buf.cell_style(18, y) == Theme{}.highlight_style, y == c.highlighted) << y;
        }
    }
}

// Widths seen: 60 centred when there is room (80 gives x = 10), otherwise the screen less 2 on
// each side (64 gives 60 and 50 gives 46, both at x = 2). Height is the result count plus 4 when
// it fits, as 3 results give 7.
TEST_F(SearchTest, Geometry) {
    struct Case {
        std::uint16_t w, h;
        std::size_t results;
        tui::Rect box;
    };
    const std::vector<Case> cases = {
        {80, 24, 0, {10, 2, 60, 4}},
        {64, 8, 0, {2, 2, 60, 4}},
        {50, 24, 3, {2, 2, 46, 7}},
        {80, 6, 5, {10, 2, 60, 3}},  // min(2, 9) is below 4: 3 rows
        {3, 24, 0, {1, 2, 0, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search_popup_area(tui::Rect{0, 0, c.w, c.h}, c.results), c.box) << c.w << "x" << c.h;
    }
    // Tiny screens: clipped or nothing, never a crash.
    SearchState search;
    search.query = "abc";
    // These screens cannot fit a 3-row box starting at row 2, and 5×1 is too short, so every row
    // stays blank.
    for (const auto& [w, h] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{{80, 4}, {3, 3}, {0, 0}, {5, 1}}) {
        SCOPED_TRACE(fmt::format("{}x{}", w, h));
        const Screen tiny = draw(popup, search, w, h);
        for (std::uint16_t y = 0; y < h; ++y) EXPECT_EQ(tiny.buf.row_text(y), std::string(w, ' '));
    }
    const Screen five = draw(popup, search, 80, 5);  // 3 rows from row 2 just fit
    // At 80×5 the 3-row box has no blank row: the input is on row 3 and the bottom border on row
    // 4.
    EXPECT_EQ(five.buf.row_text(3).substr(10).rfind("\u2502 > abc_ ", 0), 0u);
    EXPECT_EQ(five.buf.cell(10, 4)->symbol, "\u2570");
}

}  // namespace
}  // namespace quillet
