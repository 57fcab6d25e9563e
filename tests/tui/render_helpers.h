#pragma once
// Draws a widget into a small off-screen buffer and gives its rows back as text.
#include <string>
#include <vector>

#include "tui/buffer.h"

namespace tui_test {

template <class Widget>
std::vector<std::string> render_rows(const Widget& w, std::uint16_t width, std::uint16_t height) {
    tui::Buffer buf(tui::Rect{0, 0, width, height});
    w.render(buf.area(), buf);
    return buf.rows();
}

}  // namespace tui_test
