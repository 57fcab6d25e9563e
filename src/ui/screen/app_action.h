#pragma once
// What the key handlers of the panels and full-screen views ask the main loop to do.
// Only what needs the loop or the terminal: a view or focus changes on AppState itself.
#include <cstdint>
#include <string>
#include <utility>

#include "db/edit_table.h"

namespace quillet {

struct AppAction {
    enum class Kind : std::uint8_t {
        None,        // nothing; the next frame shows what the handler changed
        Quit,        // save the session, restore the terminal, exit 0
        OpenEditor,  // edit the notes of record `id` of `table` in the external editor
    };

    Kind kind = Kind::None;
    EditTable table = EditTable::Runs;  // for OpenEditor
    std::string id;                     // for OpenEditor

    static AppAction none() { return {}; }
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
