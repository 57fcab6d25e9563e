#pragma once
// The colours and styles every view draws with, built once from the [theme] section.
#include <string_view>

#include "config/config.h"
#include "model.h"
#include "tui/style.h"

namespace quillet {

struct Theme {
    tui::Color fg = tui::colors::White;
    tui::Color bg = tui::colors::Reset;
    tui::Color accent = tui::colors::Cyan;
    tui::Color accent_dim = tui::colors::DarkGray;
    tui::Color success = tui::colors::Green;
    tui::Color warning = tui::colors::Yellow;
    tui::Color error = tui::colors::Red;
    tui::Color border = tui::colors::DarkGray;
    tui::Color border_focused = tui::colors::Cyan;
    tui::Color extra_blue = tui::colors::Blue;
    tui::Color extra_yellow = tui::colors::Yellow;
    tui::Color extra_green = tui::colors::Green;
    tui::Color extra_gray = tui::colors::DarkGray;
    tui::Color extra_accent = tui::colors::Cyan;
    tui::Color extra_magenta = tui::colors::Magenta;
    tui::Color extra_dim = tui::colors::DarkGray;

    tui::Style title_style = tui::Style{}.fg_(tui::colors::Cyan).add(tui::Modifier::Bold);
    tui::Style highlight_style =
        tui::Style{}.fg_(tui::colors::Black).bg_(tui::colors::Cyan).add(tui::Modifier::Bold);
    tui::Style dim_style = tui::Style{}.fg_(tui::colors::DarkGray);
    tui::Style success_style = tui::Style{}.fg_(tui::colors::Green);
    tui::Style error_style = tui::Style{}.fg_(tui::colors::Red);
    tui::Style running_style = tui::Style{}.fg_(tui::colors::Yellow).add(tui::Modifier::Bold);
    tui::Style completed_style = tui::Style{}.fg_(tui::colors::Green);
    tui::Style failed_style = tui::Style{}.fg_(tui::colors::Red).add(tui::Modifier::Bold);
    tui::Style tab_active_style =
        tui::Style{}.fg_(tui::colors::Cyan).add(tui::Modifier::Bold | tui::Modifier::Underlined);
    tui::Style tab_inactive_style = tui::Style{}.fg_(tui::colors::DarkGray);

    // The style of a run's status text: completed_style, running_style or failed_style for
    // those statuses, no style for any other (an unknown text included).
    tui::Style run_status_style(const RunStatus& status) const;

    // The defaults with each [theme] key that holds a hex colour applied in the order
    // fg, bg, accent, accent_dim, success, warning, error, border, border_focused; a
    // key that is not a hex colour (colour names included) changes nothing.
    static Theme from_config(const ThemeConfig& config);

    friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace quillet
