#pragma once
// A small store and the AppState built from it, for the view tests. Each test adds the
// rows it needs, then calls start(). Beside it, the helpers the view tests share: key
// events, a screen to draw on, the texts of drawn lines and the checks of notifications.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "support/selection.h"
#include "support/temp_store.h"
#include "text/width.h"
#include "tui/buffer.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/text.h"

namespace quillet::ui_test {

struct Screen {
    explicit Screen(std::uint16_t w, std::uint16_t h) : buf(tui::Rect{0, 0, w, h}), frame(buf) {}
    tui::Buffer buf;
    tui::Frame frame;
};

// Draws `view` into `area` as a frame does: from the const state, then the state keeps what
// the view measured (AppState::apply_frame). A view that measures nothing is just drawn.
template <class View>
void render_measured(View&& view, tui::Frame& frame, tui::Rect area, AppState& state) {
    const AppState& drawn = state;
    if constexpr (requires(FrameMeasures& m) { view.render(frame, area, drawn, m); }) {
        FrameMeasures measured;
        view.render(frame, area, drawn, measured);
        state.apply_frame(std::move(measured));
    } else {
        view.render(frame, area, drawn);
    }
}

class UiFixture {
public:
    test_support::TempStore store;
    std::optional<AppState> app;
    tui::Buffer buffer;  // the last draw of draw_view

    AppState& start() {
        auto created = AppState::create(store.open_db(), store.dir());
        if (!created) ADD_FAILURE() << created.error().report();
        app.emplace(std::move(created.value()));
        return *app;
    }
    AppState& state() { return *app; }

    // Draws `view` (anything with render(frame, area, state), or render(frame, area, state,
    // measures) for a view that measures what it drew) over a whole w × h screen from the
    // const state, then hands the measures to the state as a frame does, and keeps what it
    // drew in `buffer`, for the checks of cells and styles.
    template <class View>
    const tui::Buffer& draw_view(View&& view, std::uint16_t w, std::uint16_t h) {
        Screen s(w, h);
        render_measured(view, s.frame, s.buf.area(), state());
        buffer = std::move(s.buf);
        return buffer;
    }

    // A trigger that makes every `action` (UPDATE, INSERT or DELETE) on `table` fail, to see
    // how a view reports it; allow() drops it again.
    void refuse(const std::string& table, const std::string& action = "UPDATE") const {
        store.exec("CREATE TRIGGER " + refusal(table, action) + " BEFORE " + action + " ON " + table +
                   " BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    }
    void allow(const std::string& table, const std::string& action = "UPDATE") const {
        store.exec("DROP TRIGGER IF EXISTS " + refusal(table, action));
    }
    void make_updates_fail(const std::string& table) const { refuse(table); }

    // A column of the row `id` of `table` as stored, as text ("NULL" for NULL).
    std::string stored(const std::string& table, const std::string& column, const std::string& id) const {
        return store.query_text("SELECT " + column + " FROM " + table + " WHERE id = '" + id + "'");
    }

private:
    static std::string refusal(const std::string& table, const std::string& action) {
        return "refuse_" + action + "_" + table;
    }
};

inline tui::KeyEvent key(tui::KeyCode code, tui::KeyModifiers m = tui::KeyModifiers::None) { return tui::KeyEvent::key(code, m); }
inline tui::KeyEvent ch(char32_t c, tui::KeyModifiers m = tui::KeyModifiers::None) { return tui::KeyEvent::character(c, m); }
inline tui::KeyEvent shift(char32_t c) { return tui::KeyEvent::character(c, tui::KeyModifiers::Shift); }

// The key events of typing `text` (UTF-8), one character each; capitals A-Z come with Shift,
// as the terminal reports them.
inline std::vector<tui::KeyEvent> keys_of(std::string_view text) {
    std::vector<tui::KeyEvent> keys;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_utf8(text, pos);
        keys.push_back(c >= U'A' && c <= U'Z' ? shift(c) : ch(c));
    }
    return keys;
}

// Puts `s` on `view` with `focus` through the screen operations, for the tests that go over
// views and focuses. The focus comes first (back_to_explorer, which sets any focus, also one
// the selection window cannot take yet), then the view, which keeps it: compare and diff show
// the compare data as loaded (show_compare_as), the registry, TODO and lineage views load
// their lists from the store (open_full_screen). The Detail view is entered as Enter on a
// leaf enters it (show_detail_view: the last run is selected when none is), then the focus
// moves on with focus_tree or focus_selection, which needs a drawn selection window.
inline void show(AppState& s, ViewMode view, Focus focus) {
    s.back_to_explorer(focus);
    switch (view) {
        case ViewMode::Explorer: return;
        case ViewMode::Compare:
        case ViewMode::Diff: s.show_compare_as(view); return;
        case ViewMode::Registry:
        case ViewMode::Todo:
        case ViewMode::Lineage: s.open_full_screen(view); return;
        case ViewMode::Detail:
            s.show_detail_view();
            if (focus == Focus::Tree) s.focus_tree();
            if (focus == Focus::Selection) {
                EXPECT_TRUE(s.focus_selection()) << "the selection window is not drawn";
            }
            return;
    }
}

// The texts of lines, styles dropped.
inline std::vector<std::string> plain(const std::vector<tui::Line>& lines) {
    std::vector<std::string> out;
    for (const tui::Line& l : lines) out.push_back(l.plain());
    return out;
}

// The text of the cells [x0, x1) of row y, wide characters once.
inline std::string cells_text(const tui::Buffer& buf, std::uint16_t y, std::uint16_t x0, std::uint16_t x1) {
    std::string out;
    for (std::uint16_t x = x0; x < x1; ++x) {
        if (const tui::Cell* cell = buf.cell(x, y)) out += cell->symbol;
    }
    return out;
}

// The rows of the rightmost box that starts on a frame's top row (the explorer's right-hand
// panel), between its side borders: first its title row between the corners, then each row
// inside it, down to the one above its bottom border.
inline std::vector<std::string> right_panel_rows(const tui::Buffer& frame) {
    const tui::Rect area = frame.area();
    std::uint16_t left = area.right();
    for (std::uint16_t x = area.x; x < area.right(); ++x) {
        if (frame.cell(x, area.y)->symbol == "\u256d") left = x;
    }
    if (left == area.right()) return {};
    std::uint16_t right = left;
    while (right < area.right() && frame.cell(right, area.y)->symbol != "\u256e") ++right;
    std::vector<std::string> rows;
    for (std::uint16_t y = area.y; y < area.bottom() && frame.cell(left, y)->symbol != "\u2570"; ++y) {
        rows.push_back(cells_text(frame, y, static_cast<std::uint16_t>(left + 1), right));
    }
    return rows;
}

// Checks a name-and-value line against the display column where its section's values
// start: before it stand `name` (the indent and the name as shown) and at least one blank,
// from it on `value`. A line with no cell boundary at that column fails too.
inline void expect_name_then_value(std::string_view line, std::size_t column, std::string_view name,
                                   std::string_view value) {
    const std::string_view head = text::prefix_by_width(line, column);
    EXPECT_EQ(text::display_width(head), column) << "no cell boundary at column " << column << ": " << line;
    std::string_view shown = head;
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    EXPECT_EQ(shown, name) << line;
    EXPECT_LT(shown.size(), head.size()) << "no blank after the name: " << line;
    EXPECT_EQ(line.substr(head.size()), value) << line;
}

// The rows of `buf` whose cell in column `x` is drawn in `style`: where a list's cursor row
// is, drawn in the highlight.
inline std::vector<std::uint16_t> rows_in_style(const tui::Buffer& buf, std::uint16_t x, const tui::Style& style) {
    std::vector<std::uint16_t> ys;
    for (std::uint16_t y = buf.area().y; y < buf.area().bottom(); ++y) {
        if (buf.cell_style(x, y) == style) ys.push_back(y);
    }
    return ys;
}

// The entries of the curve legend lines among `rows` ("  ── a  ── b"), in order, each
// without its "── " and its trailing blanks.
inline std::vector<std::string> legend_entries(const std::vector<std::string>& rows) {
    const std::string mark = "\u2500\u2500 ";
    const std::string between = "  " + mark;
    std::vector<std::string> entries;
    for (const std::string& row : rows) {
        if (row.rfind(between, 0) != 0) continue;
        for (std::size_t at = 0; at != std::string::npos;) {
            const std::size_t from = at + between.size();
            const std::size_t next = row.find(between, from);
            std::string entry = row.substr(from, next == std::string::npos ? next : next - from);
            while (!entry.empty() && entry.back() == ' ') entry.pop_back();
            entries.push_back(std::move(entry));
            at = next;
        }
    }
    return entries;
}

// n box-drawing dashes "─", as in borders and separators.
inline std::string dashes(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\u2500";
    return out;
}

// The notification shown: its level and its whole text, or a text that starts with `prefix`
// (where the rest is the store's own error). Call through ASSERT_NO_FATAL_FAILURE where the
// test cannot go on without one.
inline void expect_notification(const AppState& s, NotificationLevel level, const std::string& message) {
    ASSERT_TRUE(s.notification.has_value());
    EXPECT_EQ(s.notification->level, level);
    EXPECT_EQ(s.notification->message, message);
}
inline void expect_notification_prefix(const AppState& s, NotificationLevel level, const std::string& prefix) {
    ASSERT_TRUE(s.notification.has_value());
    EXPECT_EQ(s.notification->level, level);
    EXPECT_EQ(s.notification->message.rfind(prefix, 0), 0u) << s.notification->message;
}

}  // namespace quillet::ui_test
