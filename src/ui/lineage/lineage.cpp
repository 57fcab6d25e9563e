/*
 * Draws the lineage view and handles its keys. The cursor is an index into lineage_nodes, while
 * lineage_tree is a list of lines that may show one node more than once; first_line maps a node to
 * its first line, and that is the line scrolling follows. tree_lines builds only the visible
 * window. Each line's label comes from RoomCuts, which cuts labels apart within groups sharing a
 * tag and keeps one result per room width, held in label_cuts_.
 */
#include "ui/lineage/lineage.h"

#include <algorithm>

#include <fmt/format.h>

#include "text/width.h"
#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "ui/common/list_window.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::Line;
using tui::Span;
using tui::Style;

// An unknown type has no tag of its own: its text is shown in its place.
const char* kind_tag(LineageTypeKind kind) {
    switch (kind) {
        case LineageTypeKind::Run: return "run";
        case LineageTypeKind::Experiment: return "exp";
        case LineageTypeKind::Model: return "mod";
        case LineageTypeKind::Other: return nullptr;
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

tui::Color kind_color(LineageTypeKind kind) {
    switch (kind) {
        case LineageTypeKind::Run: return tui::colors::Green;
        case LineageTypeKind::Model: return tui::colors::Yellow;
        case LineageTypeKind::Experiment: return tui::colors::Blue;
        case LineageTypeKind::Other: return tui::colors::DarkGray;
    }
    return tui::colors::DarkGray;
}

}  // namespace

const LineageNode* lineage_cursor_node(const AppState& state) {
    return checked_at(state.lineage_nodes, std::optional<std::size_t>(state.lineage_cursor));
}

std::size_t lineage_cursor_line(const AppState& state) {
    const auto& first = state.lineage_tree.first_line;
    // A cursor past the nodes, or a node with no line in the tree, scrolls to the top.
    if (state.lineage_cursor >= first.size() || first[state.lineage_cursor] == kNoLineageIndex) return 0;
    return first[state.lineage_cursor];
}

// Groups node indexes by tag text in order of first appearance: tags run, exp, run give of_tag_
// [[0,2],[1]]. A label without a tag falls into the empty-tag group.
LineageView::RoomCuts::RoomCuts(std::span<const text::CutLabel> labels, std::span<const text::CutLabel> tags) {
    texts_.reserve(labels.size());
    own_from_.reserve(labels.size());
    std::map<std::string_view, std::size_t> group;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        texts_.emplace_back(labels[i].text);
        own_from_.push_back(labels[i].keep_from);
        const auto [at, added] = group.try_emplace(i < tags.size() ? tags[i].text : std::string_view{}, of_tag_.size());
        if (added) of_tag_.emplace_back();
        of_tag_[at->second].push_back(i);
    }
}

void LineageView::RoomCuts::trim(std::size_t lines) const {
    // The cache is dropped whole once it holds more widths than max(64, twice the visible lines);
    // widths vary from line to line with the connectors.
    if (by_room_.size() > std::max<std::size_t>(64, 2 * lines)) by_room_.clear();
}

const std::string& LineageView::RoomCuts::at(std::size_t node, std::size_t room) const {
    auto found = by_room_.find(room);
    // Each new room cuts every node's label in one pass, so later lines with the same room reuse
    // the result.
    if (found == by_room_.end()) {
        std::vector<std::string> cut(texts_.size());
        std::vector<text::CutLabel> labels;
        for (const std::vector<std::size_t>& nodes : of_tag_) {
            labels.clear();
            for (const std::size_t i : nodes) labels.push_back({texts_[i], own_from_[i]});
            // Labels are cut apart only against nodes with the same tag, so two labels under
            // different tags may be cut alike.
            std::vector<std::string> shown = text::cut_apart(labels, room);
            for (std::size_t k = 0; k < nodes.size(); ++k) cut[nodes[k]] = std::move(shown[k]);
        }
        found = by_room_.emplace(room, std::move(cut)).first;
    }
    return found->second[node];
}

std::vector<Line> LineageView::tree_lines(const AppState& state, std::size_t first, std::size_t count,
                                          std::size_t width) const {
    const LineageTree& tree = state.lineage_tree;
    // The loop below runs over connectors, so its size decides how many lines are built, and
    // tree.lines[first + k] is read for each.
    const std::vector<std::string> connectors = lineage_connectors(tree, first, count, width);
    const std::vector<LineageNode>& nodes = state.lineage_nodes;
    // A node's tag, as its line shows it, counts as a label after the nodes' labels.
    std::vector<std::string> tags;
    tags.reserve(nodes.size());
    for (const LineageNode& node : nodes) {
        const char* tag = kind_tag(node.kind.kind());
        // These are the same texts the tag spans show below, so a tag and its label are cut
        // against the same grouping.
        tags.emplace_back(tag ? std::string(tag) : node.kind.text());
    }
    const std::size_t n = nodes.size();
    // The key is 2 * n texts, the n labels and then the n tags, so a change in either rebuilds
    // RoomCuts. The width list is empty because RoomCuts serves any room.
    const RoomCuts& cuts = label_cuts_.get(
        2 * n,
        [&](std::size_t i) {
            return i < n ? text::CutLabel{nodes[i].label, nodes[i].label_own_from} : text::CutLabel{tags[i - n]};
        },
        {}, [n](std::span<const text::CutLabel> labels) { return RoomCuts(labels.first(n), labels.subspan(n)); });
    // Called once per draw, with the number of lines being built.
    cuts.trim(connectors.size());
    const Style dim = Style{}.fg_(theme_.accent_dim);
    std::vector<Line> out;
    out.reserve(connectors.size());
    for (std::size_t k = 0; k < connectors.size(); ++k) {
        const LineageTreeLine& entry = tree.lines[first + k];
        // A Cut line marks where the tree was truncated and shows the limit in the warning colour.
        if (entry.kind == LineageTreeLine::Kind::Cut) {
            out.emplace_back(fmt::format("\u2026 cut here: the lineage tree passes {} lines", kMaxLineageLines),
                             Style{}.fg_(theme_.warning));
            continue;
        }
        // A line that is not a node, or whose node index is outside lineage_nodes, shows as an
        // empty line.
        const LineageNode* node = entry.kind == LineageTreeLine::Kind::Node
                                      ? checked_at(state.lineage_nodes, std::optional<std::size_t>(entry.node))
                                      : nullptr;
        if (node == nullptr) {
            out.emplace_back();
            continue;
        }
        const Style colour = Style{}.fg_(kind_color(node->kind.kind()));
        Line line;
        if (!connectors[k].empty()) line.push(Span(connectors[k], dim));
        const char* tag = kind_tag(node->kind.kind());
        std::string tag_text = fmt::format("[{}] ", tag ? tag : node->kind.text());
        // Each line shows the relation of its own edge: a node under two parents may have
        // been made from each in another way.
        std::string after;
        const std::size_t relation = entry.edge;
        // An edge index out of range, or an empty relation, adds nothing after the label.
        if (relation < state.lineage_edges.size() && !state.lineage_edges[relation].relation.empty()) {
            after = fmt::format("  ({})", state.lineage_edges[relation].relation);
        }
        // The node closes a cycle here: its subtree is already shown above this line.
        if (entry.closes_cycle) after += "  \u21ba cycle";
        // The label takes what the connector, the tag and what follows leave it, so that
        // what follows shows whole.
        const std::size_t used =
            text::display_width(connectors[k]) + text::display_width(tag_text) + text::display_width(after);
        line.push(Span(std::move(tag_text), colour.add(tui::Modifier::Bold)));
        // For width 60, a 6-column connector, "[run] " (6) and "  (copy)" (8) give used 20, so the
        // label gets 40 columns.
        line.push(Span(cuts.at(entry.node, width > used ? width - used : 0), colour));
        if (!after.empty()) line.push(Span(std::move(after), dim));
        // The match is on the node index, so every line showing the cursor's node is highlighted,
        // not only the one scrolling follows.
        if (entry.node == state.lineage_cursor) {
            for (Span& span : line.spans) span.style = theme_.highlight_style;
        }
        out.push_back(std::move(line));
    }
    return out;
}

void LineageView::render(tui::Frame& frame, tui::Rect area, const AppState& state) const {
    const tui::Block block = tui::Block::bordered()
                                 .border_style(Style{}.fg_(theme_.border_focused))
                                 .title(Line(" L Lineage "));
    block.render(area, frame.buffer());
    const tui::Rect inner = block.inner(area);

    if (state.lineage_nodes.empty()) {
        // A frame two rows tall has no inner row: the message would cover the bottom border.
        if (inner.height == 0) return;
        // set_line is limited to inner.width, so the hint is cut at the right border.
        frame.buffer().set_line(
            inner.x, inner.y,
            Line("No lineage data. Use run.derived_from() or run.branched_from() in the Python SDK.",
                 Style{}.fg_(theme_.accent_dim)),
            inner.width);
        return;
    }
    // With fewer than two inner rows there is no room for both a tree row and the status row, so
    // nothing more is drawn.
    if (inner.height < 2) return;

    const auto rows = tui::split(inner, tui::Direction::Vertical, {tui::Constraint::min(0), tui::Constraint::length(1)});
    const tui::Rect tree_area = rows[0];
    const tui::Rect status = rows[1];

    // The window is placed so that the cursor node's first line stays in view.
    const std::size_t first = list_window_start(lineage_cursor_line(state), tree_area.height);
    frame.render_widget(tui::Paragraph(tui::Text(tree_lines(state, first, tree_area.height, tree_area.width))),
                        tree_area);

    // The status row shows the whole label and the id of the node under the cursor, uncut.
    if (const LineageNode* node = lineage_cursor_node(state)) {
        const Style accent = Style{}.fg_(theme_.accent).add(tui::Modifier::Bold);
        const Line line{Span(fmt::format(" [{}] ", node->kind.text()), accent), Span(node->label, accent),
                        Span(fmt::format("  {}", node->id), Style{}.fg_(theme_.accent_dim))};
        frame.buffer().set_line(status.x, status.y, line, status.width);
    }
}

AppAction LineageView::handle_event(const AppEvent& event, AppState& state) const {
    const tui::KeyEvent* key = event.as_key();
    // A key with any modifier is ignored, so Ctrl+j does not move the cursor.
    if (key == nullptr || key->modifiers != tui::KeyModifiers::None) return AppAction::none();
    if (key->is(KeyCode::Up) || key->is_char(U'k')) {
        cursor_up(state.lineage_cursor);
    } else if (key->is(KeyCode::Down) || key->is_char(U'j')) {
        // The cursor is bounded by the node count, not by the number of tree lines.
        cursor_down(state.lineage_cursor, state.lineage_nodes.size());
    } else if (key->is(KeyCode::Enter)) {
        follow_lineage_node(state);
    } else if (key->is(KeyCode::Esc)) {
        state.back_to_explorer(Focus::Tree);
    } else if (key->is_char(U'q')) {
        // Only q quits; every other key returns none.
        return AppAction::quit();
    }
    return AppAction::none();
}

}  // namespace quillet
