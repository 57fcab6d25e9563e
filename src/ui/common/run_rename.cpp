#include "ui/common/run_rename.h"

#include "text/unicode.h"

namespace quillet {

std::optional<std::string> stored_run_name(std::string_view input) {
    const std::string_view trimmed = text::trim(input);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

bool rename_run_and_report(AppState& state, const std::string& run_id, std::string_view input) {
    const Status renamed = Db::rename_run(state.db_path(), run_id, input);
    if (renamed) {
        state.notify(NotificationLevel::Ok, "Run renamed");
    } else {
        state.notify_failure("Rename", renamed.error());
    }
    // The new name everywhere it is shown, or a run gone meanwhile off the screen.
    state.refresh_after_edit();
    return renamed.ok();
}

}  // namespace quillet
