#pragma once
// The model registry: the full-screen table of registered models (M from the explorer).
// j/k move the highlight, Enter jumps to the run that produced the model, Shift+L goes on to
// the lineage view, Esc back to the explorer, q quits. It only reads models.
#include <string>

#include "app/app_state.h"
#include "event.h"
#include "tui/frame.h"
#include "ui/screen/app_action.h"
#include "ui/common/theme.h"

namespace quillet {

class RegistryView {
public:
    RegistryView() = default;
    explicit RegistryView(Theme theme) : theme_(std::move(theme)) {}

    // The bordered table " M Models " (or a hint line when nothing is registered). It does
    // not scroll: rows below the area are not drawn, and only the drawn rows look up their
    // run's name.
    void render(tui::Frame& frame, tui::Rect area, const AppState& state) const;
    // Anything but a key gives AppAction::None; modifiers must match exactly.
    AppAction handle_event(const AppEvent& event, AppState& state) const;

private:
    Theme theme_;
};

// The Run column of a model: its run's name; for a run without a name, the run's
// experiment's name, else the experiment id; "-" without a run id or when the run cannot be
// read. Two point lookups at most, errors dropped.
std::string registry_run_cell(const AppState& state, const Model& model);

}  // namespace quillet
