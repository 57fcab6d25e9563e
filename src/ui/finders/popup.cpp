/*
 * Draws the delete and archive questions: each is a bordered box centred in the area, framed by
 * popup_frame with a title and the theme's error or warning colour, and holds the question and its
 * y/cancel hints. Both only draw; neither answers the question.
 */
#include "ui/finders/popup.h"

#include <algorithm>

#include "text/width.h"
#include "ui/common/popup_box.h"

namespace quillet {

namespace {
using tui::Line;
using tui::Span;
using tui::Style;
}  // namespace

void PopupRenderer::render_delete_confirm(tui::Frame& frame, tui::Rect area, const DeleteConfirmState& confirm) const {
    std::string question;
    // Three wordings: a run; an experiment with descendants, its label quoted; an experiment
    // alone.
    if (confirm.kind == DeleteKind::Run) {
        question = " Delete run " + confirm.label + "?";
    } else if (confirm.with_descendants) {
        question = " Delete experiment '" + confirm.label + "' and all descendants?";
    } else {
        question = " Delete experiment " + confirm.label + "?";
    }
    // 44 columns, wider where the question needs it (borders and a blank after it), so
    // that the words saying what goes are not cut while the screen has room.
    const std::size_t wanted = std::max<std::size_t>(44, text::display_width(question) + 3);
    const Style key = Style{}.fg_(theme_.accent).add(tui::Modifier::Bold);
    const tui::Rect inner =
        popup_frame(frame, area.centered(tui::clamp_u16(wanted), 5), " Delete ",
                    Line{Span(" [y]", key), Span(" confirm  "), Span("[esc]", key), Span(" cancel ")}, theme_.error);
    // With no inside left to the box, only the frame is drawn.
    if (inner.empty()) return;
    frame.buffer().set_line(inner.x, inner.y, Line{Span(question)}, inner.width);
}

void PopupRenderer::render_archive_confirm(tui::Frame& frame, tui::Rect area, const ArchiveConfirmState& confirm) const {
    const std::string question = "Archive '" + confirm.name + "' and all descendants?";
    // The question is 31 bytes plus the name, so a name "abc" makes 34 bytes and asks for 40.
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
    // The loop stops at the box's height, so a short box keeps the question and drops the hints
    // first.
    for (std::uint16_t i = 0; i < 3 && i < inner.height; ++i) {
        frame.buffer().set_line(inner.x, static_cast<std::uint16_t>(inner.y + i), lines[i], inner.width);
    }
}

}  // namespace quillet
