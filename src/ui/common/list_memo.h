#pragma once
// ListMemo: what a view computes over a whole list of names (the names cut apart, a name
// column's width), kept from frame to frame. The view asks for it on every frame with the
// list it draws and the figures the result depends on (a width, a field); the memo computes
// it again only when one of them differs from the last time, so a frame costs the rows it
// draws and one comparison of the names, never the cut of the whole list.
//
// The names are compared by content, each with the two places where a label's parts start
// (text::CutLabel): a list rebuilt with the same names is the same list, and a list that
// changed in any byte is computed again, whoever changed it and however.
//
// Usage, in a view whose render is const:
//     mutable ListMemo<std::vector<std::string>> cuts_;
//     const auto& shown = cuts_.get(names.size(), [&](std::size_t i) { return text::CutLabel{names[i]}; },
//                                   {width}, [&](std::span<const text::CutLabel> labels) {
//                                       return text::cut_apart(labels, width);
//                                   });
// The reference returned stays valid until the next get().
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "text/cut.h"

namespace quillet {

// The figures besides the names that a memo's result depends on; unused ones stay 0.
using MemoKey = std::array<std::size_t, 6>;

template <class Value>
class ListMemo {
public:
    // The value of make(labels) for the `count` labels label_at(0) .. label_at(count - 1)
    // (each a text::CutLabel, or anything that converts to one) and `key`; the one kept when
    // the labels and the key are those of the last call.
    template <class LabelAt, class Make>
    const Value& get(std::size_t count, LabelAt&& label_at, const MemoKey& key, Make&& make) {
        if (!value_ || key != key_ || !same_labels(count, label_at)) {
            keep_labels(count, label_at);
            key_ = key;
            std::vector<text::CutLabel> labels;
            labels.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                labels.push_back(text::CutLabel{texts_[i], parts_[i].first, parts_[i].second});
            }
            value_.emplace(make(std::span<const text::CutLabel>(labels)));
            ++computed_;
        }
        return *value_;
    }

    // The value of make() for `key` alone, for a result whose list carries an identity its
    // owner renews whenever it changes (CompareData's load identity) and which stands in the
    // key: no names are compared.
    template <class Make>
    const Value& get_keyed(const MemoKey& key, Make&& make) {
        return get(0, [](std::size_t) { return text::CutLabel{}; }, key,
                   [&](std::span<const text::CutLabel>) { return make(); });
    }

    // How many times a value was computed: what a test of the memo itself looks at.
    std::size_t times_computed() const { return computed_; }

private:
    template <class LabelAt>
    bool same_labels(std::size_t count, LabelAt& label_at) const {
        if (count != texts_.size()) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const text::CutLabel label = label_at(i);
            if (label.keep_from != parts_[i].first || label.keep_last_from != parts_[i].second) return false;
            if (label.text != texts_[i]) return false;
        }
        return true;
    }

    template <class LabelAt>
    void keep_labels(std::size_t count, LabelAt& label_at) {
        texts_.resize(count);
        parts_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const text::CutLabel label = label_at(i);
            texts_[i].assign(label.text);
            parts_[i] = {label.keep_from, label.keep_last_from};
        }
    }

    std::vector<std::string> texts_;
    std::vector<std::pair<std::size_t, std::size_t>> parts_;
    MemoKey key_{};
    std::optional<Value> value_;
    std::size_t computed_ = 0;
};

// A number's own bytes as a memo's label, for a value that depends on numbers besides names
// (the width of a column of numbers): compared byte for byte, a number counts as the same
// only when it is the same bit for bit. The label views `number`, which must outlive get().
template <class Number>
    requires std::is_arithmetic_v<Number>
text::CutLabel bytes_label(const Number& number) {
    return text::CutLabel{std::string_view(reinterpret_cast<const char*>(&number), sizeof number)};
}

// An optional text as a memo's label: an absent text reads apart from an empty one (its part
// start past its end marks it), so a name removed and a name emptied are two changes.
inline text::CutLabel optional_label(const std::optional<std::string>& text) {
    return text ? text::CutLabel{*text} : text::CutLabel{"", 0, 1};
}

}  // namespace quillet
