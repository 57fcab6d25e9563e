#include "ui/popup.h"

#include <algorithm>

#include "tui/block.h"
#include "tui/paragraph.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;

// The box of w × h (each at most the area's) centred in `area`, halves rounded down.
tui::Rect centred(tui::Rect area, std::uint16_t w, std::uint16_t h) {
    w = std::min(w, area.width);
    h = std::min(h, area.height);
    return tui::Rect{static_cast<std::uint16_t>(area.x + (area.width - w) / 2),
                     static_cast<std::uint16_t>(area.y + (area.height - h) / 2), w, h};
}
}  // namespace

void PopupRenderer::render_delete_confirm(tui::Frame& frame, tui::Rect area, const DeleteConfirmState& confirm) const {
    const tui::Rect box = centred(area, 44, 5);
    auto& buf = frame.buffer();
    tui::Clear{}.render(box, buf);
    const Style key = Style{}.fg_(theme_.accent).add(tui::Modifier::Bold);
    const auto block = tui::Block::bordered()
                           .border_style(Style{}.fg_(theme_.error))
                           .title(Line{Span(" Delete ")})
                           .title_bottom(Line{Span(" [y]", key), Span(" confirm  "), Span("[esc]", key), Span(" cancel ")});
    block.render(box, buf);
    const tui::Rect inner = block.inner(box);
    if (inner.empty()) return;
    const char* kind = confirm.kind == DeleteKind::Run ? "run" : "experiment";
    buf.set_line(inner.x, inner.y, Line{Span(std::string(" Delete ") + kind + " " + confirm.label + "?")}, inner.width);
}

void PopupRenderer::render_archive_confirm(tui::Frame& frame, tui::Rect area, const ArchiveConfirmState& confirm) const {
    const std::string question = "Archive '" + confirm.name + "' and all descendants?";
    const std::size_t wanted = question.size() + 6;  // bytes, as the box has always been sized
    const std::uint16_t limit = area.width > 4 ? static_cast<std::uint16_t>(area.width - 4) : 0;
    const auto w = static_cast<std::uint16_t>(std::min<std::size_t>(limit, wanted));
    const tui::Rect box = centred(area, w, 5);
    auto& buf = frame.buffer();
    tui::Clear{}.render(box, buf);
    const auto block = tui::Block::bordered().border_style(Style{}.fg_(theme_.warning)).title(Line{Span(" Archive ")});
    block.render(box, buf);
    const tui::Rect inner = block.inner(box);
    if (inner.empty()) return;
    const Line lines[3] = {
        Line{Span(question)},
        Line{},
        Line{Span("[y]", Style{}.fg_(theme_.accent).add(tui::Modifier::Bold)), Span(" confirm  "),
             Span("[any]", Style{}.fg_(theme_.accent_dim)), Span(" cancel")},
    };
    for (std::uint16_t i = 0; i < 3 && i < inner.height; ++i) {
        buf.set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), lines[i], inner.width);
    }
}

}  // namespace quillet
