/*
 * Checks Theme::from_config, which turns the [theme] colours of a config into the colours and
 * styles the interface draws with. theme_from parses a TOML snippet and keeps its theme part. Each
 * case names the fields it expects to change, applies them to a default Theme and compares whole
 * themes, so a field that changes without being listed also fails the case.
 */
#include "ui/common/theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "config/config.h"

namespace quillet {
namespace {

namespace c = tui::colors;
using tui::Color;
using tui::Modifier;
using tui::Style;

// On a parse error this records a failure and returns a default ThemeConfig, so the case then
// compares against the defaults.
ThemeConfig theme_from(const char* toml) {
    Result<Config> r = parse_config(toml);
    if (!r) {
        ADD_FAILURE() << r.error().message();
        return {};
    }
    return r->theme;
}

// An empty ThemeConfig must give exactly the default-constructed Theme; the lines after it spell
// out some of those defaults.
TEST(Theme, DefaultsWithoutConfiguration) {
    Theme t = Theme::from_config(ThemeConfig{});
    EXPECT_EQ(t, Theme{});
    EXPECT_EQ(t.fg, c::White);
    EXPECT_EQ(t.bg, c::Reset);
    EXPECT_EQ(t.border, c::DarkGray);
    EXPECT_EQ(t.border_focused, c::Cyan);
    EXPECT_EQ(t.highlight_style, Style{}.fg_(c::Black).bg_(c::Cyan).add(Modifier::Bold));
    EXPECT_EQ(t.tab_active_style, Style{}.fg_(c::Cyan).add(Modifier::Bold | Modifier::Underlined));
}

struct Case {
    const char* name;
    const char* toml;
    std::function<void(Theme&)> expected_change;  // applied to the defaults
};

TEST(Theme, KeysChangeTheirDerivedFields) {
    // 255, 136, 0 is '#ff8800' and 0x12, 0x34, 0x56 is '123456' from the TOML texts below.
    const Color orange = Color::rgb(255, 136, 0);
    const Color green = Color::rgb(0, 255, 0);
    const Color blueish = Color::rgb(0x12, 0x34, 0x56);
    // Per the cases, accent feeds the focused border, the extra accent and the title, highlight
    // and active-tab styles. A given border_focused wins over accent in either key order.
    // accent_dim feeds the border, the extra dim and the dim and inactive-tab styles, while border
    // alone changes only the border. The status colours feed the status styles. Hex is read with
    // or without "#" and in either letter case, while a colour name or a leading space leaves the
    // defaults.
    const std::vector<Case> cases = {
        {"accent", "[theme]\naccent = '#ff8800'\n",
         [&](Theme& t) {
             t.accent = t.border_focused = t.extra_accent = orange;
             t.title_style = Style{}.fg_(orange).add(Modifier::Bold);
             t.highlight_style = Style{}.fg_(c::Black).bg_(orange).add(Modifier::Bold);
             t.tab_active_style = Style{}.fg_(orange).add(Modifier::Bold | Modifier::Underlined);
         }},
        {"border_focused wins over accent, whatever the order",
         "[theme]\nborder_focused = '#00ff00'\naccent = '#FF8800'\n",
         [&](Theme& t) {
             t.accent = t.extra_accent = orange;
             t.border_focused = green;
             t.title_style = Style{}.fg_(orange).add(Modifier::Bold);
             t.highlight_style = Style{}.fg_(c::Black).bg_(orange).add(Modifier::Bold);
             t.tab_active_style = Style{}.fg_(orange).add(Modifier::Bold | Modifier::Underlined);
         }},
        {"accent_dim", "[theme]\naccent_dim = '123456'\n",
         [&](Theme& t) {
             t.accent_dim = t.border = t.extra_dim = blueish;
             t.dim_style = t.tab_inactive_style = Style{}.fg_(blueish);
         }},
        {"border alone", "[theme]\nborder = '#123456'\n", [&](Theme& t) { t.border = blueish; }},
        {"success warning error", "[theme]\nsuccess = '#00ff00'\nwarning = '#00ff00'\nerror = '#00ff00'\n",
         [&](Theme& t) {
             t.success = t.warning = t.error = green;
             t.success_style = t.completed_style = t.error_style = Style{}.fg_(green);
             t.running_style = t.failed_style = Style{}.fg_(green).add(Modifier::Bold);
         }},
        {"fg and bg", "[theme]\nfg = '#00ff00'\nbg = '#123456'\n",
         [&](Theme& t) {
             t.fg = green;
             t.bg = blueish;
         }},
        {"names are ignored in the theme", "[theme]\naccent_dim = 'gray'\naccent = 'red'\nfg = ' #00ff00'\n",
         [](Theme&) {}},
    };
    for (const auto& k : cases) {
        // Starts from the defaults, so only the fields each case lists are expected to differ.
        Theme expected;
        k.expected_change(expected);
        EXPECT_EQ(Theme::from_config(theme_from(k.toml)), expected) << k.name;
    }
}

}  // namespace
}  // namespace quillet
