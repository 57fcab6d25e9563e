// Drawing the TODO view: the list under its scope tabs, the scope picker and the input popup.
#include "ui/todo/todo.h"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "app/list_labels.h"
#include "app/run_order.h"
#include "text/cut.h"
#include "text/width.h"
#include "tui/block.h"
#include "ui/common/cut_in_rooms.h"
#include "ui/common/list_window.h"
#include "ui/common/popup_box.h"
#include "ui/common/store_names.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;

constexpr std::array<std::pair<TodoFilter, std::string_view>, 4> kTabs = {{
    {TodoFilter::All, "All"},
    {TodoFilter::Global, "Global"},
    {TodoFilter::Experiment, "Experiment"},
    {TodoFilter::Run, "Run"},
}};

Line title_line(const Theme& theme, TodoFilter current) {
    Line title{Span(" TODO ")};
    const Style gap = Style{}.fg_(theme.accent_dim);
    const Style initial = Style{}.fg_(theme.accent).add(tui::Modifier::Bold);
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        const auto [filter, name] = kTabs[i];
        if (i > 0) title.push(Span(" ", gap));
        if (filter == current) {
            title.push(Span(name, theme.tab_active_style));
        } else {
            title.push(Span(name.substr(0, 1), initial));
            title.push(Span(name.substr(1), theme.tab_inactive_style));
        }
    }
    title.push(Span(" "));
    return title;
}

Span priority_mark(const Theme& theme, std::int64_t priority) {
    if (priority >= 2) return Span("!! ", Style{}.fg_(theme.error).add(tui::Modifier::Bold));
    if (priority == 1) return Span("!  ", Style{}.fg_(theme.warning));
    return Span("   ");
}

// The rows of a list of `count` items that fit in `inner`, in the window that shows the
// cursor (list_window_start): line(index) on each row, cut at the right edge.
template <class LineOf>
void draw_window_rows(tui::Buffer& buf, tui::Rect inner, std::size_t cursor, std::size_t count, LineOf&& line) {
    const std::size_t first = list_window_start(cursor, inner.height);
    for (std::uint16_t row = 0; row < inner.height; ++row) {
        const std::size_t index = first + row;
        if (index >= count) break;
        buf.set_line(inner.x, static_cast<std::uint16_t>(inner.y + row), line(index), inner.width);
    }
}

// A scope suffix in its parts: what opens it (" [run:"), the scope's record and what closes it
// ("]"). A suffix without a record (the global scope, a scope without an id, a scope type of
// another tool) is its opening alone.
struct ScopeParts {
    std::string open;
    std::optional<ListRecord> record;
    std::string close;
};

ScopeParts scope_parts(const AppState& state, const Todo& todo) {
    if (todo.scope_type.is_global()) return {};
    if (todo.scope_type.is_experiment()) {
        if (!todo.scope_id) return {" [exp]", std::nullopt, {}};
        const std::string& id = *todo.scope_id;
        auto experiment = state.stored_experiment(id);
        if (!experiment.ok() || !experiment->has_value()) return {" [exp:", ListRecord{id, id, {}}, "]"};
        std::vector<std::string> parents = path_components((*experiment)->path);
        parents.pop_back();
        return {" [exp:", ListRecord{id, (*experiment)->name, std::move(parents)}, "]"};
    }
    if (todo.scope_type.is_run()) {
        if (!todo.scope_id) return {" [run]", std::nullopt, {}};
        const std::string& id = *todo.scope_id;
        auto run = state.stored_run(id);
        if (!run.ok() || !run->has_value()) return {" [run:", ListRecord{id, short_id(id), {}}, "]"};
        const Run& r = **run;
        std::vector<std::string> path;
        if (auto experiment = state.stored_experiment(r.experiment_id); experiment.ok() && experiment->has_value()) {
            path = path_components((*experiment)->path);
        }
        return {" [run:", ListRecord{id, run_label(r), std::move(path)}, "]"};
    }
    return {fmt::format(" [{}]", todo.scope_type.text()), std::nullopt, {}};
}

std::string scope_suffix(const AppState& state, const Todo& todo) {
    ScopeParts parts = scope_parts(state, todo);
    return parts.record ? parts.open + parts.record->label + parts.close : parts.open;
}

// Each item's content and scope suffix as the list shows them in `row_width` columns beside
// the priority mark and the checkbox. The suffix names the scope's experiment or run as
// render_todo_line does; scopes of one kind whose records are called alike tell them apart
// (labels_apart: the experiment's path in front, the short id after). A row's content and
// its suffix share that row's own room: both whole where they fit; else the suffix takes what
// the content leaves, and at least half the row, its name cut apart from the names of its
// kind, and the content fills what the suffix leaves, cut apart from the other contents.
std::vector<std::pair<std::string, std::string>> todo_row_texts(const AppState& state, std::size_t row_width) {
    const std::vector<Todo>& todos = state.todos;
    const std::size_t n = todos.size();
    std::vector<ScopeParts> parts;
    parts.reserve(n);
    for (const Todo& todo : todos) parts.push_back(scope_parts(state, todo));
    std::vector<ListLabel> names(n);
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(n);
    std::vector<std::size_t> suffix_room(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::string suffix = parts[i].open;
        if (parts[i].record) suffix += parts[i].record->label + parts[i].close;
        rows.emplace_back(todos[i].content, std::move(suffix));
    }
    // The scopes of one kind called alike tell their records apart; two kinds read apart by
    // their openings.
    for (const TodoScopeKind kind : {TodoScopeKind::Experiment, TodoScopeKind::Run}) {
        std::vector<std::size_t> members;
        std::vector<ListRecord> records;
        for (std::size_t i = 0; i < n; ++i) {
            if (todos[i].scope_type.kind() != kind || !parts[i].record) continue;
            members.push_back(i);
            records.push_back(*parts[i].record);
        }
        std::vector<ListLabel> apart = labels_apart(records);
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::size_t i = members[k];
            names[i] = std::move(apart[k]);
            rows[i].second = parts[i].open + names[i].text + parts[i].close;
        }
    }
    bool all_fit = true;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t content = text::display_width(rows[i].first);
        const std::size_t suffix = text::display_width(rows[i].second);
        all_fit = all_fit && content + suffix <= row_width;
        suffix_room[i] = std::min(suffix, std::max(tui::sat_sub_size(row_width, content), row_width / 2));
    }
    if (all_fit) return rows;

    // The names of each kind, each in what its row's suffix room leaves beside its opening and
    // closing (" [run:" and "]").
    const auto cut_scopes = [&] {
        for (const TodoScopeKind kind : {TodoScopeKind::Experiment, TodoScopeKind::Run}) {
            std::vector<std::size_t> members;
            std::vector<text::CutLabel> labels;
            std::vector<std::size_t> rooms;
            for (std::size_t i = 0; i < n; ++i) {
                if (todos[i].scope_type.kind() != kind || !parts[i].record) continue;
                members.push_back(i);
                labels.push_back({names[i].text, names[i].own_from});
                const std::size_t brackets = text::display_width(parts[i].open) + text::display_width(parts[i].close);
                rooms.push_back(tui::sat_sub_size(suffix_room[i], brackets));
            }
            const std::vector<std::string> cut = cut_apart_in_rooms(labels, rooms);
            for (std::size_t k = 0; k < members.size(); ++k) {
                const std::size_t i = members[k];
                rows[i].second = parts[i].open + cut[k] + parts[i].close;
            }
        }
    };
    cut_scopes();
    std::vector<text::CutLabel> contents;
    std::vector<std::size_t> content_room(n);
    contents.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!parts[i].record) rows[i].second = text::cut_end(parts[i].open, suffix_room[i]);
        contents.push_back({todos[i].content});
        content_room[i] = tui::sat_sub_size(row_width, text::display_width(rows[i].second));
    }
    std::vector<std::string> cut_contents = cut_apart_in_rooms(contents, content_room);
    // A cut content can end short of its room (a wide character at its edge): a scope cut
    // beside it takes those columns too, so that both are cut only at the row's end.
    bool widened = false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t content = text::display_width(cut_contents[i]);
        const std::size_t suffix = text::display_width(rows[i].second);
        const bool scope_cut = parts[i].record && suffix < text::display_width(parts[i].open) +
                                                              text::display_width(names[i].text) +
                                                              text::display_width(parts[i].close);
        if (scope_cut && content < content_room[i]) {
            const std::size_t room = suffix + (content_room[i] - content);
            widened = widened || room > suffix_room[i];
            suffix_room[i] = std::max(suffix_room[i], room);
        }
    }
    if (widened) cut_scopes();
    for (std::size_t i = 0; i < n; ++i) rows[i].first = std::move(cut_contents[i]);
    return rows;
}

std::string input_title(const AppState& state) {
    if (state.todo_pending_scope && state.todo_pending_scope->second) {
        const auto& [type, id] = *state.todo_pending_scope;
        if (type == TodoScopeKind::Experiment) return fmt::format(" New TODO (exp:{}) ", experiment_name(state, *id).value_or("?"));
        if (type == TodoScopeKind::Run) {
            auto run = state.stored_run(*id);
            return fmt::format(" New TODO (run:{}) ", run.ok() && run->has_value() ? run_label(**run) : "?");
        }
    }
    return " New TODO (global) ";
}

}  // namespace

tui::Rect todo_scope_picker_area(tui::Rect area, std::size_t item_count) {
    const std::size_t rows = std::min<std::size_t>(item_count, 10) + 2;
    const std::uint16_t width = popup_width(area, 60);
    const auto height = static_cast<std::uint16_t>(std::min<std::size_t>(tui::sat_sub(area.height, 2), rows));
    return area.centered(width, height);
}

tui::Rect todo_input_area(tui::Rect area) {
    return area.centered(popup_width(area, 50), 3);
}

tui::Line TodoView::render_todo_line(std::size_t index, const Todo& todo, const AppState& state) const {
    return todo_line(index, todo, todo.content, scope_suffix(state, todo), state);
}

tui::Line TodoView::todo_line(std::size_t index, const Todo& todo, std::string content_text, std::string suffix_text,
                              const AppState& state) const {
    const bool selected = index == state.todo_cursor;
    const Style dim = Style{}.fg_(theme.accent_dim);
    Span mark = priority_mark(theme, todo.priority);
    Span checkbox(todo.done ? "[x] " : "[ ] ");
    Span content(std::move(content_text));
    Span suffix(std::move(suffix_text), dim);
    if (selected) {
        // The highlight alone marks the selected line, hiding the priority colour.
        for (Span* span : {&mark, &checkbox, &content, &suffix}) span->style = theme.highlight_style;
    } else if (todo.done) {
        checkbox.style = dim;
        content.style = dim;
    }
    return Line{std::move(mark), std::move(checkbox), std::move(content), std::move(suffix)};
}

void TodoView::render(tui::Frame& frame, tui::Rect area, const AppState& state) const {
    auto& buf = frame.buffer();
    const auto block = tui::Block::bordered()
                           .border_style(Style{}.fg_(theme.border_focused))
                           .title(title_line(theme, state.todo_filter));
    block.render(area, buf);
    const tui::Rect inner = block.inner(area);
    if (inner.empty()) {
        // Nothing fits inside the borders.
    } else if (state.todos.empty()) {
        buf.set_line(inner.x, inner.y, Line{Span("No TODOs. Press 'a' to add one.", Style{}.fg_(theme.accent_dim))},
                     inner.width);
    } else {
        // The row's room beside the priority mark and the checkbox.
        const std::size_t row_width = tui::sat_sub(inner.width, std::uint16_t{7});
        // Three labels an item: its content, scope type and scope id; the scope's name is looked up from its id, so the
        // lookups' generation is part of the key.
        const std::vector<Todo>& todos = state.todos;
        const auto label_at = [&](std::size_t k) -> text::CutLabel {
            const Todo& todo = todos[k / 3];
            switch (k % 3) {
                case 0: return {todo.content};
                case 1: return {todo.scope_type.text()};
                default: return optional_label(todo.scope_id);
            }
        };
        const auto& rows = rows_.get(todos.size() * 3, label_at, {row_width, state.stored_records_generation()},
                                     [&](std::span<const text::CutLabel>) { return todo_row_texts(state, row_width); });
        draw_window_rows(buf, inner, state.todo_cursor, todos.size(), [&](std::size_t index) {
            return todo_line(index, todos[index], rows[index].first, rows[index].second, state);
        });
    }
    if (state.todo_scope_picker) render_scope_picker(frame, area, *state.todo_scope_picker);
    if (state.todo_input) render_input(frame, area, state);
}

void TodoView::render_scope_picker(tui::Frame& frame, tui::Rect area, const TodoScopePicker& picker) const {
    const tui::Rect box = todo_scope_picker_area(area, picker.items.size());
    const char* title = picker.scope_type == TodoScopeKind::Experiment ? " Select Experiment " : " Select Run ";
    const tui::Rect inner = popup_frame(frame, box, title, theme);
    // The labels of the whole list are cut apart to the row after its leading blank, so that
    // paths and runs alike but for their ends tell apart.
    const std::size_t room = tui::sat_sub(inner.width, std::uint16_t{1});
    const std::vector<std::string>& shown = picker_labels_.get(
        picker.items.size(), [&](std::size_t i) { return text::CutLabel{picker.items[i].second}; }, {room},
        [&](std::span<const text::CutLabel> labels) { return text::cut_apart(labels, room); });
    draw_window_rows(frame.buffer(), inner, picker.cursor, picker.items.size(), [&](std::size_t index) {
        const Style style = index == picker.cursor ? theme.highlight_style : Style{};
        return Line{Span(" " + shown[index], style)};
    });
}

void TodoView::render_input(tui::Frame& frame, tui::Rect area, const AppState& state) const {
    auto& buf = frame.buffer();
    const tui::Rect inner = popup_frame(frame, todo_input_area(area), input_title(state), theme);
    if (inner.empty()) return;
    buf.set_line(inner.x, inner.y, typed_input_line(*state.todo_input, inner.width), inner.width);
}

}  // namespace quillet
