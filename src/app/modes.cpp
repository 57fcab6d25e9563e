/*
 * Converts the interface enums to and from their saved texts through one array per enum, indexed
 * by the enum's underlying value. Each array's order must therefore follow the enum's numbering.
 * The conversion to text uses at(), so a value past the array throws std::out_of_range instead of
 * reading past it.
 */
#include "app/modes.h"

#include <array>
#include <cstddef>

namespace quillet {
namespace {

constexpr std::array<std::string_view, 7> kViewTexts = {
    "explorer", "detail", "compare", "diff", "registry", "lineage", "todo"};
constexpr std::array<std::string_view, 3> kFocusTexts = {"tree", "detail", "selection"};
constexpr std::array<std::string_view, 2> kTabTexts = {"summary", "info"};
constexpr std::array<std::string_view, 4> kTodoFilterTexts = {"all", "global", "experiment",
                                                              "run"};

// A linear search that compares exactly. Example: "Compare" with a capital letter matches nothing
// and gives value 0, which is Explorer for a view.
template <typename Enum, std::size_t N>
Enum from_text(const std::array<std::string_view, N>& texts, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] == text) return static_cast<Enum>(i);
    }
    return static_cast<Enum>(0);
}

}  // namespace

std::string_view view_mode_text(ViewMode mode) {
    return kViewTexts.at(static_cast<std::size_t>(mode));
}
std::string_view focus_text(Focus focus) { return kFocusTexts.at(static_cast<std::size_t>(focus)); }
std::string_view detail_tab_text(DetailTab tab) {
    return kTabTexts.at(static_cast<std::size_t>(tab));
}
std::string_view todo_filter_text(TodoFilter filter) {
    return kTodoFilterTexts.at(static_cast<std::size_t>(filter));
}

ViewMode view_mode_from_text(std::string_view text) { return from_text<ViewMode>(kViewTexts, text); }
Focus focus_from_text(std::string_view text) { return from_text<Focus>(kFocusTexts, text); }
DetailTab detail_tab_from_text(std::string_view text) { return from_text<DetailTab>(kTabTexts, text); }
TodoFilter todo_filter_from_text(std::string_view text) {
    return from_text<TodoFilter>(kTodoFilterTexts, text);
}

}  // namespace quillet
