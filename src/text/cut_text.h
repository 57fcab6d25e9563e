#pragma once
// One text as the cuts of text/cut.h see it, measured once: its width, where its clusters
// start and end, and its words. Every position handed out here is a cluster start of the
// text (or its end), so that no cut built from them splits a cluster.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cut.h"

namespace text::cut_detail {

// The clusters of one text, [begin, end) in order.
using Clusters = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

class CutText {
public:
    explicit CutText(CutLabel label);

    std::string_view text() const { return label_.text; }
    std::size_t size() const { return label_.text.size(); }
    // The label with its part starts at cluster starts.
    const CutLabel& label() const { return label_; }
    // Whether the label has a part that goes before the one that stays.
    bool has_parts() const { return label_.keep_from > 0 && label_.keep_from < size(); }
    std::size_t width() const { return width_; }
    // The width of bytes [begin, end), cluster starts.
    std::size_t width_of(std::size_t begin, std::size_t end) const;
    // The end of the longest run of clusters from `from` no wider than `columns`.
    std::size_t end_within(std::size_t from, std::size_t columns) const;
    // The start of the longest end of the text no wider than `columns`.
    std::size_t start_of_end_within(std::size_t columns) const;

    // The start of the cluster holding byte `at`; where no cluster holds it, of the control
    // character holding it; `at` itself where one starts, or at the end.
    std::size_t cluster_start(std::size_t at) const;
    // The end of the first cluster that ends after `from` (the end of the text when none does).
    std::size_t cluster_end(std::size_t from) const;
    // Whether byte `at` is a word break standing alone as a cluster ("/" with a mark on it is
    // part of a word): a new word starts after it.
    bool breaks_word_at(std::size_t at) const;
    // Where the word holding byte `at` starts: just after the last word break before it.
    std::size_t word_start(std::size_t at) const;
    // Where the word holding byte `at` ends: at the first word break from it on (just after
    // `at` when it is a break itself), or at the end.
    std::size_t word_end(std::size_t at) const;
    // Where the words that show byte `at` start: the word holding it, or the one after it when
    // it is a break (what follows a break is what another text lacks).
    std::size_t word_of(std::size_t at) const { return breaks_word_at(at) ? at + 1 : word_start(at); }
    // The end of the unit (a cluster, or a control character) holding byte `at`.
    std::size_t unit_end(std::size_t at) const;

    // The text as it reads, in NFC, unit by unit: what the list's index (cut_index.h)
    // compares. A text in NFC already is its own.
    std::string_view normal() const { return same_normal_ ? text() : std::string_view(normal_); }
    // Where unit boundary `at` (a unit start, or the end) falls in normal().
    std::size_t normal_at(std::size_t at) const;
    // The unit whose normal form holds byte `k` of normal(): its start, and its end (the end of
    // the text for k past normal()).
    std::size_t unit_start_at_normal(std::size_t k) const;
    std::size_t unit_end_at_normal(std::size_t k) const;

private:
    CutLabel label_;
    std::size_t width_ = 0;
    // Clusters of a text with bytes other than ASCII; plain ASCII (every byte a cluster or a
    // control character) keeps none.
    Clusters clusters_;
    bool plain_ = true;
    // Every byte printable ASCII: one column per byte.
    bool printable_ = true;
    // Where its word breaks stand, in order.
    std::vector<std::uint32_t> breaks_;
    // Its normal form, unless it is the text itself, and per unit: where it starts in the
    // text and in the normal form.
    bool same_normal_ = true;
    std::string normal_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> normal_units_;
};

// `label` with each part start that falls inside a cluster moved to that cluster's start: a
// part starts with the whole cluster ("/" and a mark on it). One inside a control character
// moves to its start.
CutLabel with_parts_at_cluster_starts(CutLabel label);

// `a`, `b` and `c` joined.
std::string joined(std::string_view a, std::string_view b, std::string_view c = {});

}  // namespace text::cut_detail
