// Following a lineage node out of the lineage view: a model to the registry, a run to the
// explorer.
#include "ui/lineage/lineage.h"

namespace quillet {

void follow_lineage_node(AppState& state) {
    const LineageNode* found = lineage_cursor_node(state);
    if (found == nullptr) return;
    const LineageNode node = *found;  // kept apart from the lists the loads below replace

    if (node.kind.is_model()) {
        // A failed load keeps the list and the cursor as they were.
        state.open_full_screen(ViewMode::Registry);
        for (std::size_t i = 0; i < state.models.size(); ++i) {
            if (state.models[i].id == node.id) {
                state.registry_cursor = i;
                break;
            }
        }
        return;
    }
    if (node.kind.is_run()) (void)state.open_run_in_explorer(node.id);
}

}  // namespace quillet
