// quillet-tui: a terminal interface for browsing and curating a Quillet store.
#include <unistd.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <variant>

#include "app/app_state.h"
#include "app/session.h"
#include "db/db.h"
#include "event.h"
#include "shell/cli.h"
#include "shell/editor.h"
#include "shell/fatal_restore.h"
#include "shell/startup.h"
#include "shell/terminal_session.h"
#include "shell/tick.h"
#include "ui/screen/layout.h"
#include "ui/common/theme.h"

namespace quillet {
namespace {

constexpr std::chrono::milliseconds kTick{500};

Status run(const Cli& cli) {
    QTRY(Db db, Db::open(cli.store / "quillet.db"));
    QTRY(AppState state, AppState::create(std::move(db), cli.store));
    const Session session = Session::load(cli.store);

    // The input thread is already polling when the first frame is drawn.
    auto events = std::make_unique<EventHandler>(kTick);

    const Theme theme = Theme::from_config(state.config.theme);
    AppLayout layout(theme);
    layout.set_detail_tab(restored_detail_tab(session));
    restore_selection(state, session);

    QTRY(TerminalSession terminal, TerminalSession::enter(STDIN_FILENO, STDOUT_FILENO));

    for (;;) {
        QTRY_STATUS(terminal.draw([&](tui::Frame& frame) { layout.render(frame, state); }));
        QTRY(AppEvent event, events->next());

        if (event.is_tick()) {
            live_refresh(state);
            expire_notification(state, std::chrono::steady_clock::now());
        }

        AppAction action = layout.handle_event(event, state);
        switch (action.kind) {
            case AppAction::Kind::None:
                break;
            case AppAction::Kind::Quit:
                state.save_session(layout.detail_tab() == DetailTab::Info ? "info" : "summary");
                QTRY_STATUS(terminal.leave());
                return {};
            case AppAction::Kind::OpenEditor: {
                // Stop the input thread first, so that it cannot take keys meant for the editor.
                events.reset();
                QTRY_STATUS(terminal.suspend());
                Status edited = open_editor(state.store_dir, action.table, action.id);
                QTRY_STATUS(terminal.resume());
                events = std::make_unique<EventHandler>(kTick);
                if (!edited.ok()) {
                    state.notify_failure("Editor", edited.error());
                }
                // The edited notes, or a record gone meanwhile, on the next frame.
                state.refresh_after_edit();
                break;
            }
        }
    }
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
    quillet::install_fatal_restore_handlers();
    auto parsed = quillet::parse_command_line(argc, argv, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&parsed)) return *status;

    // The terminal session inside run() is restored on every way out of it, an exception
    // included, so the report below lands on the normal screen.
    try {
        quillet::Status result = quillet::run(std::get<quillet::Cli>(parsed));
        if (!result.ok()) {
            std::cerr << "Error: " << result.error().report() << std::endl;
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "Error: " << quillet::Error(e.what()).report() << std::endl;
        return 1;
    }
    return 0;
}
