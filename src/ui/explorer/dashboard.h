#pragma once
// What fills the explorer's right-hand pane while no run is shown: an overview of the store,
// a parent experiment's counts, children and rankings, or a leaf experiment's summary.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "tui/frame.h"
#include "ui/summary/summary.h"
#include "ui/common/list_memo.h"
#include "ui/common/labels_apart_memo.h"
#include "ui/common/name_column.h"
#include "ui/common/theme.h"
#include "ui/explorer/parent_page_memo.h"

namespace quillet {

class Dashboard {
public:
    Dashboard() = default;
    explicit Dashboard(const Theme& theme) : theme(theme), renderer(theme) {}

    // Draws into `area` (the inside of the overview frame). Every page scrolls by
    // summary_scroll, as the Summary tab does, at most to the page that puts its last line
    // above the selection window, and measures as the summary its content and viewport
    // heights, so the scroll keys stay within it, and the offset it drew from.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state, FrameMeasures& measured) const;

    // The lines of the overview and parent pages, for a pane `width` columns wide. The recent
    // runs' names share a column that widens for a long name up to what the row leaves
    // beside its status and date; a run without a name shows its short id, as every view does
    // (run_label); a run named as another run of another experiment puts its experiment's
    // whole path in front, one named as another of its own experiment its short id after
    // (labels_apart; `experiment_paths`: the path components of each recent run's
    // experiment, none when it is not known). The parent page's names of children and of
    // ranked children share a column per block, widened for a long name only into what the
    // pane spares beside the block's widest value (at most half the pane); the rank numbers
    // of the block take one width. Names that do not fit their column are cut apart; a value
    // never gives way to a name (a ranking's direction arrow neither), and values that leave
    // a name too little stand under it.
    std::vector<tui::Line> overview_lines(const SelectionSummary::Overview& overview, std::uint16_t width,
                                          std::span<const std::vector<std::string>> experiment_paths = {}) const;
    std::vector<tui::Line> parent_lines(const SelectionSummary::Parent& parent, std::uint16_t width) const;

    Theme theme;
    SummaryRenderer renderer;

private:
    void render_leaf(tui::Frame& frame, tui::Rect area, const AppState& state, const SelectionSummary::Leaf& leaf,
                     FrameMeasures& measured) const;

    // The parent page's lines, made again only when the page, the width or the theme differ.
    mutable ParentPageMemo parent_page_;
    // The name columns of the pages' lists and the widths of their values, made again only
    // when the lists change.
    mutable LabelsApartMemo recent_apart_;
    mutable NameColumnMemo recent_names_;
    mutable NameColumnMemo child_names_;
    mutable NameColumnMemo ranked_names_;
    mutable NameColumnMemo ranking_metrics_;
};

}  // namespace quillet
