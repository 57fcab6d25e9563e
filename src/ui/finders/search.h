#pragma once
// The search popup: "/" in the explorer opens it; every key goes to it while it is open.
// Typing searches experiment paths and names and run names, tags and notes (Db::search)
// after every character; Enter jumps to the hit under the cursor, Esc closes.
#include <string_view>

#include "app/app_state.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "ui/common/list_memo.h"
#include "ui/common/theme.h"

namespace quillet {

class SearchPopup {
public:
    SearchPopup() = default;
    explicit SearchPopup(Theme theme) : theme_(std::move(theme)) {}

    // False when no search is open. No modifier is looked at: a character typed with Ctrl
    // or Alt is appended like a plain one.
    bool handle_key(const tui::KeyEvent& key, AppState& state) const;
    // A paste goes into the query as one edit (paste_at_end) and is searched once.
    void handle_paste(std::string_view pasted, AppState& state) const;

    // A box of min(W - 4, 60) columns centred, from row 2 down, tall enough for the input
    // line, one row per hit and one blank row (at least 3 rows, at most H - 4). On a
    // screen of fewer than 5 rows, where that box would reach below it, nothing is drawn.
    void render(tui::Frame& frame, tui::Rect area, const SearchState& search) const;

private:
    Theme theme_;
    // The hits' labels apart and cut, made again only when the hits or the width change.
    mutable ListMemo<std::vector<std::string>> labels_;
};

// The popup's box before it is clipped to the screen.
tui::Rect search_popup_area(tui::Rect area, std::size_t result_count);

}  // namespace quillet
