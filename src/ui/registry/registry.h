#pragma once
// The model registry: the full-screen table of registered models (M from the explorer).
// j/k move the highlight, Enter jumps to the run that produced the model, Shift+L goes on to
// the lineage view, Esc back to the explorer, q quits. It only reads models.
#include <array>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/list_labels.h"
#include "event.h"
#include "tui/frame.h"
#include "tui/layout.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"
#include "ui/screen/app_action.h"

namespace quillet {

class RegistryView {
public:
    RegistryView() = default;
    explicit RegistryView(Theme theme) : theme_(std::move(theme)) {}

    // The bordered table " M Models " (or a hint line when nothing is registered), its rows
    // in the window that holds the cursor. Each column's cells are cut apart over the whole
    // list of models to the width the table gives the column, so a row reads the same
    // wherever the window stands; the cuts are made again only when the models, the width or
    // the runs looked up change.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state) const;
    // Anything but a key gives AppAction::None; modifiers must match exactly.
    AppAction handle_event(const AppEvent& event, AppState& state) const;

private:
    // Every model's six cells, as the columns of `columns` (the table's, for an inner width of
    // `inner_width`) show them.
    const std::vector<std::array<std::string, 6>>& model_cells(const AppState& state,
                                                               const std::vector<tui::Rect>& columns,
                                                               std::uint16_t inner_width) const;

    Theme theme_;
    mutable ListMemo<std::vector<std::array<std::string, 6>>> cells_;
};

// The widths of the table's six columns (Name, Version, Framework, Run, Path, Created) in an
// inner width of `inner_width`, one blank between two: 18, 10, 12, 18, 30 and 12 percent of
// what the blanks leave, but the Created column keeps its date's 10 columns whole while the
// others have columns to give, the Path's first.
std::vector<tui::Constraint> registry_columns(std::uint16_t inner_width);

// The Run column of the models, before any cut: a model's run by its name, or by the short
// form of its id when it has none (run_label); where two different runs read alike, their
// experiments' paths stand in front (labels_apart). "-" without a run id or when the run
// cannot be read. Two point lookups per model at most, errors dropped.
std::vector<ListLabel> registry_run_labels(const AppState& state, const std::vector<Model>& models);

}  // namespace quillet
