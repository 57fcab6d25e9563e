#pragma once
// The small enumerations the interface keeps in AppState, with the lower-case
// text forms under which they are saved in session.json. Reading a text back
// matches exactly (case-sensitive); any other text gives the first variant.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// The current screen. Explorer and Detail draw the same explorer screen.
enum class ViewMode : std::uint8_t {
    Explorer = 0,
    Detail = 1,
    Compare = 2,
    Diff = 3,
    Registry = 4,
    Lineage = 5,
    Todo = 6,
};

// The focused explorer panel (keys 1, 2, 3).
enum class Focus : std::uint8_t {
    Tree = 0,
    Detail = 1,
    Selection = 2,  // the window of marked runs
};

// The detail panel's tab; the panel holds it, the session records it.
enum class DetailTab : std::uint8_t {
    Summary = 0,
    Info = 1,
};

// Which TODO items the TODO view lists.
enum class TodoFilter : std::uint8_t {
    All = 0,
    Global = 1,
    Experiment = 2,
    Run = 3,
};

enum class NotificationLevel : std::uint8_t {
    Ok = 0,
    Warn = 1,
    Error = 2,
};

// The one transient message; a new one replaces the old.
struct Notification {
    std::string message;
    std::chrono::steady_clock::time_point created;
    NotificationLevel level = NotificationLevel::Ok;
};

std::string_view view_mode_text(ViewMode mode);
std::string_view focus_text(Focus focus);
std::string_view detail_tab_text(DetailTab tab);
std::string_view todo_filter_text(TodoFilter filter);

ViewMode view_mode_from_text(std::string_view text);
Focus focus_from_text(std::string_view text);
DetailTab detail_tab_from_text(std::string_view text);
TodoFilter todo_filter_from_text(std::string_view text);

}  // namespace quillet
