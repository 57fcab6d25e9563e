#include "walk/screen_walk.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ui/ui_fixture.h"
#include "walk/screen_checks.h"
#include "walk/screen_readers.h"

namespace quillet::walk {

namespace {

using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;

const tui::KeyEvent kDown = key(KeyCode::Down);
const tui::KeyEvent kEnter = key(KeyCode::Enter);
const tui::KeyEvent kEsc = key(KeyCode::Esc);
const tui::KeyEvent kLeft = key(KeyCode::Left);
const tui::KeyEvent kRight = key(KeyCode::Right);
const tui::KeyEvent kTab = key(KeyCode::Tab);
const tui::KeyEvent kBottom = shift('G');

}  // namespace

ScreenWalk::ScreenWalk(const test_support::TempStore& store, const test_support::GeneratedStore& generated,
                       std::uint16_t width, std::uint16_t height, bool marks)
    : store_(store), generated_(generated), width_(width), height_(height), marks_(marks) {}

void ScreenWalk::look(bool at_bottom) {
    AppState& s = *state_;
    // A toast would stand over the rows it covers; the walk makes no edit, so none says much.
    s.notification.reset();
    road_.frame(s);
    ++frames_;
    const Shot shot{road_.last_frame(), s, road_.layout(), at_bottom};
    const ShownScreen shown = read_screen(shot);
    for (const CheckFailure& failure : check_screen(shown)) {
        // One failure a check and a list: its first row stands for the rest.
        const std::string group = fmt::format("[{}] {}", failure.check, failure.list);
        const auto [at, fresh] = seen_.try_emplace(group, failures_.size());
        if (fresh && std::getenv("QUILLET_WALK_SCREENS") != nullptr) {
            std::string rows;
            for (const std::string& row : road_.last_frame().rows()) rows += "  |" + row + "|\n";
            std::fprintf(stderr, "%s\n%s", failure.text.c_str(), rows.c_str());
        }
        if (fresh) {
            failures_.push_back({fmt::format("{}: {} (at {}x{}, seed {}, {}; first at: {}{})", shown.view, failure.text,
                                             width_, height_, generated_.seed, marks_ ? "with marks" : "without marks",
                                             place_, at_bottom ? ", at the bottom" : ""),
                                 0});
        }
        ++failures_[at->second].frames;
    }
}

void ScreenWalk::key(const tui::KeyEvent& k, bool at_bottom) {
    (void)road_.press_after_frame(*state_, k);
    look(at_bottom);
}

void ScreenWalk::keys(const std::vector<tui::KeyEvent>& ks) {
    for (const tui::KeyEvent& k : ks) key(k);
}

void ScreenWalk::run() {
    auto created = AppState::create(store_.open_db(), store_.dir());
    ASSERT_TRUE(created.ok()) << created.error().report();
    state_.emplace(std::move(created.value()));
    road_.restart();
    road_.resize(width_, height_);
    if (marks_) {
        state_->marked_runs = generated_.marks;
        state_->marks_changed();
    }
    place_ = "the start";
    look();
    if (state_->runs.empty()) visit_beside_tree();
    walk_tree();
    place_ = "the tree's end";
    key(kBottom, true);
    keys({ch('g'), ch('g')});
    if (marks_) visit_marks();
    visit_search();
    visit_list_views();
    visit_todo();
    visit_to_end("the help", ch('?'));
}

void ScreenWalk::visit_to_end(const std::string& place, const tui::KeyEvent& open) {
    place_ = place;
    key(open);
    key(kBottom, true);
    key(kEsc);
}

// Row by row down the tree, each parent opened as it comes.
void ScreenWalk::walk_tree() {
    AppState& s = *state_;
    std::set<std::string> opened, visited;
    for (int step = 0; step < 400; ++step) {
        const Experiment* e = s.current_experiment();
        if (e != nullptr) {
            const std::string id = e->id;
            place_ = "the tree on " + e->path;
            if (s.has_loaded_children(id) && opened.insert(id).second) {
                visit_beside_tree();
                key(kRight);
                continue;
            }
            if (!s.has_loaded_children(id) && !s.runs.empty() && visited.insert(id).second) visit_leaf();
        }
        const std::optional<std::size_t> before = s.selected_experiment();
        key(ch('j'));
        if (s.selected_experiment() == before && before) break;
    }
}

// The panel beside the tree, focused and sent to its end: a parent's own runs
// when it has any, else the dashboard's page.
void ScreenWalk::visit_beside_tree() {
    const std::string at = place_;
    place_ = at + (state_->runs.empty() ? ", its page" : ", its own runs");
    key(kTab);
    key(kBottom, true);
    key(kEsc);
    place_ = at;
}

void ScreenWalk::visit_leaf() {
    AppState& s = *state_;
    const std::string at = place_;
    // The run picker and browser of a leaf with more runs than any before it, or with a
    // nameless one.
    const bool nameless = std::any_of(s.runs.begin(), s.runs.end(), [](const Run& r) { return !r.name; });
    bool toggled = false;
    if (s.runs.size() >= 2 && (s.runs.size() > most_runs_ || nameless)) {
        most_runs_ = std::max(most_runs_, s.runs.size());
        // The run picker ticks its last run and applies it: marked, or unmarked when it was,
        // while the screens that show marks have drawn them before.
        place_ = at + ", the run picker";
        key(ch(' '));
        key(kBottom, true);
        key(ch(' '));
        key(kEnter);
        toggled = true;
        place_ = at + ", a mark changed";
        look();
        visit_to_end(at + ", the run browser", ch('r'));
    }
    place_ = at;
    key(kEnter);
    visit_runs();
    key(kEsc);
    if (toggled) {
        // The mark as it was, again.
        place_ = at + ", the mark changed back";
        keys({ch(' '), kBottom, ch(' '), kEnter});
    }
    place_ = at;
}

// Some runs of the leaf, from the last (where Enter comes in) to the first, its nameless ones
// and one between: each in the tab it comes in at its top and its bottom, then the other tab
// at its top, in which the next one comes in. The runs between are stepped over unseen.
void ScreenWalk::visit_runs() {
    AppState& s = *state_;
    const std::string at = place_;
    const std::size_t n = s.runs.size();
    std::set<std::size_t> seen = {0, n / 2, n - 1};
    for (std::size_t i = 0; i < n && seen.size() < 5; ++i) {
        if (!s.runs[i].name) seen.insert(i);
    }
    bool info = false;
    while (const Run* run = s.current_run()) {
        const std::size_t index = *s.selected_run();
        if (seen.count(index) > 0) {
            place_ = fmt::format("{}, run {} ({} of {})", at, run->name.value_or(run->id), index + 1, n);
            key(kBottom, true);
            info = !info;
            key(shift(info ? 'I' : 'S'));
        }
        if (index == 0) break;
        if (seen.count(index - 1) > 0) {
            key(kLeft);
        } else {
            (void)road_.press_after_frame(s, kLeft);
        }
    }
    if (info) key(shift('S'));
}

// A compare or diff body page by page: the steps between two pages are not drawn, as a
// terminal that draws after a burst of keys.
void ScreenWalk::page_through() {
    AppState& s = *state_;
    for (int page = 0; page < 40 && s.compare; ++page) {
        const std::uint16_t before = s.compare->scroll;
        for (std::uint64_t k = 0; k + 2 < s.compare->viewport_height; ++k) (void)road_.press_after_frame(s, ch('j'));
        look();
        if (!s.compare || s.compare->scroll == before) break;
    }
}

void ScreenWalk::visit_marks() {
    AppState& s = *state_;
    place_ = "the selection window";
    key(ch('3'));
    key(kBottom, true);
    key(kTab);
    if (s.marked_runs.size() < 2) return;
    place_ = "compare";
    key(ch('c'));
    page_through();
    key(kBottom, true);
    place_ = "diff";
    key(shift('D'));
    page_through();
    key(kBottom, true);
    key(kEsc);
}

void ScreenWalk::visit_search() {
    AppState& s = *state_;
    for (const std::string& query : generated_.queries) {
        place_ = "search for " + query;
        key(ch('/'));
        keys(ui_test::keys_of(query));
        for (std::size_t i = 0; s.search && i + 1 < s.search->results.size() && i < 30; ++i) key(kDown);
        key(kEsc);
    }
}

void ScreenWalk::visit_list_views() {
    visit_to_end("the registry", shift('M'));
    visit_to_end("the lineage", shift('L'));
}

void ScreenWalk::visit_todo() {
    AppState& s = *state_;
    place_ = "the TODO list";
    key(shift('T'));
    for (const char32_t tab : {U'R', U'E'}) {
        place_ = tab == U'R' ? "the TODO list's runs" : "the TODO list's experiments";
        key(shift(tab));
        key(ch('a'));
        if (s.todo_scope_picker) {
            key(kBottom, true);
            key(kEnter);
        }
        key(kEsc);
    }
    key(shift('G'));
    key(shift('A'));
    key(kEsc);
}

}  // namespace quillet::walk
