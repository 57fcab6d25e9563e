#include "ui/common/run_rename.h"

#include "text/unicode.h"

namespace quillet {

std::optional<std::string> stored_run_name(std::string_view input) {
    const std::string_view trimmed = text::trim(input);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

bool rename_run_and_report(AppState& state, const std::string& run_id, std::string_view input) {
    if (Status renamed = Db::rename_run(state.db_path(), run_id, input); !renamed) {
        state.notify_failure("Rename", renamed.error());
        return false;
    }
    for (Run& run : state.runs) {
        if (run.id != run_id) continue;
        run.name = stored_run_name(input);
        break;
    }
    (void)state.refresh_selection_summary();
    state.notify(NotificationLevel::Ok, "Run renamed");
    return true;
}

}  // namespace quillet
