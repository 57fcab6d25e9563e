#pragma once
// One walk over every screen of a generated store at one terminal size, key by key through
// the whole dispatch (KeyRoad), every frame drawn read and checked (screen_checks.h):
//   - the overview, then the tree row by row, every parent opened; on each parent its page
//     (to its end; and its own runs' Summary tab), on each leaf its page, its run picker and
//     run browser (at the top and at their ends; of a leaf with more runs than the leaves
//     before it, or with a nameless run: the picker marks or unmarks its last run, and the
//     mark is changed back after the leaf), then some of its runs in the detail panel (the last, the
//     first, the nameless ones, one between): the Summary and the Info tab, at the top and at
//     the bottom;
//   - the tree's end, and with marks the selection window (to its end), compare and diff
//     page by page to the bottom;
//   - search for the store's queries, typed key by key, down to the last hit;
//   - the registry, the lineage (each at the top and at the end), the TODO list under each of
//     its tabs with the run and experiment pickers (to their ends) and the new item's title,
//     and the help (at the top and at the bottom).
// A failure names the view, the size, the seed, marks or none, the place and the row.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "support/generated_store.h"
#include "support/temp_store.h"
#include "ui/screen/key_road.h"

namespace quillet::walk {

class ScreenWalk {
public:
    ScreenWalk(const test_support::TempStore& store, const test_support::GeneratedStore& generated, std::uint16_t width,
               std::uint16_t height, bool marks);

    void run();

    // Each check's failure once a list, in the order found: the first row that failed, and how
    // many rows of all frames failed it so.
    struct Failure {
        std::string text;
        std::size_t frames = 0;
    };
    const std::vector<Failure>& failures() const { return failures_; }
    std::size_t frames() const { return frames_; }

private:
    // Draws a frame and checks what it shows; `at_bottom`: each body was just sent to its end.
    void look(bool at_bottom = false);
    // One key through the dispatch after the frame shown, then a look at the next frame.
    void key(const tui::KeyEvent& k, bool at_bottom = false);
    void keys(const std::vector<tui::KeyEvent>& ks);

    // Opens a view or popup with `open`, sends it to its end with G, and leaves it with Esc.
    void visit_to_end(const std::string& place, const tui::KeyEvent& open);
    void walk_tree();
    void visit_beside_tree();
    void visit_leaf();
    void visit_runs();
    void page_through();
    void visit_marks();
    void visit_search();
    void visit_list_views();
    void visit_todo();

    const test_support::TempStore& store_;
    const test_support::GeneratedStore& generated_;
    std::uint16_t width_, height_;
    bool marks_;
    std::optional<AppState> state_;
    ui_test::KeyRoad road_;
    std::string place_;  // where the walk is, for the failures
    std::vector<Failure> failures_;
    std::map<std::string, std::size_t> seen_;  // "[check] list" -> its failure
    std::size_t frames_ = 0;
    std::size_t most_runs_ = 0;  // of the leaves whose run lists were opened
};

}  // namespace quillet::walk
