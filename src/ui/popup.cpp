/*
 * Draws the two confirmation popups. Each one sizes and centres a five-row box, draws its frame
 * through popup_frame and writes its question into the area inside. The delete box has a fixed
 * size and puts its key hints in the bottom border. The archive box is sized by the question's
 * byte length and puts its hints on a third inner row.
 */
#include "ui/popup.h"

#include "ui/popup_box.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;
}  // namespace

void PopupRenderer::render_delete_confirm(tui::Frame& frame, tui::Rect area, const DeleteConfirmState& confirm) const {
    const Style key = Style{}.fg_(theme_.accent).add(tui::Modifier::Bold);
    const tui::Rect inner =
        popup_frame(frame, area.centered(44, 5), " Delete ",
                    Line{Span(" [y]", key), Span(" confirm  "), Span("[esc]", key), Span(" cancel ")}, theme_.error);
    // An area too small to hold anything inside the border leaves nothing to write, so the
    // question is skipped.
    if (inner.empty()) return;
    const char* kind = confirm.kind == DeleteKind::Run ? "run" : "experiment";
    frame.buffer().set_line(inner.x, inner.y, Line{Span(std::string(" Delete ") + kind + " " + confirm.label + "?")},
                            inner.width);
}

void PopupRenderer::render_archive_confirm(tui::Frame& frame, tui::Rect area, const ArchiveConfirmState& confirm) const {
    const std::string question = "Archive '" + confirm.name + "' and all descendants?";
    // For example, a name "ab" gives a 33-byte question, so 39 columns are asked for; popup_width
    // then keeps the box at most four columns narrower than the area.
    const std::size_t wanted = question.size() + 6;  // bytes, as the box has always been sized
    const std::uint16_t w = popup_width(area, tui::clamp_u16(wanted));
    const tui::Rect inner = popup_frame(frame, area.centered(w, 5), " Archive ", Line{}, theme_.warning);
    if (inner.empty()) return;
    const Line lines[3] = {
        Line{Span(question)},
        Line{},
        Line{Span("[y]", Style{}.fg_(theme_.accent).add(tui::Modifier::Bold)), Span(" confirm  "),
             Span("[any]", Style{}.fg_(theme_.accent_dim)), Span(" cancel")},
    };
    // Only as many of the three lines as the inner height holds are written, so a short box drops
    // the hint row first.
    for (std::uint16_t i = 0; i < 3 && i < inner.height; ++i) {
        frame.buffer().set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), lines[i], inner.width);
    }
}

}  // namespace quillet
