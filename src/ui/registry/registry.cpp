#include "ui/registry/registry.h"

#include "tui/block.h"
#include "tui/paragraph.h"
#include "tui/table.h"
#include "ui/common/list_window.h"
#include "ui/common/run_label.h"
#include "ui/common/store_names.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Span;
using tui::Style;

// Opens the model's run in the explorer. A run that cannot be read leaves everything as it was.
void jump_to_model_run(AppState& state) {
    if (state.registry_cursor >= state.models.size()) return;
    const Model& model = state.models[state.registry_cursor];
    if (!model.run_id) return;
    (void)state.open_run_in_explorer(*model.run_id);
}

}  // namespace

std::string registry_run_cell(const AppState& state, const Model& model) {
    if (!model.run_id) return "-";
    auto run = state.stored_run(*model.run_id);
    if (!run || !*run) return "-";
    return run_or_experiment_name(state, **run).value_or((*run)->experiment_id);
}

void RegistryView::render(tui::Frame& frame, tui::Rect area, const AppState& state) const {
    const tui::Block block = tui::Block::bordered()
                                 .border_style(Style{}.fg_(theme_.border_focused))
                                 .title(Line{Span(" M Models ")});
    if (state.models.empty()) {
        frame.render_widget(
            tui::Paragraph(tui::Text{Line{Span("No models registered. Use run.register_model() in the Python SDK.",
                                               Style{}.fg_(theme_.accent_dim))}})
                .block(block),
            area);
        return;
    }
    const tui::Rect inner = block.inner(area.intersection(frame.area()));
    // The header takes the first inner row; only the rows below it that show are built, from
    // the row that keeps the cursor in view.
    const std::size_t height = tui::sat_sub(inner.height, 1);
    const std::size_t cursor = std::min(state.registry_cursor, state.models.size() - 1);
    const std::size_t first = list_window_start(cursor, height);
    const std::size_t shown = std::min(state.models.size() - first, height);
    std::vector<tui::Row> rows;
    rows.reserve(shown);
    for (std::size_t i = first; i < first + shown; ++i) {
        const Model& m = state.models[i];
        rows.emplace_back(std::vector<Line>{Line(m.name), Line(m.version), Line(m.framework.value_or("-")),
                                            Line(registry_run_cell(state, m)), Line(m.artifact_path),
                                            Line(byte_prefix_or_whole(m.created_at, 10))});
    }
    std::vector<Line> header;
    for (const char* title : {"Name", "Version", "Framework", "Run", "Path", "Created"}) {
        header.emplace_back(Span(title, theme_.title_style));
    }
    using tui::Constraint;
    tui::Table table(std::move(rows), {Constraint::percentage(18), Constraint::percentage(10), Constraint::percentage(12),
                                       Constraint::percentage(18), Constraint::percentage(30), Constraint::percentage(12)});
    table.header(tui::Row(std::move(header), Style{}.add(tui::Modifier::Bold)))
        .block(block)
        .highlight_style(theme_.highlight_style)
        .selected(shown > 0 ? std::optional<std::size_t>(cursor - first) : std::nullopt);
    frame.render_widget(table, area);
}

AppAction RegistryView::handle_event(const AppEvent& event, AppState& state) const {
    const tui::KeyEvent* key = event.as_key();
    if (key == nullptr) return AppAction::none();
    if (key->is(KeyCode::Down) || key->is_char(U'j')) {
        cursor_down(state.registry_cursor, state.models.size());
    } else if (key->is(KeyCode::Up) || key->is_char(U'k')) {
        cursor_up(state.registry_cursor);
    } else if (key->is(KeyCode::Enter)) {
        jump_to_model_run(state);
    } else if (key->is_char(U'L', KeyModifiers::Shift)) {
        state.open_full_screen(ViewMode::Lineage);
    } else if (key->is(KeyCode::Esc)) {
        state.back_to_explorer(Focus::Tree);
    } else if (key->is_char(U'q')) {
        return AppAction::quit();
    }
    return AppAction::none();
}

}  // namespace quillet
