/*
 * Builds a Theme by laying the parsed hex colours of the config over the defaults, and maps run
 * statuses to their styles. Each of accent, accent_dim, success, warning and error sets its base
 * colour together with every style drawn from it. A key that is absent or not a hex colour
 * therefore leaves that whole group at its defaults. fg and bg set only their own field.
 */
#include "ui/common/theme.h"

#include "config/color.h"

namespace quillet {
namespace {

// The key's colour when it is present and a hex colour.
std::optional<tui::Color> hex_of(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    return parse_hex_color(*key);
}

}  // namespace

tui::Style Theme::run_status_style(const RunStatus& status) const {
    switch (status.kind()) {
        case RunStatusKind::Running:
            return running_style;
        case RunStatusKind::Completed:
            return completed_style;
        case RunStatusKind::Failed:
            return failed_style;
        // Archived and Other fall through to the empty style below. So does any kind the switch
        // does not list.
        case RunStatusKind::Archived:
        case RunStatusKind::Other:
            break;
    }
    return tui::Style{};
}

Theme Theme::from_config(const ThemeConfig& config) {
    using tui::Modifier;
    using tui::Style;
    Theme t;
    if (auto c = hex_of(config.fg)) t.fg = *c;
    if (auto c = hex_of(config.bg)) t.bg = *c;
    if (auto c = hex_of(config.accent)) {
        // The one accent also drives border_focused and extra_accent, so setting only the accent
        // recolours focused frames as well. The border_focused key, applied later, overrides it.
        t.accent = t.border_focused = t.extra_accent = *c;
        t.title_style = Style{}.fg_(*c).add(Modifier::Bold);
        t.highlight_style = Style{}.fg_(tui::colors::Black).bg_(*c).add(Modifier::Bold);
        t.tab_active_style = Style{}.fg_(*c).add(Modifier::Bold | Modifier::Underlined);
    }
    if (auto c = hex_of(config.accent_dim)) {
        // The dim accent also becomes the unfocused border and extra_dim; config.border, applied
        // later, takes precedence over it.
        t.accent_dim = t.border = t.extra_dim = *c;
        t.dim_style = Style{}.fg_(*c);
        t.tab_inactive_style = Style{}.fg_(*c);
    }
    if (auto c = hex_of(config.success)) {
        t.success = *c;
        t.success_style = Style{}.fg_(*c);
        t.completed_style = Style{}.fg_(*c);
    }
    if (auto c = hex_of(config.warning)) {
        t.warning = *c;
        t.running_style = Style{}.fg_(*c).add(Modifier::Bold);
    }
    if (auto c = hex_of(config.error)) {
        t.error = *c;
        t.error_style = Style{}.fg_(*c);
        t.failed_style = Style{}.fg_(*c).add(Modifier::Bold);
    }
    // Applied after the accents, so an explicit border wins over the derived one.
    if (auto c = hex_of(config.border)) t.border = *c;
    if (auto c = hex_of(config.border_focused)) t.border_focused = *c;
    return t;
}

}  // namespace quillet
