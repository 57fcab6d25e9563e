#pragma once
// What a view draws into: the buffer of one whole frame and the area it covers. Widgets
// are values with `render(Rect, Buffer&) const` (or `render(Rect, Buffer&, State&) const`
// for stateful ones such as the tree); the frame hands them its buffer.
#include "tui/buffer.h"
#include "tui/geometry.h"

namespace tui {

class Frame {
public:
    explicit Frame(Buffer& buffer) : buffer_(buffer) {}

    // The whole drawable area (the terminal's size).
    Rect area() const { return buffer_.area(); }
    Buffer& buffer() { return buffer_; }
    const Buffer& buffer() const { return buffer_; }

    template <class Widget>
    void render_widget(const Widget& widget, Rect area) {
        widget.render(area, buffer_);
    }
    template <class Widget, class State>
    void render_stateful_widget(const Widget& widget, Rect area, State& state) {
        widget.render(area, buffer_, state);
    }

private:
    Buffer& buffer_;
};

}  // namespace tui
