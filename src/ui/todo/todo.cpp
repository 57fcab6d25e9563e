// Drawing the TODO view: the list under its scope tabs, the scope picker and the input popup.
#include "ui/todo/todo.h"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "app/run_order.h"
#include "text/cut.h"
#include "tui/block.h"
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

std::string run_name_or(const AppState& state, const std::string& id, std::string fallback) {
    auto run = state.stored_run(id);
    if (run.ok() && run->has_value() && (*run)->name) return *(*run)->name;
    return fallback;
}

std::string scope_suffix(const AppState& state, const Todo& todo) {
    if (todo.scope_type.is_global()) return {};
    if (todo.scope_type.is_experiment()) {
        if (!todo.scope_id) return " [exp]";
        return fmt::format(" [exp:{}]", experiment_name(state, *todo.scope_id).value_or(*todo.scope_id));
    }
    if (todo.scope_type.is_run()) {
        if (!todo.scope_id) return " [run]";
        return fmt::format(" [run:{}]", run_name_or(state, *todo.scope_id, short_id(*todo.scope_id)));
    }
    return fmt::format(" [{}]", todo.scope_type.text());
}

std::string input_title(const AppState& state) {
    if (state.todo_pending_scope && state.todo_pending_scope->second) {
        const auto& [type, id] = *state.todo_pending_scope;
        if (type == TodoScopeKind::Experiment) return fmt::format(" New TODO (exp:{}) ", experiment_name(state, *id).value_or("?"));
        if (type == TodoScopeKind::Run) return fmt::format(" New TODO (run:{}) ", run_name_or(state, *id, "?"));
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
    const bool selected = index == state.todo_cursor;
    const Style dim = Style{}.fg_(theme.accent_dim);
    Span mark = priority_mark(theme, todo.priority);
    Span checkbox(todo.done ? "[x] " : "[ ] ");
    Span content(todo.content);
    Span suffix(scope_suffix(state, todo), dim);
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
        // Only the rows in the window are built: each costs its scope's name lookup.
        draw_window_rows(buf, inner, state.todo_cursor, state.todos.size(),
                         [&](std::size_t index) { return render_todo_line(index, state.todos[index], state); });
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
    std::vector<text::CutLabel> labels;
    labels.reserve(picker.items.size());
    for (const auto& item : picker.items) labels.push_back(text::CutLabel{item.second});
    const std::vector<std::string> shown = text::cut_apart(labels, tui::sat_sub(inner.width, std::uint16_t{1}));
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
