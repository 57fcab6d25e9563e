#pragma once
// Draws the popups owned by the screen layout: the delete and archive questions (the run
// picker and the run browser join them later). It keeps only its own copy of the theme.
#include "app/popups.h"
#include "tui/frame.h"
#include "ui/theme.h"

namespace quillet {

class PopupRenderer {
public:
    PopupRenderer() = default;
    explicit PopupRenderer(Theme theme) : theme_(std::move(theme)) {}

    // A 44×5 box centred in `area`: " Delete run {label}?" with its y/esc hints.
    void render_delete_confirm(tui::Frame& frame, tui::Rect area, const DeleteConfirmState& confirm) const;
    // A box as wide as the question (by bytes) centred in `area`.
    void render_archive_confirm(tui::Frame& frame, tui::Rect area, const ArchiveConfirmState& confirm) const;

    const Theme& theme() const { return theme_; }

private:
    Theme theme_;
};

}  // namespace quillet
