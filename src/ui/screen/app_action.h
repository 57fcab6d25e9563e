#pragma once
// What the key handlers of the panels and full-screen views ask the main loop to do.
#include <cstdint>
#include <string>
#include <utility>

#include "app/modes.h"
#include "db/edit_table.h"

namespace quillet {

struct AppAction {
    enum class Kind : std::uint8_t {
        None,        // nothing; the next frame shows what the handler changed
        SwitchView,  // set AppState::view to `view`
        Quit,        // save the session, restore the terminal, exit 0
        OpenEditor,  // edit the notes of record `id` of `table` in the external editor
    };

    Kind kind = Kind::None;
    ViewMode view = ViewMode::Explorer;  // for SwitchView
    EditTable table = EditTable::Runs;   // for OpenEditor
    std::string id;                      // for OpenEditor

    static AppAction none() { return {}; }
    static AppAction switch_view(ViewMode mode) {
        AppAction a;
        a.kind = Kind::SwitchView;
        a.view = mode;
        return a;
    }
    static AppAction quit() {
        AppAction a;
        a.kind = Kind::Quit;
        return a;
    }
    static AppAction open_editor(EditTable table, std::string id) {
        AppAction a;
        a.kind = Kind::OpenEditor;
        a.table = table;
        a.id = std::move(id);
        return a;
    }

    friend bool operator==(const AppAction&, const AppAction&) = default;
};

}  // namespace quillet
