#pragma once
// The lineage view: the full-screen screen of the lineage graph, drawn as an indented tree
// with box-drawing connectors (laid out once per load, in AppState::lineage_tree), a cursor
// that walks the nodes in the order the edges first named them, a status row for the cursor
// node, and Enter to follow a model to the registry or a run to the explorer.
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "text/cut.h"
#include "tui/text.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"
#include "ui/screen/app_action.h"

namespace quillet {

class LineageView {
public:
    explicit LineageView(const Theme& theme) : theme_(theme) {}

    // Draws the view; writes nothing to the state.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state) const;

    // Up/k, Down/j move the cursor over the nodes, Enter jumps, Esc goes back to the
    // explorer, q quits; only without modifiers. Anything else gives AppAction::None.
    AppAction handle_event(const AppEvent& event, AppState& state) const;

    // The drawn lines of the layout's lines first .. first + count − 1 (fewer at its end),
    // for a tree area `width` columns wide. Each node's label is cut apart from every other
    // node's to the room its line leaves it beside the connector, the kind's tag and what
    // follows it (a label reads the same wherever the window stands): its edge's relation and
    // the mark of a cycle, which show whole.
    std::vector<tui::Line> tree_lines(const AppState& state, std::size_t first, std::size_t count,
                                      std::size_t width) const;

private:
    // The nodes' labels cut apart, one cut of the whole list per room a line leaves them (the
    // rooms differ with the depth and the tag), each made by the first line that needs it.
    class RoomCuts {
    public:
        // The nodes' labels, cut apart among the nodes of one tag each (`tags`, one a label:
        // the tag tells a run from an experiment called alike).
        RoomCuts(std::span<const text::CutLabel> labels, std::span<const text::CutLabel> tags);
        // Before a frame cuts its `lines` lines: the rooms of earlier frames are let go once
        // more than 64, or twice the lines, are kept (a terminal resized again and again leaves
        // no trail of rooms), never while a frame is using them.
        void trim(std::size_t lines) const;
        const std::string& at(std::size_t node, std::size_t room) const;

    private:
        std::vector<std::string> texts_;
        std::vector<std::size_t> own_from_;
        std::vector<std::vector<std::size_t>> of_tag_;  // the nodes of each tag
        mutable std::map<std::size_t, std::vector<std::string>> by_room_;
    };

    Theme theme_;
    mutable ListMemo<RoomCuts> label_cuts_;
};

// The cursor node, or null when lineage_cursor is outside the nodes.
const LineageNode* lineage_cursor_node(const AppState& state);

// The line of the layout that holds the cursor node: its first line, or 0 when the cursor
// is not a node or the node has no line.
std::size_t lineage_cursor_line(const AppState& state);

// Enter on the cursor node: a model opens the registry on it, a run is selected in the
// explorer with the detail panel focused; any other node, or a cursor outside the nodes,
// does nothing.
void follow_lineage_node(AppState& state);

}  // namespace quillet
