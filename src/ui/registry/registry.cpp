/*
 * Renders the model registry as a table and turns keys into cursor moves and jumps. render takes
 * the column widths from registry_columns, then every model's six cut cell texts from model_cells,
 * which keeps them in cells_ under a key of the stored-records generation and the inner width.
 * Only the rows in the cursor's window become table rows. The Run cells come from
 * registry_run_labels, which reads each model's run and experiment from the store. handle_event
 * changes registry_cursor or moves to another view through AppState.
 */
#include "ui/registry/registry.h"

#include "text/cut.h"
#include "tui/block.h"
#include "tui/layout.h"
#include "tui/paragraph.h"
#include "tui/table.h"
#include "ui/common/list_window.h"
#include "ui/common/run_label.h"

namespace quillet {

namespace {

using tui::KeyCode;
using tui::KeyModifiers;
using tui::Line;
using tui::Span;
using tui::Style;

// The first 10 bytes of created_at (the date of an RFC 3339 timestamp); the whole text when
// it is shorter or when the cut would split a character.
std::string_view created_date(std::string_view created_at) { return byte_prefix_view(created_at, 10); }

// Opens the model's run in the explorer. A run that cannot be read leaves everything as it was.
void jump_to_model_run(AppState& state) {
    // A cursor past the list, as in an empty registry, jumps nowhere.
    if (state.registry_cursor >= state.models.size()) return;
    const Model& model = state.models[state.registry_cursor];
    if (!model.run_id) return;
    (void)state.open_run_in_explorer(*model.run_id);
}

}  // namespace

std::vector<ListLabel> registry_run_labels(const AppState& state, const std::vector<Model>& models) {
    std::vector<ListRecord> records;
    records.reserve(models.size());
    for (const Model& model : models) {
        // The record starts with no id, the label "-" and no path; a model whose run cannot be
        // read keeps it.
        ListRecord record{{}, "-", {}};
        if (model.run_id) {
            auto run = state.stored_run(*model.run_id);
            // Both the lookup and what it found must be present; a failed lookup or a run that
            // does not exist keeps the "-" record.
            if (run && *run) {
                const Run& r = **run;
                record.id = r.id;
                record.label = run_label(r);
                auto experiment = state.stored_experiment(r.experiment_id);
                // The path is attached only so that labels_apart can put it in front where two
                // runs read alike. A missing experiment leaves it empty.
                if (experiment && *experiment) record.path = path_components((*experiment)->path);
            }
        }
        records.push_back(std::move(record));
    }
    return labels_apart(records);
}

std::vector<tui::Constraint> registry_columns(std::uint16_t inner_width) {
    using tui::Constraint;
    const std::vector<Constraint> shares = {Constraint::percentage(18), Constraint::percentage(10),
                                            Constraint::percentage(12), Constraint::percentage(18),
                                            Constraint::percentage(30), Constraint::percentage(12)};
    // The five columns taken off are the single blanks between the six columns. For example, an
    // inner width of 65 leaves 60 to share by percentage.
    std::vector<std::uint16_t> sizes = tui::split_lengths(tui::sat_sub(inner_width, std::uint16_t{5}), shares);
    // The date is the row's value: the path gives way to it first, then the other names.
    constexpr std::uint16_t kDate = 10;
    // Columns are taken from Path, then Name, Run, Framework and Version, until Created has its
    // 10. If Created got 4, Path gives up to 6. When every column runs dry, Created stays
    // narrower.
    for (const std::size_t from : {4, 0, 3, 2, 1}) {
        if (sizes[5] >= kDate) break;
        // A column never gives more than it has, so no size can go below zero.
        const std::uint16_t take = std::min<std::uint16_t>(sizes[from], kDate - sizes[5]);
        sizes[from] = static_cast<std::uint16_t>(sizes[from] - take);
        sizes[5] = static_cast<std::uint16_t>(sizes[5] + take);
    }
    std::vector<Constraint> widths;
    for (const std::uint16_t size : sizes) widths.push_back(Constraint::length(size));
    return widths;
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
    // The inner area is taken from the part of `area` that lies inside the frame.
    const tui::Rect inner = block.inner(area.intersection(frame.area()));
    const std::vector<tui::Constraint> widths = registry_columns(inner.width);
    // The cuts use each column's actual width as the table lays it out.
    const std::vector<tui::Rect> columns = tui::Table({}, widths).column_areas(inner.width);
    const std::vector<std::array<std::string, 6>>& cells = model_cells(state, columns, inner.width);

    // The header takes the first inner row; only the rows below it that show are built, from
    // the row that keeps the cursor in view.
    const std::size_t height = tui::sat_sub(inner.height, 1);
    // The empty case has already returned, so size() - 1 cannot wrap. A cursor past the end shows
    // as the last model.
    const std::size_t cursor = std::min(state.registry_cursor, state.models.size() - 1);
    // For example, with a height of 10 and the cursor at 14, rows 5 to 14 show and the highlight
    // sits on window row 9.
    const std::size_t first = list_window_start(cursor, height);
    // shown is 0 when the inner height holds only the header; then no row is selected.
    const std::size_t shown = std::min(state.models.size() - first, height);
    std::vector<tui::Row> rows;
    rows.reserve(shown);
    for (std::size_t i = first; i < first + shown; ++i) {
        std::vector<Line> row;
        for (const std::string& cell : cells[i]) row.emplace_back(cell);
        rows.emplace_back(std::move(row));
    }
    std::vector<Line> header;
    for (const char* title : {"Name", "Version", "Framework", "Run", "Path", "Created"}) {
        header.emplace_back(Span(title, theme_.title_style));
    }
    tui::Table table(std::move(rows), widths);
    table.header(tui::Row(std::move(header), Style{}.add(tui::Modifier::Bold)))
        .block(block)
        .highlight_style(theme_.highlight_style)
        .selected(shown > 0 ? std::optional<std::size_t>(cursor - first) : std::nullopt);
    frame.render_widget(table, area);
}

const std::vector<std::array<std::string, 6>>& RegistryView::model_cells(const AppState& state,
                                                                           const std::vector<tui::Rect>& columns,
                                                                           std::uint16_t inner_width) const {
    constexpr std::size_t kColumns = 6;
    const std::vector<Model>& models = state.models;
    // Six labels a model: its name, version, framework, run id, path and date; the run's cell is looked up from its id, so the
    // lookups' generation is part of the key.
    const auto label_at = [&](std::size_t k) -> text::CutLabel {
        // label_at gives the memo the k-th of models × 6 labels: k / 6 picks the model and k % 6
        // its column. For example, k = 13 is model 2's version.
        const Model& m = models[k / kColumns];
        switch (k % kColumns) {
            case 0: return {m.name};
            case 1: return {m.version};
            case 2: return optional_label(m.framework);
            case 3: return optional_label(m.run_id);
            case 4: return {m.artifact_path};
            default: return {created_date(m.created_at)};
        }
    };
    // The columns' widths follow from the inner width.
    const MemoKey key{state.stored_records_generation(), inner_width, 0, 0};
    // The builder cuts each column's texts apart over the whole list of models. A cell therefore
    // depends on every model in its column, not only on its own row.
    return cells_.get(models.size() * kColumns, label_at, key, [&](std::span<const text::CutLabel>) {
        std::vector<std::array<std::string, kColumns>> out(models.size());
        std::array<std::vector<text::CutLabel>, kColumns> texts;
        const std::vector<ListLabel> runs = registry_run_labels(state, models);
        for (std::size_t i = 0; i < models.size(); ++i) {
            const Model& m = models[i];
            texts[0].push_back({m.name});
            texts[1].push_back({m.version});
            // A model without a framework shows "-".
            texts[2].push_back({m.framework ? std::string_view(*m.framework) : std::string_view("-")});
            texts[3].push_back({runs[i].text, runs[i].own_from});
            texts[4].push_back({m.artifact_path});
            texts[5].push_back({created_date(m.created_at)});
        }
        for (std::size_t c = 0; c < kColumns; ++c) {
            // A column the table did not lay out is cut to width 0.
            const std::size_t width = c < columns.size() ? columns[c].width : 0;
            const std::vector<std::string> cut = text::cut_apart(texts[c], width);
            for (std::size_t i = 0; i < models.size(); ++i) out[i][c] = cut[i];
        }
        return out;
    });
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
        // The key must be a capital L with Shift; a plain l matches no branch and gives none.
        state.open_full_screen(ViewMode::Lineage);
    } else if (key->is(KeyCode::Esc)) {
        // Esc returns to the explorer with the tree focused.
        state.back_to_explorer(Focus::Tree);
    } else if (key->is_char(U'q')) {
        return AppAction::quit();
    }
    // Every key except q, handled or not, ends here as none.
    return AppAction::none();
}

}  // namespace quillet
